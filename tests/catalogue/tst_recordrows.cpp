/*
 * Runs the same random edits on a RecordRows and on a plain vector of RecordRow, then requires
 * both to agree. The data rows set how many records start the run, how many edits follow and how
 * long texts may get; compare() checks the pair after the initial fill, at intervals and at the
 * end. A second test checks only(), which picks rows by id, on small hand-written lists.
 */
#include "catalogue/RecordListModel.h"

#include <QRandomGenerator>
#include <QtTest>
#include <limits>
#include <vector>

// The compact rows behind every record list, against a plain vector doing the same edits.
class TestRecordRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void editsKeepEveryRow_data();
    void editsKeepEveryRow();
    void only();
};

namespace {

// Reads each text both through operator[] and as raw UTF-8, so a wrong offset shows in either
// path. textBytes() must equal the UTF-8 size of the texts still present, which means removed
// texts no longer count.
void compare(const RecordRows& rows, const std::vector<RecordRow>& expected)
{
    QCOMPARE(rows.size(), expected.size());
    qsizetype bytes = 0;
    for (size_t row = 0; row < expected.size(); ++row) {
        QCOMPARE(rows[row], expected[row]);
        QCOMPARE(QString::fromUtf8(rows.utf8(row).data(), qsizetype(rows.utf8(row).size())), expected[row].text);
        bytes += expected[row].text.toUtf8().size();
    }
    QCOMPARE(rows.textBytes(), bytes);
}

} // namespace

void TestRecordRows::editsKeepEveryRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("edits");
    QTest::addColumn<int>("textLength");
    QTest::newRow("short texts") << 50 << 400 << 6;
    // Removed texts soon fill half of the buffer, which is then compacted, many times over.
    QTest::newRow("long texts, compacted") << 40 << 600 << 300;
    QTest::newRow("down to empty and back") << 3 << 60 << 2000;
}

// Inserts anywhere, removes anywhere, with empty, accented and long texts: every row keeps its id and text.
void TestRecordRows::editsKeepEveryRow()
{
    QFETCH(int, rows);
    QFETCH(int, edits);
    QFETCH(int, textLength);
    // The seed depends only on the data row, 50 * 7919 + 400 = 396350 for the first, so a failing
    // sequence of edits comes back identically on the next run.
    QRandomGenerator random(rows * 7919 + edits);
    const auto textOf = [&](int n) {
        // Ids divisible by 5 get an empty text, which takes no bytes but must still keep its row.
        if (n % 5 == 0)
            return QString();
        return QStringLiteral("Été n°%1 ").arg(n) + QString(int(random.bounded(textLength + 1)), QChar(u'a' + n % 26));
    };
    RecordRows compact;
    std::vector<RecordRow> expected;
    for (int n = 1; n <= rows; ++n) {
        const RecordRow row{n, textOf(n)};
        compact.append(row.id, row.text);
        expected.push_back(row);
    }
    compare(compact, expected);
    // Ids carry on from the initial fill and are not reused, so rowOfId() below has a single right
    // answer.
    for (int n = rows + 1; n <= rows + edits; ++n) {
        // An empty list skips the draw and goes straight to an insertion, since there is nothing
        // to remove.
        if (!expected.empty() && random.bounded(2) == 0) {
            const auto at = size_t(random.bounded(int(expected.size())));
            compact.remove(at);
            expected.erase(expected.begin() + std::ptrdiff_t(at));
        } else {
            // The upper bound of bounded() is exclusive, so the + 1 lets a row also land after the
            // last one.
            const auto at = size_t(random.bounded(int(expected.size()) + 1));
            const RecordRow row{n, textOf(n)};
            // Kept in a variable because the string_view below points into its bytes.
            const QByteArray utf8 = row.text.toUtf8();
            compact.insertUtf8(at, row.id, std::string_view(utf8.constData(), size_t(utf8.size())));
            expected.insert(expected.begin() + std::ptrdiff_t(at), row);
        }
        if (n % 37 == 0)
            compare(compact, expected);
    }
    compare(compact, expected);
    if (!expected.empty())
        QCOMPARE(compact.rowOfId(expected.back().id), int(expected.size()) - 1);
    QCOMPARE(compact.rowOfId(-1), -1);
}

// The rows whose id is asked for, each once, in their own order, namesakes included.
void TestRecordRows::only()
{
    const RecordRows rows{{4, "MARTIN Paul"}, {2, "MARTIN Paul"}, {9, ""}, {1, "ZOLA Émile"}, {2, "doublon"}};
    // Asked for twice, 1 and 2 add nothing extra; 77 and 0 match no row; both rows with id 2 come
    // back. That leaves 4, 2, 1, 2 in the order of the list, without 9.
    const RecordRows picked = rows.only({1, 2, 2, 4, 77, 1, 0});
    QCOMPARE(picked.size(), size_t(4));
    QCOMPARE(picked[0], (RecordRow{4, "MARTIN Paul"}));
    QCOMPARE(picked[1], (RecordRow{2, "MARTIN Paul"}));
    QCOMPARE(picked[2], (RecordRow{1, "ZOLA Émile"}));
    QCOMPARE(picked[3], (RecordRow{2, "doublon"}));
    QVERIFY(rows.only({}).empty());
    // Ids far apart, and at both ends of their range.
    const RecordRows sparse{{std::numeric_limits<qint64>::max(), "fin"}, {-7, "moins"}, {1, "un"},
                            {std::numeric_limits<qint64>::min(), "début"}};
    // Asked from lowest to highest, yet returned in list order: max, 1, min.
    const RecordRows far = sparse.only({std::numeric_limits<qint64>::min(), 1, std::numeric_limits<qint64>::max()});
    QCOMPARE(far.size(), size_t(3));
    QCOMPARE(far[0].text, QStringLiteral("fin"));
    QCOMPARE(far[1].text, QStringLiteral("un"));
    QCOMPARE(far[2].text, QStringLiteral("début"));
    QCOMPARE(sparse.only({-7, -8}).size(), size_t(1));
}

QTEST_MAIN(TestRecordRows)
#include "tst_recordrows.moc"
