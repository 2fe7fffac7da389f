/*
 * Runs Loans, and the KeptLoans list held in memory, against SQLite base files made for the
 * purpose, with scripted answers in place of dialogs and a fixed clock in place of the time of
 * day. A table function gives the rows; the function of the same name fills a base, sometimes
 * changes the file behind the open base, calls one operation, then compares its outcome, the
 * messages shown and what the file holds. Answers have to be queued before the operation that asks
 * for them. For the kept list the reference is the SQL side itself: the rows that list() or
 * readAll() gives for the same file.
 */
#include "catalogue/Folding.h"
#include "loans/KeptLoans.h"
#include "loans/LoanListModel.h"
#include "loans/Loans.h"
#include "store/CatalogueBase.h"
#include "support/ScriptedDialogs.h"
#include "backup/BaseCheck.h"
#include "support/TestCatalogue.h"

#include <QAbstractItemModelTester>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Day numbers since 01/01/1970: 16130 is 01/03/2014. A date value is the day's number times 86400.
constexpr qint64 secondsPerDay = 86400;
// The inverse of the day numbers used in the tables: 16140 gives 11/03/2014. A 0 in a table gives
// 01/01/1970, which restricts nothing as long as the option is not DateRange.
QDate dayDate(qint64 day)
{
    return QDate(1970, 1, 1).addDays(day);
}
// SQL text of midnight on that day, ready to be pasted into a statement: 16130 * 86400 gives
// "1393632000".
std::string value(qint64 day)
{
    return std::to_string(day * secondsPerDay);
}

// The name is pasted between quotes as it stands, so the caller has to double its apostrophes
// ("Jeanne d''Arc"). Without an end the return date is NULL, which is what makes a loan open.
std::string loanRow(int ref, int book, const std::string& name, qint64 start, std::optional<qint64> end)
{
    return "INSERT INTO pret (pretref, pretidlivre, pretnom, pretdateA, pretdateB, pretdateC) VALUES (" +
           std::to_string(ref) + ", " + std::to_string(book) + ", '" + name + "', " + value(start) + ", " +
           (end ? value(*end) : std::string("NULL")) + ", " + value(start) + ")";
}

const std::string books = "INSERT INTO livres (id, titre) VALUES (1, 'L''ECUME DES JOURS'), (2, 'GERMINAL'), "
                          "(3, 'DUNE'), (4, 'du cote de chez swann')";

// Loans in order of their dates: 6, 1, 3, 4, 2. Loan 5 names a book that does not exist.
std::initializer_list<std::string> listFixture()
{
    // The list is static because an initializer_list does not own its strings: the copy returned
    // points to the same array, which would be gone after the return if the list were a plain
    // local.
    static const std::initializer_list<std::string> statements = {
        books,
        loanRow(1, 2, "Jean", 16130, 16140),
        loanRow(2, 2, "Paul", 16150, 16155),
        loanRow(3, 1, "Jeanne d''Arc", 16135, std::nullopt),
        loanRow(4, 3, "Marie", 16140, 16145),
        loanRow(5, 99, "Fantome", 16120, std::nullopt),
        loanRow(6, 4, "jean-luc", 16128, std::nullopt),
    };
    return statements;
}

// Book 2 was lent three times; Luc's loan overlaps the two others.
std::initializer_list<std::string> returnedFixture()
{
    // Loan 4 on book 3 is the only open one. The three loans of book 2 are all returned, so
    // lending that book can be refused for its dates alone.
    static const std::initializer_list<std::string> statements = {
        books,
        loanRow(1, 2, "Jean", 16130, 16140),
        loanRow(2, 2, "Luc", 16138, 16152),
        loanRow(3, 2, "Paul", 16150, 16155),
        loanRow(4, 3, "Marie", 16140, std::nullopt),
    };
    return statements;
}

// A loan whose borrower is an SQL literal (NULL possible), open when end is 0.
std::string likeLoan(int ref, int book, const std::string& borrower, qint64 start, qint64 end)
{
    // The borrower goes in without added quotes, so that NULL can be told from an empty name: the
    // caller passes "NULL" or "''". Day 0 cannot be used as a return date, since it stands for an
    // open loan.
    return "INSERT INTO pret (pretref, pretidlivre, pretnom, pretdateA, pretdateB) VALUES (" + std::to_string(ref) +
           ", " + std::to_string(book) + ", " + borrower + ", " + value(start) + ", " +
           (end ? value(end) : std::string("NULL")) + ")";
}

// Titles and borrowers that LIKE treats in its own ways: case of ASCII and other letters, "%" and "_" stored in
// them, apostrophes, characters outside the basic plane, empty and NULL values, loans on the same day.
std::initializer_list<std::string> likeFixture()
{
    // Loans 1, 2 and 12 share day 16130, and 4 and 6 share day 16140, so the order within one day
    // is compared too. Loan 13 has that first day as well, but its book 99 does not exist. Book 5
    // has a NULL title and book 6 an empty one, which a filter of "%" must tell apart.
    static const std::initializer_list<std::string> statements = {
        "INSERT INTO livres (id, titre) VALUES (1, 'L''ÉCUME des jours'), (2, 'Œdipe roi'), (3, '100% pur'), "
        "(4, 'a_b c'), (5, NULL), (6, ''), (7, 'émile'), (8, '😀 sourire'), (9, 'Straße'), (10, 'ABC'), "
        "(11, 'aXbc'), (12, 'Ça')",
        likeLoan(1, 1, "'O''Brien'", 16130, 16140),
        likeLoan(2, 2, "NULL", 16130, 0),
        likeLoan(3, 3, "''", 16125, 16126),
        likeLoan(4, 4, "'Zoé'", 16140, 0),
        likeLoan(5, 5, "'ZOÉ'", 16135, 16150),
        likeLoan(6, 6, "'50%'", 16140, 16140),
        likeLoan(7, 7, "'a_b'", 16100, 16101),
        likeLoan(8, 8, "'jean'", 16150, 0),
        likeLoan(9, 9, "'JEAN-😀'", 16120, 16130),
        likeLoan(10, 10, "'Émile'", 16160, 16170),
        likeLoan(11, 11, "'x'", 16131, 0),
        likeLoan(12, 12, "'ça'", 16130, 0),
        likeLoan(13, 99, "'fantôme'", 16130, 0),
    };
    return statements;
}

