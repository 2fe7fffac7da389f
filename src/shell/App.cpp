/*
 * Builds the windows and controllers and joins them by callbacks, so that a change made in one
 * place reaches the other views. Opening a base runs fillLists, which reads the lists and makes
 * that state the reference for later checks. Another program's commit is noticed by checkElsewhere
 * and ends in applyReread, either directly or through a worker whose rows are accepted only if
 * they are still current. While the entry window is visible, m_rereadPending holds such a reread
 * back. buildWindows has to run before the methods that use the main window or the browser without
 * testing them.
 */
#include "shell/App.h"

#include "documents/DocumentFolder.h"
#include "documents/PrintController.h"
#include "documents/PrintWindow.h"
#include "lending/DueDates.h"
#include "store/Clock.h"
#include "store/StartupTrace.h"
#include "loans/LoanController.h"
#include "loans/LoanWindow.h"
#include "shell/Browser.h"
#include "dialogs/Dialogs.h"
#include "shell/EntryController.h"
#include "shell/EntryWindow.h"
#include "shell/LayoutController.h"
#include "shell/MainWindow.h"
#include "info/InfoController.h"
#include "shell/PreferencesController.h"
#include "tools/ExchangeController.h"
#include "backup/AutomaticCopies.h"
#include "catalogue/BookListPrefetch.h"
#include "catalogue/RecordListModel.h"
#include "tools/CopiesController.h"
#include "tools/StatisticsController.h"
#include "kit/RecordListView.h"
#include "kit/Resources.h"
#include "kit/StepProgress.h"
#include "kit/Widgets.h"

#include <QCalendarWidget>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>
#include <memory>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
// An entry of the bases list shows the name as its text and keeps the full path under this role.
constexpr int baseEntryPathRole = Qt::UserRole;

// A window of its own, built hidden when first opened.
template <class Window, class... Parent>
std::unique_ptr<Window> hiddenWindow(Parent*... parent)
{
    // The parameter pack lets one helper make both the windows without a parent and the loan
    // window, which gets the main window.
    auto window = std::make_unique<Window>(parent...);
    window->hide();
    return window;
}

// The pointers stay the main window's own: the result can be used only as long as w lives.
LoanControls loanControls(MainWindow& w)
{
    return {.mainWindow = &w,
            .tabs = w.tabs,
            .loansPage = w.loansPage,
            .versionLine = w.versionLine,
            .bookTitleLabel = w.bookTitleLabel,
            .lendButton = w.lendButton,
            .allLoansOption = w.allLoansOption,
            .openLoansOption = w.openLoansOption,
            .dateRangeOption = w.dateRangeOption,
            .overdueOption = w.overdueOption,
            .startLabel = w.startLabel,
            .endLabel = w.endLabel,
            .dateCalendars = &w.dateCalendars,
            .loanList = w.loanList,
            .loanModel = w.loanModel,
            .titleFilterField = w.titleFilterField,
            .borrowerFilterField = w.borrowerFilterField,
            .loanCountLabel = w.loanCountLabel,
            .deleteLoanButton = w.deleteLoanButton,
            .borrowersButton = w.borrowersButton,
            .calendarExportButton = w.calendarExportButton,
            .bookHistoryButton = w.bookHistoryButton};
}
} // namespace

