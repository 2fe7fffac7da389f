/*
 * Runs the loan statements on the open base and turns what they find into rows, outcomes and
 * messages. The list reads share one row reader; when a statement throws, they keep its cause in
 * m_readFailure and return nullopt, leaving the telling to the caller. The writes do their lookups
 * and changes inside one m_base.write call, carry a refusal out of it in a local variable and show
 * the message only once the call is over. A recorded write leaves the loan's identifier in
 * m_changedLoan.
 */
#include "loans/Loans.h"

#include "catalogue/CatalogueQueries.h"
#include "catalogue/Dates.h"
#include "dialogs/Dialogs.h"
#include "lending/DueDates.h"
#include "store/CatalogueBase.h"
#include "store/Clock.h"
#include "store/Sql.h"
#include "store/SqlErrors.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>
#include <string>

using namespace Qt::StringLiterals;

namespace {

const QString infoCaption = u"OVIDAL:Info"_s;

// The loan list: pret is read first and each loan finds its book by its primary key.
const std::string listSelect = "SELECT p.pretref, p.pretdateA, p.pretdateB, l.titre, p.pretnom, p.pretidlivre "
                               "FROM pret p CROSS JOIN livres l ON l.id = p.pretidlivre";
// A loan is open as long as its pretdateB is NULL; the lookups for lending and returning rest on
// the same rule.
const char* const openCondition = " WHERE p.pretdateB IS NULL";
// Both ends of the range are included and are compared with the day of lending. A loan still out
// is left out, even when it began within the range.
const char* const rangeCondition = " WHERE p.pretdateA >= :start AND p.pretdateA <= :end AND p.pretdateB IS NOT NULL";
// pretref settles the order of loans made on the same day, so that two reads list them alike.
const char* const listOrder = " ORDER BY p.pretdateA, p.pretref";
// This condition and the next use the same parameter name, which lets read() bind either of them
// without knowing which it got.
const char* const oneLoan = " WHERE p.pretref = :value";
const char* const loansOfBook = " WHERE p.pretidlivre = :value ORDER BY p.pretdateA, p.pretref";

const char* const returnedLoans =
    "SELECT pretnom, pretdateA, pretdateB FROM pret WHERE pretidlivre = ? AND pretdateB IS NOT NULL ORDER BY pretref";
const char* const insertLoan = "INSERT INTO pret (pretidlivre, pretnom, pretdateA, pretdateC) VALUES (?, ?, ?, ?)";
const char* const updateReturn = "UPDATE pret SET pretdateB = ? WHERE pretref = ?";
const char* const deleteLoanStatement = "DELETE FROM pret WHERE pretref = ?";
const char* const loanBook = "SELECT pretidlivre FROM pret WHERE pretref = ?";
const char* const bookExists = "SELECT 1 FROM livres WHERE id = ?";
// Should a book have several open loans, the one with the lowest pretref is taken, for the refusal
// of a new loan as for a return.
const char* const openLoanOfBook =
    "SELECT pretnom, pretdateA, pretref FROM pret WHERE pretidlivre = ? AND pretdateB IS NULL ORDER BY pretref LIMIT 1";

// Being an SQLite::Exception, it reaches the handlers that already deal with failed statements, so
// a closed base needs no branch of its own.
class NoBase : public SQLite::Exception
{
public:
    NoBase() : SQLite::Exception("no catalogue base is open", SQLITE_CANTOPEN) {}
};

SQLite::Database& connection(CatalogueBase& base)
{
    if (SQLite::Database* db = base.db())
        return *db;
    throw NoBase();
}

// The cause of a failed statement, in French for SQLite's common results, SQLite's own text after it.
QString cause(const SQLite::Exception& error)
{
    return SqlErrors::cause(error);
}

// NULL counts as text here. The search covers the whole byte length, because a C string would seem
// to end at the first NUL: a stored value of three bytes, 'a', NUL, 'b', is found at its second
// byte and gives false.
bool isText(const SQLite::Column& column)
{
    if (column.isNull())
        return true;
    if (!column.isText())
        return false;
    const char* text = column.getText();
    return std::char_traits<char>::find(text, static_cast<size_t>(column.getBytes()), '\0') == nullptr;
}

// Appends the rows of a list statement, noting whether every value has the kind this program stores. The kinds
// are looked at before the values are read: reading converts them.
void readRows(SQLite::Statement& query, LoanRows& into)
{
    // A step that fails throws and leaves the rows read so far in into; the callers then drop them
    // and return nullopt.
    while (query.executeStep()) {
        // plain only ever goes from true to false: one value of another kind settles it for the
        // whole list, and the later rows are not tested.
        if (into.plain) {
            const SQLite::Column end = query.getColumn(2);
            into.plain = query.getColumn(1).isInteger() && (end.isNull() || end.isInteger()) &&
                         isText(query.getColumn(3)) && isText(query.getColumn(4));
        }
        LoanRow row;
        // The column numbers follow the order of listSelect, where the book's identifier comes
        // last, as column 5. A column added or moved there has to be followed here and in the
        // tests above.
        row.loanId = sql::integer(query, 0);
        row.bookId = sql::integer(query, 5);
        row.start = sql::integer(query, 1);
        // For an open loan end stays without a value; a 0 would pass for a date of return.
        if (!query.getColumn(2).isNull())
            row.end = sql::integer(query, 2);
        // The flags keep NULL apart from an empty text, a difference the two strings alone would
        // lose.
        row.titleNull = query.getColumn(3).isNull();
        row.borrowerNull = query.getColumn(4).isNull();
        row.title = sql::text(query, 3);
        row.borrower = sql::text(query, 4);
        into.rows.push_back(std::move(row));
    }
}

} // namespace

