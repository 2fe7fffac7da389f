#pragma once

#include "lending/LoanLedger.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

// The borrowers with their loans in progress, overdue and returned, and the history of the chosen one; or the
// loan history of one book. Shown through Dialogs::exec; it only shows what it is given.
class LoanHistoryDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Borrowers, Book };
    LoanHistoryDialog(Mode mode, const QString& heading, QWidget* parent = nullptr);

    void setBorrowers(const std::vector<BorrowerSummary>& borrowers);
    void setHistory(const std::vector<DueLoan>& loans, const QDate& today);
    // A line in place of the history: why it could not be read.
    void setFailure(const QString& text);

    // The chosen borrower (exactly as stored) whose history is wanted.
    std::function<void(const QString&)> borrowerChosen;

    QLabel* headingLabel = nullptr;
    QTreeWidget* borrowerList = nullptr; // Borrowers mode only
    QLabel* historyCaption = nullptr;
    QTreeWidget* historyList = nullptr;
    QPushButton* closeButton = nullptr;

private:
    Mode m_mode;
};