// Only sets up callbacks; the windows come with buildWindows. A base may therefore be opened while
// m_browser and m_loanController are still null, which is why the code reached from here tests
// them. An empty preferencesPath selects the default Preferences.
App::App(Dialogs& dialogs, Clock& clock, const QString& settingsPath, const QString& preferencesPath)
    : m_dialogs(dialogs), m_clock(clock), m_settings(settingsPath),
      m_preferences(preferencesPath.isEmpty() ? std::make_unique<Preferences>()
                                              : std::make_unique<Preferences>(preferencesPath)),
      m_baseOperations(m_base, m_settings, dialogs)
{
    // A deleted book's due dates go with its loans, in the same transaction.
    m_bookDeletion.alsoDelete = &DueDates::forgetBook;
    // Returning false tells the opener that the lists could not be read. In that case the lines
    // after the test do not run, and the watcher is not settled on a base that was not read.
    m_baseOperations.opener().fillLists = [this] {
        // A book list read ahead serves the first opening only, and only for its own base.
        const std::unique_ptr<BookListPrefetch> booksAhead = std::move(m_booksAhead);
        // Stays empty when nothing was read ahead. Otherwise it refers to the local booksAhead, so
        // it may be called only during this refresh and must not be kept.
        std::function<std::optional<RecordRows>()> takeBooks;
        if (booksAhead)
            takeBooks = [&booksAhead, path = m_base.path()] {
                std::optional<RecordRows> rows = booksAhead->take(path);
                StartupTrace::mark(rows ? "book list read ahead" : "book list not read ahead");
                return rows;
            };
        if (m_browser && !m_browser->refreshAllLists(takeBooks))
            return false;
        refreshLoans();
        // Nothing of the previous base stays on view.
        if (m_browser) {
            m_browser->showBook(0);
            m_browser->clearSecondaryLists();
        }
        // What was just read is the base as it stands.
        m_watcher.settle();
        // A reread that was waiting is no longer needed, since the whole base has just been read.
        m_rereadPending = false;
        // A worker may already have queued its lists for the previous state. The new number makes
        // listsRead drop them, which destroying the reader alone would not do.
        ++m_readerGeneration;
        m_listsReader.reset();
        return true;
    };
    m_baseOperations.baseSwitched = [this] { showBaseLabels(); };
    m_baseOperations.basesListed = [this](const QList<BaseEntry>& entries) { showBasesList(entries); };
    m_baseOperations.basesFolderChanged = [this] { showBaseLabels(); };
    m_baseOperations.endProgram = [this] { endProgram(); };
}

App::~App()
{
    // The hooks are emptied before the members are destroyed, so that a late write cannot call
    // into an object that is already gone.
    m_base.beforeWrite = nullptr;
    m_base.beforeWriteAction = nullptr;
    // The dialogs object belongs to the caller and may outlive this one; it must not keep a
    // pointer to a main window about to be destroyed.
    m_dialogs.setParentWindow(nullptr);
}

