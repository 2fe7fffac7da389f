/*
 * Runs Statistics::compute() on small SQLite catalogues and checks its tables, loan numbers, error
 * messages, stamp and cancelling. Expected rows come either from SQL that rowsOf() runs on a
 * connection of its own, or from text written by hand and compared with what describe() makes of a
 * table. Most tests start from the shared fixture and go through computeOn(), while those that
 * need the base to change between two steps keep a CatalogueBase open themselves. The day is
 * fixed, so due dates and the span of months do not move with the clock.
 */
#include "stats/Statistics.h"
#include "store/CatalogueBase.h"
#include "support/TestCatalogue.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

// Books with every kind of link: present, NULL, 0, naming a vanished record; years as numbers, 0, NULL and a
// text; a language in three spellings; a co-author equal to the author; a book lent twice; loans of a vanished
// book, without a start, and before the 24 months.
const std::initializer_list<std::string> fixture = {
    "INSERT INTO categories VALUES (10, 'Romans'), (11, 'Essais'), (12, 'Vide')",
    "INSERT INTO souscategorie VALUES (1010, 'Policiers', 10, 10), (1011, 'Aventure', 11, 10), "
    "(1110, 'Histoire', 10, 11), (9911, 'Orpheline', 11, 99)",
    "INSERT INTO rangement VALUES (1, 'Salon'), (2, 'Grenier')",
    "INSERT INTO auteur (id, nom, prenom) VALUES (1, 'HUGO', 'Victor'), (2, 'VERNE', 'Jules'), (3, 'SAND', 'George'), "
    "(4, 'ZOLA', 'Emile')",
    "INSERT INTO editeur (id, nomediteur) VALUES (1, 'Hetzel'), (2, 'Gallimard'), (3, 'Minuit')",
    "INSERT INTO livres (id, titre, auteur, edition, sortie, langue, categorie, souscategorie, rangement, coauteur) "
    "VALUES (1, 'A', 1, 1, 1862, 'Français', 10, 1010, 1, 0), "
    "(2, 'B', 2, 1, 1870, 'français ', 10, 1011, 1, 1), "
    "(3, 'C', 2, 2, 0, 'FRANÇAIS', 11, 1110, 2, 2), "
    "(4, 'D', 3, 99, NULL, NULL, NULL, NULL, NULL, NULL), "
    "(5, 'E', 77, NULL, 1999, 'Anglais', 55, 9911, 7, 0), "
    "(6, 'F', 1, 2, 'vers 1900', 'anglais', 0, 0, 0, 3), "
    "(7, 'G', 1, 2, 2001, '', 10, 1010, 2, 0)",
    "INSERT INTO pret (pretref, pretidlivre, pretnom, pretdateA, pretdateB) VALUES "
    "(1, 1, 'Paul', strftime('%s', '2014-01-10'), strftime('%s', '2014-01-20')), "
    "(2, 1, 'Anne', strftime('%s', '2014-02-01'), NULL), "
    "(3, 2, 'Luc', strftime('%s', '2014-03-01'), NULL), "
    "(4, 500, 'Zoé', strftime('%s', '2014-02-10'), NULL), "
    "(5, 3, 'Max', strftime('%s', '2012-01-01'), strftime('%s', '2012-02-01')), "
    "(6, 6, 'Eve', NULL, NULL)",
};

// The statements below repeat this day as '2014-03-05' and its month as '2014-03-01', so the three
// must change together. The loans' dates in the fixture are chosen around it as well.
const QDate today(2014, 3, 5);

// Reads column 0 as the label and column 1 as the count, keeping the statement's order, which the
// comparison relies on. The separate read-only connection keeps the expected rows independent of
// CatalogueBase.
QList<StatRow> rowsOf(const QString& path, const QString& query)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement statement(db, query.toStdString());
    QList<StatRow> rows;
    while (statement.executeStep())
        rows.append({QString::fromUtf8(statement.getColumn(0).getText()), statement.getColumn(1).getInt64()});
    return rows;
}

