#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

class CatalogueBase;

// A loan with its due date, as the overdue list, the histories and the reminders read it.
struct DueLoan {
    qint64 loanId = 0;
    qint64 bookId = 0;
    QString borrower;
    QString title;
    qint64 loanDate = 0;              // date value
    std::optional<qint64> returnDate; // none while the book is out
    qint64 due = 0;                   // date value: stored, or the default one
    bool dueStored = false;
    bool operator==(const DueLoan& other) const = default;
};

// What one borrower has: loans in progress (of which overdue) and returned.
struct BorrowerSummary {
    QString name; // exactly as typed
    int open = 0;
    int overdue = 0;
    int returned = 0;
    bool operator==(const BorrowerSummary& other) const = default;
};

// Reads of the loans with their due dates on the open base. Loans whose book is gone are left out, as in the loan
// list; a base below version 2 has none. Every read gives nullopt when it fails, with the cause in failure().
class LoanLedger
{
public:
    // periodDays: the default loan period for loans without a due date of their own.
    LoanLedger(CatalogueBase& base, int periodDays);

    // Open loans, oldest loan first (loan date, then loan number).
    std::optional<std::vector<DueLoan>> openLoans() const;
    // Open loans whose due day is before today, in the same order.
    std::optional<std::vector<DueLoan>> overdue(const QDate& today) const;
    // Every loan of the book, in date order.
    std::optional<std::vector<DueLoan>> bookHistory(qint64 bookId) const;
    // Every loan to borrower (the name exactly as stored), in date order.
    std::optional<std::vector<DueLoan>> borrowerHistory(const QString& borrower) const;
    // Every borrower, in the order of their folded names (case and accents ignored), with their counts on today.
    std::optional<std::vector<BorrowerSummary>> borrowers(const QDate& today) const;
    // The names borrowers were given, each once, latest loan first.
    std::optional<QStringList> borrowerNames() const;

    const QString& failure() const { return m_failure; }

private:
    std::optional<std::vector<DueLoan>> read(const char* condition, const std::optional<qint64>& number,
                                             const QString* text) const;

    CatalogueBase& m_base;
    int m_periodDays;
    mutable QString m_failure;
};