// The order of construction matters: the browser takes the main window, the controllers take the
// browser or the main window's controls, and applySearchMode needs the browser and the loan
// controller. The entry, print and loan windows only get their recipe here.
void App::buildWindows()
{
    // A second call must do nothing, or each button would be connected twice and act twice per
    // click.
    if (m_main)
        return;
    m_entry.setMake([] { return hiddenWindow<EntryWindow>(); });
    m_entry.whenBuilt([this](EntryWindow& entry) { connectEntryWindow(entry); });
    m_main = std::make_unique<MainWindow>();
    m_main->hide();
    StartupTrace::mark("main window");
    m_print.setMake([] { return hiddenWindow<PrintWindow>(); });
    m_print.whenBuilt([this](PrintWindow& print) { connectPrintWindow(print); });
    m_loan.setMake([this] { return hiddenWindow<LoanWindow>(m_main.get()); });
    m_dialogs.setParentWindow(m_main.get());
    m_browser = std::make_unique<Browser>(*m_main, m_entry, m_queries);
    m_entryController =
        std::make_unique<EntryController>(*m_main, m_entry, m_base, m_queries, *m_browser, m_dialogs, m_clock);
    m_entryController->saved = [this](bool listsRead, qint64 bookId) { afterWrite(listsRead, bookId); };
    m_loanController = std::make_unique<LoanController>(m_loan, loanControls(*m_main), m_base, m_dialogs, m_clock);
    // The shown book is looked up at each call, so the loan controller works on the one on view at
    // that moment and not on a copy kept from earlier.
    m_loanController->shownBook = [this] {
        const ShownBook& shown = m_browser->shownBook();
        return ShownLoan{shown.id, shown.lent, shown.borrower, shown.loanDate};
    };
    m_loanController->showBook = [this](qint64 id) { m_browser->showBook(id); };
    m_loanController->showLoanState = [this](qint64 id) { m_browser->showLoanState(id); };
    m_loanController->goToBook = [this](qint64 id) { m_browser->goToBook(id); };
    m_loanController->loanPeriodDays = [this] { return m_preferences->loanPeriodDays(); };
    m_browser->dueWording = [this](qint64 loanId, qint64 loanDate) {
        SQLite::Database* db = m_base.db();
        if (!db)
            return QString();
        try {
            // A stored due date wins. Without one it is worked out from the loan date and the
            // period set in the preferences now, so changing that period moves the due date of
            // such loans and leaves the stored ones alone.
            const std::optional<qint64> stored = DueDates::read(*db, loanId);
            return DueDates::bannerWording(
                stored.value_or(DueDates::byDefault(loanDate, m_preferences->loanPeriodDays())), m_clock.today());
        } catch (const SQLite::Exception&) {
            // Without its due date the banner says what it always said.
            return QString();
        }
    };
    // Templates, "impprov.html" and the donation page are written in one folder.
    const QString documentFolder = DocumentFolder::current();
    // Kept for connectPrintWindow, which runs later, when the print window is first built.
    m_documentFolder = documentFolder;
    m_layoutController = std::make_unique<LayoutController>(*m_main, m_entry, m_print);
    m_infoController = std::make_unique<InfoController>(*m_main, *m_main->aboutButton, documentFolder);
    m_preferencesController = std::make_unique<PreferencesController>(*m_preferences, m_dialogs);
    connect(m_main->preferencesButton, &QPushButton::clicked, this,
            [this] { m_preferencesController->open(m_main.get()); });
    m_loanController->checkElsewhere = [this] { checkElsewhere(); };
    m_entryController->checkElsewhere = [this] { checkElsewhere(); };
    m_exchangeController = std::make_unique<ExchangeController>(m_base, m_dialogs, *m_preferences);
    // An import can touch books, authors and publishers at once, so the lists are read again whole
    // and the loans are marked for rereading.
    m_exchangeController->booksImported = [this] {
        refreshAllLists();
        refreshLoans();
    };
    connect(m_main->importButton, &QPushButton::clicked, this, [this] { m_exchangeController->openImport(m_main.get()); });
    connect(m_main->exportButton, &QPushButton::clicked, this, [this] { m_exchangeController->exportBooks(m_main.get()); });
    m_copiesController = std::make_unique<CopiesController>(m_base, m_dialogs, m_clock);
    // Reopening takes the same path as any opening of the current base: the lists are filled, the
    // labels set and the day's copy prepared again.
    m_copiesController->reopenBase = [this] { return openCurrentBase(); };
    // The day's automatic copy is made in the background once a base is open, and kept, waited for or made again
    // at the first write of the day; a failure is told once the write is done.
    m_automaticCopies = std::make_unique<AutomaticCopies>(m_copiesController->backups(), m_clock);
    m_automaticCopies->attach(
        m_base,
        [this] {
            // The progress is shared because a callback can be copied: the copies then report to
            // one StepProgress, which goes when the last of them does.
            auto progress = std::make_shared<StepProgress>(
                m_main.get(), u"Ovidal tesk:Info"_s,
                u"Copie de sécurité automatique de la base « %1 »…"_s.arg(m_base.name()));
            return Progress([progress](qint64 done, qint64 total) { return progress->step(done, total); });
        },
        [this](const QString& failure) {
            // The zero timer lets the current call finish and shows the message from the event
            // loop. The text is captured by value, as the reference would no longer be valid by
            // then.
            QTimer::singleShot(0, this, [this, failure] {
                m_dialogs.information(u"Ovidal tesk:Info"_s,
                                      failure + u"\rLa copie automatique sera tentée de nouveau demain."_s);
            });
        });
    // The copies of a renamed base follow it.
    m_baseOperations.baseRenamed = [this](const QString& from, const QString& to) {
        const QStringList kept = m_copiesController->backups().followRename(from, to);
        if (!kept.isEmpty())
            m_dialogs.information(u"Ovidal tesk:Info"_s,
                                  u"Ces copies de sécurité n'ont pas pu prendre le nouveau nom de la base ; elles "
                                  u"restent sous l'ancien :\r"_s +
                                      kept.join(u'\r'));
    };
    m_baseOperations.opener().opened = [this] {
        // What was prepared for the previous base is dropped first; in the other order the new
        // preparation would be dropped with it.
        m_automaticCopies->drop();
        m_automaticCopies->prepare(m_base.path());
    };
    connect(m_main->backupButton, &QPushButton::clicked, this, [this] { m_copiesController->saveNow(m_main.get()); });
    connect(m_main->copiesButton, &QPushButton::clicked, this, [this] { m_copiesController->open(m_main.get()); });
    // The print controller does not exist yet; it gets the mode in connectPrintWindow.
    applySearchMode();
    m_preferencesController->searchModeChanged = [this] { applySearchMode(); };
    // The statistics follow every write, of this program or another, while their window is shown.
    m_statisticsController =
        std::make_unique<StatisticsController>(m_base, *m_preferences, m_dialogs, m_clock, m_main.get());
    connect(m_main->statisticsButton, &QPushButton::clicked, m_statisticsController.get(),
            &StatisticsController::open);
    connect(this, &App::catalogueChangedElsewhere, m_statisticsController.get(), &StatisticsController::refresh);
    connectMainWindow();
    // printController() is called at the click, not now, so the print window is not built before
    // it is wanted.
    connect(m_main->printButton, &QPushButton::clicked, this, [this] { printController().open(); });

    // The activation of the main window, a change of tab and the timer below are the moments at
    // which changes of other programs are looked for without any action on the data.
    m_main->installEventFilter(this);
    connect(m_main->tabs, &QTabWidget::currentChanged, this, [this] { checkElsewhere(); });
    m_idleCheck.setInterval(idleCheckMs);
    connect(&m_idleCheck, &QTimer::timeout, this, [this] {
        checkElsewhere();
        // A new day while the base is open: its copy is prepared.
        if (m_base.isOpen())
            m_automaticCopies->prepare(m_base.path());
    });
    m_idleCheck.start();
    // A base opened before the windows were built did not run the opened callback set above, so
    // its copy is prepared here.
    if (m_base.isOpen())
        m_automaticCopies->prepare(m_base.path());
}