// One base file with all that Loans needs around it. Members are built in the order of their
// declaration and destroyed in reverse, so loans must stay below base, dialogs and clock, which
// its constructor receives.
struct Fixture {
    TestCatalogue catalogue;
    ScriptedDialogs dialogs;
    FixedClock clock; // 05/03/2014 10:00
    CatalogueBase base;
    Loans loans{base, dialogs, clock};
    // Kept so that a test can reach the file without going through base, to change it as another
    // program would or to see what was really written.
    QString path;

    explicit Fixture(std::initializer_list<std::string> statements)
    {
        // The statements run before the base is opened, so that open() already meets the file in
        // the state the test wants, for instance with its version lowered or its version table
        // dropped.
        path = catalogue.create(u"Prets"_s, statements);
        base.open(path);
    }

    long long count(const std::string& query) const { return TestCatalogue::count(path, query); }
};

// Keeps the order of the rows, so comparing two such lists checks the sorting as well as the
// choice of loans.
QList<qint64> ids(const std::vector<LoanRow>& rows)
{
    QList<qint64> result;
    for (const LoanRow& row : rows)
        result << row.loanId;
    return result;
}

} // namespace

// Qt Test runs each private slot as a test and uses the slot with the same name plus "_data" as
// its table, calling the test once for each row. A new test therefore needs its slot declared
// here, and its table named to match.
class TestLoans : public QObject
{
    Q_OBJECT

    // Read only by the filter table: made once.
    std::unique_ptr<Fixture> m_likeBase;

private Q_SLOTS:
    void list_data();
    void list();
    void listColumns();
    void listBelowVersion2_data();
    void listBelowVersion2();
    void lend_data();
    void lend();
    void lendOffersTheUpgrade_data();
    void lendOffersTheUpgrade();
    void changedElsewhereIsTold_data();
    void changedElsewhereIsTold();
    void returnBook_data();
    void returnBook();
    void deleteLoan_data();
    void deleteLoan();
    void keptListFiltersAsTheStatement_data();
    void keptListFiltersAsTheStatement();
    void keptListTakesOneLoan_data();
    void keptListTakesOneLoan();
    void otherKindsOfValuesAreLeftToTheStatement_data();
    void otherKindsOfValuesAreLeftToTheStatement();
    void failedWritesAreReported_data();
    void failedWritesAreReported();
};

void TestLoans::list_data()
{
    // QTest checks the type of each streamed value against its column while running, without
    // converting. That is why day numbers are written with LL and statements are wrapped in
    // std::string in these tables.
    QTest::addColumn<LoanFilter::Option>("option");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("borrower");
    QTest::addColumn<QList<qint64>>("expected");

    using O = LoanFilter::Option;
    // A null text, meaning no condition on the title or on the borrower.
    const QString none;
    QTest::newRow("all, by loan date, without the missing book")
        << O::All << 0LL << 0LL << none << none << QList<qint64>{6, 1, 3, 4, 2};
    // Loan 5 is open too, but its book 99 is missing from the base, so it is not listed.
    QTest::newRow("open loans") << O::Open << 0LL << 0LL << none << none << QList<qint64>{6, 3};
    // The range looks at the day a loan began: loan 1 ended on day 16140 but began on 16130, so
    // only loan 4 is found.
    QTest::newRow("range on one day: returned loans that started that day")
        << O::DateRange << 16140LL << 16140LL << none << none << QList<qint64>{4};
    // Loans 1 and 2 began exactly on the two limits and are kept, though loan 2 came back on day
    // 16155, after the range. Loan 3 began on 16135 but is still open.
    QTest::newRow("range: both ends included, open loans left out")
        << O::DateRange << 16130LL << 16150LL << none << none << QList<qint64>{1, 4, 2};
    QTest::newRow("range before every loan") << O::DateRange << 16000LL << 16100LL << none << none << QList<qint64>{};
    QTest::newRow("title contains, any case") << O::All << 0LL << 0LL << u"rmin"_s << none << QList<qint64>{1, 2};
    QTest::newRow("title with an apostrophe") << O::All << 0LL << 0LL << u"l'ecu"_s << none << QList<qint64>{3};
    QTest::newRow("underscore is a wildcard") << O::All << 0LL << 0LL << u"D_NE"_s << none << QList<qint64>{4};
    // Finds "jean-luc", "Jean" and "Jeanne d'Arc": the text may stand anywhere in the name, and
    // the result stays in order of loan date, not of name.
    QTest::newRow("borrower contains") << O::All << 0LL << 0LL << none << u"jean"_s << QList<qint64>{6, 1, 3};
    QTest::newRow("borrower with an apostrophe") << O::All << 0LL << 0LL << none << u"d'Arc"_s << QList<qint64>{3};
    QTest::newRow("title and borrower must both match")
        << O::All << 0LL << 0LL << u"GERMINAL"_s << u"jean"_s << QList<qint64>{1};
    QTest::newRow("open loans of a borrower") << O::Open << 0LL << 0LL << none << u"jean"_s << QList<qint64>{6, 3};
    QTest::newRow("range and title") << O::DateRange << 16130LL << 16150LL << u"germinal"_s << none
                                     << QList<qint64>{1, 2};
    QTest::newRow("nothing matches") << O::All << 0LL << 0LL << u"zzz"_s << none << QList<qint64>{};
}

