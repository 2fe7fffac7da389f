/*
 * Folds UTF-8 text into the form searches compare, and tests texts against a typed search. The
 * function appendFolded does the work for the other folding functions and for Matcher, so a search
 * and a stored text go through the same rules. It folds ASCII bytes itself, looks up other code
 * points to U+FFFF in a table, and case folds higher ones on the spot. The table is filled at
 * first use through foldCodePoint, which decomposes, drops accents, then applies case folding and
 * the special spellings.
 */
#include "catalogue/Folding.h"

#include <QChar>
#include <QList>
#include <array>
#include <cstring>
#include <memory>

namespace {

// The folding of one code point of the Basic Multilingual Plane, worked out once for all of them.
struct Entry {
    enum : uint8_t { Word = 1, AlwaysWordStart = 2, Blank = 4, Long = 8 };
    uint8_t flags = 0;
    uint8_t length = 0; // bytes of folded; 0 for a dropped accent
    // Not null-terminated, as six bytes can fill it; read it with length only.
    char folded[6] = {};
};

constexpr char32_t replacement = 0xFFFD;

bool isCombiningAccent(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// Chinese characters and Japanese kana: words are not separated by blanks, so each character starts one.
bool startsWordAlone(char32_t c)
{
    // Hangul is not listed, so a Korean word starts only after something that is no letter or
    // digit.
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// From the Chinese, Japanese and Korean blocks on, texts are kept as they are (a kana's voicing mark is no accent).
constexpr char32_t firstKeptAsIs = 0x2E80;

void appendUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // For example й, U+0439, gives 0xC0 | 0x10 and 0x80 | 0x39, the bytes D0 B9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Letters that carry no decomposition but are written otherwise, and typographic signs read as plain ones; c is
// already case folded. Null when c is not one of them.
const char* special(char32_t c)
{
    switch (c) {
    case 0x0153:
        return "oe"; // œ
    case 0x00E6:
        return "ae"; // æ
    case 0x00DF:
        return "ss"; // ß
    case 0x00F8:
        return "o"; // ø
    case 0x0142:
        return "l"; // ł
    case 0x0111:
        return "d"; // đ
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
    case 0x2035:
    case 0x02BC:
    case 0x00B4:
        return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033:
    case 0x2036:
    case 0x00AB:
    case 0x00BB:
    case 0x2039:
    case 0x203A:
        return "\"";
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
        return "-";
    default:
        return nullptr;
    }
}

void decompose(char32_t c, std::u32string& out)
{
    // Only canonical decompositions are followed, so ² stays ² and does not become 2. Each part is
    // decomposed again until none has a canonical decomposition left.
    if (c < firstKeptAsIs && QChar::decompositionTag(c) == QChar::Canonical) {
        const QString parts = QChar::decomposition(c);
        for (const char32_t part : parts.toUcs4())
            decompose(part, out);
        return;
    }
    out += c;
}

// The folding of one code point, as UTF-8 (empty for an accent).
std::string foldCodePoint(char32_t c)
{
    std::string out;
    // Case still folds here: the full-width A, U+FF21, becomes U+FF41. A Hangul syllable stays
    // whole because nothing is decomposed.
    if (c >= firstKeptAsIs) {
        const char32_t folded = QChar::toCaseFolded(c);
        if (const char* s = special(folded))
            out = s;
        else
            appendUtf8(folded, out);
        return out;
    }
    std::u32string parts;
    decompose(c, parts);
    // Specials are looked up part by part, after decomposition: Ǿ splits into Ø and U+0301, the
    // accent goes, Ø folds to ø and comes out as o. In the same way й comes out as и.
    for (const char32_t part : parts) {
        if (isCombiningAccent(part))
            continue;
        const char32_t folded = QChar::toCaseFolded(part);
        if (const char* s = special(folded))
            out += s;
        else
            appendUtf8(folded, out);
    }
    return out;
}

Entry entryOf(char32_t c)
{
    Entry entry;
    if (QChar::isSpace(c)) {
        entry.flags = Entry::Blank;
        return entry;
    }
    const std::string folded = foldCodePoint(c);
    if (folded.size() <= sizeof entry.folded) {
        entry.length = static_cast<uint8_t>(folded.size());
        std::memcpy(entry.folded, folded.data(), folded.size());
    } else {
        // The length stays 0, as for an accent, so a reader must look at this flag before taking 0
        // to mean dropped.
        entry.flags |= Entry::Long; // folded again when met
    }
    // The word flags come from the code point itself, not from its folding.
    if (QChar::isLetterOrNumber(c))
        entry.flags |= Entry::Word;
    if (startsWordAlone(c))
        entry.flags |= Entry::AlwaysWordStart;
    return entry;
}

using Table = std::array<Entry, 0x10000>;

const Table& table()
{
    // Built by the first caller; the language makes other threads wait until it is complete. At 8
    // bytes an entry it takes 512 KiB, hence the heap.
    static const std::unique_ptr<Table> built = [] {
        auto t = std::make_unique<Table>();
        // Surrogates have no valid UTF-8 form, so their slots hold the folding of U+FFFD.
        for (char32_t c = 0; c < 0x10000; ++c)
            (*t)[c] = (c >= 0xD800 && c <= 0xDFFF) ? entryOf(replacement) : entryOf(c);
        return t;
    }();
    return *built;
}

// Reads the code point at in[i], moving i past it; an invalid or truncated sequence reads as U+FFFD for one byte.
char32_t decodeUtf8(std::string_view in, size_t& i)
{
    const auto b0 = static_cast<unsigned char>(in[i]);
    const auto continuation = [&](size_t k) {
        return k < in.size() && (static_cast<unsigned char>(in[k]) & 0xC0) == 0x80;
    };
    const auto at = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(in[k]) & 0x3F); };
    // C0 and C1 are left out because they could only begin overlong forms of ASCII. The bytes C3
    // A9 give (3 << 6) | 0x29, which is U+00E9.
    if (b0 >= 0xC2 && b0 <= 0xDF && continuation(i + 1)) {
        const char32_t c = (char32_t(b0 & 0x1F) << 6) | at(i + 1);
        i += 2;
        return c;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF && continuation(i + 1) && continuation(i + 2)) {
        const char32_t c = (char32_t(b0 & 0x0F) << 12) | (at(i + 1) << 6) | at(i + 2);
        // Refuses overlong forms and encoded surrogates. ED A0 80 falls through and reads as three
        // U+FFFD, one per byte.
        if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
            i += 3;
            return c;
        }
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
        const char32_t c = (char32_t(b0 & 0x07) << 18) | (at(i + 1) << 12) | (at(i + 2) << 6) | at(i + 3);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            i += 4;
            return c;
        }
    }
    // Moving a single byte guarantees progress and loses no valid character after a broken one: C3
    // 41 reads as U+FFFD, then A.
    ++i;
    return replacement;
}

} // namespace