// Only observes: the event goes on to its receiver whichever branch was taken. built() gives null
// until the entry window exists, which matches no watched object.
bool App::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_main.get() && event->type() == QEvent::WindowActivate)
        checkElsewhere();
    else if (watched == m_entry.built() && event->type() == QEvent::Hide && m_rereadPending)
        // After the entry window's own save or cancel has updated the lists.
        QTimer::singleShot(0, this, [this] {
            // Both conditions are tested again when the timer fires: the entry window may have
            // been shown again, or an opening may have read everything meanwhile.
            if (m_rereadPending && !entryVisible())
                rereadElsewhereChanges();
        });
    return QObject::eventFilter(watched, event);
}

// Tells whether another program changed the base, also when the reread is put off because the
// entry window is visible. Callers that need an entry selected in a list take it before calling,
// since a reread can rebuild that list.
bool App::checkElsewhere()
{
    if (!m_browser || m_watcher.check() != DataVersionWatcher::Check::Changed)
        return false;
    if (entryVisible())
        m_rereadPending = true;
    else
        rereadElsewhereChanges();
    return true;
}

// Chooses the way to reread by the size of the book list on view: from m_backgroundRereadFrom rows
// on a worker reads, below that the lists are read at once.
void App::rereadElsewhereChanges()
{
    m_rereadPending = false;
    const auto* books = qobject_cast<const RecordListModel*>(m_main->bookList->model());
    // Reset here and not in startListsReader, which listsRead calls for each restart: there the
    // count would never reach its limit.
    m_readerRestarts = 0;
    if (m_base.db() && books && qsizetype(books->rows().size()) >= m_backgroundRereadFrom)
        startListsReader();
    else
        applyReread(std::nullopt);
}

