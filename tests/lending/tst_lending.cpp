/*
 * Tests loans and their due dates on small SQLite bases built from literal SQL, as another program
 * could have written them. Helpers turn days, loans and due rows into statements; the tests open
 * the base, read it through LoanLedger or change it through Loans, then query the file directly. A
 * due row counts only when it matches its loan; otherwise the default period applies, and rows
 * without a loan go at a later due-date write. Calendar files are read back by a strict parser
 * defined here, so the exporter is not checked against itself.
 */
#include "catalogue/Dates.h"
#include "lending/BorrowerNames.h"
#include "lending/CalendarExport.h"
#include "lending/DueDates.h"
#include "lending/LoanLedger.h"
#include "loans/Loans.h"
#include "store/CatalogueBase.h"
#include "support/ScriptedDialogs.h"
#include "support/TestCatalogue.h"

#include <QRegularExpression>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <QTimeZone>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Gives a day as the integer the base stores, written out for SQL. The seconds allow a value that
// is not at midnight.
std::string value(const QDate& day, int seconds = 0)
{
    return std::to_string(Dates::dateValue(day) + seconds);
}

// Without an end date the column pretdateB is NULL, which is how a loan still running is told from
// a returned one.
std::string loan(int ref, int book, const std::string& name, const QDate& start, const QDate& end = {})
{
    return "INSERT INTO pret (pretref, pretidlivre, pretnom, pretdateA, pretdateB, pretdateC) VALUES (" +
           std::to_string(ref) + ", " + std::to_string(book) + ", '" + name + "', " + value(start) + ", " +
           (end.isValid() ? value(end) : std::string("NULL")) + ", 0)";
}

// Loans of book 99 in the tests below refer to no book of this list on purpose.
const std::string books = "INSERT INTO livres (id, titre) VALUES (1, 'DUNE'), (2, 'GERMINAL'), (3, 'NANA'), "
                          "(4, 'ZAZIE')";
// The loan number is the primary key, so a loan has at most one due date. The book number is
// stored as well, which lets a row be recognised as foreign when its loan number has been reused
// for another book.
const std::string dueTable = "CREATE TABLE ovidal_due_dates (loan_id INTEGER PRIMARY KEY, book_id INTEGER NOT NULL, "
                             "loan_date INTEGER NOT NULL, due INTEGER NOT NULL)";

std::string dueRow(int loanId, int book, const QDate& loanDay, const QDate& due)
{
    return "INSERT INTO ovidal_due_dates VALUES (" + std::to_string(loanId) + ", " + std::to_string(book) + ", " +
           value(loanDay) + ", " + value(due) + ")";
}

// One line per loan, so that a failed comparison prints readable text, such as "Jean DUNE
// 01/03/2014 due 31/03/2014 late 10". Lateness is counted against the given day even for a
// returned loan, whose line then ends with "rendu" and the return date.
QStringList describe(const std::vector<DueLoan>& loans, const QDate& today)
{
    QStringList lines;
    for (const DueLoan& l : loans)
        lines << u"%1 %2 %3 due %4 late %5%6"_s.arg(l.borrower, l.title, Dates::shortForm(l.loanDate),
                                                    Dates::shortForm(l.due))
                     .arg(DueDates::daysLate(l.due, today))
                     .arg(l.returnDate ? u" rendu "_s + Dates::shortForm(*l.returnDate) : QString());
    return lines;
}

// One value per property name is enough, because the parser refuses a property that occurs twice
// in an event.
struct CalendarEvent {
    QMap<QString, QString> values; // property name -> unescaped value
    QMap<QString, QString> parameters; // property name -> its parameters as written
};

