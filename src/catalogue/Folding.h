#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The folding under which searches compare texts: Unicode case folding, accents removed (canonical
// decomposition, combining accents dropped), œ → oe, æ → ae, ß → ss, typographic apostrophes, quotes and dashes
// as the plain ones, every run of blanks as one blank and leading blanks dropped. Chinese, Japanese and Korean
// texts are kept as they are. The folded text is UTF-8.
namespace Folding {

// Appends the folding of utf8 (invalid bytes read as U+FFFD) to out. When wordStarts is given, the offset in out
// of each word start is appended to it: a letter or digit that follows no letter or digit, and every Chinese or
// Japanese character.
void appendFolded(std::string_view utf8, std::string& out, std::vector<uint32_t>* wordStarts = nullptr);

std::string foldUtf8(std::string_view utf8);
std::string fold(QStringView text);
QString foldedText(QStringView text);

// Matches texts one at a time against a typed search, both folded: for the lists kept without keys.
class Matcher
{
public:
    enum class Where {
        Start,     // the text starts with the search
        WordStart, // the text or one of its words starts with it
        Anywhere,  // the search is anywhere in the text
    };
    Matcher(QStringView typed, Where where);
    // An empty folded search matches every text.
    bool matches(std::string_view utf8) const;
    bool matches(QStringView text) const;

private:
    std::string m_needle;
    Where m_where;
    mutable std::string m_folded;
    mutable std::vector<uint32_t> m_words;
};

// Whether stored matches typed once both are folded: stored starts with typed, or (wordStart) one of its words
// does. The reference for every faster matcher.
bool matches(QStringView typed, QStringView stored, bool wordStart);

} // namespace Folding
