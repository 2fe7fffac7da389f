#include "shell/App.h"

#include "documents/DocumentFolder.h"
#include "documents/PrintController.h"
#include "documents/PrintWindow.h"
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
#include "backup/AutomaticCopies.h"
#include "tools/CopiesController.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {
constexpr int baseEntryPathRole = Qt::UserRole;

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
            .startLabel = w.startLabel,
            .startCalendar = w.startCalendar,
            .endLabel = w.endLabel,
            .endCalendar = w.endCalendar,
            .loanList = w.loanList,
            .loanModel = w.loanModel,
            .titleFilterField = w.titleFilterField,
            .borrowerFilterField = w.borrowerFilterField,
            .loanCountLabel = w.loanCountLabel,
            .deleteLoanButton = w.deleteLoanButton};
}
} // namespace

App::App(Dialogs& dialogs, Clock& clock, const QString& settingsPath, const QString& preferencesPath)
    : m_dialogs(dialogs), m_clock(clock), m_settings(settingsPath),
      m_preferences(preferencesPath.isEmpty() ? std::make_unique<Preferences>()
                                              : std::make_unique<Preferences>(preferencesPath)),
      m_baseOperations(m_base, m_settings, dialogs)
{
    m_baseOperations.opener().fillLists = [this] {
        if (m_browser && !m_browser->refreshAllLists())
            return false;
        refreshLoans();
        // Nothing of the previous base stays on view.
        if (m_browser) {
            m_browser->showBook(0);
            m_browser->clearSecondaryLists();
        }
        return true;
    };
    m_baseOperations.baseSwitched = [this] { showBaseLabels(); };
    m_baseOperations.basesListed = [this](const QList<BaseEntry>& entries) { showBasesList(entries); };
    m_baseOperations.basesFolderChanged = [this] { showBaseLabels(); };
    m_baseOperations.endProgram = [this] { endProgram(); };
}

App::~App()
{
    m_base.beforeWrite = nullptr;
    m_dialogs.setParentWindow(nullptr);
}

void App::buildWindows()
{
    if (m_main)
        return;
    m_entry = std::make_unique<EntryWindow>();
    m_entry->hide();
    m_main = std::make_unique<MainWindow>();
    m_main->hide();
    m_print = std::make_unique<PrintWindow>();
    m_print->hide();
    m_loan = std::make_unique<LoanWindow>(m_main.get());
    m_loan->hide();
    m_dialogs.setParentWindow(m_main.get());
    m_browser = std::make_unique<Browser>(*m_main, *m_entry, m_queries);
    m_entryController =
        std::make_unique<EntryController>(*m_main, *m_entry, m_base, m_queries, *m_browser, m_dialogs, m_clock);
    m_entryController->saved = [this](bool listsRead, qint64 bookId) { afterWrite(listsRead, bookId); };
    m_loanController = std::make_unique<LoanController>(*m_loan, loanControls(*m_main), m_base, m_dialogs, m_clock);
    m_loanController->shownBook = [this] {
        const ShownBook& shown = m_browser->shownBook();
        return ShownLoan{shown.id, shown.lent, shown.borrower, shown.loanDate};
    };
    m_loanController->showBook = [this](qint64 id) { m_browser->showBook(id); };
    m_loanController->goToBook = [this](qint64 id) { m_browser->goToBook(id); };
    // Templates, "impprov.html" and the donation page are written in one folder.
    const QString documentFolder = DocumentFolder::current();
    m_printController = std::make_unique<PrintController>(*m_main, *m_print, m_base, m_dialogs, documentFolder);
    m_layoutController = std::make_unique<LayoutController>(*m_main, *m_entry, *m_print);
    m_infoController = std::make_unique<InfoController>(*m_main, *m_main->aboutButton, documentFolder);
    m_preferencesController = std::make_unique<PreferencesController>(*m_preferences, m_dialogs);
    connect(m_main->preferencesButton, &QPushButton::clicked, this,
            [this] { m_preferencesController->open(m_main.get()); });
    m_copiesController = std::make_unique<CopiesController>(m_base, m_dialogs, m_clock);
    m_copiesController->reopenBase = [this] { return openCurrentBase(); };
    // The first write of a day to a base is preceded by an automatic copy; a failure is told once the write is done.
    m_automaticCopies = std::make_unique<AutomaticCopies>(m_copiesController->backups(), m_clock);
    m_base.beforeWrite = [this](const QString& path) {
        const QString failure = m_automaticCopies->beforeWrite(path, m_base.busyTimeout());
        if (failure.isEmpty())
            return;
        QTimer::singleShot(0, this, [this, failure] {
            m_dialogs.information(u"Ovidal tesk:Info"_s, failure + u"\rLa modification est enregistrée ; la copie "
                                                                   u"automatique sera tentée de nouveau demain."_s);
        });
    };
    connect(m_main->backupButton, &QPushButton::clicked, this, [this] { m_copiesController->saveNow(m_main.get()); });
    connect(m_main->copiesButton, &QPushButton::clicked, this, [this] { m_copiesController->open(m_main.get()); });
    connectMainWindow();
    connectEntryWindow();
    connectPrintWindow();
}