// A strict reading of an iCalendar file: CRLF line ends only, physical lines of at most 75 octets, folded lines
// joined, every content line "NAME[;PARAM=VALUE]*:VALUE", components balanced, the properties a calendar
// program needs present once, DATE and UTC DATE-TIME values well formed, TEXT escapes only \\ \; \, \n.
// Returns the events, or the first fault in error.
std::vector<CalendarEvent> parseCalendar(const QByteArray& file, QString& error)
{
    std::vector<CalendarEvent> events;
    // Keeps the first fault only and returns an empty list. An error left by an earlier call is
    // therefore kept as well, so a caller can pass the same string through several calls and look
    // at it at the end.
    const auto fail = [&](const QString& why) {
        if (error.isEmpty())
            error = why;
        return std::vector<CalendarEvent>{};
    };
    if (!file.endsWith("\r\n"))
        return fail(u"no CRLF at the end"_s);
    // The final CRLF is taken off first, or split would give an empty last line. "A\r\nB\r\n"
    // becomes "A\r" and "B": the lines before the last still carry their CR, and the last has lost
    // it.
    QList<QByteArray> physical = file.chopped(2).split('\n');
    QStringList lines;
    for (QByteArray& raw : physical) {
        // The last line is told by its address, since an equal text could also occur earlier in
        // the file.
        if (!raw.endsWith('\r') && &raw != &physical.last())
            return fail(u"a bare LF"_s);
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (raw.contains('\r'))
            return fail(u"a bare CR"_s);
        // The limit is counted in octets without the line end and before folded lines are joined,
        // so the text must still be raw bytes here.
        if (raw.size() > 75)
            return fail(u"a line of more than 75 octets: "_s + QString::fromUtf8(raw));
        const QString text = QString::fromUtf8(raw);
        // Decoding replaces an invalid sequence with U+FFFD, which encodes to other bytes. A
        // two-octet letter split between two physical lines is thus noticed on the first of them.
        if (text.toUtf8() != raw)
            return fail(u"a line that is not UTF-8 (a sequence cut by folding?)"_s);
        if (text.startsWith(u' ') || text.startsWith(u'\t')) {
            if (lines.isEmpty())
                return fail(u"a continuation first"_s);
            // Only the one blank that marks the fold is dropped; a second blank belongs to the
            // text.
            lines.last() += text.mid(1);
        } else {
            lines << text;
        }
    }
    // "DTSTART;VALUE=DATE:20140228" gives the name DTSTART, the parameters ";VALUE=DATE" with
    // their leading semicolon, and the value 20140228. Parameter values cannot hold a colon, so
    // the first one ends the head of the line and later ones stay in the value.
    static const QRegularExpression contentLine(u"^([A-Z][A-Z0-9-]*)((?:;[A-Z][A-Z0-9-]*=[^;:,\"]*)*):(.*)$"_s);
    static const QRegularExpression date(u"^\\d{8}$"_s);
    static const QRegularExpression utc(u"^\\d{8}T\\d{6}Z$"_s);
    QStringList stack;
    std::optional<CalendarEvent> event;
    QMap<QString, int> calendarProperties;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = contentLine.match(line);
        if (!m.hasMatch())
            return fail(u"not a content line: "_s + line);
        const QString name = m.captured(1), parameters = m.captured(2), value = m.captured(3);
        if (name == u"BEGIN"_s) {
            // With nothing open only VCALENDAR may begin, and inside it only VEVENT. An event
            // within an event, or any other component, is refused.
            if (stack.isEmpty() ? value != u"VCALENDAR"_s : (stack.last() != u"VCALENDAR"_s || value != u"VEVENT"_s))
                return fail(u"BEGIN:"_s + value + u" out of place"_s);
            stack << value;
            if (value == u"VEVENT"_s)
                event = CalendarEvent{};
            continue;
        }
        if (name == u"END"_s) {
            // An END must close the component opened last. This also ensures that an event is held
            // whenever END:VEVENT gets past this test.
            if (stack.isEmpty() || stack.last() != value)
                return fail(u"END:"_s + value + u" out of place"_s);
            stack.removeLast();
            if (value == u"VEVENT"_s) {
                for (const char* required : {"UID", "DTSTAMP", "DTSTART"})
                    if (!event->values.contains(QString::fromLatin1(required)))
                        return fail(u"an event without "_s + QString::fromLatin1(required));
                // Dates written as yyyyMMdd sort as text in date order: 20140301 comes after
                // 20140228. An equal end is refused, and so is a missing one, since its empty
                // value sorts before any start.
                if (event->values.value(u"DTEND"_s) <= event->values.value(u"DTSTART"_s))
                    return fail(u"an event that ends before it starts"_s);
                events.push_back(*event);
                event.reset();
            }
            continue;
        }
        if (stack.isEmpty())
            return fail(u"a property outside the calendar"_s);
        // Between events the properties belong to the calendar itself. They are only counted, for
        // the check at the end.
        if (!event) {
            ++calendarProperties[name];
            continue;
        }
        if (event->values.contains(name))
            return fail(u"twice in one event: "_s + name);
        QString unescaped;
        // Escapes have a meaning in text properties only; values such as dates are kept as
        // written.
        if (name == u"SUMMARY"_s || name == u"DESCRIPTION"_s || name == u"UID"_s) {
            for (qsizetype i = 0; i < value.size(); ++i) {
                const QChar c = value.at(i);
                if (c == u';' || c == u',')
                    return fail(u"an unescaped ; or , in "_s + name);
                if (c.unicode() < 0x20 && c != u'\t')
                    return fail(u"a control character in "_s + name);
                if (c != u'\\') {
                    unescaped += c;
                    continue;
                }
                // A backslash at the very end of the value leaves a null character here, which
                // matches no accepted escape and is refused below.
                const QChar next = i + 1 < value.size() ? value.at(++i) : QChar();
                if (next == u'n' || next == u'N')
                    unescaped += u'\n';
                else if (next == u'\\' || next == u';' || next == u',')
                    unescaped += next;
                else
                    return fail(u"a bad escape in "_s + name);
            }
        } else {
            unescaped = value;
        }
        if (name == u"DTSTAMP"_s && !utc.match(value).hasMatch())
            return fail(u"DTSTAMP is not a UTC date-time"_s);
        // The parameter must be exactly ";VALUE=DATE". The eight digits alone would let 20140230
        // through, so the value must also parse as a real day.
        if ((name == u"DTSTART"_s || name == u"DTEND"_s) &&
            (parameters != u";VALUE=DATE"_s || !date.match(value).hasMatch() ||
             !QDate::fromString(value, u"yyyyMMdd"_s).isValid()))
            return fail(name + u" is not a DATE"_s);
        event->values[name] = unescaped;
        event->parameters[name] = parameters;
    }
    if (!stack.isEmpty())
        return fail(u"components left open"_s);
    // A name that was not seen counts as 0, so one comparison covers both the missing and the
    // repeated case.
    if (calendarProperties.value(u"VERSION"_s) != 1 || calendarProperties.value(u"PRODID"_s) != 1)
        return fail(u"VERSION or PRODID missing or repeated"_s);
    return events;
}

} // namespace

