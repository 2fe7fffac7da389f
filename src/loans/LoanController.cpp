/*
 * Runs lending, returning, deleting and listing loans: it ties the controls to Loans for reads and
 * writes and to KeptLoans for filtering. A write leads to loanChanged, which reads one loan again,
 * or to a full refresh when that is not enough; a good read then goes through applyFilters, which
 * hands rows and positions to the list model. m_stale means that the kept rows no longer reflect
 * the base: they are read again when the loans page is shown or a filter changes. m_dues goes with
 * the kept rows and serves the overdue option. The loan window works in one of two modes, lending
 * or return, set by open and ended by close.
 */
#include "loans/LoanController.h"

#include "catalogue/Dates.h"
#include "dialogs/Dialogs.h"
#include "lending/DueDates.h"
#include "lending/CalendarExport.h"
#include "lending/LoanLedger.h"
#include "loans/LoanHistoryDialog.h"
#include "loans/LoanListModel.h"
#include "kit/StepProgress.h"
#include "loans/LoanWindow.h"
#include "store/CatalogueBase.h"
#include "store/Clock.h"
#include "store/Preferences.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCompleter>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringListModel>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <memory>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

constexpr int loanWindowWidth = 405;
constexpr int loanWindowHeight = 337;

} // namespace

LoanController::LoanController(Deferred<LoanWindow>& window, const LoanControls& controls, CatalogueBase& base, Dialogs& dialogs,
                               const Clock& clock)
    : m_window(window), m_controls(controls), m_base(base), m_dialogs(dialogs), m_clock(clock),
      m_loans(base, dialogs, clock)
{
    // The progress is placed over the loan window once that exists, otherwise over the main
    // window. The returned function shares ownership of it, so it lives as long as that function
    // or a copy of it.
    m_loans.copyProgress = [this] {
        QWidget* over = m_window.built() ? static_cast<QWidget*>(m_window.built()) : m_controls.mainWindow;
        auto progress = std::make_shared<StepProgress>(over, u"Ovidal tesk:Info"_s,
                                                       u"Copie de sécurité de la base avant sa mise à jour…"_s);
        return Progress([progress](qint64 done, qint64 total) { return progress->step(done, total); });
    };
    m_completions = new QStringListModel(this);
    m_completer = new QCompleter(m_completions, this);
    m_completer->setObjectName(QStringLiteral("borrowerCompleter"));
    // The names are matched here (case and accents ignored): the popup shows them as given.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    connectControls();
    // Comes after the completer is made, since connectWindow gives it to the borrower field.
    m_window.whenBuilt([this](LoanWindow& window) { connectWindow(window); });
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

    // A change of option toggles two buttons, the one left and the one chosen. Only the checked
    // one acts, so the list is filtered once per change. An option that is not there is skipped.
    for (QRadioButton* option : {c.allLoansOption, c.openLoansOption, c.dateRangeOption, c.overdueOption}) {
        if (!option)
            continue;
        connect(option, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                optionChosen();
        });
    }
    // The calendars may be built long after the option was chosen, so they take their enabled
    // state from it at that moment.
    c.dateCalendars->whenBuilt([this](const std::array<QCalendarWidget*, 2>& calendars) {
        for (QCalendarWidget* calendar : calendars) {
            calendar->setEnabled(m_controls.dateRangeOption->isChecked());
            connect(calendar, &QCalendarWidget::selectionChanged, this, &LoanController::calendarsChanged);
        }
    });
    for (QLineEdit* field : {c.titleFilterField, c.borrowerFilterField})
        connect(field, &QLineEdit::textChanged, this, [this] {
            noticeElsewhere();
            applyFilters();
        });
    // Where the reading put off by invalidate takes place: a stale list is read when its page
    // comes into view.
    connect(c.tabs, &QTabWidget::currentChanged, this, [this] {
        if (m_stale && loansShown())
            refresh();
    });
    connect(c.deleteLoanButton, &QPushButton::clicked, this, &LoanController::deleteSelectedLoan);
    connect(c.loanList, &QAbstractItemView::doubleClicked, this, &LoanController::openLoanBook);
    if (c.borrowersButton)
        connect(c.borrowersButton, &QPushButton::clicked, this, &LoanController::openBorrowers);
    if (c.calendarExportButton)
        connect(c.calendarExportButton, &QPushButton::clicked, this, &LoanController::exportCalendar);
    if (c.bookHistoryButton)
        connect(c.bookHistoryButton, &QPushButton::clicked, this, &LoanController::openBookHistory);
    // Lets eventFilter see the list's keys before the list does.
    c.loanList->installEventFilter(this);
}