Loans::Loans(CatalogueBase& base, Dialogs& dialogs, const Clock& clock)
    : m_base(base), m_dialogs(dialogs), m_clock(clock)
{
}

// Builds the statement from the parts the filter asks for, then binds their values. An Open filter
// with the title "dune" gives "WHERE p.pretdateB IS NULL AND l.titre LIKE :title", with "%dune%"
// bound, so the text is found anywhere in the title.
std::optional<std::vector<LoanRow>> Loans::list(const LoanFilter& filter) const
{
    std::vector<LoanRow> rows;
    // Leaving before any statement is prepared makes a base below version 2 an empty list instead
    // of a failed read.
    if (m_base.version() < 2)
        return rows;
    std::string text = listSelect;
    // Tells whether WHERE is already written, and so whether the next condition begins with AND or
    // with WHERE.
    bool where = false;
    if (filter.option == LoanFilter::Option::Open) {
        text += openCondition;
        where = true;
    } else if (filter.option == LoanFilter::Option::DateRange) {
        text += rangeCondition;
        where = true;
    }
    if (!filter.title.isEmpty()) {
        text += where ? " AND l.titre LIKE :title" : " WHERE l.titre LIKE :title";
        where = true;
    }
    // The last condition need not set where, as only the order follows it.
    if (!filter.borrower.isEmpty())
        text += where ? " AND p.pretnom LIKE :borrower" : " WHERE p.pretnom LIKE :borrower";
    text += listOrder;

    try {
        SQLite::Statement query(connection(m_base), text);
        // The values are bound under the same tests that added their names to the text: binding a
        // name the statement does not contain throws.
        if (filter.option == LoanFilter::Option::DateRange) {
            query.bind(":start", static_cast<int64_t>(Dates::dateValue(filter.start)));
            query.bind(":end", static_cast<int64_t>(Dates::dateValue(filter.end)));
        }
        if (!filter.title.isEmpty())
            query.bind(":title", sql::utf8(u'%' + filter.title + u'%'));
        if (!filter.borrower.isEmpty())
            query.bind(":borrower", sql::utf8(u'%' + filter.borrower + u'%'));
        LoanRows read;
        readRows(query, read);
        rows = std::move(read.rows);
    } catch (const SQLite::Exception& error) {
        // The cause is set on failure only; a later read that succeeds leaves it as it is, so it
        // has a meaning only right after a nullopt.
        m_readFailure = cause(error);
        return std::nullopt;
    }
    return rows;
}

std::optional<LoanRows> Loans::readAll() const
{
    return read();
}

std::optional<LoanRows> Loans::readLoan(qint64 loanId) const
{
    return read(oneLoan, loanId);
}

std::optional<LoanRows> Loans::readBook(qint64 bookId) const
{
    return read(loansOfBook, bookId);
}

// Without a condition the whole list is read in listOrder. With one, that text brings its own
// order if it needs one, as loansOfBook does. No rows at all leaves plain true.
std::optional<LoanRows> Loans::read(const char* condition, qint64 value) const
{
    LoanRows loans;
    if (m_base.version() < 2)
        return loans;
    try {
        // Only the constants above are joined to the statement; the identifier itself is bound.
        SQLite::Statement query(connection(m_base), listSelect + (condition ? condition : listOrder));
        if (condition)
            query.bind(":value", static_cast<int64_t>(value));
        readRows(query, loans);
    } catch (const SQLite::Exception& error) {
        m_readFailure = cause(error);
        return std::nullopt;
    }
    return loans;
}