// Due dates, the overdue list, histories and borrower names, on small bases.
class TestLending : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultDue_data();
    void defaultDue();
    void daysLate_data();
    void daysLate();
    void baseWrittenByAnotherProgram();
    void dueRowsFollowDeletions_data();
    void dueRowsFollowDeletions();
    void lendRecordsDue_data();
    void lendRecordsDue();
    void dueTableOfAnotherShapeKeepsTheBase();
    void histories();
    void completion_data();
    void completion();
    void calendarFile();
};

void TestLending::defaultDue_data()
{
    QTest::addColumn<QDate>("loanDay");
    QTest::addColumn<int>("loanSeconds"); // time of day a program other than this one may have stored
    QTest::addColumn<int>("period");
    QTest::addColumn<QDate>("due");

    QTest::newRow("thirty days") << QDate(2014, 3, 5) << 0 << 30 << QDate(2014, 4, 4);
    // February 2015 has 28 days: 28 of the 30 days lead to 28 February and the other two to 2
    // March.
    QTest::newRow("end of January") << QDate(2015, 1, 31) << 0 << 30 << QDate(2015, 3, 2);
    QTest::newRow("last day of the month, one day") << QDate(2014, 12, 31) << 0 << 1 << QDate(2015, 1, 1);
    QTest::newRow("onto 29 February") << QDate(2016, 1, 30) << 0 << 30 << QDate(2016, 2, 29);
    // The 365 days pass no other 29 February, so they end one day short of 1 March.
    QTest::newRow("from 29 February, a year") << QDate(2016, 2, 29) << 0 << 365 << QDate(2017, 2, 28);
    QTest::newRow("28 February of a common year") << QDate(2015, 2, 28) << 0 << 1 << QDate(2015, 3, 1);
    QTest::newRow("over summer time") << QDate(2014, 3, 20) << 0 << 30 << QDate(2014, 4, 19);
    QTest::newRow("onto the day summer time starts") << QDate(2014, 3, 29) << 0 << 1 << QDate(2014, 3, 30);
    QTest::newRow("from the day summer time starts") << QDate(2014, 3, 30) << 0 << 1 << QDate(2014, 3, 31);
    QTest::newRow("over winter time") << QDate(2014, 10, 10) << 0 << 30 << QDate(2014, 11, 9);
    // 82800 seconds are 23 hours. The loan still belongs to 30 March, so one day later is the
    // 31st, not the 1st of April.
    QTest::newRow("loan stored with a time of day") << QDate(2014, 3, 30) << 82800 << 1 << QDate(2014, 3, 31);
    // Ten years from 5 March 2014 take 3653 days, with the leap days of 2016, 2020 and 2024, so
    // 3650 days end three days earlier.
    QTest::newRow("longest period") << QDate(2014, 3, 5) << 0 << 3650 << QDate(2024, 3, 2);
}

