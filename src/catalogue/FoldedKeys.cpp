#include "catalogue/FoldedKeys.h"

#include "catalogue/Folding.h"
#include "catalogue/RecordListModel.h"

#include <cstring>

FoldedKeys::FoldedKeys(const RecordRows& rows, const std::atomic<bool>* cancel)
{
    // Folding keeps the size of most texts: the rows' own sizes are a close guess.
    m_keys.reserve(rows.size());
    m_text.reserve(static_cast<size_t>(rows.textBytes()) + rows.size());
    m_words.reserve(rows.size() * 4);
    for (size_t row = 0; row < rows.size(); ++row) {
        if (cancel && row % 4096 == 0 && cancel->load(std::memory_order_relaxed))
            return;
        m_keys.push_back(append(rows.utf8(row)));
    }
}

FoldedKeys::Key FoldedKeys::append(std::string_view utf8Text)
{
    const size_t start = m_text.size();
    const size_t firstWord = m_words.size();
    // Word starts come as offsets in the whole buffer.
    Folding::appendFolded(utf8Text, m_text, &m_words);
    uint32_t firstBytes = m_text.size() > start ? bitOf(m_text[start]) : 0;
    for (size_t w = firstWord; w < m_words.size(); ++w)
        firstBytes |= bitOf(m_text[m_words[w]]);
    return {static_cast<uint32_t>(start), static_cast<uint32_t>(m_text.size() - start),
            static_cast<uint32_t>(firstWord), static_cast<uint32_t>(m_words.size() - firstWord), firstBytes};
}

void FoldedKeys::insert(size_t row, std::string_view utf8Text)
{
    const Key key = append(utf8Text);
    m_keys.insert(m_keys.begin() + static_cast<std::ptrdiff_t>(row), key);
}

void FoldedKeys::remove(size_t row)
{
    const Key key = m_keys[row];
    m_unusedText += key.length;
    m_unusedWords += key.words;
    m_keys.erase(m_keys.begin() + static_cast<std::ptrdiff_t>(row));
    if (m_unusedText > 4096 && m_unusedText > m_text.size() / 2)
        compact();
}

void FoldedKeys::compact()
{
    std::string text;
    std::vector<uint32_t> words;
    text.reserve(m_text.size() - m_unusedText);
    words.reserve(m_words.size() - m_unusedWords);
    for (Key& key : m_keys) {
        const auto start = static_cast<uint32_t>(text.size());
        const auto firstWord = static_cast<uint32_t>(words.size());
        text.append(m_text, key.start, key.length);
        for (uint32_t w = key.firstWord; w < key.firstWord + key.words; ++w)
            words.push_back(m_words[w] - key.start + start);
        key.start = start;
        key.firstWord = firstWord;
    }
    m_text = std::move(text);
    m_words = std::move(words);
    m_unusedText = 0;
    m_unusedWords = 0;
}

namespace {

// The bytes after the first, which the caller compared: searches are a few letters, shorter than a call to memcmp.
inline bool restEqual(const char* text, std::string_view folded)
{
    for (size_t i = 1; i < folded.size(); ++i) {
        if (text[i] != folded[i])
            return false;
    }
    return true;
}

} // namespace

bool FoldedKeys::matches(size_t row, std::string_view folded, Match how) const
{
    const Key& key = m_keys[row];
    const char* text = m_text.data();
    const size_t n = folded.size();
    if (n == 0)
        return true;
    if (how == Match::WordStart && !(key.firstBytes & bitOf(folded[0])))
        return false;
    if (key.length >= n && text[key.start] == folded[0] && restEqual(text + key.start, folded))
        return true;
    if (how == Match::Start)
        return false;
    const size_t end = size_t(key.start) + key.length;
    const uint32_t* words = m_words.data() + key.firstWord;
    for (uint32_t w = 0; w < key.words; ++w) {
        const size_t at = words[w];
        if (end - at >= n && text[at] == folded[0] && restEqual(text + at, folded))
            return true;
    }
    return false;
}

std::vector<uint32_t> FoldedKeys::match(std::string_view folded, Match how, const std::vector<uint32_t>* within) const
{
    std::vector<uint32_t> rows;
    if (within) {
        for (const uint32_t row : *within) {
            if (row < m_keys.size() && matches(row, folded, how))
                rows.push_back(row);
        }
        return rows;
    }
    const auto count = static_cast<uint32_t>(m_keys.size());
    for (uint32_t row = 0; row < count; ++row) {
        if (matches(row, folded, how))
            rows.push_back(row);
    }
    return rows;
}

std::vector<uint32_t> FoldedKeys::matchByFolding(const RecordRows& rows, std::string_view folded, Match how,
                                                 const std::vector<uint32_t>* within)
{
    std::string text;
    std::vector<uint32_t> words;
    const auto matches = [&](size_t row) {
        if (folded.empty())
            return true;
        text.clear();
        words.clear();
        Folding::appendFolded(rows.utf8(row), text, how == Match::WordStart ? &words : nullptr);
        if (text.compare(0, folded.size(), folded) == 0)
            return true;
        for (const uint32_t at : words) {
            if (text.compare(at, folded.size(), folded) == 0)
                return true;
        }
        return false;
    };
    std::vector<uint32_t> shown;
    if (within) {
        for (const uint32_t row : *within) {
            if (row < rows.size() && matches(row))
                shown.push_back(row);
        }
        return shown;
    }
    for (size_t row = 0; row < rows.size(); ++row) {
        if (matches(row))
            shown.push_back(static_cast<uint32_t>(row));
    }
    return shown;
}

size_t FoldedKeys::memoryBytes() const
{
    return m_keys.capacity() * sizeof(Key) + m_text.capacity() + m_words.capacity() * sizeof(uint32_t);
}