void TestLoans::list()
{
    QFETCH(LoanFilter::Option, option);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(QString, title);
    QFETCH(QString, borrower);
    QFETCH(QList<qint64>, expected);

    Fixture f(listFixture());
    const LoanFilter filter{option, dayDate(start), dayDate(end), title, borrower};
    const std::optional<std::vector<LoanRow>> rows = f.loans.list(filter);
    // QVERIFY leaves the function when it fails, so the rows are read only if there are some to
    // read. An empty vector is a valid answer, as in the row where nothing matches; an empty
    // optional is not.
    QVERIFY(rows);
    QCOMPARE(ids(*rows), expected);
    VERIFY_SCRIPT(f.dialogs);
}

void TestLoans::listColumns()
{
    Fixture f(listFixture());
    LoanListModel model;
    // Has to exist before the rows are set: it listens to the model's signals and checks, at each
    // change, that they agree with what the model then returns.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const std::vector<LoanRow> rows = f.loans.list({}).value();
    model.setRows(rows, {0, 1, 2, 3, 4});
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.columnCount(), 4);
    const QStringList headers = {u"Début"_s, u"Fin"_s, u"Titre"_s, u"Preté à:"_s};
    // The first three loans by date are 6, 1 and 3. Day 16128 is 27/02/2014, and an open loan
    // shows "En cours" where the return date would be.
    const QList<QStringList> cells = {
        {u"27/02/2014"_s, u"En cours"_s, u"du cote de chez swann"_s, u"jean-luc"_s},
        {u"01/03/2014"_s, u"11/03/2014"_s, u"GERMINAL"_s, u"Jean"_s},
        {u"06/03/2014"_s, u"En cours"_s, u"L'ECUME DES JOURS"_s, u"Jeanne d'Arc"_s},
    };
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), headers[column]);
        for (int row = 0; row < cells.size(); ++row) {
            QCOMPARE(model.index(row, column).data().toString(), cells[row][column]);
            // Every column gives the loan's id under UserRole, so the id can be had from whichever
            // cell is at hand.
            QCOMPARE(model.index(row, column).data(Qt::UserRole).toLongLong(), model.loanIdAt(row));
        }
    }
    QCOMPARE(model.loanIdAt(1), 1);
    // Row 5 is one past the last. It gives 0, an id for which deleteLoan() asks nothing and
    // deletes nothing.
    QCOMPARE(model.loanIdAt(5), 0);
    model.clear();
    QCOMPARE(model.rowCount(), 0);
}

void TestLoans::listBelowVersion2_data()
{
    // The version is the number kept in donnees. Without that table the base counts as version 0,
    // as the question asked in lendOffersTheUpgrade shows.
    QTest::addColumn<std::string>("statement");
    QTest::newRow("version 1") << std::string("UPDATE donnees SET num = 1");
    QTest::newRow("no version record") << std::string("DROP TABLE donnees");
}

void TestLoans::listBelowVersion2()
{
    QFETCH(std::string, statement);
    // The loans stay in the file; a base below version 2 does not show them.
    Fixture f({books, loanRow(1, 2, "Jean", 16130, std::nullopt), statement});
    // Checks the fixture first: if the statement had not lowered the version, the empty list below
    // would prove nothing about old bases.
    QVERIFY(f.base.version() < 2);
    const auto rows = f.loans.list({});
    // An old base is not an error: list() must still answer, with no rows.
    QVERIFY(rows);
    QVERIFY(rows->empty());
    VERIFY_SCRIPT(f.dialogs);
}

void TestLoans::lend_data()
{
    QTest::addColumn<qint64>("day");
    QTest::addColumn<QString>("borrower");
    QTest::addColumn<QStringList>("messages");

    // The apostrophe, the double quotes and the SQL in this name make sure that it is stored as
    // text, character for character, and never run as part of a statement.
    const QString name = u"O'Brien \"Jo\"; DROP TABLE pret"_s;
    const QString caption = u"OVIDAL:Info|Ce livre était déjà prêté à "_s;
    // The date in the message is the day asked for, not the day the earlier loan began: day 16155
    // gives 26/03/2014, although Paul's loan began on 16150, which is 21/03/2014.
    QTest::newRow("first day of a returned loan")
        << 16130LL << name << QStringList{caption + u"Jean à la date du 01/03/2014"_s};
    // Day 16139 falls in Jean's loan (16130 to 16140) and in Luc's (16138 to 16152). Only Luc,
    // whose loan began later, is named.
    QTest::newRow("inside two loans: the last is named")
        << 16139LL << name << QStringList{caption + u"Luc à la date du 10/03/2014"_s};
    QTest::newRow("last day of a returned loan")
        << 16155LL << name << QStringList{caption + u"Paul à la date du 26/03/2014"_s};
    // Both ends of a loan count as lent, so the nearest free days for book 2 are 16156, after
    // Paul's return on 16155, and 16129, before Jean's start on 16130.
    QTest::newRow("one day after") << 16156LL << name << QStringList{};
    QTest::newRow("one day before") << 16129LL << name << QStringList{};
}

