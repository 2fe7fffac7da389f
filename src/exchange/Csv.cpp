/*
 * Turns the raw bytes of a delimited text file into lists of fields, and writes a field back in a
 * form the parser can read again. An import checks the bytes with looksBinary, decodes them, finds
 * the separator in the decoded text and builds a Parser with both. The parser keeps its position,
 * line count and last error between calls of next, so the records of a text come in order from one
 * Parser.
 */
#include "exchange/Csv.h"

#include <QStringDecoder>
#include <array>

using namespace Qt::StringLiterals;

namespace Csv {
namespace {

// Windows-1252 characters of the bytes 0x80 to 0x9F; the five undefined ones keep their Latin-1 code.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool isLineEnd(QChar c)
{
    // A lone CR is a line end too, so the callers need no separate path for CR files; where lines
    // are counted, next takes CR LF as one break.
    return c == u'\n' || c == u'\r';
}

} // namespace

QString fromWindows1252(const QByteArray& bytes)
{
    // One byte gives exactly one UTF-16 unit, so the final size is known at once. The text starts
    // uninitialised: the loop has to write each position.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        // char may be signed: without the cast, byte 0x80 would compare as -128 and miss the
        // table. 0x80 takes entry 0 and 0x9F entry 31.
        const auto b = static_cast<unsigned char>(byte);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(windows1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

Decoded decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3), u"UTF-8 avec BOM"_s};
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16, QStringDecoder::Flag::ConvertInitialBom);
        QString text = decoder(bytes);
        // ConvertInitialBom lets the mark through as a character; left in, it would become part of
        // the first header name.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return {text, u"UTF-16"_s};
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Windows-1252 gives a character for any byte and cannot fail, so it has to come last, once
    // UTF-8 has reported an error. Pure ASCII is answered here as UTF-8.
    if (!utf8.hasError())
        return {text, u"UTF-8"_s};
    return {fromWindows1252(bytes), u"Windows-1252"_s};
}

bool looksBinary(const QByteArray& bytes)
{
    // UTF-16 holds a NUL in each ASCII character and would be counted as binary; its mark exempts
    // it.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return false;
    const qsizetype sample = std::min<qsizetype>(bytes.size(), 4096);
    int controls = 0;
    for (qsizetype i = 0; i < sample; ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F)
            ++controls;
    }
    // Both conditions must hold: at least four control bytes, so that a stray one in a tiny file
    // passes, and more than 2% of the sample. In a full sample, 81 give 4050 and pass as text; 82
    // give 4100, above 4096, and mean binary.
    return controls >= 4 && controls * 50 > sample;
}

QChar detectSeparator(QStringView text)
{
    int comma = 0, semicolon = 0, tab = 0;
    bool inQuotes = false;
    for (const QChar c : text) {
        // A doubled quote toggles twice and leaves the state unchanged, so separators and line
        // breaks inside a quoted header name are not counted.
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (inQuotes)
            continue;
        else if (isLineEnd(c))
            break;
        else if (c == u',')
            ++comma;
        else if (c == u';')
            ++semicolon;
        else if (c == u'\t')
            ++tab;
    }
    // Tab has to beat comma outright but wins a tie with semicolon: 3 tabs, 3 commas and 1
    // semicolon give comma. A single column, with no separator, gives comma as well.
    if (tab > comma && tab >= semicolon)
        return u'\t';
    if (semicolon > comma)
        return u';';
    return u',';
}

QString separatorName(QChar separator)
{
    if (separator == u';')
        return u"point-virgule"_s;
    if (separator == u'\t')
        return u"tabulation"_s;
    return u"virgule"_s;
}

// text is a view, not a copy: the string behind it must outlive the parser.
Parser::Parser(QStringView text, QChar separator, int firstLine)
    : m_text(text), m_separator(separator), m_line(firstLine), m_recordLine(firstLine)
{
}

// Moves m_recordLine to the faulty line for line(). m_pos stays in the middle of the record, so
// reading stops at the first error.
Parser::Status Parser::fail(const QString& message, int line)
{
    m_error = message;
    m_recordLine = line;
    return Status::Error;
}