void LoanController::connectWindow(LoanWindow& window)
{
    window.borrowerField->setCompleter(m_completer);
    connect(window.confirmButton, &QPushButton::clicked, this, &LoanController::confirm);
    connect(window.cancelButton, &QPushButton::clicked, this, &LoanController::cancel);
    connect(window.calendar, &QCalendarWidget::selectionChanged, this, &LoanController::keepReturnAfterLoan);
    connect(window.calendar, &QCalendarWidget::selectionChanged, this, &LoanController::dueFollowsLoanDay);
    // Any change of this date that is not blocked counts as the user's own choice. Code that sets
    // it must therefore block its signals, as dueFollowsLoanDay does.
    connect(window.dueEdit, &QDateEdit::dateChanged, this, [this] { m_dueEdited = true; });
    // textEdited is sent for typing only, not for text set by code, so putting a chosen name into
    // the field does not open the popup again.
    connect(window.borrowerField, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_completions->setStringList(m_names.complete(text));
        if (m_completions->rowCount() > 0)
            m_completer->complete();
    });
}

bool LoanController::eventFilter(QObject* watched, QEvent* event)
{
    // The current row must also be selected, as a list can have a current row with nothing
    // selected. A handled key stops here; every other event goes on to the list.
    if (watched == m_controls.loanList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = m_controls.loanList->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && current.isValid() &&
            m_controls.loanList->selectionModel()->isSelected(current)) {
            openLoanBook(current);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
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
    // The book is taken once, at opening: confirm writes for this copy, and its lent state chooses
    // the mode for as long as the window is open.
    m_shown = shownBook ? shownBook() : ShownLoan{};
    m_returnMode = m_shown.lent;
    // Set before the calendar is touched below, because the calendar's handlers do nothing while
    // this is false.
    m_open = true;

    QWidget* main = m_controls.mainWindow;
    main->setEnabled(false);
    // The loan window is a window of its own: it stays usable while its owner is disabled.
    m_window->setEnabled(true);
    // Centres the window on the main one: with a main frame 1005 wide at x = 100, the left edge is
    // (1005 - 405) / 2 + 100 = 400.
    const QRect frame = main->frameGeometry();
    m_window->setGeometry((frame.width() - loanWindowWidth) / 2 + frame.x(),
                         (frame.height() - loanWindowHeight) / 2 + frame.y(), loanWindowWidth, loanWindowHeight);
    m_window->titleLabel->setText(m_controls.bookTitleLabel->text());
    m_window->show();
    m_window->raise();
    m_window->activateWindow();

    // A return is never dated before its loan: the calendar opens on the later of today and the loan date.
    QDate day = m_clock.today();
    if (m_returnMode)
        day = std::max(day, Dates::dateOf(m_shown.loanDate));
    // A due date edited in an earlier loan must not hold back the default one of this loan.
    m_dueEdited = false;
    m_window->calendar->setSelectedDate(day);
    // Called directly because setSelectedDate sends no signal when the day is already the selected
    // one, which is usual after close has put the calendar back on today.
    dueFollowsLoanDay();
    m_window->dueLabel->setVisible(!m_returnMode);
    m_window->dueEdit->setVisible(!m_returnMode);

    if (m_returnMode) {
        m_window->promptLabel->setText(u"ce livre a été prêté à "_s + m_shown.borrower);
        m_window->borrowerField->hide();
        m_window->setConfirmAction(u"Enregistrer le retour"_s);
        m_window->calendar->setFocus();
    } else {
        // The names are read again at each opening, so those of the latest loans are offered. When
        // they cannot be read the list is empty and lending goes on without suggestions.
        m_names = BorrowerNames(LoanLedger(m_base, periodDays()).borrowerNames().value_or(QStringList()));
        m_completions->setStringList({});
        m_window->promptLabel->setText(u"Vous allez prêter ce livre:"_s);
        m_window->borrowerField->show();
        m_window->setConfirmAction(u"Enregistrer le prêt"_s);
        m_window->borrowerField->setFocus();
        // The kept name is selected: typing replaces it, Enter keeps it.
        m_window->borrowerField->selectAll();
    }
}

// Moves a return day chosen before the loan day back to the loan day. Setting the date calls this
// method again, and that second call finds the two days equal and stops.
void LoanController::keepReturnAfterLoan()
{
    if (!m_open || !m_returnMode)
        return;
    const QDate loanDay = Dates::dateOf(m_shown.loanDate);
    if (m_window->calendar->selectedDate() < loanDay)
        m_window->calendar->setSelectedDate(loanDay);
}

int LoanController::periodDays() const
{
    return loanPeriodDays ? loanPeriodDays() : Preferences::defaultLoanPeriodDays;
}

// Keeps the due date in step with the loan day while lending. An untouched due date follows at the
// loan period: with 21 days, a loan day of 10 May gives 31 May. One chosen by the user stays,
// unless it falls before the loan day: a choice of 3 May then becomes 10 May.
void LoanController::dueFollowsLoanDay()
{
    if (!m_open || m_returnMode)
        return;
    const QDate loanDay = m_window->calendar->selectedDate();
    // Without this, the changes below would set m_dueEdited and the due date would stop following
    // the loan day.
    const QSignalBlocker blocker(m_window->dueEdit);
    // Read before the minimum is raised, since raising it can itself move the date.
    const QDate chosen = m_window->dueEdit->date();
    m_window->dueEdit->setMinimumDate(DueDates::earliest(loanDay));
    if (!m_dueEdited)
        m_window->dueEdit->setDate(loanDay.addDays(periodDays()));
    else if (chosen < loanDay)
        m_window->dueEdit->setDate(loanDay);
}

// Writes the loan or the return, then brings the window, the book and the list up to date. An
// empty borrower or a failed write leaves the window open with what was entered; every other
// outcome closes it.
void LoanController::confirm()
{
    if (!m_open)
        return;
    noticeElsewhere();
    const QDate day = m_window->calendar->selectedDate();
    const qint64 bookId = m_shown.bookId;
    // Kept for comparison: lending can raise the version of the base, and then the version line
    // and the whole list have to follow.
    const int version = m_base.version();
    Loans::Outcome outcome = Loans::Outcome::NotRecorded;
    if (m_returnMode) {
        outcome = m_loans.returnBook(bookId, day);
    } else {
        const QString borrower = m_window->borrowerField->text();
        if (borrower.isEmpty()) {
            // Nothing was written: the list stays as it is.
            m_dialogs.information(u"OVIDAL TESK"_s, u"Vous n'avez pas choisit à qui vous avez prêté ce livre."_s);
            return;
        }
        outcome = m_loans.lend(bookId, borrower, day, m_window->dueEdit->date());
        if (m_base.version() != version)
            m_controls.versionLine->setText(m_base.versionLine());
    }
    if (outcome == Loans::Outcome::Failed)
        return;
    // Closed before the book is shown, so that the main window is enabled again when its contents
    // change.
    close();
    // A loan or return written: the book is as shown but for its loan. A refusal may come from another program's
    // change of the book: it is shown whole again.
    if (outcome == Loans::Outcome::Recorded && showLoanState)
        showLoanState(bookId);
    else if (showBook)
        showBook(bookId);
    // Only the loan just written is read again. This branch comes first, so it also serves a loan
    // that raised the base's version.
    if (outcome == Loans::Outcome::Recorded)
        loanChanged(m_loans.changedLoan());
    else if (m_base.version() != version || outcome == Loans::Outcome::NotRecorded)
        // A refusal may come from another program's loan or deletion: the list shows the base as it stands.
        invalidate();
}

void LoanController::cancel()
{
    if (m_open)
        close();
}

void LoanController::close()
{
    // Both flags are cleared before the calendar goes back to today, so that its handlers ignore
    // that change. The borrower's name is left in its field for the next loan.
    m_open = false;
    m_returnMode = false;
    // Enabled before the loan window is hidden, so that the focus has a usable window to return
    // to.
    m_controls.mainWindow->setEnabled(true);
    m_window->hide();
    m_window->titleLabel->clear();
    m_window->calendar->setSelectedDate(m_clock.today());
}

// Reads the filter from the controls as they stand. The overdue option has no value of its own
// here; applyFilters deals with it.
LoanFilter LoanController::filter() const
{
    const LoanControls& c = m_controls;
    LoanFilter filter;
    if (c.openLoansOption->isChecked())
        filter.option = LoanFilter::Option::Open;
    else if (c.dateRangeOption->isChecked())
        filter.option = LoanFilter::Option::DateRange;
    // The calendars are used only for a date range, so that another option does not cause them to
    // be built.
    if (filter.option == LoanFilter::Option::DateRange) {
        const std::array<QCalendarWidget*, 2>& calendars = **c.dateCalendars;
        filter.start = calendars[0]->selectedDate();
        filter.end = calendars[1]->selectedDate();
    }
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
    // A stale list needs nothing now: its next reading applies the new setting.
    if (!m_stale)
        applyFilters();
}

bool LoanController::loansShown() const
{
    return m_controls.tabs->currentWidget() == m_controls.loansPage;
}

// Reads all the loans and their due dates, and accepts them only together: loans without their due
// dates would make the overdue option wrong, so either failure empties the list. On success the
// filters are applied to the new rows.
void LoanController::refresh()
{
    // The loan the user selected stays selected when it is still listed (taken before the kept rows change).
    const qint64 selected = selectedLoanId();
    std::optional<LoanRows> loans = m_loans.readAll();
    QString cause = m_loans.readFailure();
    if (loans && !readDues()) {
        loans.reset();
        cause = u"les dates de retour des prêts n'ont pas pu être lues."_s;
    }
    // A list that cannot be read is said so once, shows empty with a count of 0 (nothing of an earlier read stays
    // on view), and is read again at the next change.
    m_stale = !loans;
    if (!loans && !m_readFailureShown) {
        // Set before the message opens, so that another failed read while it is on screen does not
        // add a second one.
        m_readFailureShown = true;
        m_dialogs.information(u"OVIDAL:Info"_s, readFailureText(cause));
    } else if (loans) {
        m_readFailureShown = false;
    }
    // The model shows these rows, so it is given the new ones straight after, on both paths.
    m_kept.assign(loans ? std::move(*loans) : LoanRows{});
    if (m_stale)
        showRows(m_kept.rows(), {});
    else
        applyFilters();
    if (selected)
        selectLoan(selected);
}

// Makes the row both current and selected, the two conditions eventFilter sets for Enter. A loan
// that the filters hide is not found, and nothing is selected in its place.
void LoanController::selectLoan(qint64 loanId)
{
    const LoanListModel& model = *m_controls.loanModel;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.loanIdAt(row) == loanId) {
            const QModelIndex index = model.index(row, 0);
            m_controls.loanList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                              QItemSelectionModel::Rows);
            m_controls.loanList->scrollTo(index);
            return;
        }
    }
}