namespace {
// Commits that keep coming during the worker's reads: the lists are then read on the window's thread.
constexpr int maxReaderRestarts = 3;
} // namespace

// Notes the state of this program's connection, then starts the worker. The notes must come first:
// a write made while the worker reads raises the change count above the noted one, and listsRead
// then refuses the rows.
void App::startListsReader()
{
    m_listsReader.reset();
    const quint64 generation = ++m_readerGeneration;
    // Kept to recognise the connection later: another handle means that the base was closed or
    // changed meanwhile.
    m_readerConnection = m_base.db()->getHandle();
    m_readerOwnChanges = sqlite3_total_changes64(m_readerConnection);
    // Cleared before the reader is made, as its callback may set it at any moment from then on.
    m_listsArrived = false;
    m_listsReader = std::make_unique<MainListsReader>(m_base.path(), [this, generation](MainListsReader::Lists lists) {
        // The lists travel behind a shared pointer, so that the queued call copies a pointer and
        // not the rows.
        auto rows = std::make_shared<MainListsReader::Lists>(std::move(lists));
        m_listsArrived = true;
        // Queued, so that listsRead runs from this object's event loop and not inside the reader's
        // callback. It can thus destroy the reader, and the generation tells it whether the lists
        // are still wanted.
        QMetaObject::invokeMethod(
            this, [this, generation, rows] { listsRead(generation, std::move(*rows)); }, Qt::QueuedConnection);
    });
}

// Accepts the worker's lists only after a series of tests, from the cheapest to the decisive one.
// A result that is out of date is dropped, put off, or replaced by a new read.
void App::listsRead(quint64 generation, MainListsReader::Lists lists)
{
    // If reader 4 has queued its lists and a base is opened before they are handled, the
    // generation is already 5 and they are ignored.
    if (generation != m_readerGeneration)
        return;
    // The reader has done its work; the lists were handed over by value and do not depend on it.
    m_listsReader.reset();
    m_listsArrived = false;
    sqlite3* connection = m_base.db() ? m_base.db()->getHandle() : nullptr;
    if (connection != m_readerConnection)
        return; // another base was opened meanwhile, and read whole
    if (entryVisible()) {
        // Its edits stay; the lists are read again once it closes.
        m_rereadPending = true;
        return;
    }
    if (!lists.complete()) {
        // Read here, so that a failure is told.
        applyReread(std::nullopt);
        return;
    }
    // The rows are the base as it stands only when nobody committed since the worker began: neither another
    // program (the data version) nor this one (its own changes, already shown and not to be undone by older rows).
    const DataVersionWatcher::Check check = m_watcher.check();
    if (check != DataVersionWatcher::Check::Unchanged || sqlite3_total_changes64(connection) != m_readerOwnChanges) {
        // The first read may be followed by three restarts; when the fourth result is out of date
        // too, the count is 4 and the lists are read here. Either branch reads everything again,
        // so the change this check reported is not lost.
        if (++m_readerRestarts <= maxReaderRestarts)
            startListsReader();
        else
            applyReread(std::nullopt);
        return;
    }
    // complete() was tested above, so the three lists hold a value. They are passed by position:
    // books, authors, publishers.
    applyReread(std::array<RecordRows, 3>{std::move(*lists.books), std::move(*lists.authors),
                                          std::move(*lists.publishers)});
}

