/*
 * Checks the accent-blind search by two routes that must agree: folding both texts on the spot
 * through Folding, and looking a folded search up in the FoldedKeys built beside a list. Fixed
 * tables pin single pairs and the folded forms themselves. A seeded random run then applies the
 * same edits, at the same row numbers, to a RecordRows list and to its keys, and compares the rows
 * found for a set of searches in both modes. The last test checks that a search limited to the
 * rows of a shorter one loses nothing.
 */
#include "catalogue/FoldedKeys.h"
#include "catalogue/Folding.h"
#include "catalogue/RecordListModel.h"

#include <QRandomGenerator>
#include <QtTest>
#include <vector>

// The accent-blind comparison of searches, and the folded keys kept beside the lists.
class TestFolding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pairs_data();
    void pairs();
    void foldedForms_data();
    void foldedForms();
    void invalidUtf8();
    void keysAgreeWithFoldingEveryRow_data();
    void keysAgreeWithFoldingEveryRow();
    void narrowedSearchEqualsFullSearch();
};

void TestFolding::pairs_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("start");    // "début"
    // True when the typed text begins any word of the stored one, not when it merely occurs
    // somewhere: "ranger" in "L'Étranger" expects false.
    QTest::addColumn<bool>("contains"); // "contient"

    QTest::newRow("no accent typed") << "etranger"
                                     << "L'Étranger" << false << true;
    QTest::newRow("elision typed without accent") << "l'etr"
                                                  << "L'Étranger" << true << true;
    QTest::newRow("typographic apostrophe stored") << "l'etr"
                                                   << "L’Étranger" << true << true;
    QTest::newRow("typographic apostrophe typed") << "l’étr"
                                                  << "L'Etranger" << true << true;
    QTest::newRow("accent typed, none stored") << "éc"
                                               << "ECOLE DES FEMMES" << true << true;
    QTest::newRow("capitals typed") << "ÉCOLE"
                                    << "École" << true << true;
    // The accent folds away on both sides; what keeps these apart is the third letter, o against
    // a.
    QTest::newRow("other accent is other letter") << "ecole"
                                                  << "Écale" << false << false;
    QTest::newRow("oe ligature stored") << "oeuvres"
                                        << "Œuvres croisées" << true << true;
    QTest::newRow("oe ligature typed") << "cœur"
                                       << "Coeur de pirate" << true << true;
    QTest::newRow("ae ligature") << "laetitia"
                                 << "Lætitia" << true << true;
    QTest::newRow("sharp s") << "strasse"
                             << "Straße" << true << true;
    QTest::newRow("cedilla and diaeresis") << "francois noel"
                                           << "François Noël" << true << true;
    // The first e is followed by the combining accent U+0301 and the last letter is the single
    // character é; both spellings must fold to a plain e.
    QTest::newRow("decomposed accent stored") << "ete" << QString::fromUtf8("e\xCC\x81t\xC3\xA9") << true << true;
    QTest::newRow("blank runs") << "la  peste"
                                << "La\u00a0 Peste" << true << true;
    // Blanks typed in front are dropped, so this searches for "peste": the start of a word, but
    // not of the text.
    QTest::newRow("leading blank typed") << "  peste"
                                         << "La Peste" << false << true;
    QTest::newRow("guillemets are quotes") << "«le"
                                           << "\"Le Horla\"" << true << true;
    // The word begins at the H, after the quote, so a search that opens with the quote finds
    // nothing. In the row above it matches because the quote is the first character of the stored
    // text.
    QTest::newRow("typed quote inside") << "“horla"
                                        << "Le \"Horla\"" << false << false;
    QTest::newRow("dash is hyphen") << "saint-ex"
                                    << "Saint–Exupéry" << true << true;
    QTest::newRow("word inside a title") << "peste"
                                         << "La Peste" << false << true;
    QTest::newRow("family name after first name") << "camus"
                                                  << "Albert Camus" << false << true;
    QTest::newRow("word after an apostrophe") << "ile"
                                              << "L'Île mystérieuse" << false << true;
    QTest::newRow("word after a hyphen") << "exupery"
                                         << "Saint-Exupéry" << false << true;
    QTest::newRow("inside a word is not a word start") << "ranger"
                                                       << "L'Étranger" << false << false;
    // A match begins at a word but may run on over the blank into the next one, here as far as the
    // folded à.
    QTest::newRow("search across words") << "peste a"
                                         << "La Peste à Paris" << false << true;
    QTest::newRow("greek capitals and tonos") << "οδυσ"
                                              << "ΟΔΎΣΣΕΙΑ" << true << true;
    QTest::newRow("greek final sigma") << "λογοσ"
                                       << "Λόγος" << true << true;
    QTest::newRow("cyrillic capitals") << "война"
                                       << "ВОЙНА и мир" << true << true;
    QTest::newRow("cyrillic word") << "мир"
                                   << "Война и МИР" << false << true;
    // The letter ё folds to е, as an accented Latin letter folds to its base.
    QTest::newRow("cyrillic yo") << "ёлка"
                                 << "Елка" << true << true;
    QTest::newRow("chinese unchanged") << "東京"
                                       << "東京物語" << true << true;
    QTest::newRow("chinese inside") << "物語"
                                    << "東京物語" << false << true;
    // Unicode decomposes が into か and a voicing mark, so a fold that dropped every combining mark
    // would make these two match.
    QTest::newRow("kana voicing kept") << "か"
                                       << "がっこう" << false << false;
    QTest::newRow("hangul unchanged") << "한국"
                                      << "한국 문학" << true << true;
    QTest::newRow("emoji") << "📚 l"
                           << "📚 Livres" << true << true;
    // The two emoji share their first UTF-16 unit and their first three UTF-8 bytes, so only a
    // comparison that goes to the last byte tells them apart.
    QTest::newRow("emoji differs") << "📕"
                                   << "📚 Livres" << false << false;
    QTest::newRow("empty matches all") << ""
                                       << "Germinal" << true << true;
    // The sign has no wildcard meaning, unlike in an SQL LIKE pattern.
    QTest::newRow("percent is a plain sign") << "%mer"
                                             << "La Mer" << false << false;
    // The comparison must stop at the end of the stored text and answer no.
    QTest::newRow("longer than stored") << "germinale"
                                        << "Germinal" << false << false;
}

