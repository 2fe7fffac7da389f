#include "loans/LoanController.h"

#include "catalogue/Dates.h"
#include "dialogs/Dialogs.h"
#include "loans/LoanListModel.h"
#include "kit/StepProgress.h"
#include "loans/LoanWindow.h"
#include "store/CatalogueBase.h"
#include "store/Clock.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <memory>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

constexpr int loanWindowWidth = 405;
constexpr int loanWindowHeight = 337;

} // namespace

LoanController::LoanController(LoanWindow& window, const LoanControls& controls, CatalogueBase& base, Dialogs& dialogs,
                               const Clock& clock)
    : m_window(window), m_controls(controls), m_base(base), m_dialogs(dialogs), m_clock(clock),
      m_loans(base, dialogs, clock)
{
    m_loans.copyProgress = [this] {
        auto progress = std::make_shared<StepProgress>(&m_window, u"Ovidal tesk:Info"_s,
                                                       u"Copie de sécurité de la base avant sa mise à jour…"_s);
        return Progress([progress](qint64 done, qint64 total) { return progress->step(done, total); });
    };
    connectControls();
}

LoanController::~LoanController()
{
    // The list shows rows kept here: it lets go of them first.
    m_controls.loanModel->clear();
}

void LoanController::connectControls()
{
    const LoanControls& c = m_controls;
    connect(c.lendButton, &QPushButton::clicked, this, &LoanController::open);
    connect(m_window.confirmButton, &QPushButton::clicked, this, &LoanController::confirm);
    connect(m_window.cancelButton, &QPushButton::clicked, this, &LoanController::cancel);
    connect(m_window.calendar, &QCalendarWidget::selectionChanged, this, &LoanController::keepReturnAfterLoan);

    for (QRadioButton* option : {c.allLoansOption, c.openLoansOption, c.dateRangeOption}) {
        connect(option, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                optionChosen();
        });
    }
    for (QCalendarWidget* calendar : {c.startCalendar, c.endCalendar})
        connect(calendar, &QCalendarWidget::selectionChanged, this, &LoanController::calendarsChanged);
    for (QLineEdit* field : {c.titleFilterField, c.borrowerFilterField})
        connect(field, &QLineEdit::textChanged, this, [this] {
            noticeElsewhere();
            applyFilters();
        });
    connect(c.tabs, &QTabWidget::currentChanged, this, [this] {
        if (m_stale && loansShown())
            refresh();
    });
    connect(c.deleteLoanButton, &QPushButton::clicked, this, &LoanController::deleteSelectedLoan);
    connect(c.loanList, &QAbstractItemView::doubleClicked, this, &LoanController::openLoanBook);
}

void LoanController::noticeElsewhere()
{
    if (checkElsewhere)
        checkElsewhere();
}

void LoanController::open()
{
    if (m_open)
        return;
    m_shown = shownBook ? shownBook() : ShownLoan{};
    m_returnMode = m_shown.lent;
    m_open = true;

    QWidget* main = m_controls.mainWindow;
    main->setEnabled(false);
    // The loan window is a window of its own: it stays usable while its owner is disabled.
    m_window.setEnabled(true);
    const QRect frame = main->frameGeometry();
    m_window.setGeometry((frame.width() - loanWindowWidth) / 2 + frame.x(),
                         (frame.height() - loanWindowHeight) / 2 + frame.y(), loanWindowWidth, loanWindowHeight);
    m_window.titleLabel->setText(m_controls.bookTitleLabel->text());
    m_window.show();
    m_window.raise();
    m_window.activateWindow();

    // A return is never dated before its loan: the calendar opens on the later of today and the loan date.
    QDate day = m_clock.today();
    if (m_returnMode)
        day = std::max(day, Dates::dateOf(m_shown.loanDate));
    m_window.calendar->setSelectedDate(day);

    if (m_returnMode) {
        m_window.promptLabel->setText(u"ce livre a été prêté à "_s + m_shown.borrower);
        m_window.borrowerField->hide();
        m_window.setConfirmAction(u"Enregistrer le retour"_s);
        m_window.calendar->setFocus();
    } else {
        m_window.promptLabel->setText(u"Vous allez prêter ce livre:"_s);
        m_window.borrowerField->show();
        m_window.setConfirmAction(u"Enregistrer le prêt"_s);
        m_window.borrowerField->setFocus();
    }
}

void LoanController::keepReturnAfterLoan()
{
    if (!m_open || !m_returnMode)
        return;
    const QDate loanDay = Dates::dateOf(m_shown.loanDate);
    if (m_window.calendar->selectedDate() < loanDay)
        m_window.calendar->setSelectedDate(loanDay);
}

void LoanController::confirm()
{
    if (!m_open)
        return;
    noticeElsewhere();
    const QDate day = m_window.calendar->selectedDate();
    const qint64 bookId = m_shown.bookId;
    const int version = m_base.version();
    Loans::Outcome outcome = Loans::Outcome::NotRecorded;
    if (m_returnMode) {
        outcome = m_loans.returnBook(bookId, day);
    } else {
        const QString borrower = m_window.borrowerField->text();
        if (borrower.isEmpty()) {
            // Nothing was written: the list stays as it is.
            m_dialogs.information(u"OVIDAL TESK"_s, u"Vous n'avez pas choisit à qui vous avez prêté ce livre."_s);
            return;
        }
        outcome = m_loans.lend(bookId, borrower, day);
        if (m_base.version() != version)
            m_controls.versionLine->setText(m_base.versionLine());
    }
    if (outcome == Loans::Outcome::Failed)
        return;
    close();
    if (showBook)
        showBook(bookId);
    if (outcome == Loans::Outcome::Recorded)
        loanChanged(m_loans.changedLoan());
    else if (m_base.version() != version)
        invalidate();
}

