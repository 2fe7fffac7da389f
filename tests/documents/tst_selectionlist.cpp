#include "documents/SelectionModel.h"
#include "documents/SelectionQuery.h"
#include "store/CatalogueBase.h"
#include "support/TestCatalogue.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

QStringList authorTitles()
{
    QStringList titles;
    for (const QString& column : DataSets::columns(DataSet::Authors))
        titles << QLatin1Char('#') + column + QLatin1Char('#');
    return titles;
}

// Fills the model with the authors whose name begins with prefix; the message of a failure, empty otherwise.
QString refill(SelectionModel& model, CatalogueBase& base, const QString& prefix = QString())
{
    QString error;
    model.refill([&](SelectionRows& rows) {
        error = SelectionQuery::fill(rows, base.db(), DataSet::Authors, QStringLiteral("auteur_nom"), prefix);
    });
    return error;
}

// The name of the n-th of many authors: lengths from 1 to 97 bytes, so that cells cross every growth of the text.
std::string manyName(int n)
{
    return "N" + std::to_string(100000 + n) + std::string(static_cast<size_t>(n % 90), 'x');
}

} // namespace

class TestSelectionList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cellsAsTheStatementGivesThem_data();
    void cellsAsTheStatementGivesThem();
    void refillsKeepNothingOfEarlierLists();
};

void TestSelectionList::cellsAsTheStatementGivesThem_data()
{
    // A value stored in the author's birth date (a column without text affinity, so numbers and blobs stay so).
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("NULL") << "NULL" << "";
    QTest::newRow("empty text") << "''" << "";
    QTest::newRow("accents") << "'né à Besançon, œuvre'" << "né à Besançon, œuvre";
    QTest::newRow("markup and quotes") << "'Tom & Jerry <1re éd.> \"x\" ''y'''" << "Tom & Jerry <1re éd.> \"x\" 'y'";
    QTest::newRow("line break") << "'ligne 1' || char(10) || 'ligne 2'" << "ligne 1\nligne 2";
    QTest::newRow("integer") << "1802" << "1802";
    QTest::newRow("negative integer") << "-42" << "-42";
    QTest::newRow("real") << "3.5" << "3.5";
    QTest::newRow("blob of UTF-8 bytes") << "X'C3A974C3A9'" << "été";
    QTest::newRow("long text, several MB") << "replace(hex(zeroblob(2500000)), '0', 'a') || 'z'"
                                           << QString(5000000, QLatin1Char('a')) + QLatin1Char('z');
}

void TestSelectionList::cellsAsTheStatementGivesThem()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);

    TestCatalogue catalogue;
    CatalogueBase base;
    // The tricky value between two ordinary rows: the cells after it must not be shifted.
    base.open(catalogue.create(QStringLiteral("test"),
                               {"INSERT INTO auteur (id, nom, prenom, naissance, mort) VALUES (1, 'A', 'avant', "
                                "'1/1/1900', 'x'), (2, 'B', 'b', " +
                                    stored.toStdString() + ", 'mort'), (3, 'C', 'après', '2/2/1902', 'y')"}));
    SelectionModel model;
    model.setHeaders(authorTitles());
    QVERIFY(refill(model, base).isEmpty());

    QCOMPARE(model.rowCount(), 3);
    const int birth = static_cast<int>(DataSets::columns(DataSet::Authors).indexOf(QStringLiteral("auteur_naissance")));
    const int death = static_cast<int>(DataSets::columns(DataSet::Authors).indexOf(QStringLiteral("auteur_mort")));
    QCOMPARE(model.index(1, birth).data().toString(), shown);
    QCOMPARE(model.index(1, death).data().toString(), QStringLiteral("mort"));
    QCOMPARE(model.index(0, birth).data().toString(), QStringLiteral("1/1/1900"));
    QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("après"));
    // The document receives the same text, as UTF-8.
    for (int row = 0; row < 3; ++row)
        model.setData(model.index(row, 0), Qt::Checked, Qt::CheckStateRole);
    const std::vector<QList<QByteArray>> ticked = model.tickedRows();
    QCOMPARE(ticked.size(), size_t(3));
    QCOMPARE(ticked[1][birth], shown.toUtf8());
    QCOMPARE(ticked[1][0], QByteArray("B"));
    QCOMPARE(ticked[2][1], QByteArray("après"));
}

void TestSelectionList::refillsKeepNothingOfEarlierLists()
{
    // Enough authors for the list's memory to grow many times; then a search, another data set's columns and the
    // whole list again, each read back cell by cell.
    const int many = 3000;
    std::string insert = "INSERT INTO auteur (id, nom, prenom) VALUES ";
    for (int n = 0; n < many; ++n)
        insert += (n ? ", (" : "(") + std::to_string(n + 1) + ", '" + manyName(n) + "', 'p" + std::to_string(n) + "')";
    TestCatalogue catalogue;
    CatalogueBase base;
    base.open(catalogue.create(QStringLiteral("test"), {insert}));
    SelectionModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setHeaders(authorTitles());

    const auto checkRows = [&](const QList<int>& expected) {
        QCOMPARE(model.rowCount(), expected.size());
        for (int row = 0; row < expected.size(); ++row) {
            const int n = expected[row];
            QCOMPARE(model.index(row, 0).data().toString(), QString::fromStdString(manyName(n)));
            QCOMPARE(model.index(row, 1).data().toString(), QStringLiteral("p%1").arg(n));
            QCOMPARE(model.index(row, 2).data().toString(), QString());
        }
    };
    QList<int> all;
    for (int n = 0; n < many; ++n)
        all << n;
    QVERIFY(refill(model, base).isEmpty());
    checkRows(all);
    if (QTest::currentTestFailed())
        return;

    // The names beginning with "N1012": the authors 1200 to 1299.
    QVERIFY(refill(model, base, QStringLiteral("N1012")).isEmpty());
    QList<int> some;
    for (int n = 1200; n < 1300; ++n)
        some << n;
    checkRows(some);
    if (QTest::currentTestFailed())
        return;

    // Another column count: the former cells are not read as cells of the new columns.
    model.setHeaders({QStringLiteral("#a#"), QStringLiteral("#b#")});
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 2);
    model.refill([](SelectionRows& rows) {
        rows.clear(2);
        rows.appendRow({"un", ""});
        rows.appendRow({"", "deux"});
    });
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("un"));
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("deux"));
    QCOMPARE(model.index(1, 0).data().toString(), QString());
    // Rows of another width than the headers are refused.
    model.refill([](SelectionRows& rows) {
        rows.clear(3);
        rows.appendRow({"a", "b", "c"});
    });
    QCOMPARE(model.rowCount(), 0);

    model.setHeaders(authorTitles());
    QVERIFY(refill(model, base).isEmpty());
    checkRows(all);

    // A failed statement leaves the list empty, with its message.
    base.db()->exec("DROP TABLE auteur");
    QVERIFY(refill(model, base).startsWith(QStringLiteral("La liste n'a pas pu être lue dans la base: ")));
    QCOMPARE(model.rowCount(), 0);
}

QTEST_MAIN(TestSelectionList)
#include "tst_selectionlist.moc"
