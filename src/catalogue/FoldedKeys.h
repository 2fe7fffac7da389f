#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class RecordRows;

// The folded texts (Folding) of a list's rows, row for row, with the places where their words start, kept
// beside the rows for the accent-blind searches. Every folded text is in one buffer, so a million rows take
// three allocations; an inserted row's text goes at the end of the buffer.
class FoldedKeys
{
public:
    enum class Match {
        Start,     // the folded text starts with the folded search
        WordStart, // it starts with the folded search, or one of its words does
    };

    FoldedKeys() = default;
    // Stops early, with keys of only some rows, once cancel is set.
    explicit FoldedKeys(const RecordRows& rows, const std::atomic<bool>* cancel = nullptr);

    size_t size() const { return m_keys.size(); }
    // Row by row with the rows' own edits.
    void insert(size_t row, std::string_view utf8Text);
    void remove(size_t row);

    // The rows (ascending) whose text matches folded, an already folded search; an empty search matches every
    // row. Only the rows of within (ascending) are looked at when it is given, as when a search grows by a
    // letter.
    std::vector<uint32_t> match(std::string_view folded, Match how,
                                const std::vector<uint32_t>* within = nullptr) const;
    bool matches(size_t row, std::string_view folded, Match how) const;
    // The same answer as keys built from rows would give, folding each row on the spot.
    static std::vector<uint32_t> matchByFolding(const RecordRows& rows, std::string_view folded, Match how,
                                                const std::vector<uint32_t>* within = nullptr);

    // Bytes held, for the benchmarks.
    size_t memoryBytes() const;

private:
    struct Key {
        uint32_t start; // in m_text
        uint32_t length;
        uint32_t firstWord; // in m_words: the offsets in m_text where its words start
        uint32_t words;
        // Bit (b & 31) set for the first byte b of the text and of each word: most rows are passed over without
        // reading their text.
        uint32_t firstBytes;
    };
    static uint32_t bitOf(char byte) { return uint32_t(1) << (static_cast<unsigned char>(byte) & 31); }
    Key append(std::string_view utf8Text);
    void compact();

    std::vector<Key> m_keys;
    std::string m_text;
    std::vector<uint32_t> m_words;
    size_t m_unusedText = 0; // left by removed rows
    size_t m_unusedWords = 0;
};