// Gives the first table with this key, or null when there is none, which callers check before
// reading its rows. The pointer comes from s.tables(), so callers keep the statistics alive while
// they use it.
const StatTable* tableOf(const CollectionStatistics& s, const QString& key)
{
    for (const StatTable* table : s.tables())
        if (table->key == key)
            return table;
    return nullptr;
}

// Writes rows as "Romans=3, Essais=1", in their order, for hand-written expectations and failure
// messages.
QString describe(const QList<StatRow>& rows)
{
    QStringList parts;
    for (const StatRow& row : rows)
        parts << row.label + QLatin1Char('=') + QString::number(row.count);
    return parts.join(QStringLiteral(", "));
}

// QVERIFY returns from a void function only, so a base that does not open ends the program here.
// The connection is local to the call: callers read the result after it is gone. The default of 30
// days matches the "30 * 86400" of the summary statement.
Statistics::Result computeOn(const QString& path, int period = 30)
{
    CatalogueBase base;
    if (base.open(path) != CatalogueBase::OpenOutcome::Opened)
        qFatal("cannot open the fixture");
    return Statistics::compute(base, {.today = today, .loanPeriodDays = period});
}

} // namespace

// The aggregates against statements written apart, on a fixture with the awkward rows.
class TestStatistics : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls the _data function first, then the test of the same name once per row. Each run
    // creates its own catalogue, so one test's writes do not reach another.
    void tablesMatchStatements_data();
    void tablesMatchStatements();
    void namedCases_data();
    void namedCases();
    void overdueFollowsPeriod_data();
    void overdueFollowsPeriod();
    void overdueFollowsDueDates_data();
    void overdueFollowsDueDates();
    void baseWithoutLoans();
    void readErrorIsMessage();
    void stampFollowsWrites();
    void cancelKeepsNothing();
};

