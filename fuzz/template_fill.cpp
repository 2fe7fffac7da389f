// Template filling on arbitrary input: the template, then the values of one row, separated by NUL bytes. The first
// byte chooses the kind. Checks that values come out escaped and that copies are independent of each other.
#include "documents/TemplateFill.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const DocumentKind kind = (data[0] & 1) ? DocumentKind::Card : DocumentKind::List;
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)).split('\0');
    const QList<QByteArray> lines = TemplateFill::splitLines(parts.front());
    const QList<QByteArray> columns = {"livres_titre", "auteur_nom", "auteur_prenom", "a", "", "#", "livres_titre"};
    const QList<QByteArray> values = parts.mid(1);

    for (const QByteArray& value : values) {
        const QByteArray escaped = TemplateFill::escape(value).replace("<br/>", "");
        for (const char c : {'<', '>', '"', '\'', '\r', '\n'})
            check(!escaped.contains(c));
    }

    const QByteArray none = TemplateFill::document(lines, columns, {}, kind);
    check(none.isEmpty());
    const QByteArray one = TemplateFill::document(lines, columns, {values}, kind);
    const QByteArray three = TemplateFill::document(lines, columns, {values, values, values}, kind);
    check(three == one + one + one);
    if (kind == DocumentKind::Card)
        check(one.endsWith(TemplateFill::pageBreak));
    // Without a value the copy is the template's text with its placeholders taken out: never longer.
    qsizetype templateSize = 0;
    for (const QByteArray& line : lines)
        templateSize += line.size();
    const QByteArray empty = TemplateFill::document(lines, columns, {{}}, DocumentKind::List);
    check(empty.size() <= templateSize);
    return 0;
}
