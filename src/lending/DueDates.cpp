/*
 * Keeps the due dates of loans in a table of their own beside the loan table pret. A row counts
 * only while its loan number, book and loan date all match a row of pret, so one left behind by a
 * vanished loan is ignored by the reads and deleted by sweep(). Reading works without the table,
 * and write() creates it. Loans with no stored date get one from the default period. OrphanSweep
 * runs the sweep before a write only when something may have changed since the last one.
 */
#include "lending/DueDates.h"

#include "catalogue/Dates.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace {

constexpr qint64 secondsPerDay = 86400;

const char* const createMeta = "CREATE TABLE IF NOT EXISTS ovidal_meta (key TEXT PRIMARY KEY, value TEXT)";
// OR IGNORE leaves a version that is already recorded as it is.
const char* const tablesVersion = "INSERT OR IGNORE INTO ovidal_meta (key, value) VALUES ('ovidal_due_dates', '1')";
const char* const createDueDates = "CREATE TABLE IF NOT EXISTS ovidal_due_dates (loan_id INTEGER PRIMARY KEY, "
                                   "book_id INTEGER NOT NULL, loan_date INTEGER NOT NULL, due INTEGER NOT NULL)";
// All three columns are compared, so that a loan number used again does not inherit the date of
// the earlier loan.
const char* const removeOrphans =
    "DELETE FROM ovidal_due_dates WHERE NOT EXISTS (SELECT 1 FROM pret p WHERE p.pretref = loan_id "
    "AND p.pretidlivre = book_id AND p.pretdateA = loan_date)";
const char* const forgetOneLoan = "DELETE FROM ovidal_due_dates WHERE loan_id = ?";
const char* const forgetOneBook = "DELETE FROM ovidal_due_dates WHERE book_id = ?";
// Copies the book and loan date from pret itself, so the new row matches its loan. When the loan
// does not exist the SELECT is empty and nothing is inserted.
const char* const upsert = "INSERT OR REPLACE INTO ovidal_due_dates (loan_id, book_id, loan_date, due) "
                           "SELECT pretref, pretidlivre, pretdateA, ? FROM pret WHERE pretref = ?";
const char* const hasTable = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ovidal_due_dates'";
const char* const allDues = "SELECT d.loan_id, d.due FROM ovidal_due_dates d JOIN pret p ON p.pretref = d.loan_id "
                            "AND p.pretidlivre = d.book_id AND p.pretdateA = d.loan_date";
const char* const oneDue = "SELECT d.due FROM ovidal_due_dates d JOIN pret p ON p.pretref = d.loan_id "
                           "AND p.pretidlivre = d.book_id AND p.pretdateA = d.loan_date WHERE d.loan_id = ?";

} // namespace

namespace DueDates {

// For a query that names the loan table p; d.due is NULL for a loan without a stored date.
const char* const join = " LEFT JOIN ovidal_due_dates d ON d.loan_id = p.pretref AND d.book_id = p.pretidlivre "
                         "AND d.loan_date = p.pretdateA";

// Gives -1 when the loan date is not a valid day.
qint64 byDefault(qint64 loanDate, int periodDays)
{
    const QDate day = Dates::dateOf(loanDate);
    if (!day.isValid())
        return -1;
    return Dates::dateValue(day.addDays(periodDays));
}

qint64 dueOf(const std::unordered_map<qint64, qint64>& dues, qint64 loanId, qint64 loanDate, int periodDays)
{
    const auto found = dues.find(loanId);
    return found != dues.end() ? found->second : byDefault(loanDate, periodDays);
}

// Positive once the due day has passed, zero on that day and negative before it: due on the 10th,
// the 13th gives 3. An invalid date also gives 0, so it never counts as late.
qint64 daysLate(qint64 due, const QDate& today)
{
    const QDate dueDay = Dates::dateOf(due);
    if (!dueDay.isValid() || !today.isValid())
        return 0;
    return dueDay.daysTo(today);
}

QString bannerWording(qint64 due, const QDate& today)
{
    const QString day = Dates::shortForm(due);
    const qint64 late = daysLate(due, today);
    if (late <= 0)
        return QStringLiteral(", à rendre le ") + day;
    // The plural starts at two: "1 jour", "2 jours".
    return QStringLiteral(", en retard de %1 jour%2 (à rendre le %3)").arg(late).arg(late > 1 ? "s" : "").arg(day);
}

// Asked before each read or deletion, since preparing a statement on a table that does not exist
// throws.
bool stored(SQLite::Database& db)
{
    SQLite::Statement query(db, hasTable);
    return query.executeStep();
}

std::unordered_map<qint64, qint64> read(SQLite::Database& db)
{
    std::unordered_map<qint64, qint64> dues;
    if (!stored(db))
        return dues;
    SQLite::Statement query(db, allDues);
    while (query.executeStep())
        dues[query.getColumn(0).getInt64()] = query.getColumn(1).getInt64();
    return dues;
}

std::optional<qint64> read(SQLite::Database& db, qint64 loanId)
{
    if (!stored(db))
        return std::nullopt;
    SQLite::Statement query(db, oneDue);
    query.bind(1, static_cast<int64_t>(loanId));
    if (!query.executeStep())
        return std::nullopt;
    return query.getColumn(0).getInt64();
}

// The tables have to exist before the upsert is prepared. No transaction is opened here, so a
// caller that wants all of it undone on failure must hold one.
void write(SQLite::Database& db, qint64 loanId, qint64 due)
{
    db.exec(createMeta);
    db.exec(tablesVersion);
    db.exec(createDueDates);
    SQLite::Statement statement(db, upsert);
    statement.bind(1, static_cast<int64_t>(due));
    statement.bind(2, static_cast<int64_t>(loanId));
    // Replacing an existing row also counts as one change, so anything else means that no loan has
    // this number.
    if (statement.exec() != 1)
        throw SQLite::Exception("the loan of the due date does not exist", SQLITE_NOTFOUND);
}

namespace {

// Runs deletion with id bound, when the table exists.
void forget(SQLite::Database& db, const char* deletion, qint64 id)
{
    if (!stored(db))
        return;
    SQLite::Statement statement(db, deletion);
    statement.bind(1, static_cast<int64_t>(id));
    statement.exec();
}

} // namespace

void forgetLoan(SQLite::Database& db, qint64 loanId)
{
    forget(db, forgetOneLoan, loanId);
}

void forgetBook(SQLite::Database& db, qint64 bookId)
{
    forget(db, forgetOneBook, bookId);
}

void sweep(SQLite::Database& db)
{
    if (stored(db))
        db.exec(removeOrphans);
}

void OrphanSweep::beforeWrite(SQLite::Database& db, quint64 connection)
{
    // Read in the write transaction: the version counts every commit of another connection up to now, never this
    // connection's own.
    SQLite::Statement version(db, "PRAGMA data_version");
    if (!version.executeStep())
        throw SQLite::Exception("the data version cannot be read", SQLITE_ERROR);
    // Data versions can only be compared within one connection, so the connection's number is kept
    // with the version.
    const Seen now{connection, version.getColumn(0).getInt64()};
    // Discards what an earlier write left behind if it never reached committed().
    m_pending.reset();
    if (m_swept == now)
        return;
    sweep(db);
    // Only pending for now: a rollback would bring the orphans back, so the sweep counts as done
    // only after the commit.
    m_pending = now;
}

// To be called after the commit succeeds. If beforeWrite() had nothing to sweep, m_swept stays as
// it was.
void OrphanSweep::committed()
{
    if (m_pending)
        m_swept = m_pending;
    m_pending.reset();
}

} // namespace DueDates