void TestStatistics::tablesMatchStatements_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("query");

    // %1 is the label, %2 the column in livres, %3 and %4 the id and table it refers to, %5 an
    // optional join and %6 the name of the line for books without a valid link. IS NULL is tested
    // apart because NULL NOT IN (...) is not true. Sorting on g first keeps that line last
    // whatever its count, and HAVING drops it when it would be 0.
    const QString named = QStringLiteral(
        "SELECT label, n FROM (SELECT 0 AS g, %1 AS label, (SELECT count(*) FROM livres WHERE livres.%2 = r.%3) AS n "
        "FROM %4 r %5 UNION ALL SELECT 1, '%6', count(*) FROM livres WHERE %2 IS NULL OR %2 NOT IN "
        "(SELECT %3 FROM %4) HAVING count(*) > 0) ORDER BY g, n DESC, label COLLATE NOCASE");
    QTest::newRow("categories") << "categories"
                                << named.arg("r.nomcate", "categorie", "idc", "categories", "", "Sans catégorie");
    // The label joins parent and child, as in "Romans / Policiers". Without a parent the LEFT JOIN
    // gives NULL, the whole prefix becomes NULL, and coalesce leaves the child's name alone.
    QTest::newRow("sub-categories") << "sous-categories"
                                    << named.arg("coalesce(c.nomcate || ' / ', '') || r.nomsouscat", "souscategorie",
                                                 "idsc", "souscategorie", "LEFT JOIN categories c ON c.idc = r.refmere",
                                                 "Sans sous-catégorie");
    // Books 1 and 2 are in Salon, 3 and 7 in Grenier: the tie at 2 is settled by name, so Grenier
    // comes first. Books 4 (NULL), 5 (place 7 does not exist) and 6 (0) make "Sans rangement=3".
    QTest::newRow("storage") << "rangements"
                             << named.arg("r.nom", "rangement", "id", "rangement", "", "Sans rangement");
    // Integer division makes the decade: 1862 / 10 = 186, shown as 1860-1869. The cast turns 'vers
    // 1900' into 0, since the text does not begin with a number, and so sends it to the unknown
    // years. That last line has no HAVING here, so the statement fits a fixture that has unknown
    // years; baseWithoutLoans expects no such line when all years are known.
    QTest::newRow("decades") << "decennies"
                             << "SELECT label, n FROM (SELECT 0 AS g, CAST(sortie AS INTEGER) / 10 AS d, "
                                "(CAST(sortie AS INTEGER) / 10 * 10) || '-' || (CAST(sortie AS INTEGER) / 10 * 10 + 9) "
                                "AS label, count(*) AS n FROM livres WHERE CAST(sortie AS INTEGER) > 0 GROUP BY d "
                                "UNION ALL SELECT 1, 0, 'Année inconnue', count(*) FROM livres WHERE sortie IS NULL "
                                "OR CAST(sortie AS INTEGER) <= 0) ORDER BY g, d";
    // The inner join leaves out authors without books, here ZOLA. VERNE is both author and
    // co-author of book 3, which counts once. VERNE and SAND tie at 2 and are ordered by id, not
    // by name.
    QTest::newRow("authors") << "auteurs"
                             << "SELECT trim(a.nom || ' ' || a.prenom), count(*) AS n FROM auteur a JOIN livres l "
                                "ON l.auteur = a.id OR (l.coauteur = a.id AND l.coauteur <> l.auteur) "
                                "GROUP BY a.id ORDER BY n DESC, a.id LIMIT 15";
    // Unlike categories, publishers have no line for missing links: books 4 (publisher 99) and 5
    // (NULL) are simply not counted. Gallimard has 3 books, Hetzel 2, and Minuit is absent.
    QTest::newRow("publishers")
        << "editeurs"
        << "SELECT e.nomediteur, count(*) AS n FROM editeur e JOIN livres l ON l.edition = e.id "
           "GROUP BY e.id ORDER BY n DESC, e.id LIMIT 15";
    // Builds 24 months, from 04/2012 to 03/2014, so that a month without loans still has its row
    // with 0. Starting on the first of the month keeps "+1 month" from skipping a short one. The
    // join drops loan 4, whose book is gone, which leaves 02/2014 with loan 2 only.
    QTest::newRow("loans per month")
        << "prets-par-mois"
        << "WITH RECURSIVE m(k, d) AS (SELECT 0, date('2014-03-01', '-23 months') UNION ALL "
           "SELECT k + 1, date(d, '+1 month') FROM m WHERE k < 23) "
           "SELECT strftime('%m/%Y', d), (SELECT count(*) FROM pret JOIN livres ON pretidlivre = livres.id "
           "WHERE strftime('%Y-%m', pretdateA, 'unixepoch') = strftime('%Y-%m', d)) FROM m ORDER BY k";
    // NOT IN would match no book at all if one pretidlivre were NULL; each loan of the fixture
    // names a book.
    QTest::newRow("lent books")
        << "livres-pretes"
        << "SELECT 'Prêtés au moins une fois', count(*) FROM livres WHERE id IN (SELECT pretidlivre FROM pret) "
           "UNION ALL SELECT 'Jamais prêtés', count(*) FROM livres WHERE id NOT IN (SELECT pretidlivre FROM pret)";
    // The rows are compared in this order too. Loan 6 has no start, so its due date is NULL: it
    // counts among the 3 loans in progress but not as late. Loan 2 is the one late loan, due on
    // 03/03.
    QTest::newRow("summary")
        << "resume"
        << "SELECT 'Livres', count(*) FROM livres UNION ALL SELECT 'Auteurs', count(*) FROM auteur "
           "UNION ALL SELECT 'Editeurs', count(*) FROM editeur "
           "UNION ALL SELECT 'Prêts en cours', count(*) FROM pret JOIN livres ON pretidlivre = livres.id "
           "WHERE pretdateB IS NULL "
           "UNION ALL SELECT 'Prêts en retard', count(*) FROM pret JOIN livres ON pretidlivre = livres.id "
           "WHERE pretdateB IS NULL AND pretdateA + 30 * 86400 < CAST(strftime('%s', '2014-03-05') AS INTEGER) "
           "UNION ALL SELECT 'Livres jamais prêtés', count(*) FROM livres WHERE id NOT IN (SELECT pretidlivre FROM "
           "pret)";
}

