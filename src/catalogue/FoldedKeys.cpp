/*
 * Builds a compact search index over row texts: append() folds a text, packs it into a block of
 * one shared string, and returns an entry holding the block's start and two bit masks. A search
 * checks the masks first and reads the block only if they leave the answer open. Entries stand in
 * row order while blocks may lie in any order, so insert() and remove() move entries, not text.
 * Removed blocks stay behind as counted waste until compact() rewrites the string.
 * matchByFolding() applies the same matching directly to rows, without an index.
 */
#include "catalogue/FoldedKeys.h"

#include "catalogue/Folding.h"
#include "catalogue/RecordListModel.h"

#include <cstring>

FoldedKeys::FoldedKeys(const RecordRows& rows, const std::atomic<bool>* cancel)
{
    // Folding keeps the size of most texts: the rows' own sizes, a header and a few word starts each are a
    // close guess.
    m_entries.reserve(rows.size());
    m_text.reserve(static_cast<size_t>(rows.textBytes()) + rows.size() * 7);
    for (size_t row = 0; row < rows.size(); ++row) {
        // Polled at rows 0, 4096, 8192 and so on. A cancelled build keeps the rows added so far,
        // so match() then covers only those.
        if (cancel && row % 4096 == 0 && cancel->load(std::memory_order_relaxed))
            return;
        m_entries.push_back(append(rows.utf8(row)));
    }
}

// Adds the block at the end of m_text and leaves m_entries to the caller. With a single word start
// at 3, "ab cd" is stored as length 5, count 1, the five letters, then offset 3: eight bytes.
FoldedKeys::Entry FoldedKeys::append(std::string_view utf8Text)
{
    m_folded.clear();
    m_scratch.clear();
    Folding::appendFolded(utf8Text, m_folded, &m_scratch);
    const auto length = static_cast<uint32_t>(m_folded.size());
    const auto words = static_cast<uint32_t>(m_scratch.size());

    Entry entry{0, 0, static_cast<uint32_t>(m_text.size())};
    const auto* text = reinterpret_cast<const unsigned char*>(m_folded.data());
    // Records the byte at a place where a match may begin, and the pair it forms with its
    // successor. A last byte has no successor and sets no pair bit, which is right because no
    // two-byte search can match there.
    const auto mark = [&](size_t at) {
        entry.firstBytes |= firstBit(text[at]);
        if (at + 1 < length)
            entry.firstPairs |= pairBit(text[at], text[at + 1]);
    };
    if (length > 0)
        mark(0);
    for (const uint32_t at : m_scratch)
        mark(at);

    // A first byte of 255 announces the long header of nine bytes, so a length of exactly 255 must
    // use it too. blockAt() decodes both forms and has to change together with this.
    if (length < 255) {
        m_text += static_cast<char>(length);
        m_text += static_cast<char>(words);
    } else {
        m_text += static_cast<char>(255);
        m_text.append(reinterpret_cast<const char*>(&length), 4);
        m_text.append(reinterpret_cast<const char*>(&words), 4);
    }
    m_text += m_folded;
    const size_t width = offsetWidth(length);
    for (const uint32_t at : m_scratch) {
        if (width == 1) {
            m_text += static_cast<char>(at);
        } else if (width == 2) {
            const auto narrow = static_cast<uint16_t>(at);
            m_text.append(reinterpret_cast<const char*>(&narrow), 2);
        } else {
            m_text.append(reinterpret_cast<const char*>(&at), 4);
        }
    }
    return entry;
}

// The returned text pointer leads into m_text and is valid only until that string changes.
FoldedKeys::Block FoldedKeys::blockAt(uint32_t start) const
{
    const char* block = m_text.data() + start;
    const auto first = static_cast<unsigned char>(block[0]);
    if (first < 255)
        return {block + 2, first, static_cast<unsigned char>(block[1])};
    Block long_{block + 9, 0, 0};
    std::memcpy(&long_.length, block + 1, 4);
    std::memcpy(&long_.words, block + 5, 4);
    return long_;
}

// Header, text and offsets together: a short block with 10 letters and 2 one-byte offsets takes 2
// + 10 + 2 = 14 bytes.
size_t FoldedKeys::blockBytes(uint32_t start) const
{
    const Block block = blockAt(start);
    return size_t(block.text - (m_text.data() + start)) + block.length + block.words * offsetWidth(block.length);
}

uint32_t FoldedKeys::wordAt(const Block& block, uint32_t word)
{
    const char* offsets = block.text + block.length;
    switch (offsetWidth(block.length)) {
    case 1: return static_cast<unsigned char>(offsets[word]);
    case 2: {
        uint16_t offset;
        // Blocks are packed without padding, so the offset may be unaligned and is copied out
        // instead of read through a cast pointer.
        std::memcpy(&offset, offsets + 2 * size_t(word), 2);
        return offset;
    }
    default: {
        uint32_t offset;
        std::memcpy(&offset, offsets + 4 * size_t(word), 4);
        return offset;
    }
    }
}

void FoldedKeys::insert(size_t row, std::string_view utf8Text)
{
    const Entry entry = append(utf8Text);
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(row), entry);
}