// Both sides are folded: what is typed matches in each mode as a French reader expects.
void TestFolding::pairs()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, start);
    QFETCH(bool, contains);
    // The last argument chooses the mode: false for the start of the text, true for the start of
    // any word.
    QCOMPARE(Folding::matches(typed, stored, false), start);
    QCOMPARE(Folding::matches(typed, stored, true), contains);

    // The keys of a list give the same answers.
    FoldedKeys keys(RecordRows{{1, stored}});
    // The keys take a search that is already folded, while Folding::matches() is given the raw
    // text and folds it itself.
    const std::string folded = Folding::fold(typed);
    QCOMPARE(keys.matches(0, folded, FoldedKeys::Match::Start), start);
    QCOMPARE(keys.matches(0, folded, FoldedKeys::Match::WordStart), contains);
}

void TestFolding::foldedForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("french") << "Œuvres Complètes d’Émile"
                            << "oeuvres completes d'emile";
    // Blanks in front vanish, a run inside becomes one space, and a run at the end stays as one
    // space, so that "la " typed on the way to a second word still means something.
    QTest::newRow("blanks") << " \t Les   Misérables \n"
                            << "les miserables ";
    // Unicode lowercases İ to an i followed by a combining dot; the dot has to go too, or a typed
    // "istanbul" would miss.
    QTest::newRow("turkish dotted capital") << "İstanbul"
                                            << "istanbul";
    QTest::newRow("ligatures in capitals") << "ŒDIPE ÆSOPE STRAẞE"
                                           << "oedipe aesope strasse";
}

// The folded text itself, where a wrong form would make a whole class of searches miss.
void TestFolding::foldedForms()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(Folding::foldedText(text), folded);
}