QString LoanController::readFailureText(const QString& cause) const
{
    return u"La liste des prêts n'a pas pu être lue, elle le sera de nouveau au prochain changement.\rCause: "_s +
           (cause.isEmpty() ? m_loans.readFailure() : cause);
}

// Puts the reading off while another page is in view: several changes in a row then cost one read,
// made when the user comes back.
void LoanController::invalidate()
{
    m_stale = true;
    if (loansShown())
        refresh();
}

// Reads only this book's loans again. The steps run in order and stop at the first that fails,
// after which everything is read again. A list already stale skips them, as its full read will
// cover this book too.
void LoanController::bookChanged(qint64 bookId)
{
    if (m_stale) {
        invalidate();
        return;
    }
    const std::optional<LoanRows> read = m_loans.readBook(bookId);
    if (!read || !readDuesOf(*read, {}) || !m_kept.putBook(bookId, *read)) {
        invalidate();
        return;
    }
    applyFilters();
}

// Fills the list from the kept rows when select can answer, otherwise from the list statement.
// When the rows are stale it leaves the work to refresh, which calls back here once they are good.
void LoanController::applyFilters()
{
    if (m_stale) {
        refresh();
        return;
    }
    LoanFilter current = filter();
    const bool overdue = overdueShown();
    // An overdue loan is an open one, so the open loans are selected first and showOverdue then
    // keeps the late ones. The title and borrower filters still apply.
    if (overdue)
        current.option = LoanFilter::Option::Open;
    if (std::optional<std::vector<int>> shown = m_kept.select(current)) {
        if (overdue)
            showOverdue(m_kept.rows(), std::move(*shown));
        else
            showRows(m_kept.rows(), std::move(*shown));
        return;
    }
    // Values or a filter text that only SQLite compares its own way: the list statement answers.
    std::optional<std::vector<LoanRow>> listed = m_loans.list(current);
    if (!listed) {
        // Told like a list that cannot be read: once, until a good read.
        if (!m_readFailureShown) {
            m_readFailureShown = true;
            m_dialogs.information(u"OVIDAL:Info"_s, readFailureText());
        }
    } else {
        m_readFailureShown = false;
    }
    // Held in a member because the model goes on showing these rows after this method returns. A
    // failed query leaves them empty, with a count of 0, but does not mark the kept rows stale.
    m_queried = listed ? std::move(*listed) : std::vector<LoanRow>{};
    // The statement has already filtered these rows, so all positions are shown: three rows give
    // 0, 1, 2.
    std::vector<int> all(m_queried.size());
    std::iota(all.begin(), all.end(), 0);
    if (overdue)
        showOverdue(m_queried, std::move(all));
    else
        showRows(m_queried, std::move(all));
}

