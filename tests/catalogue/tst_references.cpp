/*
 * Checks how a book reference is written and how the next free rank in a sub-category is found.
 * The first part compares the two text forms of the same sub-category and rank. The second builds
 * a temporary catalogue, fills its books table through SQL, opens it with CatalogueBase and asks
 * nextRank() for a number. The last two tests cover a base that cannot answer, where the result is
 * 0 instead of a usable rank.
 */
#include "catalogue/References.h"
#include "store/CatalogueBase.h"
#include "support/TestCatalogue.h"

#include <QtTest>

class TestReferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void forms_data();
    void forms();
    void nextRank_data();
    void nextRank();
    void nextRankWithoutBooksTable();
    void nextRankWithoutConnection();
};

void TestReferences::forms_data()
{
    QTest::addColumn<qint64>("subCategory");
    QTest::addColumn<qint64>("rank");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("document");

    // The display form pads the rank to four digits and the document form leaves it bare. The
    // ranks sit on both sides of each change of width: 9 and 10, 99 and 100, 999 and 1000.
    QTest::newRow("rank 0") << qint64(1012) << qint64(0) << "1012-0000" << "1012-0";
    QTest::newRow("rank 7") << qint64(1012) << qint64(7) << "1012-0007" << "1012-7";
    QTest::newRow("rank 9") << qint64(1012) << qint64(9) << "1012-0009" << "1012-9";
    QTest::newRow("rank 10") << qint64(1012) << qint64(10) << "1012-0010" << "1012-10";
    QTest::newRow("rank 42") << qint64(1012) << qint64(42) << "1012-0042" << "1012-42";
    QTest::newRow("rank 99") << qint64(1012) << qint64(99) << "1012-0099" << "1012-99";
    QTest::newRow("rank 100") << qint64(1012) << qint64(100) << "1012-0100" << "1012-100";
    QTest::newRow("rank 420") << qint64(1012) << qint64(420) << "1012-0420" << "1012-420";
    QTest::newRow("rank 999") << qint64(1012) << qint64(999) << "1012-0999" << "1012-999";
    QTest::newRow("rank 1000") << qint64(1012) << qint64(1000) << "1012-1000" << "1012-1000";
    QTest::newRow("rank 4200") << qint64(1012) << qint64(4200) << "1012-4200" << "1012-4200";
    // Past four digits the rank is written whole, neither cut nor padded.
    QTest::newRow("rank 12345") << qint64(1012) << qint64(12345) << "1012-12345" << "1012-12345";
    // The three zeros given to ranks below 10 go in front of the sign as well: 000 then -3.
    QTest::newRow("negative rank") << qint64(1012) << qint64(-3) << "1012-000-3" << "1012--3";
    QTest::newRow("first sub-category") << qint64(1010) << qint64(1) << "1010-0001" << "1010-1";
}

void TestReferences::forms()
{
    QFETCH(qint64, subCategory);
    QFETCH(qint64, rank);
    QFETCH(QString, display);
    QFETCH(QString, document);
    QCOMPARE(References::displayForm(subCategory, rank), display);
    QCOMPARE(References::documentForm(subCategory, rank), document);
}

void TestReferences::nextRank_data()
{
    QTest::addColumn<QString>("books"); // (souscategorie, classement) rows
    QTest::addColumn<qint64>("subCategory");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("empty base") << "" << qint64(1010) << qint64(1);
    QTest::newRow("ranks 1 to 3") << "(1010,1),(1010,3),(1010,2)" << qint64(1010) << qint64(4);
    // The result is the highest rank plus one, 5 + 1 = 6; the free ranks 2 to 4 are not filled.
    QTest::newRow("gap") << "(1010,1),(1010,5)" << qint64(1010) << qint64(6);
    QTest::newRow("other sub-categories ignored")
        << "(1010,1),(1010,2),(1103,1),(1103,9),(1011,7)" << qint64(1010) << qint64(3);
    QTest::newRow("empty sub-category among others") << "(1103,1),(1103,5)" << qint64(1010) << qint64(1);
    // Compared as text, 9 would come after 10 and the answer would be 10, a rank already taken.
    QTest::newRow("numeric order") << "(1010,9),(1010,10)" << qint64(1010) << qint64(11);
    QTest::newRow("values typed as text") << "('1010','9'),('1010','10')" << qint64(1010) << qint64(11);
    QTest::newRow("rank 0") << "(1010,0)" << qint64(1010) << qint64(1);
    // A book without a rank counts for nothing, so the sub-category starts at 1 as if it were
    // empty.
    QTest::newRow("no rank only") << "(1010,NULL)" << qint64(1010) << qint64(1);
    QTest::newRow("no rank besides ranks") << "(1010,NULL),(1010,3)" << qint64(1010) << qint64(4);
}

void TestReferences::nextRank()
{
    QFETCH(QString, books);
    QFETCH(qint64, subCategory);
    QFETCH(qint64, expected);

    TestCatalogue catalogue;
    const QString path = catalogue.create();
    // With no rows the statement would end at VALUES, which is not valid SQL, so the empty case
    // skips it.
    if (!books.isEmpty())
        TestCatalogue::run(path, {"INSERT INTO livres (souscategorie, classement) VALUES " + books.toStdString()});
    CatalogueBase base;
    base.open(path);
    QVERIFY(base.isOpen());
    QCOMPARE(References::nextRank(base, subCategory), expected);
}

void TestReferences::nextRankWithoutBooksTable()
{
    TestCatalogue catalogue;
    const QString path = catalogue.create(QStringLiteral("test"));
    CatalogueBase base;
    base.open(path);
    QVERIFY(base.isOpen());
    // A file without the books table is not opened: the table goes once the base is open.
    QVERIFY(base.exec("DROP TABLE livres"));
    // 0 tells a failed query apart from an empty sub-category, which gives 1.
    QCOMPARE(References::nextRank(base, 1010), qint64(0));
}

void TestReferences::nextRankWithoutConnection()
{
    CatalogueBase base;
    // The base was not opened at all, and the answer is the same 0 as for a failed query.
    QCOMPARE(References::nextRank(base, 1010), qint64(0));
}

QTEST_GUILESS_MAIN(TestReferences)
#include "tst_references.moc"