void App::endProgram()
{
    m_ended = true;
    QCoreApplication::exit(0);
}

void App::showBaseLabels()
{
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
    list->clear();
    for (const BaseEntry& entry : entries) {
        auto* item = new QListWidgetItem(entry.name, list);
        item->setData(baseEntryPathRole, entry.path);
    }
}

std::optional<BaseEntry> App::selectedBase() const
{
    const QListWidgetItem* item = m_main->basesList->currentItem();
    if (!item || !item->isSelected())
        return std::nullopt;
    return BaseEntry{item->text(), item->data(baseEntryPathRole).toString()};
}

void App::refreshAllLists()
{
    if (m_browser && !m_browser->refreshAllLists())
        reportReadError();
}

bool App::openCurrentBase()
{
    if (!m_baseOperations.opener().open(m_settings.basePath))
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
    connect(w->categoryAddButton, &QPushButton::clicked, this, [&c] { c.addCategory(); });
    connect(w->categoryRenameButton, &QPushButton::clicked, this,
            [&c, w] { c.renameCategory(selectedEntry(w->categoryList)); });
    connect(w->categoryDeleteButton, &QPushButton::clicked, this,
            [&c, w] { c.deleteCategory(selectedEntry(w->categoryList)); });
    connect(w->subCategoryAddButton, &QPushButton::clicked, this, [this, &c, w] {
        const int row = w->categoryList->currentRow();
        if (c.addSubCategory(selectedEntry(w->categoryList)) && row >= 0 && row < w->categoryList->count()) {
            // The category entry is selected again; the sub-category list stays empty until the user picks it.
            const QSignalBlocker blocker(w->categoryList);
            w->categoryList->setCurrentRow(row);
        }
    });
    connect(w->subCategoryRenameButton, &QPushButton::clicked, this,
            [&c, w] { c.renameSubCategory(selectedEntry(w->subCategoryList)); });
    connect(w->subCategoryDeleteButton, &QPushButton::clicked, this,
            [&c, w] { c.deleteSubCategory(selectedEntry(w->subCategoryList)); });
    connect(w->storageAddButton, &QPushButton::clicked, this, [&c] { c.addStorage(); });
    connect(w->storageRenameButton, &QPushButton::clicked, this,
            [&c, w] { c.renameStorage(selectedEntry(w->storageList)); });
    connect(w->storageDeleteButton, &QPushButton::clicked, this,
            [&c, w] { c.deleteStorage(selectedEntry(w->storageList)); });
    connect(w->deleteButton, &QPushButton::clicked, this, &App::deleteSelectedBook);

    // Only a click or Enter on an entry switches; the list merely taking the focus does not.
    const auto selectBase = [this](QListWidgetItem* item) {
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

void App::deleteSelectedBook()
{
    const qint64 id = MainWindow::selectedId(m_main->bookList);
    if (!id)
        return;
    // The records the deletion may remove with the book, read while it is still stored.
    const BookView links = m_queries.bookLinks(id).value_or(BookView{});
    if (!m_bookDeletion.deleteBook(id))
        return;
    using Kind = Browser::Kind;
    const bool listsRead = m_browser->updateRecords({{Kind::Book, id},
                                                      {Kind::Author, links.authorId},
                                                      {Kind::Author, links.coAuthorId},
                                                      {Kind::Publisher, links.publisherId}});
    m_browser->showBook(0);
    m_browser->clearSecondaryLists();
    afterWrite(listsRead, id);
}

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
    m_dialogs.information(BaseOpener::failureCaption(),
                          BaseOpener::failureText(CatalogueBase::OpenOutcome::Damaged, m_base.path()));
}

void App::connectEntryWindow()
{
    connect(m_entry.get(), &EntryWindow::closeRequested, this, &App::endProgram);
}

void App::connectPrintWindow()
{
    connect(m_print.get(), &PrintWindow::closeRequested, this, &App::endProgram);
    connect(m_main->printButton, &QPushButton::clicked, m_printController.get(), &PrintController::open);
}