bool LoanController::overdueShown() const
{
    return m_controls.overdueOption && m_controls.overdueOption->isChecked();
}

// Keeps the positions whose loan is late and builds the days late beside them, entry for entry.
// Positions 0, 2 and 5 that are -1, 4 and 12 days late give kept {2, 5} and late {4, 12}. A loan
// due today has 0 days and is left out.
void LoanController::showOverdue(const std::vector<LoanRow>& source, std::vector<int> shown)
{
    const QDate today = m_clock.today();
    const int period = periodDays();
    std::vector<int> kept;
    std::vector<qint64> late;
    for (int position : shown) {
        const LoanRow& row = source[static_cast<size_t>(position)];
        const qint64 days = DueDates::daysLate(DueDates::dueOf(m_dues, row.loanId, row.start, period), today);
        if (!row.end && days > 0) {
            kept.push_back(position);
            late.push_back(days);
        }
    }
    // Taken before kept is moved into the model.
    const size_t count = kept.size();
    m_controls.loanModel->setRows(source, std::move(kept), std::move(late));
    m_controls.loanCountLabel->setText(u"NB de livre(s) preté(s): "_s + QString::number(count));
}

// Replaces all the due dates. With no base open or a version below 2 there are none to read, which
// is a success; after a failure none are kept, so that no old date is shown as current.
bool LoanController::readDues()
{
    SQLite::Database* db = m_base.db();
    if (!db || m_base.version() < 2) {
        m_dues.clear();
        return true;
    }
    try {
        m_dues = DueDates::read(*db);
    } catch (const SQLite::Exception&) {
        m_dues.clear();
        return false;
    }
    return true;
}