// Whatever the time zone (the test runs in UTC and in Europe/Paris), a due date is the midnight of its day.
void TestLending::defaultDue()
{
    QFETCH(QDate, loanDay);
    QFETCH(int, loanSeconds);
    QFETCH(int, period);
    QFETCH(QDate, due);
    const qint64 computed = DueDates::byDefault(Dates::dateValue(loanDay) + loanSeconds, period);
    // The first check compares the day only. The second demands the exact stored value, so a due
    // date that kept some hours of the loan's time would fail there.
    QCOMPARE(Dates::dateOf(computed), due);
    QCOMPARE(computed, Dates::dateValue(due));
}

void TestLending::daysLate_data()
{
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("late");

    // Lateness starts the day after the due date, and a date still to come gives a negative
    // number.
    QTest::newRow("due today is not late") << QDate(2014, 3, 30) << QDate(2014, 3, 30) << 0;
    QTest::newRow("the day after") << QDate(2014, 3, 30) << QDate(2014, 3, 31) << 1;
    QTest::newRow("the day before") << QDate(2014, 3, 30) << QDate(2014, 3, 29) << -1;
    QTest::newRow("over a leap day") << QDate(2016, 2, 28) << QDate(2016, 3, 1) << 2;
}

void TestLending::daysLate()
{
    QFETCH(QDate, due);
    QFETCH(QDate, today);
    QFETCH(int, late);
    QCOMPARE(DueDates::daysLate(Dates::dateValue(due), today), qint64(late));
}

// A base that another program wrote: loans without due-date rows, a row whose loan was deleted, a row whose loan
// number was reused by a later loan of another book. Reading writes nothing.
void TestLending::baseWrittenByAnotherProgram()
{
    TestCatalogue catalogue;
    const QDate today(2014, 4, 10);
    const QString path = catalogue.create(
        u"other"_s, {books, loan(1, 1, "Jean", QDate(2014, 3, 1)), loan(2, 2, "Marie", QDate(2014, 3, 11)),
                     loan(3, 3, "Paul", QDate(2014, 3, 12)), loan(4, 4, "Luc", QDate(2014, 2, 1), QDate(2014, 2, 5)),
                     loan(5, 99, "Fantome", QDate(2014, 1, 1)), dueTable,
                     // loan 9 was deleted; loan 3 is a new loan of book 3 that reuses the number of a loan of book 1
                     dueRow(9, 1, QDate(2014, 1, 1), QDate(2014, 1, 2)), dueRow(3, 1, QDate(2014, 3, 12), QDate(2014, 3, 13))});
    CatalogueBase base;
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    LoanLedger ledger(base, 30);
    // Of the five loans only Jean's is listed, due on 31 March after 30 days. Luc has returned his
    // book, and the loan to Fantome is of a book that does not exist.
    const auto overdue = ledger.overdue(today);
    QVERIFY(overdue);
    // Marie's loan is due on 10/04, today: not late yet. Paul's row belongs to another book: the default applies.
    QCOMPARE(describe(*overdue, today), QStringList{u"Jean DUNE 01/03/2014 due 31/03/2014 late 10"_s});
    // Two days later Marie's loan, due on 10 April, is 2 days late. Paul's, due on 11 April, is 1
    // day late: had the row left for book 1 been used, he would have been due on 13 March.
    QCOMPARE(describe(*ledger.overdue(today.addDays(2)), today.addDays(2)),
             (QStringList{u"Jean DUNE 01/03/2014 due 31/03/2014 late 12"_s,
                          u"Marie GERMINAL 11/03/2014 due 10/04/2014 late 2"_s,
                          u"Paul NANA 12/03/2014 due 11/04/2014 late 1"_s}));
    // Both foreign rows are still there after two readings.
    QCOMPARE(TestCatalogue::count(path, "SELECT count(*) FROM ovidal_due_dates"), 2LL);

    // The next write removes the two rows that belong to no loan.
    ScriptedDialogs dialogs;
    // The clock is fixed on the test's own day, whatever the real date is.
    FixedClock clock(QDateTime(today, QTime(9, 0)));
    Loans loans(base, dialogs, clock);
    QCOMPARE(loans.lend(4, u"Luc"_s, today, QDate(2014, 4, 20)), Loans::Outcome::Recorded);
    VERIFY_SCRIPT(dialogs);
    base.close();
    // The rows of loans 9 and 3 are gone and the new one is left: 2 - 2 + 1 = 1. The new loan
    // follows number 5, so its row is found under 6.
    QCOMPARE(TestCatalogue::count(path, "SELECT count(*) FROM ovidal_due_dates"), 1LL);
    QCOMPARE(TestCatalogue::count(path, "SELECT due FROM ovidal_due_dates WHERE loan_id = 6"),
             Dates::dateValue(QDate(2014, 4, 20)));
}