Parser::Status Parser::next(QStringList& fields)
{
    fields.clear();
    const qsizetype size = m_text.size();
    // Blank lines between records.
    while (m_pos < size && isLineEnd(m_text[m_pos])) {
        // The CR of a CR LF is passed without counting and its LF counts, so the pair is one line;
        // a CR followed by something else counts by itself.
        if (m_text[m_pos] == u'\n' || m_pos + 1 >= size || m_text[m_pos + 1] != u'\n')
            ++m_line;
        ++m_pos;
    }
    if (m_pos >= size)
        return Status::End;
    m_recordLine = m_line;
    QString field;
    for (;;) {
        field.clear();
        if (m_pos < size && m_text[m_pos] == u'"') {
            ++m_pos;
            const int quoteLine = m_line;
            for (;;) {
                if (m_pos >= size)
                    return fail(u"guillemet jamais fermé"_s, quoteLine);
                const qsizetype quote = m_text.indexOf(u'"', m_pos);
                const qsizetype end = quote < 0 ? size : quote;
                const QStringView chunk = m_text.mid(m_pos, end - m_pos);
                for (const QChar c : chunk) {
                    if (c.isNull())
                        return fail(u"caractère nul"_s, m_line);
                    if (c == u'\n')
                        ++m_line;
                }
                field += chunk;
                m_pos = end;
                if (field.size() > maxFieldLength)
                    return fail(u"un champ dépasse 1 000 000 caractères"_s, m_recordLine);
                if (quote < 0)
                    return fail(u"guillemet jamais fermé"_s, quoteLine);
                ++m_pos;
                // Two quotes in a row stand for one character of the field, and reading goes on; a
                // single one closes it. "a ""b""" gives a "b".
                if (m_pos < size && m_text[m_pos] == u'"') {
                    field += u'"';
                    ++m_pos;
                    continue;
                }
                break;
            }
        }
        // Unquoted text, or what follows a closing quote, up to the separator or the end of the line.
        const qsizetype start = m_pos;
        // Text after a closing quote joins the field: "ab"cd gives abcd. A quote met here, past
        // the field's first character, is ordinary text.
        while (m_pos < size) {
            const QChar c = m_text[m_pos];
            if (c == m_separator || isLineEnd(c))
                break;
            if (c.isNull())
                return fail(u"caractère nul"_s, m_line);
            ++m_pos;
        }
        field += m_text.mid(start, m_pos - start);
        if (field.size() > maxFieldLength)
            return fail(u"un champ dépasse 1 000 000 caractères"_s, m_recordLine);
        fields.append(field);
        // A separator promises another field, even at the very end of the text: "a," gives a and
        // an empty field.
        if (m_pos < size && m_text[m_pos] == m_separator) {
            ++m_pos;
            continue;
        }
        // End of the record.
        if (m_pos < size) {
            if (m_text[m_pos] == u'\r' && m_pos + 1 < size && m_text[m_pos + 1] == u'\n')
                ++m_pos;
            ++m_pos;
            ++m_line;
        }
        // A last record without a line end is returned normally; the following call finds no text
        // left and returns End.
        return Status::Record;
    }
}

QString quoted(const QString& field, QChar separator, bool always)
{
    // Surrounding blanks are quoted so that a reader that trims bare fields keeps them. An empty
    // field stays bare unless always is set, which gives "".
    bool needed = always || (!field.isEmpty() && (field.front().isSpace() || field.back().isSpace()));
    for (qsizetype i = 0; !needed && i < field.size(); ++i) {
        const QChar c = field.at(i);
        needed = c == separator || c == u'"' || isLineEnd(c);
    }
    if (!needed)
        return field;
    QString result;
    result.reserve(field.size() + 2);
    result += u'"';
    for (const QChar c : field) {
        if (c == u'"')
            result += u'"';
        result += c;
    }
    result += u'"';
    return result;
}

} // namespace Csv
