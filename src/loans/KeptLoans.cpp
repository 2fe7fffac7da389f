/*
 * Filters the loan list in memory and replaces single loans in it, so that a keystroke or a write
 * needs no full read. The folded texts, once made, stay aligned with the rows position by
 * position: eraseIf and insert change both together. A selection gives positions in the rows,
 * which hold only until the next assign, put or putBook. selectWith applies the option and the
 * dates, then the text test that select or selectFolded gives it.
 */
#include "loans/KeptLoans.h"

#include "catalogue/Dates.h"
#include "catalogue/Folding.h"
#include "loans/ContainsPattern.h"

#include <algorithm>

void KeptLoans::assign(LoanRows loans)
{
    m_loans = std::move(loans);
    // These texts belong to the earlier rows; the next folded filter with a text makes them again.
    m_folded.reset();
}

KeptLoans::FoldedTexts KeptLoans::foldedTexts(const LoanRow& row)
{
    return {Folding::fold(row.title), Folding::fold(row.borrower)};
}

void KeptLoans::eraseIf(const std::function<bool(const LoanRow&)>& gone)
{
    std::vector<LoanRow>& rows = m_loans.rows;
    // The kept rows slide down over the removed ones in one pass, their order unchanged: when row
    // 1 of rows 0 to 3 goes, 2 moves to 1, 3 moves to 2, and the size becomes 3.
    size_t kept = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (gone(rows[i]))
            continue;
        if (kept != i) {
            rows[kept] = std::move(rows[i]);
            if (m_folded)
                (*m_folded)[kept] = std::move((*m_folded)[i]);
        }
        ++kept;
    }
    rows.resize(kept);
    if (m_folded)
        m_folded->resize(kept);
}

bool KeptLoans::put(qint64 loanId, const LoanRows& read)
{
    // This test comes before the erase because a refusal must leave the rows as they were.
    if (!m_loans.plain || !read.plain || read.rows.size() > 1)
        return false;
    // Erasing and then inserting, instead of overwriting, also moves a loan whose date has changed
    // to its new place.
    eraseIf([loanId](const LoanRow& row) { return row.loanId == loanId; });
    for (const LoanRow& row : read.rows)
        insert(row);
    return true;
}

bool KeptLoans::putBook(qint64 bookId, const LoanRows& read)
{
    if (!m_loans.plain || !read.plain)
        return false;
    eraseIf([bookId](const LoanRow& row) { return row.bookId == bookId; });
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
    // Done before the row goes in: that insertion invalidates place, from which the index is
    // taken.
    if (m_folded)
        m_folded->insert(m_folded->begin() + (place - rows.begin()), foldedTexts(row));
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

    // A null title or borrower passes only when its filter is empty, as NULL LIKE matches nothing
    // in SQL.
    return selectWith(filter, [&](const LoanRow& row) {
        return (!title || (!row.titleNull && title->matches(row.title))) &&
               (!borrower || (!row.borrowerNull && borrower->matches(row.borrower)));
    });
}

std::vector<int> KeptLoans::selectFolded(const LoanFilter& filter) const
{
    const std::string title = Folding::fold(filter.title);
    const std::string borrower = Folding::fold(filter.borrower);
    // Judged on the typed text, not on its folded form, so that any typed text leaves out the null
    // values.
    const bool anyTitle = filter.title.isEmpty();
    const bool anyBorrower = filter.borrower.isEmpty();
    if (anyTitle && anyBorrower)
        return selectWith(filter, [](const LoanRow&) { return true; });
    if (!m_folded) {
        m_folded.emplace();
        m_folded->reserve(m_loans.rows.size());
        for (const LoanRow& row : m_loans.rows)
            m_folded->push_back(foldedTexts(row));
    }
    // selectWith hands over the kept rows themselves: a row's place gives its folded texts.
    const LoanRow* first = m_loans.rows.data();
    return selectWith(filter, [&](const LoanRow& row) {
        const FoldedTexts& folded = (*m_folded)[static_cast<size_t>(&row - first)];
        return (anyTitle || (!row.titleNull && folded.title.find(title) != std::string::npos)) &&
               (anyBorrower || (!row.borrowerNull && folded.borrower.find(borrower) != std::string::npos));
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
        // Both bounds are included, and a loan not yet returned is left out of a date range.
        if (range && (row.start < start || row.start > end || !row.end))
            continue;
        if (!texts(row))
            continue;
        shown.push_back(static_cast<int>(i));
    }
    return shown;
}