// Goes through three stages, each of which can end the call: the offer to upgrade an old base, the
// test of the due day, then the checks and the insertion in one write. The first two come before
// the write, since they need nothing from the loan table.
Loans::Outcome Loans::lend(qint64 bookId, const QString& borrower, const QDate& day, const QDate& due)
{
    if (m_base.version() < 2) {
        const QString question = u"Votre base est en version "_s + QString::number(m_base.version()) +
                                 u", elle ne gère pas les prêt, voulez-vous la mettre à jour ?."_s;
        if (m_dialogs.question(u"OVIDAL"_s, question)) {
            // The base as it was is kept first; without that copy the base is not changed.
            const Backups::Outcome copy = m_backups.copy(m_base.path(), Backups::Kind::BeforeUpgrade, QString(),
                                                         copyProgress ? copyProgress() : Progress(),
                                                         m_base.busyTimeout());
            if (!copy.ok)
                m_dialogs.information(infoCaption,
                                      u"La base n'a pas été mise à jour, rien n'a été modifié.\r"_s + copy.message);
            else if (m_base.upgradeToVersion2())
                m_dialogs.information(u"ovidal:infos"_s, u"Votre base a été mise à jour en version "_s + u'2');
            else
                m_dialogs.information(infoCaption, u"La base n'a pas pu être mise à jour, rien n'a été modifié."_s);
        }
        // Reached whatever the answer was. After a successful upgrade too the loan is not
        // recorded, and the user has to lend again.
        return Outcome::NotRecorded;
    }

    const qint64 date = Dates::dateValue(day);
    // An invalid due day means that none was given, and passes.
    if (due.isValid() && due < DueDates::earliest(day)) {
        m_dialogs.information(infoCaption, u"La date de retour prévue ne peut pas précéder la date du prêt ("_s +
                                               Dates::shortForm(date) + u"), rien n'a été enregistré."_s);
        return Outcome::NotRecorded;
    }
    // Why the loan cannot be recorded, found in the write transaction: another program may have deleted or lent
    // the book since it was shown.
    QString refusal;
    try {
        // Returning early from the lambda leaves the base unchanged, as nothing has been written
        // by then. The reason travels in refusal and is shown after the write, so that the
        // transaction does not stay open while the user reads.
        m_base.write([&](SQLite::Database& db) {
            SQLite::Statement book(db, bookExists);
            book.bind(1, static_cast<int64_t>(bookId));
            if (!book.executeStep()) {
                refusal = u"Ce livre n'existe plus dans la base, le prêt n'a pas été enregistré."_s;
                return;
            }
            SQLite::Statement open(db, openLoanOfBook);
            open.bind(1, static_cast<int64_t>(bookId));
            if (open.executeStep()) {
                refusal = u"Ce livre est déjà prêté à "_s + sql::text(open, 0) + u" depuis le "_s +
                          Dates::shortForm(sql::integer(open, 1)) + u", le prêt n'a pas été enregistré."_s;
                return;
            }
            // A returned loan conflicts when the day lies within it, both ends included; the last one is named.
            std::optional<QString> conflict;
            SQLite::Statement query(db, returnedLoans);
            query.bind(1, static_cast<int64_t>(bookId));
            // The loop goes on after a match: each later one replaces it, so the loan with the
            // highest pretref gives the name.
            while (query.executeStep()) {
                // A loan from the 3rd to the 10th conflicts with the 3rd, the 10th and the days
                // between, but not with the 2nd or the 11th.
                if (sql::integer(query, 1) <= date && sql::integer(query, 2) >= date)
                    conflict = sql::text(query, 0);
            }
            if (conflict) {
                refusal = u"Ce livre était déjà prêté à "_s + *conflict + u" à la date du "_s + Dates::shortForm(date);
                return;
            }
            SQLite::Statement insert(db, insertLoan);
            insert.bind(1, static_cast<int64_t>(bookId));
            sql::bind(insert, 2, borrower);
            insert.bind(3, static_cast<int64_t>(date));
            // pretdateC takes the moment of recording from the clock, which may differ from the
            // chosen day in pretdateA.
            insert.bind(4, static_cast<int64_t>(Dates::dateTimeValue(m_clock.now())));
            insert.exec();
            // Read right after the insertion, before the due date's own write can add a row and
            // change what SQLite reports as the last one.
            const qint64 loanId = db.getLastInsertRowid();
            // The loan and its due date are written together or not at all.
            if (due.isValid()) {
                m_orphans.beforeWrite(db, m_base.connectionNumber());
                DueDates::write(db, loanId, Dates::dateValue(due));
            }
            m_changedLoan = loanId;
        });
    } catch (const SQLite::Exception& failure) {
        reportFailure(u"Le prêt n'a pas été enregistré"_s, cause(failure));
        return Outcome::Failed;
    }
    if (!refusal.isEmpty()) {
        m_dialogs.information(infoCaption, refusal);
        return Outcome::NotRecorded;
    }
    // Reached only when the write went through without a refusal. After a refusal beforeWrite was
    // not called, and after an exception its work was not committed, so neither case may be
    // announced as committed.
    if (due.isValid())
        m_orphans.committed();
    return Outcome::Recorded;
}

