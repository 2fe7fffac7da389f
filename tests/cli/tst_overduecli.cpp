/*
 * Runs the command-line program's overdue command as a child process on a small loan base and
 * compares the exit code and both output streams with expected texts. The rows of overdue_data()
 * give the options, and overdue() runs once for each of them on a base made anew from the SQL of
 * fixture(). That SQL mixes loans with and without a due date of their own, so changing the day or
 * the default period moves just the loans concerned.
 */
#include "catalogue/Dates.h"
#include "support/TestCatalogue.h"

#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

std::string value(const QDate& day)
{
    return std::to_string(Dates::dateValue(day));
}

// Jean's loan of 01/02/2014 has no due date of its own (30 days: 03/03); Marie's is due 04/03; Luc's 05/03;
// a row of a deleted loan and a returned loan are not listed. Marie's name holds a tab.
std::initializer_list<std::string> fixture()
{
    // Marie's stored date, 04/03, is a day before the one 30 days would give, so the output tells
    // a stored date from a computed one. The table is created before the insert that fills it.
    static const std::string statements[] = {
        "INSERT INTO livres (id, titre) VALUES (2, 'GERMINAL'), (3, 'L''ECUME DES JOURS'), (4, 'ZAZIE'), (5, 'NANA')",
        "INSERT INTO pret (pretref, pretidlivre, pretnom, pretdateA, pretdateB, pretdateC) VALUES "
        "(1, 2, 'Jean', " + value(QDate(2014, 2, 1)) + ", NULL, 0), (2, 3, 'Marie' || char(9) || 'Curie', " +
            value(QDate(2014, 2, 3)) + ", NULL, 0), (3, 4, 'Luc', " + value(QDate(2014, 2, 3)) + ", NULL, 0), " +
            "(4, 5, 'Paul', " + value(QDate(2014, 1, 1)) + ", " + value(QDate(2014, 1, 2)) + ", 0)",
        "CREATE TABLE ovidal_due_dates (loan_id INTEGER PRIMARY KEY, book_id INTEGER NOT NULL, "
        "loan_date INTEGER NOT NULL, due INTEGER NOT NULL)",
        "INSERT INTO ovidal_due_dates VALUES (2, 3, " + value(QDate(2014, 2, 3)) + ", " + value(QDate(2014, 3, 4)) +
            "), (3, 4, " + value(QDate(2014, 2, 3)) + ", " + value(QDate(2014, 3, 5)) + "), (9, 4, 0, 0)",
    };
    // A std::initializer_list does not own its strings: they sit in a hidden array that lives as
    // long as the list it initialises. Without static, the returned copy would point at destroyed
    // strings.
    static const std::initializer_list<std::string> list = {statements[0], statements[1], statements[2],
                                                           statements[3]};
    return list;
}

} // namespace

// ovidal-tesk-cli overdue BASE: the overdue loans for a scheduled task.
class TestOverdueCli : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void overdue_data();
    void overdue();
};

void TestOverdueCli::overdue_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("on the day Luc's loan is due")
        << QStringList{u"--au"_s, u"05/03/2014"_s, u"--duree-pret"_s, u"30"_s} << 0
        << u"Jean\tGERMINAL\t01/02/2014\t03/03/2014\t2\nMarie Curie\tL'ECUME DES JOURS\t03/02/2014\t04/03/2014\t1\n"_s
        << QString();
    // With 40 days Jean's loan runs to 13/03 and drops out, while Marie's keeps its own date.
    QTest::newRow("a longer default period")
        << QStringList{u"--au"_s, u"05/03/2014"_s, u"--duree-pret"_s, u"40"_s} << 0
        << u"Marie Curie\tL'ECUME DES JOURS\t03/02/2014\t04/03/2014\t1\n"_s << QString();
    // 03/03 is Jean's due day itself, which is not late yet.
    QTest::newRow("nothing late") << QStringList{u"--au"_s, u"03/03/2014"_s, u"--duree-pret"_s, u"30"_s} << 0
                                  << QString() << QString();
    QTest::newRow("not a date") << QStringList{u"--au"_s, u"31/02/2014"_s} << 2 << QString()
                                << u"ovidal-tesk-cli : « 31/02/2014 » n'est pas une date JJ/MM/AAAA.\n"_s;
    QTest::newRow("period out of range")
        << QStringList{u"--duree-pret"_s, u"0"_s} << 2 << QString()
        << u"ovidal-tesk-cli : la durée d'un prêt est un nombre de jours de 1 à 3650.\n"_s;
}

void TestOverdueCli::overdue()
{
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    TestCatalogue catalogue;
    const QString path = catalogue.create(u"prets"_s, fixture());
    QProcess process;
    process.start(QStringLiteral(OVIDAL_CLI), QStringList{u"overdue"_s, path} + options);
    // False when the program did not start as well as after 30 seconds; the streams are read once
    // it has ended, so they are whole.
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), err);
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), out);
    QCOMPARE(process.exitCode(), code);
    // Reading wrote nothing: the row of the deleted loan is still there.
    QCOMPARE(TestCatalogue::count(path, "SELECT count(*) FROM ovidal_due_dates"), 3LL);
}

QTEST_GUILESS_MAIN(TestOverdueCli)
#include "tst_overduecli.moc"