// Without lists the browser reads them itself. The loans and the listeners of the signal are
// brought up to date even when that fails, and the error is told last, so that an open message
// does not hold them up.
void App::applyReread(std::optional<std::array<RecordRows, 3>> lists)
{
    const bool read = m_browser->rereadAll(std::move(lists));
    refreshLoans();
    // The reread itself changed nothing; a commit made meanwhile shows at the next check.
    Q_EMIT catalogueChangedElsewhere();
    if (!read)
        reportReadError();
}

void App::readBookListAhead()
{
    // The path comes from the settings because the base itself is not open yet. A missing file
    // starts no helper; the normal opening then deals with it.
    const QString& path = m_settings.basePath;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        m_booksAhead = std::make_unique<BookListPrefetch>(path);
}

void App::endProgram()
{
    // QCoreApplication::exit has no effect while no event loop runs, so the wish to end is kept in
    // a flag as well.
    m_ended = true;
    QCoreApplication::exit(0);
}

void App::showBaseLabels()
{
    // A base can be opened or listed before the windows exist; there is then nothing to write on.
    if (!m_main)
        return;
    m_main->basePathLabel->setText(m_settings.basePath);
    m_main->basesFolderLabel->setText(m_settings.basesFolder);
    m_main->baseNameLine->setText(QStringLiteral("Base actuelle: ") + m_base.name());
    m_main->versionLine->setText(m_base.versionLine());
}

void App::showBasesList(const QList<BaseEntry>& entries)
{
    if (!m_main)
        return;
    QListWidget* list = m_main->basesList;
    // Deletes the items, so no pointer to an entry may be kept across a new listing.
    list->clear();
    for (const BaseEntry& entry : entries) {
        auto* item = new QListWidgetItem(entry.name, list);
        item->setData(baseEntryPathRole, entry.path);
    }
}

std::optional<BaseEntry> App::selectedBase() const
{
    // Qt can keep a current item that is not selected; such an entry does not count as the user's
    // choice.
    const QListWidgetItem* item = m_main->basesList->currentItem();
    if (!item || !item->isSelected())
        return std::nullopt;
    return BaseEntry{item->text(), item->data(baseEntryPathRole).toString()};
}

void App::applySearchMode()
{
    const Preferences::SearchMode mode = m_preferences->searchMode();
    m_browser->setSearchMode(mode);
    // Any mode but Exact makes the loan filters compare folded text.
    m_loanController->setFoldedFilters(mode != Preferences::SearchMode::Exact);
    // Before the print window is built there is no controller to tell.
    if (m_printController)
        m_printController->setSearchMode(mode);
}

void App::refreshAllLists()
{
    if (m_browser && !m_browser->refreshAllLists())
        reportReadError();
}

// Opens the base named in the settings. The lists are filled by fillLists during open(), which
// also takes over m_booksAhead; what is left for this method is the labels.
bool App::openCurrentBase()
{
    const bool opened = m_baseOperations.opener().open(m_settings.basePath);
    // An opening that failed before its lists were read lets the helper's read lock go before the user is asked
    // for another base.
    m_booksAhead.reset();
    if (!opened)
        return false;
    showBaseLabels();
    return true;
}

void App::refreshClassification()
{
    if (m_browser && !m_browser->refreshClassification())
        reportReadError();
}

void App::refreshLoans()
{
    // Only marks the loans as out of date; the loan controller decides when to read them.
    if (m_loanController)
        m_loanController->invalidate();
}

