#pragma once

#include "backup/Backups.h"
#include "lending/DueDates.h"
#include "loans/LoanFilter.h"
#include "loans/LoanListModel.h"
#include "loans/LoanRows.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class CatalogueBase;
class Clock;
class Dialogs;

// Lending, returns and deletions of loans on the open catalogue base, with their questions and messages.
// Every value reaches SQL as a bound parameter; each write is one statement, so it is done whole or not at all,
// and a write that fails is reported (caption "OVIDAL:Info") with its cause.
class Loans
{
public:
    Loans(CatalogueBase& base, Dialogs& dialogs, const Clock& clock);

    enum class Outcome {
        Recorded,    // the loan, the return or the deletion is in the base
        NotRecorded, // refused, declined, upgrade offered, or nothing to do: the caller goes on
        Failed,      // the statement failed and the message said so: the caller keeps its window open
        Vanished,    // the record was gone (deleted by another program) and the message said so
    };

    // The loans that filter lets through, oldest first. Empty on a base below version 2; nullopt when the
    // statement fails.
    std::optional<std::vector<LoanRow>> list(const LoanFilter& filter) const;
    // Every loan of the list, unfiltered, in the same order; nullopt when the statement fails.
    std::optional<LoanRows> readAll() const;
    // Why the last read that failed could not be done, in French where SQLite's code says enough.
    const QString& readFailure() const { return m_readFailure; }
    // The loan as the list shows it, or no row when there is no such loan or its book is gone; nullopt when the
    // statement fails.
    std::optional<LoanRows> readLoan(qint64 loanId) const;
    // The loans of the book as the list shows them, in its order; none when the book is gone.
    std::optional<LoanRows> readBook(qint64 bookId) const;

    // Records the loan of the book to borrower (stored as typed) from day. Below version 2 it offers the
    // upgrade instead (and records nothing), after a safety copy of the base as it was (no copy, no upgrade); a day
    // inside a returned loan of the book is refused, naming the last such loan's borrower. A valid due day is
    // recorded with the loan (never before day); without one the loan is due after the default period.
    // Lend checks in its write transaction that the book still exists and has no open loan (another program may
    // have deleted or lent it): each refusal is told and is NotRecorded.
    Outcome lend(qint64 bookId, const QString& borrower, const QDate& day, const QDate& due = QDate());
    // Closes the book's open loan on day, looked up in the write transaction; NotRecorded, told, when the book has
    // none (any more).
    Outcome returnBook(qint64 bookId, const QDate& day);
    // Asks, then deletes the loan; NotRecorded without a question for an id of 0 or less, and when declined;
    // Vanished, told, when the loan was already gone.
    Outcome deleteLoan(qint64 loanId);
    // The book of the loan, 0 when there is no such loan.
    qint64 bookOfLoan(qint64 loanId) const;
    // The loan that the last Recorded lend, return or deletion wrote.
    qint64 changedLoan() const { return m_changedLoan; }

    // Gives the progress of the safety copy made before an upgrade (none when not set).
    std::function<Progress()> copyProgress;

private:
    // Every loan in the list's order, or those that condition (one bound value) lets through.
    std::optional<LoanRows> read(const char* condition = nullptr, qint64 value = 0) const;
    void reportFailure(const QString& what, const QString& cause);

    CatalogueBase& m_base;
    Dialogs& m_dialogs;
    const Clock& m_clock;
    Backups m_backups{m_clock};
    qint64 m_changedLoan = 0;
    mutable QString m_readFailure;
    DueDates::OrphanSweep m_orphans;
};
