#pragma once

#include <QString>
#include <QStringView>
#include <vector>

// SQLite's "value LIKE '%' || text || '%'" (no ESCAPE clause), evaluated in memory: "%" in text matches any run of
// characters and "_" exactly one character (one code point); ASCII letters compare without case, every other
// character exactly. text is taken as SQLite receives it, through UTF-8.
class ContainsPattern
{
public:
    explicit ContainsPattern(const QString& text);

    // False for the patterns that SQLite reads its own way: a NUL character ends its pattern, and long patterns
    // may exceed its limit and fail. The statement has to answer those.
    bool usable() const { return m_usable; }
    bool matches(QStringView value) const;

private:
    // Position just after the segment matched at from in value, or -1.
    static qsizetype matchAt(QStringView value, qsizetype from, QStringView segment);

    // The runs between the "%" signs, ASCII letters in lower case; each is found after the previous one.
    std::vector<QString> m_segments;
    bool m_usable = true;
};