void App::connectMainWindow()
{
    MainWindow* w = m_main.get();
    connect(w, &MainWindow::closeRequested, this, &App::endProgram);

    BaseOperations& ops = m_baseOperations;
    connect(w->changeBaseButton, &QPushButton::clicked, this, [&ops] { ops.chooseBaseFile(); });
    connect(w->changeFolderButton, &QPushButton::clicked, this, [&ops] { ops.changeBasesFolder(); });
    connect(w->createBaseButton, &QPushButton::clicked, this, [&ops] { ops.createWithFileDialog(); });
    connect(w->createBaseInFolderButton, &QPushButton::clicked, this, [&ops] { ops.createInBasesFolder(); });
    connect(w->baseDeleteButton, &QPushButton::clicked, this, [this] { m_baseOperations.deleteBase(selectedBase()); });
    connect(w->baseRenameButton, &QPushButton::clicked, this, [this] { m_baseOperations.renameBase(selectedBase()); });
    Classification& c = m_classification;
    // The buttons that change the classification first look for changes of other programs, so that
    // the action starts from the base as it is now.
    connect(w->categoryAddButton, &QPushButton::clicked, this, [this, &c] {
        checkElsewhere();
        c.addCategory();
    });
    connect(w->categoryRenameButton, &QPushButton::clicked, this,
            [this, &c, w] {
                // Taken before checkElsewhere, whose reread can rebuild the list and lose the
                // selection: the action stays on the entry the user saw when clicking. The other
                // rename and delete buttons below keep this order.
                const auto entry = selectedEntry(w->categoryList);
                checkElsewhere();
                c.renameCategory(entry);
            });
    connect(w->categoryDeleteButton, &QPushButton::clicked, this,
            [this, &c, w] {
                const auto entry = selectedEntry(w->categoryList);
                checkElsewhere();
                c.deleteCategory(entry);
            });
    connect(w->subCategoryAddButton, &QPushButton::clicked, this, [this, &c, w] {
        const auto category = selectedEntry(w->categoryList);
        checkElsewhere();
        // Unlike the category itself, the row is read after the check, because it has to fit the
        // list as it stands now.
        const int row = w->categoryList->currentRow();
        // The list may have been filled again by the addition, so the row is tested against its
        // present length; -1 means that no entry was current.
        if (c.addSubCategory(category) && row >= 0 && row < w->categoryList->count()) {
            // The category entry is selected again; the sub-category list stays empty until the user picks it.
            const QSignalBlocker blocker(w->categoryList);
            w->categoryList->setCurrentRow(row);
        }
    });
    connect(w->subCategoryRenameButton, &QPushButton::clicked, this,
            [this, &c, w] {
                const auto entry = selectedEntry(w->subCategoryList);
                checkElsewhere();
                c.renameSubCategory(entry);
            });
    connect(w->subCategoryDeleteButton, &QPushButton::clicked, this,
            [this, &c, w] {
                const auto entry = selectedEntry(w->subCategoryList);
                checkElsewhere();
                c.deleteSubCategory(entry);
            });
    connect(w->storageAddButton, &QPushButton::clicked, this, [this, &c] {
        checkElsewhere();
        c.addStorage();
    });
    connect(w->storageRenameButton, &QPushButton::clicked, this,
            [this, &c, w] {
                const auto entry = selectedEntry(w->storageList);
                checkElsewhere();
                c.renameStorage(entry);
            });
    connect(w->storageDeleteButton, &QPushButton::clicked, this,
            [this, &c, w] {
                const auto entry = selectedEntry(w->storageList);
                checkElsewhere();
                c.deleteStorage(entry);
            });
    connect(w->deleteButton, &QPushButton::clicked, this, &App::deleteSelectedBook);

    // Only a click or Enter on an entry switches; the list merely taking the focus does not.
    const auto selectBase = [this](QListWidgetItem* item) {
        // Name and path are copied out of the item before the call, as switching the base can list
        // the bases again and delete the item.
        m_baseOperations.selectInBasesList({item->text(), item->data(baseEntryPathRole).toString()});
    };
    connect(w->basesList, &QListWidget::itemClicked, this, selectBase);
    connect(w->basesList, &QListWidget::itemActivated, this, selectBase);
}

std::optional<Classification::Selected> App::selectedEntry(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    if (!item || !item->isSelected())
        return std::nullopt;
    return Classification::Selected{item->data(Qt::UserRole).toLongLong(), item->text()};
}

