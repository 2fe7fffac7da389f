#include "loans/ContainsPattern.h"

#include <QList>

namespace {

// Longest text handled here, in UTF-8 bytes; SQLite's own limit on a LIKE pattern is far above it.
constexpr qsizetype longestText = 1000;

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// Code units of the character that starts at i: two for a surrogate pair.
qsizetype characterSize(QStringView value, qsizetype i)
{
    return QChar::isHighSurrogate(value[i].unicode()) && i + 1 < value.size() &&
                   QChar::isLowSurrogate(value[i + 1].unicode())
               ? 2
               : 1;
}

} // namespace

ContainsPattern::ContainsPattern(const QString& text)
{
    // What SQLite receives: the UTF-8 form of text, where an unpaired surrogate has become a replacement character.
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > longestText || utf8.contains('\0')) {
        m_usable = false;
        return;
    }
    const QString received = QString::fromUtf8(utf8);
    for (const QStringView segment : QStringView(received).split(u'%', Qt::SkipEmptyParts)) {
        QString lower(segment.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < segment.size(); ++i)
            lower[i] = QChar(asciiLower(segment[i].unicode()));
        m_segments.push_back(std::move(lower));
    }
}

qsizetype ContainsPattern::matchAt(QStringView value, qsizetype from, QStringView segment)
{
    qsizetype at = from;
    for (const QChar wanted : segment) {
        if (at >= value.size())
            return -1;
        if (wanted == u'_') {
            at += characterSize(value, at);
            continue;
        }
        if (asciiLower(value[at].unicode()) != wanted.unicode())
            return -1;
        ++at;
    }
    return at;
}

bool ContainsPattern::matches(QStringView value) const
{
    // Each segment at its first place after the previous one: a segment's length in characters is fixed, so the
    // first place leaves the most room to the next.
    qsizetype from = 0;
    for (const QString& segment : m_segments) {
        qsizetype end = -1;
        for (qsizetype start = from; start < value.size() && end < 0; start += characterSize(value, start))
            end = matchAt(value, start, segment);
        if (end < 0)
            return false;
        from = end;
    }
    return true;
}