// Updates the due dates of the changed loans alone. A failure can leave some of them updated and
// others not, so a caller that gets false has to have everything read again.
bool LoanController::readDuesOf(const LoanRows& changed, std::optional<qint64> loanId)
{
    std::vector<qint64> ids;
    for (const LoanRow& row : changed.rows)
        ids.push_back(row.loanId);
    // A deleted loan has no row in changed, so its number is given apart: for loan 12 deleted, the
    // read finds no due date and its entry is erased. A number listed twice is just read twice.
    if (loanId)
        ids.push_back(*loanId);
    SQLite::Database* db = m_base.db();
    try {
        for (const qint64 id : ids) {
            const std::optional<qint64> due = db && m_base.version() >= 2 ? DueDates::read(*db, id) : std::nullopt;
            if (due)
                m_dues[id] = *due;
            else
                m_dues.erase(id);
        }
    } catch (const SQLite::Exception&) {
        return false;
    }
    return true;
}

// Reads one loan again after the program has written or deleted it; a deleted one gives no row,
// and put then removes it. When this cannot be done the full read is made at once, even if another
// page is in view.
void LoanController::loanChanged(qint64 loanId)
{
    if (m_stale) {
        invalidate();
        return;
    }
    const std::optional<LoanRows> read = m_loans.readLoan(loanId);
    if (!read || !readDuesOf(*read, loanId) || !m_kept.put(loanId, *read)) {
        refresh();
        return;
    }
    applyFilters();
}