// Deletes the selected book, then updates only the rows of the records it was linked to, without
// reading the whole lists again.
void App::deleteSelectedBook()
{
    // The identifier is taken before the check for the same reason as the classification entries:
    // a reread can change the selection.
    const qint64 id = MainWindow::selectedId(m_main->bookList);
    if (!id)
        return;
    checkElsewhere();
    // The records the deletion may remove with the book, read while it is still stored.
    const BookView links = m_queries.bookLinks(id).value_or(BookView{});
    // Whatever the reason for which nothing was deleted, the views are left as they are.
    if (!m_bookDeletion.deleteBook(id))
        return;
    using Kind = Browser::Kind;
    // The authors and the publisher are updated with the book because the deletion may have
    // removed them too.
    const bool listsRead = m_browser->updateRecords({{Kind::Book, id},
                                                      {Kind::Author, links.authorId},
                                                      {Kind::Author, links.coAuthorId},
                                                      {Kind::Publisher, links.publisherId}});
    // The deleted book may still be on view; 0 shows none.
    m_browser->showBook(0);
    m_browser->clearSecondaryLists();
    afterWrite(listsRead, id);
}

// Last step after a saved entry or a deleted book. A bookId of 0 names no particular book, so all
// the loans are marked for rereading. A failed read is told only after the loans have been dealt
// with.
void App::afterWrite(bool listsRead, qint64 bookId)
{
    // The deleted or changed book's loans and title show in the loan list too.
    if (bookId && m_loanController)
        m_loanController->bookChanged(bookId);
    else
        refreshLoans();
    if (!listsRead)
        reportReadError();
}

void App::reportReadError()
{
    // A failed reread is told in the same words as an opening that found the base damaged.
    m_dialogs.information(BaseOpener::failureCaption(),
                          BaseOpener::failureText(CatalogueBase::OpenOutcome::Damaged, m_base.path()));
}

EntryWindow& App::entryWindow()
{
    return *m_entry;
}

LoanWindow& App::loanWindow()
{
    return *m_loan;
}

PrintWindow& App::printWindow()
{
    return *m_print;
}

PrintController& App::printController()
{
    // Called for its effect: building the print window runs connectPrintWindow, which makes
    // m_printController. Without this line the first call would dereference a null pointer.
    m_print.get();
    return *m_printController;
}

bool App::entryVisible() const
{
    // built() is used so that merely asking does not build the window.
    const EntryWindow* entry = m_entry.built();
    return entry && entry->isVisible();
}

// Runs when the entry window is built, and so can rely on its controls being there.
void App::connectEntryWindow(EntryWindow& entry)
{
    // The default pictures as the main window shows them.
    ui::showPicture(entry.coverView, Resources::defaultCover);
    ui::showPicture(entry.author.portraitView, Resources::defaultPortrait);
    ui::showPicture(entry.coAuthor.portraitView, Resources::defaultPortrait);
    // This lets eventFilter see the window being hidden and do the reread that waited for it.
    entry.installEventFilter(this);
    // Closing this window ends the whole program, as closing the main or the print window does.
    connect(&entry, &EntryWindow::closeRequested, this, &App::endProgram);
}

void App::connectPrintWindow(PrintWindow& print)
{
    print.booksToggle->setIcon(QIcon(Resources::picture(Resources::defaultCover)));
    print.authorsToggle->setIcon(QIcon(Resources::picture(Resources::defaultPortrait)));
    connect(&print, &PrintWindow::closeRequested, this, &App::endProgram);
    // Made here and not in buildWindows, because it needs the print window itself.
    m_printController = std::make_unique<PrintController>(*m_main, print, m_base, m_dialogs, m_documentFolder);
    // Worked out at each call, so that a print after midnight or after a change of the loan period
    // uses the present values.
    m_printController->overdueContext = [this] {
        return DataSetContext{m_clock.today(), m_preferences->loanPeriodDays()};
    };
    // applySearchMode could not reach this controller before it existed, so it starts with the
    // mode in force now.
    m_printController->setSearchMode(m_preferences->searchMode());
}