void TestLoans::lend()
{
    QFETCH(qint64, day);
    QFETCH(QString, borrower);
    QFETCH(QStringList, messages);

    Fixture f(returnedFixture());
    const Loans::Outcome outcome = f.loans.lend(2, borrower, dayDate(day));
    QCOMPARE(f.dialogs.messages(), messages);
    VERIFY_SCRIPT(f.dialogs);
    // With a message expected, the loan must have been refused and the table must still hold the
    // four loans of the fixture.
    if (!messages.isEmpty()) {
        QCOMPARE(outcome, Loans::Outcome::NotRecorded);
        QCOMPARE(f.count("SELECT count(*) FROM pret"), 4);
        return;
    }
    QCOMPARE(outcome, Loans::Outcome::Recorded);
    SQLite::Database db(f.path.toStdString());
    // The fixture uses numbers 1 to 4, so a number above 4 can only be the new loan, whichever one
    // it was given.
    SQLite::Statement row(db, "SELECT pretidlivre, pretnom, pretdateA, pretdateB IS NULL, pretdateC FROM pret "
                              "WHERE pretref > 4");
    QVERIFY(row.executeStep());
    QCOMPARE(row.getColumn(0).getInt64(), 2);
    QCOMPARE(QString::fromStdString(row.getColumn(1).getString()), borrower);
    QCOMPARE(row.getColumn(2).getInt64(), day * secondsPerDay);
    QVERIFY(row.getColumn(3).getInt());
    // Day 16134 is 05/03/2014. The column pretdateC takes the moment of recording from the clock,
    // whatever day the loan is said to begin, while pretdateA above holds midnight of that day.
    QCOMPARE(row.getColumn(4).getInt64(), 16134 * secondsPerDay + 10 * 3600); // the fixed clock's moment
    // A second step that finds nothing proves that the loan was written once only.
    QVERIFY(!row.executeStep());
}

void TestLoans::lendOffersTheUpgrade_data()
{
    QTest::addColumn<std::string>("statement");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("locked"); // another program holds the base while the copy is made
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("copyVersion"); // version of the copy kept before the upgrade; -1 for none

    const QString question = u"OVIDAL|Votre base est en version %1, elle ne gère pas les prêt, voulez-vous la mettre à "
                             u"jour ?."_s;
    const QString done = u"ovidal:infos|Votre base a été mise à jour en version 2"_s;
    QTest::newRow("version 1, yes") << std::string("UPDATE donnees SET num = 1") << true << false
                                    << QStringList{question.arg(1), done} << 2 << 1;
    QTest::newRow("version 1, no") << std::string("UPDATE donnees SET num = 1") << false << false
                                   << QStringList{question.arg(1)} << 1 << -1;
    QTest::newRow("no version record, yes")
        << std::string("DROP TABLE donnees") << true << false << QStringList{question.arg(0), done} << 2 << 0;
    // With the base held by another connection the copy cannot be made, and without a copy there
    // must be no upgrade: the version stays 1 although the answer was yes.
    QTest::newRow("version 1, no copy possible")
        << std::string("UPDATE donnees SET num = 1") << true << true
        << QStringList{question.arg(1),
                       u"OVIDAL:Info|La base n'a pas été mise à jour, rien n'a été modifié.\rLa copie de sécurité de "
                       u"« Prets.ovd » n'a pas été faite : la base est occupée par un autre programme."_s}
        << 1 << -1;
}

void TestLoans::lendOffersTheUpgrade()
{
    QFETCH(std::string, statement);
    QFETCH(bool, yes);
    QFETCH(bool, locked);
    QFETCH(QStringList, messages);
    QFETCH(int, version);
    QFETCH(int, copyVersion);

    // The table pret is dropped as well as the version lowered, so the upgrade has to create it
    // before a loan can be written.
    Fixture f({books, "DROP TABLE pret", statement});
    yes ? f.dialogs.answerYes() : f.dialogs.answerNo();
    std::unique_ptr<SQLite::Database> locker;
    if (locked) {
        // Limits the wait for the lock to 100 ms, so that the row with a locked base ends quickly.
        f.base.setBusyTimeout(100);
        locker = std::make_unique<SQLite::Database>(f.path.toStdString(), SQLite::OPEN_READWRITE);
        locker->exec("BEGIN EXCLUSIVE");
    }
    // Even after a yes the outcome is NotRecorded: the call upgrades the base and stops there, and
    // the user has to lend the book again.
    QCOMPARE(f.loans.lend(2, u"Jean"_s, dayDate(16130)), Loans::Outcome::NotRecorded);
    // Closing the connection drops its open transaction and so frees the base, which the checks
    // below need to read.
    locker.reset();
    QCOMPARE(f.dialogs.messages(), messages);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.base.version(), version);
    const FixedClock clock;
    const QList<Backups::Copy> copies = Backups(clock, f.catalogue.file(u"fallback"_s)).list(f.path);
    QCOMPARE(copies.size(), copyVersion < 0 ? 0 : 1);
    if (copyVersion >= 0) {
        // The copy must hold the state before the upgrade, so its own version is the old one: 1,
        // or 0 when there was no version record, while the base itself is now at 2.
        QCOMPARE(copies.first().kind, Backups::Kind::BeforeUpgrade);
        const BaseCheck copy = BaseChecks::check(copies.first().path);
        QVERIFY(copy.sound());
        QCOMPARE(copy.version, copyVersion);
    }
    // A base left at version 1 still has no pret table, so the queries below would fail on it.
    if (version < 2)
        return;
    QCOMPARE(f.base.versionLine(), u"version de la base: 2.00"_s);
    // The offer recorded nothing; lending again does.
    QCOMPARE(f.count("SELECT count(*) FROM pret"), 0);
    // Forgets the question and the upgrade message, so that the emptiness checked below concerns
    // the second call alone.
    f.dialogs.clear();
    QCOMPARE(f.loans.lend(2, u"Jean"_s, dayDate(16130)), Loans::Outcome::Recorded);
    QVERIFY(f.dialogs.messages().isEmpty());
    QCOMPARE(f.count("SELECT count(*) FROM pret WHERE pretidlivre = 2 AND pretdateB IS NULL"), 1);
}

