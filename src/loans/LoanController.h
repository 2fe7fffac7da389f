#pragma once

#include "kit/Deferred.h"
#include "lending/BorrowerNames.h"
#include "loans/KeptLoans.h"
#include "loans/LoanFilter.h"
#include "loans/Loans.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <unordered_map>

class CatalogueBase;
class Clock;
class Dialogs;
class LoanListModel;
class LoanWindow;
class QAbstractItemView;
class QCalendarWidget;
class QCompleter;
class QStringListModel;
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
    QRadioButton* overdueOption = nullptr; // open loans whose due date is past, with their days late
    QLabel* startLabel = nullptr;
    QLabel* endLabel = nullptr;
    // The start and end calendars, built when first asked for.
    Deferred<std::array<QCalendarWidget*, 2>>* dateCalendars = nullptr;
    QAbstractItemView* loanList = nullptr;
    LoanListModel* loanModel = nullptr;
    QLineEdit* titleFilterField = nullptr;
    QLineEdit* borrowerFilterField = nullptr;
    QLabel* loanCountLabel = nullptr;
    QPushButton* deleteLoanButton = nullptr;
    QPushButton* borrowersButton = nullptr;
    QPushButton* calendarExportButton = nullptr;
    QPushButton* bookHistoryButton = nullptr; // on the "Livres" tab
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
    // The loan window is built when first opened.
    LoanController(Deferred<LoanWindow>& window, const LoanControls& controls, CatalogueBase& base, Dialogs& dialogs,
                   const Clock& clock);
    ~LoanController() override;

    // The shell's side: the shown book, show book, and selecting a book on the "Livres" tab (shown, tab made
    // current).
    std::function<ShownLoan()> shownBook;
    std::function<void(qint64)> showBook;
    // After the program wrote a loan of the shown book: only its loan banner and lend button follow.
    std::function<void(qint64)> showLoanState;
    std::function<void(qint64)> goToBook;
    // Looks for another program's writes (and lets the shell reread them) before a filter change or a write.
    std::function<void()> checkElsewhere;
    // Days from a loan to its default due date (the user's preference).
    std::function<int()> loanPeriodDays;

    // Opens the loan window over the main window, in return mode when the shown book is lent.
    void open();
    void confirm();
    void cancel();
    bool isOpen() const { return m_open; }

    // Reads every loan again, then rebuilds the loan list and its count from the filters; the selected loan stays
    // selected while it is listed.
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
    // The borrowers and the history of the chosen one.
    void openBorrowers();
    // The loans of the book shown on the "Livres" tab.
    void openBookHistory();
    // Writes the due dates of the open loans to an iCalendar file the user names.
    void exportCalendar();

protected:
    // Enter on a loan of the list does what a double click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectControls();
    void connectWindow(LoanWindow& window);
    void noticeElsewhere();
    QString readFailureText(const QString& cause = QString()) const;
    bool loansShown() const;
    // After the program wrote the loan: the kept list takes it in place.
    void loanChanged(qint64 loanId);
    void showRows(const std::vector<LoanRow>& source, std::vector<int> shown);
    bool overdueShown() const;
    // Keeps the open loans of shown that are past their due date, and shows them with their days late.
    void showOverdue(const std::vector<LoanRow>& source, std::vector<int> shown);
    // Reads the stored due dates again; false (and said once) when they cannot be read.
    bool readDues();
    // Reads again the stored due dates of the changed rows only, and of loanId (which may be gone), as one loan
    // or one book changes: the other loans' due dates stay as read.
    bool readDuesOf(const LoanRows& changed, std::optional<qint64> loanId);
    void close();
    void keepReturnAfterLoan();
    // Lend mode: the due date starts at the loan day plus the period and never lies before the loan day.
    void dueFollowsLoanDay();
    int periodDays() const;
    qint64 selectedLoanId() const;
    // Selects the listed row of loanId; nothing when it is not listed.
    void selectLoan(qint64 loanId);

    Deferred<LoanWindow>& m_window;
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
    // Stored due dates by loan, read with the loans.
    std::unordered_map<qint64, qint64> m_dues;

    bool m_open = false;
    ShownLoan m_shown; // the shown book when the window opened
    bool m_returnMode = false;
    bool m_dueEdited = false; // the user chose the due date since the window opened
    // Completion of the borrower field from the names already used, read when the window opens in lend mode.
    BorrowerNames m_names;
    QCompleter* m_completer = nullptr;
    QStringListModel* m_completions = nullptr;
};
