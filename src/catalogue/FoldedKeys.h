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

    size_t size() const { return m_entries.size(); }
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
    // Each row is an entry, read in a row by every search, and a block in m_text, read only for the rows whose
    // entry cannot answer alone. The block holds a header (for a text under 255 bytes, its length and number
    // of words in one byte each; otherwise 255, then both on four bytes), the folded text, then the offsets
    // (from the text's start) where its words start: one byte each for a text under 256 bytes, two under
    // 65 536, four above.
    struct Entry {
        // The mark, split so that an entry takes 12 bytes: bits 0-31 tell which first bytes the text and its
        // words start with (a bit of its own for each of a to z, shared bits for the other bytes), bits 32-63
        // their first two bytes, hashed. Most rows are passed over on it alone.
        uint32_t firstBytes;
        uint32_t firstPairs;
        uint32_t start; // of the block in m_text
    };
    struct Block {
        const char* text;
        uint32_t length;
        uint32_t words;
    };
    static uint32_t firstBit(unsigned char byte)
    {
        return uint32_t(1) << (byte >= 'a' && byte <= 'z' ? byte - 'a' : 26 + byte % 6);
    }
    static bool firstBitIsExact(unsigned char byte) { return byte >= 'a' && byte <= 'z'; }
    static uint32_t pairBit(unsigned char first, unsigned char second)
    {
        return uint32_t(1) << ((uint32_t(first) << 8 | second) * 0x9E3779B1u >> 27);
    }
    static size_t offsetWidth(uint32_t length) { return length < 256 ? 1 : length < 65536 ? 2 : 4; }
    Block blockAt(uint32_t start) const;
    size_t blockBytes(uint32_t start) const;
    static uint32_t wordAt(const Block& block, uint32_t word);
    // False when the entry rules out the non-empty search; certain when it alone says that the row matches.
    static bool entryAllows(const Entry& entry, std::string_view folded, bool* certain);
    static bool blockMatches(const Block& block, std::string_view folded, Match how);
    Entry append(std::string_view utf8Text);
    void compact();

    std::vector<Entry> m_entries;
    std::string m_text;
    std::string m_folded;            // the text being appended
    std::vector<uint32_t> m_scratch; // and its word starts
    size_t m_unusedText = 0;         // left by removed rows
};