void FoldedKeys::remove(size_t row)
{
    // The size must be read before the entry is erased, since the entry holds the only record of
    // where the block starts.
    m_unusedText += blockBytes(m_entries[row].start);
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(row));
    // Compacts only when more than half the string is waste, so the copying is spread over many
    // removals. With 10000 bytes stored, 5001 unused bytes trigger it and 5000 do not.
    if (m_unusedText > 4096 && m_unusedText > m_text.size() / 2)
        compact();
}

void FoldedKeys::compact()
{
    std::string text;
    text.reserve(m_text.size() - m_unusedText);
    for (Entry& entry : m_entries) {
        const auto start = static_cast<uint32_t>(text.size());
        // Offsets count from the text's start: a block moves whole.
        text.append(m_text, entry.start, blockBytes(entry.start));
        entry.start = start;
    }
    // Replaced only after the loop, because blockBytes() still reads the old string at the old
    // starts.
    m_text = std::move(text);
    m_unusedText = 0;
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

// The rows below count (only those of within when given), ascending, that passes accepts.
template <typename Passes>
std::vector<uint32_t> rowsWhere(uint32_t count, const std::vector<uint32_t>* within, Passes&& passes)
{
    std::vector<uint32_t> rows;
    if (within) {
        rows.reserve(within->size());
        for (const uint32_t row : *within) {
            // Rows at or past count are dropped, so a list from a larger set cannot index out of
            // range. The result keeps the order of within.
            if (row < count && passes(row))
                rows.push_back(row);
        }
        return rows;
    }
    for (uint32_t row = 0; row < count; ++row) {
        if (passes(row))
            rows.push_back(row);
    }
    return rows;
}

} // namespace

// Expects a non-empty search. False rules the row out; true with certain unset means only that the
// block must be read.
inline bool FoldedKeys::entryAllows(const Entry& entry, std::string_view folded, bool* certain)
{
    const auto first = static_cast<unsigned char>(folded[0]);
    *certain = false;
    if (!(entry.firstBytes & firstBit(first)))
        return false;
    // One letter is settled by the mask alone when its bit stands for no other byte.
    if (folded.size() == 1) {
        *certain = firstBitIsExact(first);
        return true;
    }
    return (entry.firstPairs & pairBit(first, static_cast<unsigned char>(folded[1]))) != 0;
}

// Needs a non-empty search, as it reads folded[0]; matches() answers the empty one beforehand.
inline bool FoldedKeys::blockMatches(const Block& block, std::string_view folded, Match how)
{
    const size_t n = folded.size();
    const char* text = block.text;
    const char first = folded[0];
    if (block.length < n)
        return false;
    if (text[0] == first && restEqual(text, folded))
        return true;
    if (how == Match::Start)
        return false;
    // The last place where a word of n bytes can start.
    const size_t last = block.length - n;
    // Reads offsets as single bytes without asking offsetWidth(), which must therefore give 1 for
    // lengths below 256. This limit differs from the header's: a 255-byte text has a long header
    // but is still handled here.
    if (block.length < 256) {
        // Most texts: one byte per word start.
        const auto* offsets = reinterpret_cast<const unsigned char*>(text + block.length);
        for (uint32_t w = 0; w < block.words; ++w) {
            const size_t at = offsets[w];
            // The bound keeps the comparison from running into the offsets stored behind the text.
            // With 8 bytes of text and a search of 3, the last usable start is 5.
            if (at <= last && text[at] == first && restEqual(text + at, folded))
                return true;
        }
        return false;
    }
    for (uint32_t w = 0; w < block.words; ++w) {
        const size_t at = wordAt(block, w);
        if (at <= last && text[at] == first && restEqual(text + at, folded))
            return true;
    }
    return false;
}

bool FoldedKeys::matches(size_t row, std::string_view folded, Match how) const
{
    if (folded.empty())
        return true;
    const Entry& entry = m_entries[row];
    // The masks mix the text's start with its later word starts, so a certain hit could come from
    // a later word. That is enough for WordStart but not for Start, which goes to the block
    // directly.
    if (how == Match::WordStart) {
        bool certain = false;
        if (!entryAllows(entry, folded, &certain))
            return false;
        if (certain)
            return true;
    }
    return blockMatches(blockAt(entry.start), folded, how);
}

std::vector<uint32_t> FoldedKeys::match(std::string_view folded, Match how, const std::vector<uint32_t>* within) const
{
    return rowsWhere(static_cast<uint32_t>(m_entries.size()), within,
                     [&](uint32_t row) { return matches(row, folded, how); });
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
        // For Start no word offsets are requested, so words stays empty and the loop below does
        // nothing.
        Folding::appendFolded(rows.utf8(row), text, how == Match::WordStart ? &words : nullptr);
        if (text.compare(0, folded.size(), folded) == 0)
            return true;
        for (const uint32_t at : words) {
            // compare() shortens the range at the end of the text, so a word shorter than the
            // search compares unequal.
            if (text.compare(at, folded.size(), folded) == 0)
                return true;
        }
        return false;
    };
    return rowsWhere(static_cast<uint32_t>(rows.size()), within, matches);
}

size_t FoldedKeys::memoryBytes() const
{
    // Counts reserved capacity, not used size, and so includes the waste left by remove() and the
    // two scratch buffers kept between calls to append().
    return m_entries.capacity() * sizeof(Entry) + m_text.capacity() + m_folded.capacity() +
           m_scratch.capacity() * sizeof(uint32_t);
}
