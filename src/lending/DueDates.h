#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <string>
#include <unordered_map>

namespace SQLite {
class Database;
}

// Due dates of loans. A loan's due date lives in the program's own table, ovidal_due_dates, keyed by the loan
// and checked against the loan's book and day, so that a row left by a deleted loan never passes to a later loan
// that reuses its number. A loan without a valid row is due periodDays after its loan day. Dates are date values
// (seconds of local midnight, read as is).
namespace DueDates {

// Midnight of the day periodDays after the day of loanDate; -1 when loanDate names no day.
qint64 byDefault(qint64 loanDate, int periodDays);
// The due date of loanId: its stored one when dues holds it, else the default one.
qint64 dueOf(const std::unordered_map<qint64, qint64>& dues, qint64 loanId, qint64 loanDate, int periodDays);
// Whole days from the due day to today: positive once the due day is past, 0 on the due day itself.
qint64 daysLate(qint64 due, const QDate& today);
// The earliest due date accepted for a loan made on loanDay: that day.
inline QDate earliest(const QDate& loanDay)
{
    return loanDay;
}

// What the loan banner adds for a loan due on due: ", à rendre le 04/04/2014", or once that day is past
// ", en retard de 3 jours (à rendre le 04/04/2014)".
QString bannerWording(qint64 due, const QDate& today);

// True when the base holds the due-date table.
bool stored(SQLite::Database& db);
// The valid stored due dates by loan. Empty when the table does not exist; throws SQLite::Exception when it
// cannot be read.
std::unordered_map<qint64, qint64> read(SQLite::Database& db);
// The stored due date of one loan, none when it has no valid row. Throws SQLite::Exception.
std::optional<qint64> read(SQLite::Database& db, qint64 loanId);
// Records the due date of an existing loan, inside the caller's transaction: creates the program's tables when
// they are missing. Throws SQLite::Exception (the caller rolls back).
void write(SQLite::Database& db, qint64 loanId, qint64 due);
// Remove, inside the caller's transaction, the due date of a loan the program deletes, or those of every loan of a
// book it deletes; nothing when the table does not exist. Throw SQLite::Exception.
void forgetLoan(SQLite::Database& db, qint64 loanId);
void forgetBook(SQLite::Database& db, qint64 bookId);
// Removes the rows whose loan is gone, inside the caller's transaction; nothing when the table does not exist.
// Throws SQLite::Exception.
void sweep(SQLite::Database& db);

// When the rows left by loans deleted elsewhere are swept. The program's own deletions remove their due dates
// themselves; another program's do not, and SQLite's data version tells when another connection committed. So the
// sweep runs at the first due-date write of a connection, then again only once another program has committed.
class OrphanSweep
{
public:
    // Inside the write transaction of a due date on the connection numbered connection (CatalogueBase's):
    // sweeps when needed. Throws SQLite::Exception.
    void beforeWrite(SQLite::Database& db, quint64 connection);
    // The transaction of the last beforeWrite committed: its sweep counts. Without this call (a rollback) the next
    // write sweeps again.
    void committed();

private:
    struct Seen {
        quint64 connection = 0;
        long long dataVersion = 0;
        bool operator==(const Seen&) const = default;
    };
    std::optional<Seen> m_swept;   // the connection and data version of the last committed sweep
    std::optional<Seen> m_pending; // those of the transaction under way
};

// The join that gives each loan "p" of pret its stored due date as column d.due (NULL when none); only when
// stored() is true.
extern const char* const join;

} // namespace DueDates