void TestStatistics::tablesMatchStatements()
{
    QFETCH(QString, key);
    QFETCH(QString, query);
    TestCatalogue catalogue;
    const QString path = catalogue.create(QStringLiteral("stats"), fixture);
    const Statistics::Result result = computeOn(path);
    QVERIFY2(result.statistics, qPrintable(result.error));
    const StatTable* table = tableOf(*result.statistics, key);
    QVERIFY(table);
    const QList<StatRow> expected = rowsOf(path, query);
    // Labels, counts and order must all agree.
    QVERIFY2(table->rows == expected,
             qPrintable(QStringLiteral("got %1\nwanted %2").arg(describe(table->rows), describe(expected))));
}

// The rules that statements cannot state on their own, checked on the fixture's rows by hand.
void TestStatistics::namedCases_data()
{
    QTest::addColumn<QString>("key");
    // The text is compared whole, in the form describe() gives. Languages are checked only here:
    // SQLite's built-in case folding covers ASCII letters, so a plain statement would keep "ç" and
    // "Ç" apart.
    QTest::addColumn<QString>("rows");

    // Three spellings of "français" are one language, named by the first of the most frequent ones.
    QTest::newRow("languages folded") << "langues"
                                      << "FRANÇAIS=3, Anglais=2, Langue non indiquée=2";
    // A co-author counts once when it is also the author; author 77 does not exist.
    QTest::newRow("authors with co-authors") << "auteurs"
                                             << "HUGO Victor=4, VERNE Jules=2, SAND George=2";
    // A category without books is listed with 0; a book in category 55 (vanished) or 0 has none.
    QTest::newRow("empty and vanished categories") << "categories"
                                                   << "Romans=3, Essais=1, Vide=0, Sans catégorie=3";
    // 'vers 1900', 0 and NULL are unknown years.
    QTest::newRow("unknown years") << "decennies"
                                   << "1860-1869=1, 1870-1879=1, 1990-1999=1, 2000-2009=1, "
                                      "Année inconnue=3";
    // Book 1 lent twice counts once; the loans of book 500 (vanished) are ignored.
    QTest::newRow("lent twice") << "livres-pretes"
                                << "Prêtés au moins une fois=4, Jamais prêtés=3";
}

void TestStatistics::namedCases()
{
    QFETCH(QString, key);
    QFETCH(QString, rows);
    TestCatalogue catalogue;
    const Statistics::Result result = computeOn(catalogue.create(QStringLiteral("stats"), fixture));
    QVERIFY2(result.statistics, qPrintable(result.error));
    const StatTable* table = tableOf(*result.statistics, key);
    QVERIFY(table);
    QCOMPARE(describe(table->rows), rows);
}

void TestStatistics::overdueFollowsPeriod_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<qint64>("overdue");

    // Loan 2 started on 01/02/2014: due on 03/03 with 30 days, on 05/03 (today, not late yet) with 32.
    QTest::newRow("30 days") << 30 << qint64(1);
    // Due on 04/03, the day before today: the last period with which loan 2 is late.
    QTest::newRow("31 days") << 31 << qint64(1);
    // Late means due strictly before today.
    QTest::newRow("32 days, due today") << 32 << qint64(0);
    // Loan 3 started on 01/03/2014: late after 3 days.
    QTest::newRow("3 days") << 3 << qint64(2);
}

void TestStatistics::overdueFollowsPeriod()
{
    QFETCH(int, period);
    QFETCH(qint64, overdue);
    TestCatalogue catalogue;
    // The same fixture serves every row; only the period changes. Loan 6, without a start, is late
    // with none of them.
    const Statistics::Result result = computeOn(catalogue.create(QStringLiteral("stats"), fixture), period);
    QVERIFY2(result.statistics, qPrintable(result.error));
    QCOMPARE(result.statistics->loansOverdue, overdue);
    // Loans 2, 3 and 6 are open; loan 4's book vanished.
    QCOMPARE(result.statistics->loansInProgress, qint64(3));
}