// Another program deleted or lent the book, or closed or deleted the loan, since the window showed it: the write
// transaction finds it out, tells it, and records nothing.
void TestLoans::changedElsewhereIsTold_data()
{
    QTest::addColumn<QString>("operation");
    // The id of a book for "lend" and "return", of a loan for "delete".
    QTest::addColumn<qint64>("id");
    QTest::addColumn<std::string>("before");
    QTest::addColumn<Loans::Outcome>("outcome");
    QTest::addColumn<QString>("message");

    QTest::newRow("lend a book deleted meanwhile")
        << u"lend"_s << 2LL << std::string("DELETE FROM livres WHERE id = 2") << Loans::Outcome::NotRecorded
        << u"OVIDAL:Info|Ce livre n'existe plus dans la base, le prêt n'a pas été enregistré."_s;
    // Zoe's loan is open and began on day 16160, which is 31/03/2014. Here the message gives the
    // day that loan began, unlike the message about a returned loan.
    QTest::newRow("lend a book lent meanwhile")
        << u"lend"_s << 2LL << loanRow(9, 2, "Zoe", 16160, std::nullopt) << Loans::Outcome::NotRecorded
        << u"OVIDAL:Info|Ce livre est déjà prêté à Zoe depuis le 31/03/2014, le prêt n'a pas été enregistré."_s;
    // Loan 4 is the only open loan of book 3. Giving it a return date leaves the book with nothing
    // to return.
    QTest::newRow("return of a loan returned meanwhile")
        << u"return"_s << 3LL << std::string("UPDATE pret SET pretdateB = pretdateA WHERE pretref = 4")
        << Loans::Outcome::NotRecorded
        << u"OVIDAL:Info|Ce livre n'est plus prêté (son retour a été enregistré ou son prêt supprimé par un autre "
           "programme), rien n'a été modifié."_s;
    // A loan that is already gone has an outcome of its own, Vanished, apart from the NotRecorded
    // of a declined deletion.
    QTest::newRow("deletion of a loan deleted meanwhile")
        << u"delete"_s << 2LL << std::string("DELETE FROM pret WHERE pretref = 2") << Loans::Outcome::Vanished
        << u"OVIDAL:Info|Ce prêt n'existe plus dans la base, rien n'a été supprimé."_s;
}

void TestLoans::changedElsewhereIsTold()
{
    QFETCH(QString, operation);
    QFETCH(qint64, id);
    QFETCH(std::string, before);
    QFETCH(Loans::Outcome, outcome);
    QFETCH(QString, message);

    Fixture f(returnedFixture());
    // Runs once the base is open, in the place of the other program.
    TestCatalogue::run(f.path, {before});
    // Both counts are taken after that change, so the comparisons at the end measure the operation
    // alone.
    const long long rows = f.count("SELECT count(*) FROM pret");
    const long long returned = f.count("SELECT count(*) FROM pret WHERE pretdateB IS NOT NULL");
    // No row expects Recorded, so a result left unset could not pass.
    Loans::Outcome result = Loans::Outcome::Recorded;
    if (operation == u"lend"_s) {
        result = f.loans.lend(id, u"Paul"_s, dayDate(16170));
    } else if (operation == u"return"_s) {
        result = f.loans.returnBook(id, dayDate(16170));
    } else {
        f.dialogs.answerYes();
        result = f.loans.deleteLoan(id);
    }
    QCOMPARE(result, outcome);
    // Only the last message is compared, because a deletion asks for confirmation before it finds
    // that the loan is gone.
    QCOMPARE(f.dialogs.messages().last(), message);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.count("SELECT count(*) FROM pret"), rows);
    QCOMPARE(f.count("SELECT count(*) FROM pret WHERE pretdateB IS NOT NULL"), returned);
}

void TestLoans::returnBook_data()
{
    QTest::addColumn<std::string>("before");
    QTest::addColumn<int>("book");
    QTest::addColumn<Loans::Outcome>("outcome");
    QTest::addColumn<long long>("returnedOnDay");

    // "SELECT 1" changes nothing: it fills the place of the statement in rows that need no change
    // beforehand.
    QTest::newRow("open loan closed on the day") << std::string("SELECT 1") << 3 << Loans::Outcome::Recorded << 1LL;
    QTest::newRow("loan row deleted meanwhile")
        << std::string("DELETE FROM pret WHERE pretref = 4") << 3 << Loans::Outcome::NotRecorded << 0LL;
    QTest::newRow("book without an open loan") << std::string("SELECT 1") << 2 << Loans::Outcome::NotRecorded << 0LL;
}

void TestLoans::returnBook()
{
    QFETCH(std::string, before);
    QFETCH(int, book);
    QFETCH(Loans::Outcome, outcome);
    QFETCH(long long, returnedOnDay);

    Fixture f(returnedFixture());
    TestCatalogue::run(f.path, {before});
    const long long returnedBefore = f.count("SELECT count(*) FROM pret WHERE pretdateB IS NOT NULL");
    QCOMPARE(f.loans.returnBook(book, dayDate(16170)), outcome);
    QCOMPARE(f.count("SELECT count(*) FROM pret WHERE pretdateB = " + value(16170)), returnedOnDay);
    // Together with the count above, this shows that one open loan was closed and no older return
    // date was overwritten: three returned loans become four, or stay three when nothing is
    // recorded.
    QCOMPARE(f.count("SELECT count(*) FROM pret WHERE pretdateB IS NOT NULL"), returnedBefore + returnedOnDay);
    VERIFY_SCRIPT(f.dialogs);
}