namespace Folding {

void appendFolded(std::string_view utf8, std::string& out, std::vector<uint32_t>* wordStarts)
{
    const Table& t = table();
    // Leading blanks are judged against this call's own output, while word starts count from the
    // beginning of out.
    const size_t begin = out.size();
    bool previousWord = false;
    bool previousBlank = false;
    // The first blank of a run writes the space, so a trailing run also leaves one.
    const auto blank = [&] {
        if (out.size() > begin && !previousBlank)
            out += ' ';
        previousBlank = true;
        previousWord = false;
    };
    size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            // ASCII, most of every catalogue.
            ++i;
            if (byte == ' ' || (byte >= '\t' && byte <= '\r')) {
                blank();
                continue;
            }
            const bool word =
                (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
            // Recorded before the append, so the offset is that of the word's first byte. "L'Été"
            // folds to "l'ete" with starts 0 and 2.
            if (word && !previousWord && wordStarts)
                wordStarts->push_back(static_cast<uint32_t>(out.size()));
            out += (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte + ('a' - 'A')) : static_cast<char>(byte);
            previousWord = word;
            previousBlank = false;
            continue;
        }
        const char32_t c = decodeUtf8(utf8, i);
        Entry entry;
        std::string computed; // the folding when the table holds none
        if (c < 0x10000) {
            entry = t[c];
            if (entry.flags & Entry::Long)
                computed = foldCodePoint(c);
        } else {
            // The result is never empty, so the zero length in entry goes unused below.
            const char32_t folded = QChar::toCaseFolded(c);
            appendUtf8(folded, computed);
            if (QChar::isLetterOrNumber(c))
                entry.flags |= Entry::Word;
            if (startsWordAlone(c))
                entry.flags |= Entry::AlwaysWordStart;
        }
        // Must come before the length test: a blank's entry has length 0 too and would pass for an
        // accent.
        if (entry.flags & Entry::Blank) {
            blank();
            continue;
        }
        const char* folded = computed.empty() ? entry.folded : computed.data();
        const size_t length = computed.empty() ? entry.length : computed.size();
        // Both flags stay untouched, so in e, U+0301, t the t starts no word.
        if (length == 0)
            continue; // an accent: the letter it sits on stays as it was
        const bool word = entry.flags & Entry::Word;
        // Two ideographs in a row, three bytes each, give starts 0 and 3. Punctuation in those
        // blocks starts no word, as it lacks the Word flag.
        if (word && (!previousWord || (entry.flags & Entry::AlwaysWordStart)) && wordStarts)
            wordStarts->push_back(static_cast<uint32_t>(out.size()));
        out.append(folded, length);
        previousWord = word;
        previousBlank = false;
    }
}