// A stored text that is not UTF-8 (written by another program) reads each bad byte as one replacement character
// and loses none of the letters after it.
void TestFolding::invalidUtf8()
{
    // C3 and E9 each announce a longer sequence that ( and t break off, so each gives one
    // replacement and the letter stays. F0 9F 93 lacks its fourth byte and gives three, and the
    // final C9 one more: four in a row at the end.
    QCOMPARE(Folding::foldUtf8("\xC3(\xE9t\xF0\x9F\x93\xC9"),
             "\xEF\xBF\xBD(\xEF\xBF\xBDt\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

namespace {

const QString samples[] = {
    QStringLiteral("L'Étranger"),
    QStringLiteral("La Peste"),
    QStringLiteral("Œuvres croisées"),
    QStringLiteral("ÉCOLE"),
    QStringLiteral("Lætitia"),
    QStringLiteral("Straße"),
    QStringLiteral("ΟΔΎΣΣΕΙΑ"),
    QStringLiteral("Война и мир"),
    QStringLiteral("東京物語"),
    QStringLiteral("📚 Livres"),
    QStringLiteral(""),
    QStringLiteral("  deux  blancs "),
    QStringLiteral("Saint-Exupéry Antoine"),
    QStringLiteral("Camus Albert"),
    QStringLiteral("du côté de chez Swann"),
};
// The empty search must return every row, and 京 is found only in word start mode, since it stands
// second in 東京物語.
const QString searches[] = {
    QStringLiteral(""),       QStringLiteral("l"),    QStringLiteral("la p"), QStringLiteral("E"),
    QStringLiteral("é"),      QStringLiteral("ec"),   QStringLiteral("oe"),   QStringLiteral("οδ"),
    QStringLiteral("мир"),    QStringLiteral("京"),   QStringLiteral("📚"),    QStringLiteral("s"),
    QStringLiteral("deux b"), QStringLiteral("exup"), QStringLiteral("cote"),
};

} // namespace

void TestFolding::keysAgreeWithFoldingEveryRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("edits");
    QTest::addColumn<int>("padding"); // texts about this long, their first word taking the most of it
    QTest::newRow("kept as built") << 60 << 0 << 0;
    QTest::newRow("after inserts and removals") << 40 << 300 << 0;
    // Removed texts fill half the buffer many times over: compacted keys still read right.
    QTest::newRow("down to a few and back") << 4 << 3000 << 0;
    // Texts on both sides of 255 and 256 bytes, where a key's header and word starts take more bytes.
    QTest::newRow("around 256 bytes") << 60 << 300 << 255;
    // The same crossing at 65 535 and 65 536, where a length stops fitting in two bytes.
    QTest::newRow("around 65 536 bytes") << 12 << 40 << 65536;
}

// The keys, built from a list and edited row by row as the list is, answer every search in both modes as folding
// each row on its own does: the rows shown are those and only those.
void TestFolding::keysAgreeWithFoldingEveryRow()
{
    QFETCH(int, rows);
    QFETCH(int, edits);
    QFETCH(int, padding);
    // The seed comes from the row's own columns, so a failure repeats with the same edits: 40 rows
    // and 300 edits give 1540.
    QRandomGenerator random(uint(rows * 31 + edits));
    const auto sample = [&] {
        const QString text = samples[random.bounded(int(std::size(samples)))] + QString(int(random.bounded(40)), u'x');
        if (!padding)
            return text;
        // Folded, the text is within 3 bytes of padding long.
        const int length = padding + int(random.bounded(7)) - 3;
        // Measured on the joined text, not added up from its parts, because the space between them
        // merges with blanks that the sample may begin with.
        const int folded = int(Folding::fold(QString(padding, u'w') + u' ' + text).size());
        // The count of w comes to padding - folded + length, which makes the folded whole length
        // bytes long. With padding 255, a folded size of 276 and a length of 257, it is 236, and
        // the other 21 bytes bring it to 257.
        return QString(std::max(1, 2 * padding - folded + length - padding), u'w') + u' ' + text;
    };
    RecordRows list;
    for (int n = 0; n < rows; ++n)
        list.append(n + 1, sample());
    FoldedKeys keys(list);
    for (int e = 0; e < edits; ++e) {
        // Removal needs more than two rows, so the list never drops below two.
        if (list.size() > 2 && random.bounded(2)) {
            const size_t row = random.bounded(uint(list.size()));
            list.remove(row);
            keys.remove(row);
        } else {
            // The bound is one past the size, so that a text can also be added after the last row.
            const size_t row = random.bounded(uint(list.size() + 1));
            // Named so that the bytes outlive both calls below, which receive only a view of them.
            const QByteArray text = sample().toUtf8();
            list.insertUtf8(row, e + 1000, std::string_view(text.constData(), size_t(text.size())));
            keys.insert(row, std::string_view(text.constData(), size_t(text.size())));
        }
    }
    QCOMPARE(keys.size(), list.size());
    for (const QString& search : searches) {
        for (const bool wordStart : {false, true}) {
            std::vector<uint32_t> expected;
            for (size_t row = 0; row < list.size(); ++row) {
                if (Folding::matches(search, list.text(row), wordStart))
                    expected.push_back(uint32_t(row));
            }
            const auto how = wordStart ? FoldedKeys::Match::WordStart : FoldedKeys::Match::Start;
            // Rows are compared as ordered lists: match() must give them in ascending order and
            // without duplicates, as the loop above does.
            QCOMPARE(keys.match(Folding::fold(search), how), expected);
        }
    }
}

// A search that grows by a letter looks only at the rows of the shorter one, and finds the same rows.
void TestFolding::narrowedSearchEqualsFullSearch()
{
    RecordRows list;
    for (int n = 0; n < int(std::size(samples)); ++n)
        list.append(n + 1, samples[n]);
    FoldedKeys keys(list);
    for (const auto how : {FoldedKeys::Match::Start, FoldedKeys::Match::WordStart}) {
        // Any row where "la" matches also matches "l" at the same place, which is why narrowing is
        // allowed. L'Étranger is among these rows and drops out at the second letter, while
        // Lætitia stays.
        const std::vector<uint32_t> shorter = keys.match(Folding::fold(u"l"), how);
        QVERIFY(!shorter.empty());
        QCOMPARE(keys.match(Folding::fold(u"la"), how, &shorter), keys.match(Folding::fold(u"la"), how));
    }
}

// No application object is created, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestFolding)
#include "tst_folding.moc"
