#pragma once

#include "loans/LoanFilter.h"
#include "loans/LoanRows.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The last full read of the loan list, kept in memory in its order (loan date, then loan identifier): the
// filters run on it, and one loan written by the program is put in place without reading the others again.
class KeptLoans
{
public:
    void assign(LoanRows loans);
    void clear() { assign({}); }
    const std::vector<LoanRow>& rows() const { return m_loans.rows; }

    // Replaces the loan loanId by what read holds: its row as it is now, or nothing when it is gone. False, and
    // nothing changed, when a row of another kind makes the order unsure: the caller reads everything again.
    bool put(qint64 loanId, const LoanRows& read);
    // The same for every loan of the book: read holds its loans as they are now.
    bool putBook(qint64 bookId, const LoanRows& read);

    // The positions of the rows that filter lets through, in order, exactly as the list statement would give
    // them; nullopt when only that statement can tell (values of other kinds, or a filter text that SQLite reads
    // its own way). A folded filter is never left to the statement, but for values of other kinds.
    std::optional<std::vector<int>> select(const LoanFilter& filter) const;

private:
    // A row's title and borrower folded, made at the first folded filter after a full read and then kept in step
    // with put and putBook: a keystroke folds only what was typed.
    struct FoldedTexts {
        std::string title;
        std::string borrower;
    };
    static FoldedTexts foldedTexts(const LoanRow& row);
    void insert(const LoanRow& row);
    void eraseIf(const std::function<bool(const LoanRow&)>& gone);
    std::vector<int> selectFolded(const LoanFilter& filter) const;
    // The rows that the option and the dates let through and texts accepts, in order.
    std::vector<int> selectWith(const LoanFilter& filter, const std::function<bool(const LoanRow&)>& texts) const;

    LoanRows m_loans;
    mutable std::optional<std::vector<FoldedTexts>> m_folded; // row by row with m_loans.rows
};