void TestLoans::deleteLoan_data()
{
    QTest::addColumn<qint64>("loanId");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<long long>("left");

    // No answer is queued for these two rows, and the list of messages must stay empty: an id of 0
    // or less ends the call before any question.
    QTest::newRow("nothing selected asks nothing") << 0LL << QList<bool>{} << false << 4LL;
    QTest::newRow("negative id asks nothing") << -1LL << QList<bool>{} << false << 4LL;
    QTest::newRow("declined") << 2LL << QList<bool>{false} << true << 4LL;
    QTest::newRow("confirmed") << 2LL << QList<bool>{true} << true << 3LL;
}

void TestLoans::deleteLoan()
{
    QFETCH(qint64, loanId);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, asked);
    QFETCH(long long, left);

    Fixture f(returnedFixture());
    for (bool yes : answers)
        yes ? f.dialogs.answerYes() : f.dialogs.answerNo();
    const Loans::Outcome outcome = f.loans.deleteLoan(loanId);
    // Fewer than four loans left means that the row expects a deletion. The last check then makes
    // sure that it was loan 2 that went, and not another.
    QCOMPARE(outcome, left < 4 ? Loans::Outcome::Recorded : Loans::Outcome::NotRecorded);
    QCOMPARE(f.dialogs.messages(),
             asked ? QStringList{u"ovidal tesk:Demande|Etes vous certains de vouloir supprimer cet enregistrement ?"_s}
                   : QStringList{});
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.count("SELECT count(*) FROM pret"), left);
    QCOMPARE(f.count("SELECT count(*) FROM pret WHERE pretref = 2"), left < 4 ? 0 : 1);
}

void TestLoans::failedWritesAreReported_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<std::string>("trigger");
    QTest::addColumn<QString>("message");

    // The end of the message is the text raised by the trigger, so the cause given by SQLite must
    // reach the user unchanged.
    const QString cause = u" rien n'a été modifié dans la base.\rCause: refusé"_s;
    QTest::newRow("lend") << u"lend"_s << std::string("BEFORE INSERT")
                          << u"OVIDAL:Info|Le prêt n'a pas été enregistré,"_s + cause;
    QTest::newRow("return") << u"return"_s << std::string("BEFORE UPDATE")
                            << u"OVIDAL:Info|Le retour n'a pas été enregistré,"_s + cause;
    QTest::newRow("delete") << u"delete"_s << std::string("BEFORE DELETE")
                            << u"OVIDAL:Info|Le prêt n'a pas été supprimé,"_s + cause;
}

void TestLoans::failedWritesAreReported()
{
    QFETCH(QString, operation);
    QFETCH(std::string, trigger);
    QFETCH(QString, message);

    Fixture f(returnedFixture());
    // The trigger makes SQLite itself refuse the write, so the failure comes at the statement,
    // after the checks that Loans makes have passed.
    TestCatalogue::run(f.path,
                       {"CREATE TRIGGER refuse " + trigger + " ON pret BEGIN SELECT RAISE(ABORT, 'refusé'); END"});
    const long long rowsBefore = f.count("SELECT count(*) FROM pret");
    const long long returnedBefore = f.count("SELECT count(*) FROM pret WHERE pretdateB IS NOT NULL");

    Loans::Outcome outcome = Loans::Outcome::Recorded;
    if (operation == u"lend"_s) {
        // Day 16200 is later than every loan of book 2, the last of which ended on 16155. An
        // earlier day could be refused for its date and never reach the trigger.
        outcome = f.loans.lend(2, u"Jean"_s, dayDate(16200));
    } else if (operation == u"return"_s) {
        outcome = f.loans.returnBook(3, dayDate(16200));
    } else {
        f.dialogs.answerYes();
        outcome = f.loans.deleteLoan(1);
        // The confirmation comes before the failure, so it is put in front of the expected text.
        // Joining the messages lets one comparison cover their number and their order.
        message =
            u"ovidal tesk:Demande|Etes vous certains de vouloir supprimer cet enregistrement ?"_s + u'\n' + message;
    }
    QCOMPARE(outcome, Loans::Outcome::Failed);
    QCOMPARE(f.dialogs.messages().join(u'\n'), message);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.count("SELECT count(*) FROM pret"), rowsBefore);
    QCOMPARE(f.count("SELECT count(*) FROM pret WHERE pretdateB IS NOT NULL"), returnedBefore);
}

