#pragma once

#include "loans/KeptLoans.h"
#include "loans/LoanFilter.h"
#include "loans/Loans.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>

class CatalogueBase;
class Clock;
class Dialogs;
class LoanListModel;
class LoanWindow;
class QAbstractItemView;
class QCalendarWidget;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

// The controls of the main window that the loan operations read and set.
struct LoanControls {
    QWidget* mainWindow = nullptr;
    QTabWidget* tabs = nullptr;
    QWidget* loansPage = nullptr;
    QLabel* versionLine = nullptr;
    QLabel* bookTitleLabel = nullptr;
    QPushButton* lendButton = nullptr;
    QRadioButton* allLoansOption = nullptr;
    QRadioButton* openLoansOption = nullptr;
    QRadioButton* dateRangeOption = nullptr;
    QLabel* startLabel = nullptr;
    QCalendarWidget* startCalendar = nullptr;
    QLabel* endLabel = nullptr;
    QCalendarWidget* endCalendar = nullptr;
    QAbstractItemView* loanList = nullptr;
    LoanListModel* loanModel = nullptr;
    QLineEdit* titleFilterField = nullptr;
    QLineEdit* borrowerFilterField = nullptr;
    QLabel* loanCountLabel = nullptr;
    QPushButton* deleteLoanButton = nullptr;
};

// The book shown on the "Livres" tab and its open loan, as show book left them.
struct ShownLoan {
    qint64 bookId = 0;
    bool lent = false;
    QString borrower;
    qint64 loanDate = 0; // date value
};

// The loan window and the "Pret" tab: opening the window in lend or return mode, confirm and cancel, the
// filters and the loan list, deleting a loan and going from a loan to its book.
class LoanController : public QObject
{
    Q_OBJECT
public:
    LoanController(LoanWindow& window, const LoanControls& controls, CatalogueBase& base, Dialogs& dialogs,
                   const Clock& clock);
    ~LoanController() override;

    // The shell's side: the shown book, show book, and selecting a book on the "Livres" tab (shown, tab made
    // current).
    std::function<ShownLoan()> shownBook;
    std::function<void(qint64)> showBook;
    std::function<void(qint64)> goToBook;
    // Looks for another program's writes (and lets the shell reread them) before a filter change or a write.
    std::function<void()> checkElsewhere;

    // Opens the loan window over the main window, in return mode when the shown book is lent.
    void open();
    void confirm();
    void cancel();
    bool isOpen() const { return m_open; }

    // Reads every loan again, then rebuilds the loan list and its count from the filters.
    void refresh();
    // Books or loans changed elsewhere: the loans are read again now when the "Pret" tab is shown, else when it
    // is next shown.
    void invalidate();
    // The book was changed or deleted elsewhere: its loans are read again, the others kept.
    void bookChanged(qint64 bookId);
    // Rebuilds the loan list and its count from the filters, on the loans read last.
    void applyFilters();
    LoanFilter filter() const;
    // The title and borrower filters accent-blind, or by LIKE's rules; the list follows at once.
    void setFoldedFilters(bool folded);
    void optionChosen();
    void calendarsChanged();
    void deleteSelectedLoan();
    // Double click on a loan: its book on the "Livres" tab.
    void openLoanBook(const QModelIndex& index);

private:
    void connectControls();
    void noticeElsewhere();
    bool loansShown() const;
    // After the program wrote the loan: the kept list takes it in place.
    void loanChanged(qint64 loanId);
    void showRows(const std::vector<LoanRow>& source, std::vector<int> shown);
    void close();
    void keepReturnAfterLoan();
    qint64 selectedLoanId() const;

    LoanWindow& m_window;
    LoanControls m_controls;
    CatalogueBase& m_base;
    Dialogs& m_dialogs;
    const Clock& m_clock;
    Loans m_loans;
    KeptLoans m_kept;
    // The kept loans may differ from the base: read again before they are shown.
    bool m_stale = true;
    bool m_folded = true;
    bool m_readFailureShown = false; // the list could not be read and the user was told; reset by a good read
    // Rows that the list statement gave for a filter that only it can apply.
    std::vector<LoanRow> m_queried;

    bool m_open = false;
    ShownLoan m_shown; // the shown book when the window opened
    bool m_returnMode = false;
};