std::string foldUtf8(std::string_view utf8)
{
    std::string out;
    // Only an estimate: an invalid byte grows to the three bytes of U+FFFD.
    out.reserve(utf8.size());
    appendFolded(utf8, out);
    return out;
}

std::string fold(QStringView text)
{
    // Kept in a variable because the view below points into it.
    const QByteArray utf8 = text.toUtf8();
    return foldUtf8(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

QString foldedText(QStringView text)
{
    const std::string folded = fold(text);
    return QString::fromUtf8(folded.data(), static_cast<qsizetype>(folded.size()));
}

// A trailing blank survives folding, so "new " finds "New York" but not "Newton".
Matcher::Matcher(QStringView typed, Where where) : m_needle(fold(typed)), m_where(where) {}

bool Matcher::matches(std::string_view utf8) const
{
    // Also reached when the search was only blanks or accents, since those fold to nothing.
    if (m_needle.empty())
        return true;
    // Both buffers are reused between calls, even though the method is const, so one Matcher must
    // not serve two threads at once. They must be empty here because appendFolded only appends.
    m_folded.clear();
    m_words.clear();
    appendFolded(utf8, m_folded, m_where == Where::WordStart ? &m_words : nullptr);
    switch (m_where) {
    case Where::Start:
        // A text shorter than the search compares as different, without reading past its end.
        return m_folded.compare(0, m_needle.size(), m_needle) == 0;
    case Where::Anywhere:
        return m_folded.find(m_needle) != std::string::npos;
    case Where::WordStart:
        // Needed besides the word starts, since a text may begin with a sign: "(li" finds
        // "(Live)", whose only word start is 1.
        if (m_folded.compare(0, m_needle.size(), m_needle) == 0)
            return true;
        // The comparison may run past the word's end: "york ci" matches "New York City" from
        // offset 4.
        for (const uint32_t start : m_words) {
            if (m_folded.compare(start, m_needle.size(), m_needle) == 0)
                return true;
        }
        return false;
    }
    return false;
}

bool Matcher::matches(QStringView text) const
{
    const QByteArray utf8 = text.toUtf8();
    return matches(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

bool matches(QStringView typed, QStringView stored, bool wordStart)
{
    // Folds typed again at each call; for many texts, keep one Matcher instead.
    return Matcher(typed, wordStart ? Matcher::Where::WordStart : Matcher::Where::Start).matches(stored);
}

} // namespace Folding