void LoanController::showRows(const std::vector<LoanRow>& source, std::vector<int> shown)
{
    // Taken before shown is moved into the model.
    const size_t count = shown.size();
    m_controls.loanModel->setRows(source, std::move(shown));
    m_controls.loanCountLabel->setText(u"NB de livre(s) preté(s): "_s + QString::number(count));
}

// Choosing the date range sets both calendars to today each time, so the range starts as a single
// day. Any other option only disables them.
void LoanController::optionChosen()
{
    const LoanControls& c = m_controls;
    const bool dates = c.dateRangeOption->isChecked();
    for (QWidget* control : {c.startLabel, c.endLabel})
        control->setEnabled(dates);
    // Calendars not built yet are built as the option leaves them.
    if (dates || c.dateCalendars->built()) {
        for (QCalendarWidget* calendar : **c.dateCalendars) {
            calendar->setEnabled(dates);
            if (dates) {
                // Without this, each calendar reset would run calendarsChanged and filter the
                // list; the call at the end does it once for both.
                const QSignalBlocker blocker(calendar);
                calendar->setSelectedDate(m_clock.today());
            }
        }
    }
    noticeElsewhere();
    applyFilters();
}

void LoanController::calendarsChanged()
{
    const LoanControls& c = m_controls;
    const auto [start, end] = **c.dateCalendars;
    // The end never stays before the start: with a start of 10 May, an end moved to 3 May goes to
    // 10 May, and a start moved past the end takes the end along. The blocker keeps this
    // correction from calling the method again.
    if (end->selectedDate() < start->selectedDate()) {
        const QSignalBlocker blocker(end);
        end->setSelectedDate(start->selectedDate());
    }
    noticeElsewhere();
    applyFilters();
}

// The selected cells belong to one loan's row, so the first gives it; 0 means that nothing is
// selected.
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
    const Loans::Outcome outcome = m_loans.deleteLoan(loanId);
    // Vanished calls for a full read, since the kept rows show a loan the base no longer has.
    // After a deletion that was made, only that loan is read; any other outcome changes nothing on
    // screen.
    if (outcome == Loans::Outcome::Vanished)
        refresh();
    else if (outcome == Loans::Outcome::Recorded)
        loanChanged(m_loans.changedLoan());
    else
        return;
    // The shown book may have lost its open loan: its banner and the lend button follow.
    if (const ShownLoan shown = shownBook ? shownBook() : ShownLoan{}; shown.bookId) {
        // After a deletion by the program only the loan state of the shown book is refreshed; a
        // vanished loan has the whole book shown again.
        if (outcome == Loans::Outcome::Recorded && showLoanState)
            showLoanState(shown.bookId);
        else if (showBook)
            showBook(shown.bookId);
    }
}