namespace {

// The due loan ids stored, in order.
QList<qint64> dueLoanIds(const QString& path)
{
    // A connection of its own, opened for reading only, sees what has been committed to the file
    // and not what the program holds in memory.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT loan_id FROM ovidal_due_dates ORDER BY loan_id");
    QList<qint64> ids;
    while (query.executeStep())
        ids << query.getColumn(0).getInt64();
    return ids;
}

// Who deletes the loan, and whether the program has the base open meanwhile. The last case lets
// the program delete one loan and then another program a second one.
enum class Deletion { Ours, OtherWhileOpen, OtherBookWhileOpen, OtherWhileClosed, OursThenOther };

} // namespace

void TestLending::dueRowsFollowDeletions_data()
{
    QTest::addColumn<Deletion>("deletion");
    QTest::addColumn<QList<qint64>>("afterDeletion"); // the due rows left by the deletion
    QTest::addColumn<QList<qint64>>("afterLend");     // and by the next lend with a due date

    // Loans 1 (DUNE) and 2 (GERMINAL) have due rows; the program lends NANA (loan 3) first, then the deletion of
    // loan 1, then it lends ZAZIE (loan 4).
    QTest::newRow("our deletion removes the row at once") << Deletion::Ours << QList<qint64>{2, 3} << QList<qint64>{2, 3, 4};
    // The row of loan 1 outlives its loan until the program writes a due date: the rows 1, 2, 3
    // become 2, 3, 4.
    QTest::newRow("another program's deletion seen, then a lend sweeps it")
        << Deletion::OtherWhileOpen << QList<qint64>{1, 2, 3} << QList<qint64>{2, 3, 4};
    QTest::newRow("another program's deletion of a book, then a lend")
        << Deletion::OtherBookWhileOpen << QList<qint64>{1, 2, 3} << QList<qint64>{2, 3, 4};
    QTest::newRow("another program's deletion while the base was closed, then a lend")
        << Deletion::OtherWhileClosed << QList<qint64>{1, 2, 3} << QList<qint64>{2, 3, 4};
    // The program's own deletion takes row 1 with it, while row 2 stays behind after the other
    // program's. The next lend removes row 2 and adds row 4.
    QTest::newRow("another program's deletion after one of ours")
        << Deletion::OursThenOther << QList<qint64>{2, 3} << QList<qint64>{3, 4};
}

// The due date of a loan the program deletes goes in the same transaction; a row left by another program's deletion
// goes at the next due-date write once that program's commit is seen, whether the base stayed open or was reopened.
void TestLending::dueRowsFollowDeletions()
{
    QFETCH(Deletion, deletion);
    QFETCH(QList<qint64>, afterDeletion);
    QFETCH(QList<qint64>, afterLend);

    TestCatalogue catalogue;
    const QDate today(2014, 4, 10);
    const QString path = catalogue.create(
        u"deletions"_s, {books, loan(1, 1, "Jean", QDate(2014, 3, 1)), loan(2, 2, "Marie", QDate(2014, 3, 11)),
                         dueTable, dueRow(1, 1, QDate(2014, 3, 1), QDate(2014, 3, 20)),
                         dueRow(2, 2, QDate(2014, 3, 11), QDate(2014, 3, 30))});
    CatalogueBase base;
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    ScriptedDialogs dialogs;
    FixedClock clock(QDateTime(today, QTime(9, 0)));
    Loans loans(base, dialogs, clock);
    // This first due-date write comes before the deletion on purpose. A program that looked for
    // leftover rows only once per open base would then miss the later ones.
    QCOMPARE(loans.lend(3, u"Paul"_s, today, today.addDays(7)), Loans::Outcome::Recorded);

    switch (deletion) {
    case Deletion::Ours:
        // The answer is queued before the call, because deleteLoan asks for a confirmation while
        // it runs.
        dialogs.answerYes();
        QCOMPARE(loans.deleteLoan(1), Loans::Outcome::Recorded);
        break;
    case Deletion::OtherWhileOpen:
        TestCatalogue::run(path, {"DELETE FROM pret WHERE pretref = 1"});
        break;
    case Deletion::OtherBookWhileOpen:
        // Here the other program removes the book together with its loans, so the leftover row
        // matches neither a book nor a loan.
        TestCatalogue::run(path, {"DELETE FROM livres WHERE id = 1", "DELETE FROM pret WHERE pretidlivre = 1"});
        break;
    case Deletion::OtherWhileClosed:
        base.close();
        TestCatalogue::run(path, {"DELETE FROM pret WHERE pretref = 1"});
        QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
        break;
    case Deletion::OursThenOther:
        dialogs.answerYes();
        QCOMPARE(loans.deleteLoan(1), Loans::Outcome::Recorded);
        TestCatalogue::run(path, {"DELETE FROM pret WHERE pretref = 2"});
        break;
    }
    // Checked before the next lend, to separate what the deletion itself did from what the
    // following write cleans up.
    QCOMPARE(dueLoanIds(path), afterDeletion);
    QCOMPARE(loans.lend(4, u"Luc"_s, today, today.addDays(7)), Loans::Outcome::Recorded);
    VERIFY_SCRIPT(dialogs);
    QCOMPARE(dueLoanIds(path), afterLend);
}