// A due date recorded for a loan replaces the default one when it matches the loan's id, book and start.
void TestStatistics::overdueFollowsDueDates_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<qint64>("overdue");

    // By default (30 days) loan 2 of book 1, started on 01/02/2014, is the one late loan.
    QTest::newRow("later due date") << "2, 1, strftime('%s', '2014-02-01'), strftime('%s', '2014-03-10')" << qint64(0);
    // A recorded date follows the same strict rule as the default one: due today is not late.
    QTest::newRow("due today") << "2, 1, strftime('%s', '2014-02-01'), strftime('%s', '2014-03-05')" << qint64(0);
    // Loan 3 would be due on 31/03 by default. The recorded 04/03 makes it late beside loan 2,
    // hence 2.
    QTest::newRow("earlier due date of loan 3")
        << "3, 2, strftime('%s', '2014-03-01'), strftime('%s', '2014-03-04')" << qint64(2);
    // Loan 2 is of book 1, so this row does not apply and the default date of 03/03 keeps the loan
    // late. A later date taken from it would give 0.
    QTest::newRow("row of another book") << "2, 2, strftime('%s', '2014-02-01'), strftime('%s', '2014-03-10')"
                                         << qint64(1);
    // The start is one day off, so the row is ignored in the same way.
    QTest::newRow("row of another start")
        << "2, 1, strftime('%s', '2014-01-31'), strftime('%s', '2014-03-10')" << qint64(1);
}

void TestStatistics::overdueFollowsDueDates()
{
    QFETCH(QString, row);
    QFETCH(qint64, overdue);
    TestCatalogue catalogue;
    const QString path = catalogue.create(QStringLiteral("due"), fixture);
    // The row is pasted into the statement because it holds SQL calls, which a bound value could
    // not carry. strftime gives text, which the INTEGER columns store as numbers. The table is
    // made before computeOn() opens the base.
    TestCatalogue::run(path, {"CREATE TABLE ovidal_due_dates (loan_id INTEGER PRIMARY KEY, book_id INTEGER NOT NULL, "
                              "loan_date INTEGER NOT NULL, due INTEGER NOT NULL)",
                              "INSERT INTO ovidal_due_dates VALUES (" + row.toStdString() + ")"});
    const Statistics::Result result = computeOn(path);
    QVERIFY2(result.statistics, qPrintable(result.error));
    QCOMPARE(result.statistics->loansOverdue, overdue);
}

// A base made before loans existed: the books are counted, the loan numbers are 0 and nothing fails.
void TestStatistics::baseWithoutLoans()
{
    TestCatalogue catalogue;
    const QString path = catalogue.create(
        QStringLiteral("old"), {"DROP TABLE pret", "UPDATE donnees SET num = 1",
                                "INSERT INTO livres (id, titre, sortie) VALUES (1, 'A', 1950), (2, 'B', 1955)"});
    const Statistics::Result result = computeOn(path);
    QVERIFY2(result.statistics, qPrintable(result.error));
    // This flag tells a base that keeps no loans from one where nothing was ever lent, since the
    // numbers below are the same for both.
    QVERIFY(!result.statistics->loansKept);
    QCOMPARE(result.statistics->books, qint64(2));
    // With no loans kept, every book counts as never lent.
    QCOMPARE(result.statistics->booksNeverLent, qint64(2));
    QCOMPARE(result.statistics->loansInProgress, qint64(0));
    // Both years fall in one decade, and no line for unknown years appears when there are none.
    QCOMPARE(describe(result.statistics->byDecade.rows), QStringLiteral("1950-1959=2"));
    // The months are still listed, so a chart of them keeps its 24 places.
    QCOMPARE(result.statistics->loansPerMonth.rows.size(), qsizetype(24));
}

