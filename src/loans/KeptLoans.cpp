#include "loans/KeptLoans.h"

#include "catalogue/Dates.h"
#include "catalogue/Folding.h"
#include "loans/ContainsPattern.h"

#include <algorithm>

void KeptLoans::assign(LoanRows loans)
{
    m_loans = std::move(loans);
}

bool KeptLoans::put(qint64 loanId, const LoanRows& read)
{
    if (!m_loans.plain || !read.plain || read.rows.size() > 1)
        return false;
    std::erase_if(m_loans.rows, [loanId](const LoanRow& row) { return row.loanId == loanId; });
    for (const LoanRow& row : read.rows)
        insert(row);
    return true;
}

bool KeptLoans::putBook(qint64 bookId, const LoanRows& read)
{
    if (!m_loans.plain || !read.plain)
        return false;
    std::erase_if(m_loans.rows, [bookId](const LoanRow& row) { return row.bookId == bookId; });
    for (const LoanRow& row : read.rows)
        insert(row);
    return true;
}

void KeptLoans::insert(const LoanRow& row)
{
    std::vector<LoanRow>& rows = m_loans.rows;
    const auto place = std::lower_bound(rows.begin(), rows.end(), row, [](const LoanRow& a, const LoanRow& b) {
        return a.start != b.start ? a.start < b.start : a.loanId < b.loanId;
    });
    rows.insert(place, row);
}

std::optional<std::vector<int>> KeptLoans::select(const LoanFilter& filter) const
{
    if (!m_loans.plain)
        return std::nullopt;
    if (filter.folded)
        return selectFolded(filter);
    std::optional<ContainsPattern> title;
    std::optional<ContainsPattern> borrower;
    if (!filter.title.isEmpty())
        title.emplace(filter.title);
    if (!filter.borrower.isEmpty())
        borrower.emplace(filter.borrower);
    if ((title && !title->usable()) || (borrower && !borrower->usable()))
        return std::nullopt;

    return selectWith(filter, [&](const LoanRow& row) {
        return (!title || (!row.titleNull && title->matches(row.title))) &&
               (!borrower || (!row.borrowerNull && borrower->matches(row.borrower)));
    });
}

std::vector<int> KeptLoans::selectFolded(const LoanFilter& filter) const
{
    using Where = Folding::Matcher::Where;
    const Folding::Matcher title(filter.title, Where::Anywhere);
    const Folding::Matcher borrower(filter.borrower, Where::Anywhere);
    const bool anyTitle = filter.title.isEmpty();
    const bool anyBorrower = filter.borrower.isEmpty();
    return selectWith(filter, [&](const LoanRow& row) {
        return (anyTitle || (!row.titleNull && title.matches(row.title))) &&
               (anyBorrower || (!row.borrowerNull && borrower.matches(row.borrower)));
    });
}

std::vector<int> KeptLoans::selectWith(const LoanFilter& filter, const std::function<bool(const LoanRow&)>& texts) const
{
    using Option = LoanFilter::Option;
    const bool range = filter.option == Option::DateRange;
    const qint64 start = range ? Dates::dateValue(filter.start) : 0;
    const qint64 end = range ? Dates::dateValue(filter.end) : 0;
    std::vector<int> shown;
    const std::vector<LoanRow>& rows = m_loans.rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        const LoanRow& row = rows[i];
        if (filter.option == Option::Open && row.end)
            continue;
        if (range && (row.start < start || row.start > end || !row.end))
            continue;
        if (!texts(row))
            continue;
        shown.push_back(static_cast<int>(i));
    }
    return shown;
}
