#include "shell/App.h"

#include "documents/PrintWindow.h"
#include "loans/LoanWindow.h"
#include "shell/Browser.h"
#include "dialogs/Dialogs.h"
#include "shell/EntryController.h"
#include "shell/EntryWindow.h"
#include "shell/MainWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>

namespace {
constexpr int baseEntryPathRole = Qt::UserRole;
}

App::App(Dialogs& dialogs, Clock& clock, const QString& settingsPath)
    : m_dialogs(dialogs), m_clock(clock), m_settings(settingsPath), m_baseOperations(m_base, m_settings, dialogs)
{
    m_baseOperations.baseSwitched = [this] {
        showBaseLabels();
        refreshAllLists();
        refreshLoans();
    };
    m_baseOperations.basesListed = [this](const QList<BaseEntry>& entries) { showBasesList(entries); };
    m_baseOperations.basesFolderChanged = [this] { showBaseLabels(); };
    m_baseOperations.endProgram = [this] { endProgram(); };
}

App::~App()
{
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
    const QScopedValueRollback filling(m_fillingBasesList, true);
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
    if (m_browser)
        m_browser->refreshAllLists();
}

void App::refreshClassification()
{
    if (m_browser)
        m_browser->refreshClassification();
}

void App::refreshLoans()
{
    // Filled by the loan operations.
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

    connect(w->basesList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item && !m_fillingBasesList)
            m_baseOperations.switchBase(item->data(baseEntryPathRole).toString());
    });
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
    m_browser->updateRecords({{Kind::Book, id},
                              {Kind::Author, links.authorId},
                              {Kind::Author, links.coAuthorId},
                              {Kind::Publisher, links.publisherId}});
    m_browser->showBook(0);
    m_browser->clearSecondaryLists();
}

void App::connectEntryWindow()
{
    connect(m_entry.get(), &EntryWindow::closeRequested, this, &App::endProgram);
}

void App::connectPrintWindow()
{
    connect(m_print.get(), &PrintWindow::closeRequested, this, &App::endProgram);
}