void LoanController::cancel()
{
    if (m_open)
        close();
}

void LoanController::close()
{
    m_open = false;
    m_returnMode = false;
    m_controls.mainWindow->setEnabled(true);
    m_window.hide();
    m_window.titleLabel->clear();
    m_window.calendar->setSelectedDate(m_clock.today());
}

LoanFilter LoanController::filter() const
{
    const LoanControls& c = m_controls;
    LoanFilter filter;
    if (c.openLoansOption->isChecked())
        filter.option = LoanFilter::Option::Open;
    else if (c.dateRangeOption->isChecked())
        filter.option = LoanFilter::Option::DateRange;
    filter.start = c.startCalendar->selectedDate();
    filter.end = c.endCalendar->selectedDate();
    filter.title = c.titleFilterField->text();
    filter.borrower = c.borrowerFilterField->text();
    filter.folded = m_folded;
    return filter;
}

void LoanController::setFoldedFilters(bool folded)
{
    if (folded == m_folded)
        return;
    m_folded = folded;
    if (!m_stale)
        applyFilters();
}

bool LoanController::loansShown() const
{
    return m_controls.tabs->currentWidget() == m_controls.loansPage;
}

void LoanController::refresh()
{
    std::optional<LoanRows> loans = m_loans.readAll();
    // A list that cannot be read is said so once, shows empty with a count of 0 (nothing of an earlier read stays
    // on view), and is read again at the next change.
    m_stale = !loans;
    if (!loans && !m_readFailureShown) {
        m_readFailureShown = true;
        m_dialogs.information(u"OVIDAL:Info"_s, u"La liste des prêts n'a pas pu être lue, elle le sera de nouveau au "
                                                u"prochain changement.\rCause: "_s + m_loans.readFailure());
    } else if (loans) {
        m_readFailureShown = false;
    }
    m_kept.assign(loans ? std::move(*loans) : LoanRows{});
    if (m_stale)
        showRows(m_kept.rows(), {});
    else
        applyFilters();
}

void LoanController::invalidate()
{
    m_stale = true;
    if (loansShown())
        refresh();
}

void LoanController::bookChanged(qint64 bookId)
{
    if (m_stale) {
        invalidate();
        return;
    }
    const std::optional<LoanRows> read = m_loans.readBook(bookId);
    if (!read || !m_kept.putBook(bookId, *read)) {
        invalidate();
        return;
    }
    applyFilters();
}

void LoanController::applyFilters()
{
    if (m_stale) {
        refresh();
        return;
    }
    const LoanFilter current = filter();
    if (std::optional<std::vector<int>> shown = m_kept.select(current)) {
        showRows(m_kept.rows(), std::move(*shown));
        return;
    }
    // Values or a filter text that only SQLite compares its own way: the list statement answers.
    m_queried = m_loans.list(current).value_or(std::vector<LoanRow>{});
    std::vector<int> all(m_queried.size());
    std::iota(all.begin(), all.end(), 0);
    showRows(m_queried, std::move(all));
}

void LoanController::loanChanged(qint64 loanId)
{
    if (m_stale) {
        invalidate();
        return;
    }
    const std::optional<LoanRows> read = m_loans.readLoan(loanId);
    if (!read || !m_kept.put(loanId, *read)) {
        refresh();
        return;
    }
    applyFilters();
}

void LoanController::showRows(const std::vector<LoanRow>& source, std::vector<int> shown)
{
    const size_t count = shown.size();
    m_controls.loanModel->setRows(source, std::move(shown));
    m_controls.loanCountLabel->setText(u"NB de livre(s) preté(s): "_s + QString::number(count));
}

void LoanController::optionChosen()
{
    const LoanControls& c = m_controls;
    const bool dates = c.dateRangeOption->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{c.startLabel, c.startCalendar, c.endLabel, c.endCalendar})
        control->setEnabled(dates);
    if (dates) {
        const QSignalBlocker startBlocker(c.startCalendar);
        const QSignalBlocker endBlocker(c.endCalendar);
        c.startCalendar->setSelectedDate(m_clock.today());
        c.endCalendar->setSelectedDate(m_clock.today());
    }
    noticeElsewhere();
    applyFilters();
}

void LoanController::calendarsChanged()
{
    const LoanControls& c = m_controls;
    if (c.endCalendar->selectedDate() < c.startCalendar->selectedDate()) {
        const QSignalBlocker blocker(c.endCalendar);
        c.endCalendar->setSelectedDate(c.startCalendar->selectedDate());
    }
    noticeElsewhere();
    applyFilters();
}

qint64 LoanController::selectedLoanId() const
{
    const QModelIndexList selected = m_controls.loanList->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? 0 : m_controls.loanModel->loanIdAt(selected.first().row());
}

void LoanController::deleteSelectedLoan()
{
    // The loan chosen is taken before another program's writes are read again.
    const qint64 loanId = selectedLoanId();
    noticeElsewhere();
    if (m_loans.deleteLoan(loanId) != Loans::Outcome::Recorded)
        return;
    loanChanged(m_loans.changedLoan());
    // The shown book may have lost its open loan: its banner and the lend button follow.
    if (const ShownLoan shown = shownBook ? shownBook() : ShownLoan{}; shown.bookId && showBook)
        showBook(shown.bookId);
}

void LoanController::openLoanBook(const QModelIndex& index)
{
    const qint64 bookId = m_loans.bookOfLoan(m_controls.loanModel->loanIdAt(index.row()));
    if (!bookId) {
        // The loan is gone (deleted with its book): the list shows what is left.
        refresh();
        return;
    }
    if (goToBook)
        goToBook(bookId);
    m_controls.loanList->clearSelection();
    m_controls.loanList->selectionModel()->clearCurrentIndex();
}