void TestLending::lendRecordsDue_data()
{
    // The rows cover both edges of the rule: a due date on the loan day is accepted, the day
    // before is refused. With no due date the loan is recorded but leaves no due row, so its
    // message is empty while the stored value is -1.
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QString>("message"); // empty when recorded
    QTest::addColumn<qint64>("stored");   // the stored due date, -1 for no row

    const QDate day(2014, 3, 5);
    QTest::newRow("due on the loan day") << day << QString() << Dates::dateValue(day);
    QTest::newRow("due later") << QDate(2014, 3, 31) << QString() << Dates::dateValue(QDate(2014, 3, 31));
    QTest::newRow("no due date: none stored") << QDate() << QString() << qint64(-1);
    QTest::newRow("due before the loan")
        << day.addDays(-1)
        << u"OVIDAL:Info|La date de retour prévue ne peut pas précéder la date du prêt (05/03/2014), rien n'a été "
           u"enregistré."_s
        << qint64(-1);
}

// A lend writes its due date with the loan; the program's tables appear with that first write only.
void TestLending::lendRecordsDue()
{
    QFETCH(QDate, due);
    QFETCH(QString, message);
    QFETCH(qint64, stored);
    TestCatalogue catalogue;
    const QString path = catalogue.create(u"lend"_s, {books});
    CatalogueBase base;
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    ScriptedDialogs dialogs;
    FixedClock clock;
    Loans loans(base, dialogs, clock);
    // The apostrophe in the name would end an SQL literal early if the name were pasted into the
    // statement; the loan must be recorded all the same.
    const Loans::Outcome outcome = loans.lend(1, u"Jeanne d'Arc"_s, QDate(2014, 3, 5), due);
    QCOMPARE(dialogs.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(outcome, message.isEmpty() ? Loans::Outcome::Recorded : Loans::Outcome::NotRecorded);
    base.close();
    QCOMPARE(TestCatalogue::count(path, "SELECT count(*) FROM pret"), message.isEmpty() ? 1LL : 0LL);
    // Neither a refused loan nor one without a due date may create the table.
    const bool tables = stored != -1;
    QCOMPARE(TestCatalogue::count(path, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'ovidal_due_dates'"),
             tables ? 1LL : 0LL);
    if (tables) {
        QCOMPARE(TestCatalogue::count(path, "SELECT due FROM ovidal_due_dates"), stored);
        QCOMPARE(TestCatalogue::count(path, "SELECT value FROM ovidal_meta WHERE key = 'ovidal_due_dates'"), 1LL);
    }
}

// A due-date table that cannot take the row: neither the loan nor its due date is written, and the user is told.
void TestLending::dueTableOfAnotherShapeKeepsTheBase()
{
    TestCatalogue catalogue;
    // This table has the right name but lacks the columns for the book, the loan day and the due
    // date, so the row cannot be inserted.
    const QString path = catalogue.create(u"shape"_s, {books, "CREATE TABLE ovidal_due_dates (loan_id INTEGER PRIMARY KEY)"});
    CatalogueBase base;
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    ScriptedDialogs dialogs;
    FixedClock clock;
    Loans loans(base, dialogs, clock);
    QCOMPARE(loans.lend(1, u"Jean"_s, QDate(2014, 3, 5), QDate(2014, 3, 6)), Loans::Outcome::Failed);
    QCOMPARE(dialogs.messages().size(), 1);
    // Only the start of the message is compared, since the cause after it depends on the error
    // that was met.
    QVERIFY2(dialogs.messages().first().startsWith(
                 u"OVIDAL:Info|Le prêt n'a pas été enregistré, rien n'a été modifié dans la base.\rCause: "_s),
             qPrintable(dialogs.messages().first()));
    base.close();
    // The loan must not stay behind without its due date: both are written or neither is.
    QCOMPARE(TestCatalogue::count(path, "SELECT count(*) FROM pret"), 0LL);
}

// Histories in date order (loan day, then loan number), whatever the order of the rows; borrowers by folded name.
void TestLending::histories()
{
    TestCatalogue catalogue;
    const QString path = catalogue.create(
        u"history"_s,
        {books, loan(1, 2, "Paul", QDate(2014, 3, 1), QDate(2014, 3, 3)), loan(2, 1, "Élise", QDate(2014, 1, 10)),
         loan(3, 2, "Élise", QDate(2013, 12, 1), QDate(2013, 12, 20)), loan(4, 2, "Élise", QDate(2014, 3, 4)),
         loan(5, 3, "albert", QDate(2014, 3, 4)), loan(6, 99, "Élise", QDate(2014, 3, 1)), dueTable,
         dueRow(4, 2, QDate(2014, 3, 4), QDate(2014, 3, 5))});
    CatalogueBase base;
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    LoanLedger ledger(base, 30);
    const QDate today(2014, 3, 6);
    // Loan 3 comes first because its day is the earliest, although its number is higher than that
    // of loan 1. Loan 4 shows its stored due date, 5 March; the default period would have given 3
    // April.
    QCOMPARE(describe(*ledger.bookHistory(2), today),
             (QStringList{u"Élise GERMINAL 01/12/2013 due 31/12/2013 late 65 rendu 20/12/2013"_s,
                          u"Paul GERMINAL 01/03/2014 due 31/03/2014 late -25 rendu 03/03/2014"_s,
                          u"Élise GERMINAL 04/03/2014 due 05/03/2014 late 1"_s}));
    QCOMPARE(describe(*ledger.borrowerHistory(u"Élise"_s), today),
             (QStringList{u"Élise GERMINAL 01/12/2013 due 31/12/2013 late 65 rendu 20/12/2013"_s,
                          u"Élise DUNE 10/01/2014 due 09/02/2014 late 25"_s,
                          u"Élise GERMINAL 04/03/2014 due 05/03/2014 late 1"_s}));
    // A history is found by the exact name; another case of the first letter finds nothing.
    QVERIFY(ledger.borrowerHistory(u"élise"_s)->empty());
    const std::vector<BorrowerSummary> expected = {
        {u"albert"_s, 1, 0, 0}, {u"Élise"_s, 2, 2, 1}, {u"Paul"_s, 0, 0, 1}};
    // For Élise the figures agree with two running loans, two of them late, and one returned. Loan
    // 6 is left out because its book does not exist. Accents are folded for sorting, so Élise
    // stands between albert and Paul.
    QCOMPARE(*ledger.borrowers(today), expected);
    // Here the names stand by their highest loan number, 6 for Élise, 5 for albert and 1 for Paul,
    // so the loan of the missing book does count.
    QCOMPARE(*ledger.borrowerNames(), (QStringList{u"Élise"_s, u"albert"_s, u"Paul"_s}));
}

void TestLending::completion_data()
{
    QTest::addColumn<QStringList>("names"); // latest loan first
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("offered");

    // "jean Dupont" stands before "Jean Dupont", so it is the later loan, and its spelling is the
    // one offered when the two count as the same name.
    const QStringList names = {u"Hélène Dupré"_s, u"Jeanne d'Arc"_s, u"jean Dupont"_s, u"Marie-Jeanne"_s,
                               u"Jean Dupont"_s, u"Œdipe"_s, u"Zoé"_s};
    QTest::newRow("accents and case ignored") << names << u"HELENE"_s << QStringList{u"Hélène Dupré"_s};
    QTest::newRow("typed with accents") << names << u"zoé"_s << QStringList{u"Zoé"_s};
    // The typed text may match the start of any word of a name, not just the first. The "jean" and
    // "arc" rows show that a hyphen and an apostrophe also begin a new word.
    QTest::newRow("a later word") << names << u"dup"_s << QStringList{u"Hélène Dupré"_s, u"jean Dupont"_s};
    QTest::newRow("same name once, latest spelling")
        << names << u"jean"_s << QStringList{u"jean Dupont"_s, u"Jeanne d'Arc"_s, u"Marie-Jeanne"_s};
    QTest::newRow("typographic apostrophe") << names << u"jeanne d’a"_s << QStringList{u"Jeanne d'Arc"_s};
    QTest::newRow("after an apostrophe") << names << u"arc"_s << QStringList{u"Jeanne d'Arc"_s};
    QTest::newRow("ligature") << names << u"oedipe"_s << QStringList{u"Œdipe"_s};
    QTest::newRow("spaces around") << names << u"  jean   dupont "_s << QStringList{u"jean Dupont"_s};
    QTest::newRow("nothing typed") << names << QString() << QStringList();
    QTest::newRow("no match") << names << u"x"_s << QStringList();
}

void TestLending::completion()
{
    QFETCH(QStringList, names);
    QFETCH(QString, typed);
    QFETCH(QStringList, offered);
    QCOMPARE(BorrowerNames(names).complete(typed), offered);
}

// Hostile names, long titles of characters of several octets, an empty list: the file passes a strict reading and
// gives back every name as stored.
void TestLending::calendarFile()
{
    // Gathers the characters with a meaning in a calendar file (semicolon, comma, backslash),
    // quotes and markup that must pass unchanged, a line end and a control character.
    const QString hostile = u"Jean; \"O'Neil\", \\ <b>&amp;\r\nsecond line\x01"_s;
    // These letters take two octets each and the penguin four, so with the two spaces the title
    // has 120 + 6 + 80 = 206 octets. It must be folded more than once, and a fold that counted
    // characters would exceed 75 octets or cut a letter.
    const QString longTitle = QString(60, u'é') + u" 🐧 "_s + QString(40, u'œ');
    DueLoan first{1, 2, hostile, u"GERMINAL"_s, Dates::dateValue(QDate(2014, 2, 1)), std::nullopt,
                  Dates::dateValue(QDate(2014, 2, 28)), false};
    DueLoan second{7, 3, u"Zoé"_s, longTitle, Dates::dateValue(QDate(2016, 2, 1)), std::nullopt,
                   Dates::dateValue(QDate(2016, 2, 29)), true};
    const QDateTime stamp(QDate(2014, 3, 5), QTime(10, 0), QTimeZone(QByteArrayLiteral("Europe/Paris")));

    QString error;
    const std::vector<CalendarEvent> events = parseCalendar(CalendarExport::document({first, second}, stamp), error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(events.size(), size_t(2));
    QCOMPARE(events[0].values[u"DTSTART"_s], u"20140228"_s);
    // The end of an all-day event is the day after its last day, so an event on 28 February 2014
    // ends on 1 March.
    QCOMPARE(events[0].values[u"DTEND"_s], u"20140301"_s);
    // In early March Paris is one hour ahead of UTC, so 10:00 there is written as 09:00.
    QCOMPARE(events[0].values[u"DTSTAMP"_s], u"20140305T090000Z"_s);
    // The line end inside the name comes back as a single line feed, and the control character has
    // become a space, which is why one stands before the closing bracket.
    QCOMPARE(events[0].values[u"SUMMARY"_s],
             u"À rendre : GERMINAL (Jean; \"O'Neil\", \\ <b>&amp;\nsecond line )"_s);
    // 2016 is a leap year, so the due day is 29 February itself and the end is again 1 March.
    QCOMPARE(events[1].values[u"DTSTART"_s], u"20160229"_s);
    QCOMPARE(events[1].values[u"DTEND"_s], u"20160301"_s);
    QCOMPARE(events[1].values[u"SUMMARY"_s], u"À rendre : "_s + longTitle + u" (Zoé)"_s);
    QVERIFY(events[0].values[u"UID"_s] != events[1].values[u"UID"_s]);
    // The same loan keeps its UID from one export to the next.
    QCOMPARE(parseCalendar(CalendarExport::document({first}, stamp.addDays(1)), error)[0].values[u"UID"_s],
             events[0].values[u"UID"_s]);

    // An export without loans must still be a complete calendar. The parser also returns an empty
    // list when it fails, so the error has to be checked as well.
    QVERIFY(parseCalendar(CalendarExport::document({}, stamp), error).empty());
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Creates a QCoreApplication only, which is enough because the dialogs are scripted. A test that
// builds widgets would need QTEST_MAIN instead.
QTEST_GUILESS_MAIN(TestLending)
#include "tst_lending.moc"