void TestLoans::keptListFiltersAsTheStatement_data()
{
    QTest::addColumn<LoanFilter::Option>("option");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("borrower");
    QTest::addColumn<bool>("inMemory"); // false: only the statement can answer

    using O = LoanFilter::Option;
    const QString none;
    // This table gives no expected loans: the memory and the statement are asked the same thing
    // and must agree. These two helpers add a row that filters on one text only, over all the
    // loans.
    const auto title = [&](const char* name, const QString& text) {
        QTest::newRow(name) << O::All << 0LL << 0LL << text << none << true;
    };
    const auto borrower = [&](const char* name, const QString& text) {
        QTest::newRow(name) << O::All << 0LL << 0LL << none << text << true;
    };
    QTest::newRow("all") << O::All << 0LL << 0LL << none << none << true;
    QTest::newRow("open") << O::Open << 0LL << 0LL << none << none << true;
    QTest::newRow("range") << O::DateRange << 16130LL << 16140LL << none << none << true;
    QTest::newRow("range on one day") << O::DateRange << 16140LL << 16140LL << none << none << true;
    // The start is later than the end. What matters is that both sides answer this in the same
    // way.
    QTest::newRow("range reversed") << O::DateRange << 16150LL << 16140LL << none << none << true;
    title("ASCII letter, lower case", u"e"_s);
    title("ASCII letter, upper case", u"E"_s);
    // SQLite's LIKE ignores case for ASCII letters only, so "é" finds "émile" but not "L'ÉCUME des
    // jours". A comparison in memory that folds all letters would find both.
    title("accented letter: its own case only", u"é"_s);
    title("accented capital", u"É"_s);
    title("ligature", u"œ"_s);
    title("cedilla capital", u"Ç"_s);
    title("sharp s is not ss", u"SS"_s);
    title("sharp s", u"ß"_s);
    title("percent alone: every title but NULL", u"%"_s);
    title("two percents", u"%%"_s);
    title("percent inside", u"0% p"_s);
    title("percent between letters", u"a%c"_s);
    title("underscore alone", u"_"_s);
    // The underscore stands for any one character, so this finds "aXbc" as well as "a_b c".
    title("underscore inside", u"a_b"_s);
    title("two underscores and a percent", u"_%_"_s);
    title("backslash is no escape", u"a\\_b"_s);
    title("apostrophe", u"'"_s);
    title("apostrophe and accent, other case", u"l'é"_s);
    title("emoji", u"😀"_s);
    // The emoji is one character to SQLite but two UTF-16 units in a QString. One underscore has
    // to cover the whole pair, and the two underscores of the next row must not match its halves.
    title("underscore is one emoji", u"_ sourire"_s);
    title("two underscores are not one emoji", u"__ sourire"_s);
    // This is the first half of the pair that makes 😀. A search by UTF-16 unit would find it
    // inside that title.
    title("unpaired surrogate", QString(QChar(0xd83d)));
    title("space", u" "_s);
    title("nothing matches", u"zzz"_s);
    borrower("borrower, other case", u"JEAN"_s);
    borrower("borrower, accent of the other case", u"zoé"_s);
    borrower("borrower percent: every name but NULL", u"%"_s);
    borrower("borrower underscore", u"_"_s);
    borrower("borrower with a percent", u"50%"_s);
    borrower("borrower apostrophe", u"o'b"_s);
    borrower("borrower emoji", u"-😀"_s);
    QTest::newRow("open and a borrower") << O::Open << 0LL << 0LL << none << u"%"_s << true;
    QTest::newRow("range, title and borrower") << O::DateRange << 16120LL << 16150LL << u"_"_s << u"%"_s << true;
    // For this text and the next, select() must give no value rather than a list that might differ
    // from the statement's.
    QTest::newRow("NUL character ends SQLite's pattern")
        << O::All << 0LL << 0LL << u"a"_s + QChar(0) + u"zzz"_s << none << false;
    QTest::newRow("very long text") << O::All << 0LL << 0LL << none << QString(2000, u'é') << false;
}

void TestLoans::keptListFiltersAsTheStatement()
{
    QFETCH(LoanFilter::Option, option);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(QString, title);
    QFETCH(QString, borrower);
    QFETCH(bool, inMemory);

    // Made by the first row and kept for the others, which is possible because this test only
    // reads. A row that wrote to the base would change the results of those after it.
    if (!m_likeBase)
        m_likeBase = std::make_unique<Fixture>(likeFixture());
    Fixture& f = *m_likeBase;
    std::optional<LoanRows> all = f.loans.readAll();
    QVERIFY(all);
    // Filtering in memory is open only to rows read as plain; otherwise select() gives no value
    // and the comparison below would be skipped.
    QVERIFY(all->plain);
    KeptLoans kept;
    kept.assign(std::move(*all));
    const LoanFilter filter{option, dayDate(start), dayDate(end), title, borrower};
    const std::optional<std::vector<int>> shown = kept.select(filter);
    QCOMPARE(shown.has_value(), inMemory);
    if (!shown)
        return;
    std::vector<LoanRow> rows;
    // select() gives positions in kept.rows(), not loan ids, so each one has to be turned back
    // into its row.
    for (int position : *shown)
        rows.push_back(kept.rows()[static_cast<size_t>(position)]);
    const std::optional<std::vector<LoanRow>> expected = f.loans.list(filter);
    QVERIFY(expected);
    // The ids come first because a failure then names the loan that differs; the next line
    // compares the whole rows.
    QCOMPARE(ids(rows), ids(*expected));
    QVERIFY(rows == *expected);
}

void TestLoans::keptListTakesOneLoan_data()
{
    QTest::addColumn<std::string>("change");
    QTest::addColumn<qint64>("loanId");
    QTest::addColumn<qint64>("bookId"); // instead of the loan: every loan of that book read again

    const auto lend = [](qint64 day) {
        return "INSERT INTO pret (pretref, pretidlivre, pretnom, pretdateA) VALUES (20, 3, 'Luc', " + value(day) + ")";
    };
    // Loans 1, 2 and 12 already begin on day 16130. Loan 20 must come after them and before loan
    // 11, which begins on 16131.
    QTest::newRow("lent on a day of other loans: after them") << lend(16130) << 20LL << 0LL;
    QTest::newRow("lent before every loan") << lend(16000) << 20LL << 0LL;
    QTest::newRow("lent after every loan") << lend(16300) << 20LL << 0LL;
    // Title and borrower are both NULL here, so the new row must keep its two NULL marks and match
    // no text.
    QTest::newRow("lent on the book of no title")
        << std::string("INSERT INTO pret (pretref, pretidlivre, pretnom, pretdateA) VALUES (20, 5, NULL, " +
                       value(16131) + ")")
        << 20LL << 0LL;
    QTest::newRow("returned") << "UPDATE pret SET pretdateB = " + value(16160) + " WHERE pretref = 4" << 4LL << 0LL;
    QTest::newRow("deleted") << std::string("DELETE FROM pret WHERE pretref = 5") << 5LL << 0LL;
    // The loan stays in the table pret, but without its book it is no longer listed, so it must
    // leave the kept list too.
    QTest::newRow("its book deleted") << std::string("DELETE FROM livres WHERE id = 3") << 3LL << 0LL;
    QTest::newRow("no such loan") << std::string("SELECT 1") << 77LL << 0LL;
    // Book 2 holds loans 1 and 2 there.
    QTest::newRow("book renamed: its loans follow")
        << "INSERT INTO pret (pretref, pretidlivre, pretnom, pretdateA) VALUES (20, 2, 'Luc', " + value(16170) +
               "); UPDATE livres SET titre = 'Zazie' WHERE id = 2"
        << 0LL << 2LL;
    QTest::newRow("book deleted: its loans go") << std::string("DELETE FROM livres WHERE id = 2") << 0LL << 2LL;
}