// Asks the base for the book by loan number, so a loan deleted since the list was read is noticed
// here.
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
    // Clearing the selection leaves the current row in place, so it is cleared apart; Enter then
    // has no loan to open until one is chosen again.
    m_controls.loanList->selectionModel()->clearCurrentIndex();
}

void LoanController::openBorrowers()
{
    // The same day serves the counts and every history opened from them, so they agree even if
    // midnight passes while the dialog is open.
    const QDate today = m_clock.today();
    const LoanLedger ledger(m_base, periodDays());
    const std::optional<std::vector<BorrowerSummary>> borrowers = ledger.borrowers(today);
    if (!borrowers) {
        m_dialogs.information(u"OVIDAL:Info"_s,
                              u"La liste des emprunteurs n'a pas pu être lue.\rCause: "_s + ledger.failure());
        return;
    }
    LoanHistoryDialog dialog(LoanHistoryDialog::Mode::Borrowers,
                             u"Emprunteurs: "_s + QString::number(borrowers->size()), m_controls.mainWindow);
    dialog.setBorrowers(*borrowers);
    // The callback borrows ledger, today and dialog. The first two are declared before the dialog
    // and so outlive it. A history that cannot be read is told inside the dialog, which stays open
    // for another choice.
    dialog.borrowerChosen = [&](const QString& name) {
        if (const auto history = ledger.borrowerHistory(name))
            dialog.setHistory(*history, today);
        else
            dialog.setFailure(u"L'historique n'a pas pu être lu: "_s + ledger.failure());
    };
    m_dialogs.exec(dialog);
}

void LoanController::openBookHistory()
{
    const ShownLoan shown = shownBook ? shownBook() : ShownLoan{};
    // With no book shown there is no history to open, and nothing is said.
    if (!shown.bookId)
        return;
    const QDate today = m_clock.today();
    const LoanLedger ledger(m_base, periodDays());
    const std::optional<std::vector<DueLoan>> history = ledger.bookHistory(shown.bookId);
    if (!history) {
        m_dialogs.information(u"OVIDAL:Info"_s,
                              u"L'historique des prêts n'a pas pu être lu.\rCause: "_s + ledger.failure());
        return;
    }
    LoanHistoryDialog dialog(LoanHistoryDialog::Mode::Book, m_controls.bookTitleLabel->text(), m_controls.mainWindow);
    dialog.setHistory(*history, today);
    m_dialogs.exec(dialog);
}

// Exports every open loan, whatever filters the list has. The loans are read before the file is
// asked for, so a failed read is told without making the user choose a name.
void LoanController::exportCalendar()
{
    const LoanLedger ledger(m_base, periodDays());
    const std::optional<std::vector<DueLoan>> loans = ledger.openLoans();
    if (!loans) {
        m_dialogs.information(u"OVIDAL:Info"_s, u"Les prêts n'ont pas pu être lus, rien n'a été exporté.\rCause: "_s +
                                                    ledger.failure());
        return;
    }
    const QString path = m_dialogs.saveFile(u"Exporter les dates de retour"_s, u"prets.ics"_s,
                                            u"Agenda iCalendar (*.ics)|*.ics"_s);
    if (path.isEmpty()) {
        m_dialogs.information(u"Information"_s, u"La sélection du fichier a été annulée."_s);
        return;
    }
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure on the way
    // leaves an existing file of that name as it was.
    QSaveFile file(path);
    // The three steps run in this order and the first that fails ends the export; commit also
    // reports an error met while writing.
    if (!file.open(QIODevice::WriteOnly) || file.write(CalendarExport::document(*loans, m_clock.now())) < 0 ||
        !file.commit()) {
        m_dialogs.information(u"OVIDAL:Info"_s, u"Le fichier "_s + path + u" n'a pas pu être écrit.\rCause: "_s +
                                                    file.errorString());
        return;
    }
    m_dialogs.information(u"OVIDAL:Info"_s, u"Les dates de retour de "_s + QString::number(loans->size()) +
                                                u" prêt(s) en cours ont été exportées dans "_s +
                                                QFileInfo(path).fileName() + u'.');
}