Loans::Outcome Loans::returnBook(qint64 bookId, const QDate& day)
{
    // Cleared only when the lookup ran and found nothing. A lookup that throws ends as Failed and
    // so cannot be mistaken for a book already returned.
    bool open = true;
    try {
        m_base.write([&](SQLite::Database& db) {
            // The open loan is looked up in the write transaction: a lookup that fails is a failed return.
            SQLite::Statement query(db, openLoanOfBook);
            query.bind(1, static_cast<int64_t>(bookId));
            if (!query.executeStep()) {
                open = false;
                return;
            }
            const qint64 loanId = sql::integer(query, 2);
            SQLite::Statement update(db, updateReturn);
            update.bind(1, static_cast<int64_t>(Dates::dateValue(day)));
            // The update names the loan and not the book, so exactly the loan that was looked up
            // is closed.
            update.bind(2, static_cast<int64_t>(loanId));
            update.exec();
            m_changedLoan = loanId;
        });
    } catch (const SQLite::Exception& failure) {
        reportFailure(u"Le retour n'a pas été enregistré"_s, cause(failure));
        return Outcome::Failed;
    }
    if (!open) {
        m_dialogs.information(infoCaption, u"Ce livre n'est plus prêté (son retour a été enregistré ou son prêt "
                                           u"supprimé par un autre programme), rien n'a été modifié."_s);
        return Outcome::NotRecorded;
    }
    return Outcome::Recorded;
}

Loans::Outcome Loans::deleteLoan(qint64 loanId)
{
    if (loanId <= 0)
        return Outcome::NotRecorded;
    if (!m_dialogs.question(u"ovidal tesk:Demande"_s,
                            u"Etes vous certains de vouloir supprimer cet enregistrement ?"_s))
        return Outcome::NotRecorded;
    int deleted = 0;
    try {
        m_base.write([&](SQLite::Database& db) {
            SQLite::Statement statement(db, deleteLoanStatement);
            statement.bind(1, static_cast<int64_t>(loanId));
            // exec() gives the number of rows deleted, and 0 means that the loan was already gone.
            // That is no error for SQLite, so it is carried out of the write and told below.
            deleted = statement.exec();
            // Its due date goes with it: no later sweep is needed for the program's own deletions.
            if (deleted)
                DueDates::forgetLoan(db, loanId);
        });
    } catch (const SQLite::Exception& failure) {
        reportFailure(u"Le prêt n'a pas été supprimé"_s, cause(failure));
        return Outcome::Failed;
    }
    if (deleted == 0) {
        m_dialogs.information(infoCaption, u"Ce prêt n'existe plus dans la base, rien n'a été supprimé."_s);
        return Outcome::Vanished;
    }
    // Set after the write, because the lambda also ends normally when it deleted nothing.
    m_changedLoan = loanId;
    return Outcome::Recorded;
}

// Gives 0 for an unknown loan, a closed base and a failed statement alike, and leaves
// m_readFailure untouched. The caller cannot tell these cases apart.
qint64 Loans::bookOfLoan(qint64 loanId) const
{
    try {
        SQLite::Statement query(connection(m_base), loanBook);
        query.bind(1, static_cast<int64_t>(loanId));
        return query.executeStep() ? sql::integer(query, 0) : 0;
    } catch (const SQLite::Exception&) {
        return 0;
    }
}

// what opens the sentence and is passed without a full stop: "Le prêt n'a pas été supprimé"
// becomes "Le prêt n'a pas été supprimé, rien n'a été modifié dans la base."
void Loans::reportFailure(const QString& what, const QString& why)
{
    m_dialogs.information(infoCaption, what + u", rien n'a été modifié dans la base.\rCause: "_s + why);
}