void TestLoans::keptListTakesOneLoan()
{
    QFETCH(std::string, change);
    QFETCH(qint64, loanId);
    QFETCH(qint64, bookId);

    Fixture f(likeFixture());
    // Moves loan 1 to book 2, which then holds two loans; in the fixture each book has one only.
    TestCatalogue::run(f.path, {"UPDATE pret SET pretidlivre = 2 WHERE pretref = 1"});
    KeptLoans kept;
    kept.assign(f.loans.readAll().value());
    // The folded texts of the accent-blind filters, made now, must follow the change too.
    LoanFilter folded;
    folded.folded = true;
    folded.title = u"e"_s;
    QVERIFY(kept.select(folded));
    TestCatalogue::run(f.path, {change});
    // Reads only what the change touched. A bookId of 0 means that the row is about a single loan.
    const std::optional<LoanRows> read = bookId ? f.loans.readBook(bookId) : f.loans.readLoan(loanId);
    QVERIFY(read);
    QVERIFY(bookId ? kept.putBook(bookId, *read) : kept.put(loanId, *read));
    // The whole base read again is the reference: a list changed in part must equal it in content
    // and in order.
    const std::vector<LoanRow> expected = f.loans.readAll().value().rows;
    QCOMPARE(ids(kept.rows()), ids(expected));
    QVERIFY(kept.rows() == expected);

    for (const QString& text : {u"É"_s, u"zaz"_s, u"LUC"_s, u"oe"_s, u"zoe"_s, u"%"_s, u" "_s}) {
        for (const bool onTitle : {true, false}) {
            folded.title = onTitle ? text : QString();
            folded.borrower = onTitle ? QString() : text;
            // Works out the expected answer from the rows just read, with nothing remembered from
            // before the change, so a folded text that was not renewed in the kept list shows up
            // as a difference.
            const Folding::Matcher matcher(text, Folding::Matcher::Where::Anywhere);
            std::vector<int> byFolding;
            for (size_t i = 0; i < expected.size(); ++i) {
                const LoanRow& row = expected[i];
                // A NULL title or borrower is set aside before any matching, so it is never found,
                // whatever the text.
                if (onTitle ? !row.titleNull && matcher.matches(row.title)
                            : !row.borrowerNull && matcher.matches(row.borrower))
                    byFolding.push_back(int(i));
            }
            // Positions can be compared directly because the two lists were found equal, in the
            // same order, just above.
            QCOMPARE(kept.select(folded).value(), byFolding);
        }
    }
}

void TestLoans::otherKindsOfValuesAreLeftToTheStatement_data()
{
    QTest::addColumn<std::string>("change");

    // SQLite lets a column hold values of another type than its declared one, so such rows can
    // exist in a file. Each change here touches loan 1 or its book, since loan 1 is the one read
    // again.
    QTest::newRow("loan date as text") << std::string("UPDATE pret SET pretdateA = '2014-03-01' WHERE pretref = 1");
    QTest::newRow("loan date with a fraction") << std::string("UPDATE pret SET pretdateA = 1.5 WHERE pretref = 1");
    QTest::newRow("loan date NULL") << std::string("UPDATE pret SET pretdateA = NULL WHERE pretref = 1");
    QTest::newRow("return date as text") << std::string("UPDATE pret SET pretdateB = 'hier' WHERE pretref = 1");
    QTest::newRow("title as a blob") << std::string("UPDATE livres SET titre = X'4142' WHERE id = 1");
    QTest::newRow("borrower with a NUL") << std::string("UPDATE pret SET pretnom = 'a' || char(0) || 'b' "
                                                        "WHERE pretref = 1");
}

void TestLoans::otherKindsOfValuesAreLeftToTheStatement()
{
    QFETCH(std::string, change);

    Fixture f(likeFixture());
    KeptLoans kept;
    // Filled while the values are still ordinary, so that the refusal by put() below comes from
    // the changed loan alone.
    kept.assign(f.loans.readAll().value());
    TestCatalogue::run(f.path, {change});
    const std::optional<LoanRows> read = f.loans.readLoan(1);
    QVERIFY(read);
    QVERIFY(!read->plain);
    QVERIFY(!kept.put(1, *read));

    std::optional<LoanRows> all = f.loans.readAll();
    QVERIFY(all);
    QVERIFY(!all->plain);
    kept.assign(std::move(*all));
    // One such value is enough to close the whole list to filtering in memory: even the empty
    // filter gets no answer, and the caller has to turn to the statement.
    QVERIFY(!kept.select({}));
    QVERIFY(!kept.select({LoanFilter::Option::Open, {}, {}, u"e"_s, {}}));
}

// A guiless main starts without a window system, which suffices since the dialogs are scripted and
// the model is read directly. The moc file is included below because the class with Q_OBJECT is
// defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestLoans)
#include "tst_loans.moc"
