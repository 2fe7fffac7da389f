/*
 * Builds one SELECT over the loans and their books and turns its rows into DueLoan values. The
 * loan queries differ in the WHERE clause they pass to read and in what they do with its result:
 * overdue thins out the open loans, and borrowers counts all loans by name. borrowerNames runs a
 * statement of its own. Nothing read is kept between calls but the text of the last failure, which
 * a later success does not clear, so failure() has a meaning only just after a nullopt.
 */
#include "lending/LoanLedger.h"

#include "lending/BorrowerNames.h"
#include "lending/DueDates.h"
#include "store/CatalogueBase.h"
#include "store/Sql.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// read takes these columns by number, 0 to 5, and d.due, when joined, comes as column 6: a change
// of order here must be made there too.
const std::string selectLoans =
    "SELECT p.pretref, p.pretidlivre, p.pretnom, l.titre, p.pretdateA, p.pretdateB";
// The inner join drops the loans whose book is gone; in SQLite, CROSS JOIN also keeps pret as the
// outer loop.
const std::string fromLoans = " FROM pret p CROSS JOIN livres l ON l.id = p.pretidlivre";
const char* const order = " ORDER BY p.pretdateA, p.pretref";
// The highest loan number stands for a name's latest loan: a name on loans 3 and 9 comes before
// one on loan 7.
const char* const names = "SELECT pretnom FROM pret WHERE pretnom IS NOT NULL AND pretnom <> '' "
                          "GROUP BY pretnom ORDER BY MAX(pretref) DESC";

} // namespace

LoanLedger::LoanLedger(CatalogueBase& base, int periodDays) : m_base(base), m_periodDays(periodDays) {}

// condition may hold one placeholder, filled by number when it has a value, otherwise by text.
// Finding no loan gives an empty vector; nullopt is kept for failures.
std::optional<std::vector<DueLoan>> LoanLedger::read(const char* condition, const std::optional<qint64>& number,
                                                     const QString* text) const
{
    std::vector<DueLoan> loans;
    // Tested before the database pointer, so that a base below version 2 gives an empty list and
    // not a failure.
    if (m_base.version() < 2)
        return loans;
    SQLite::Database* db = m_base.db();
    if (!db) {
        m_failure = u"aucune base n'est ouverte."_s;
        return std::nullopt;
    }
    try {
        const bool stored = DueDates::stored(*db);
        // The join has to come before the WHERE clause. It is left out when the due-date table
        // does not exist, since naming it would make the statement fail.
        std::string statement = selectLoans + (stored ? ", d.due" : "") + fromLoans + (stored ? DueDates::join : "");
        if (condition)
            statement += condition;
        statement += order;
        SQLite::Statement query(*db, statement);
        if (number)
            query.bind(1, static_cast<int64_t>(*number));
        else if (text)
            sql::bind(query, 1, *text);
        while (query.executeStep()) {
            DueLoan loan;
            loan.loanId = sql::integer(query, 0);
            loan.bookId = sql::integer(query, 1);
            loan.borrower = sql::text(query, 2);
            loan.title = sql::text(query, 3);
            loan.loanDate = sql::integer(query, 4);
            if (!query.getColumn(5).isNull())
                loan.returnDate = sql::integer(query, 5);
            // Column 6 exists only when the join was made, so stored is tested first.
            loan.dueStored = stored && !query.getColumn(6).isNull();
            loan.due = loan.dueStored ? sql::integer(query, 6) : DueDates::byDefault(loan.loanDate, m_periodDays);
            loans.push_back(std::move(loan));
        }
    } catch (const SQLite::Exception& error) {
        m_failure = QString::fromUtf8(error.what());
        return std::nullopt;
    }
    return loans;
}

std::optional<std::vector<DueLoan>> LoanLedger::openLoans() const
{
    return read(" WHERE p.pretdateB IS NULL", std::nullopt, nullptr);
}

std::optional<std::vector<DueLoan>> LoanLedger::overdue(const QDate& today) const
{
    std::optional<std::vector<DueLoan>> loans = openLoans();
    // A loan due today is 0 days late and is dropped; it stays from the next day on.
    if (loans)
        std::erase_if(*loans, [&](const DueLoan& loan) { return DueDates::daysLate(loan.due, today) <= 0; });
    return loans;
}

std::optional<std::vector<DueLoan>> LoanLedger::bookHistory(qint64 bookId) const
{
    return read(" WHERE p.pretidlivre = ?", bookId, nullptr);
}

std::optional<std::vector<DueLoan>> LoanLedger::borrowerHistory(const QString& borrower) const
{
    return read(" WHERE p.pretnom = ?", std::nullopt, &borrower);
}

std::optional<std::vector<BorrowerSummary>> LoanLedger::borrowers(const QDate& today) const
{
    const std::optional<std::vector<DueLoan>> loans = read(nullptr, std::nullopt, nullptr);
    if (!loans)
        return std::nullopt;
    // Keyed by the exact name: "Zoe" and "zoe" are two borrowers with separate counts.
    std::map<QString, BorrowerSummary> byName;
    for (const DueLoan& loan : *loans) {
        BorrowerSummary& summary = byName[loan.borrower];
        summary.name = loan.borrower;
        if (loan.returnDate) {
            ++summary.returned;
        } else {
            ++summary.open;
            if (DueDates::daysLate(loan.due, today) > 0)
                ++summary.overdue;
        }
    }
    std::vector<BorrowerSummary> summaries;
    summaries.reserve(byName.size());
    for (auto& [name, summary] : byName)
        summaries.push_back(std::move(summary));
    // Names that fold alike keep the map's order, so the same loans give the same list each time.
    std::stable_sort(summaries.begin(), summaries.end(), [](const BorrowerSummary& a, const BorrowerSummary& b) {
        return BorrowerNames::fold(a.name) < BorrowerNames::fold(b.name);
    });
    return summaries;
}

std::optional<QStringList> LoanLedger::borrowerNames() const
{
    QStringList list;
    if (m_base.version() < 2)
        return list;
    SQLite::Database* db = m_base.db();
    if (!db) {
        m_failure = u"aucune base n'est ouverte."_s;
        return std::nullopt;
    }
    try {
        SQLite::Statement query(*db, names);
        while (query.executeStep())
            list << sql::text(query, 0);
    } catch (const SQLite::Exception& error) {
        m_failure = QString::fromUtf8(error.what());
        return std::nullopt;
    }
    return list;
}