// A table that cannot be read is a message naming the base, never empty numbers.
void TestStatistics::readErrorIsMessage()
{
    TestCatalogue catalogue;
    const QString path = catalogue.create(QStringLiteral("broken"), fixture);
    // The base is opened here and not through computeOn(), because the table has to vanish after a
    // successful opening.
    CatalogueBase base;
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    // Another program drops a table the numbers need.
    TestCatalogue::run(path, {"DROP TABLE rangement"});
    const Statistics::Result result = Statistics::compute(base, {.today = today});
    QVERIFY(!result.statistics);
    // A failure and a stop both come without statistics; cancelled and error tell them apart.
    QVERIFY(!result.cancelled);
    // Only the start is compared, up to the opening bracket; the detail that follows is left free.
    QVERIFY2(result.error.startsWith(QStringLiteral("Les statistiques n'ont pas pu être lues dans la base ") + path +
                                     QStringLiteral(" (")),
             qPrintable(result.error));

    // A base that was never opened gets a message of its own, not a read error.
    CatalogueBase none;
    QCOMPARE(Statistics::compute(none, {.today = today}).error,
             QStringLiteral("Aucune base n'est ouverte : il n'y a pas de statistiques à montrer."));
}

// The stamp tells when the numbers may have changed: a write of this connection or of another program.
void TestStatistics::stampFollowsWrites()
{
    TestCatalogue catalogue;
    const QString path = catalogue.create(QStringLiteral("stamp"), fixture);
    CatalogueBase base;
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    const Statistics::Stamp first = Statistics::stamp(base);
    // Without a write in between, two stamps are equal; otherwise callers would see a change at
    // each look.
    QCOMPARE(Statistics::stamp(base), first);

    // SQLite's data_version does not move for a connection's own commits, and total_changes does
    // not count those of others. The write here and the one through another connection below
    // therefore check two different things.
    QVERIFY(base.exec("INSERT INTO livres (id, titre) VALUES (100, 'ici')"));
    const Statistics::Stamp afterOwn = Statistics::stamp(base);
    QVERIFY(!(afterOwn == first));

    TestCatalogue::run(path, {"INSERT INTO livres (id, titre) VALUES (101, 'ailleurs')"});
    const Statistics::Stamp afterOther = Statistics::stamp(base);
    QVERIFY(!(afterOther == afterOwn));
    // The fixture's 7 books and the two just added: the open connection sees the other program's
    // write.
    QCOMPARE(Statistics::compute(base, {.today = today}).statistics->books, qint64(9));

    CatalogueBase other;
    // Stamps of two bases differ as well, so numbers kept for one are not taken for those of
    // another.
    QCOMPARE(other.open(catalogue.create(QStringLiteral("other"))), CatalogueBase::OpenOutcome::Opened);
    QVERIFY(!(Statistics::stamp(other) == afterOther));
}

// Stopped through its progress, the work gives no numbers and leaves no transaction open.
void TestStatistics::cancelKeepsNothing()
{
    TestCatalogue catalogue;
    // The recursive statement numbers the books from 1 to 70000, which leaves 70001 free for the
    // write at the end. The check on calls needs the work to be long enough to report its
    // progress.
    const QString path = catalogue.create(
        QStringLiteral("many"), {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 70000) "
                                 "INSERT INTO livres (id, titre) SELECT i, 'T' FROM n"});
    CatalogueBase base;
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    int calls = 0;
    // Returning false asks the work to stop, here at the first report with done at 1 or more.
    const Statistics::Result stopped = Statistics::compute(base, {.today = today}, [&calls](qint64 done, qint64) {
        ++calls;
        return done < 1;
    });
    QVERIFY(stopped.cancelled);
    QVERIFY(!stopped.statistics);
    // One call means that the first report already showed some progress and that none followed the
    // refusal. A first report with done at 0 would let the work go on and make this 2 or more.
    QCOMPARE(calls, 1);
    // The connection is free for a write.
    QVERIFY(base.exec("INSERT INTO livres (id, titre) VALUES (70001, 'x')"));
    // The same connection can compute again after a stop, and counts the new book: 70000 + 1.
    QCOMPARE(Statistics::compute(base, {.today = today}).statistics->books, qint64(70001));
}

// Nothing here draws or measures text, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestStatistics)
#include "tst_statistics.moc"
