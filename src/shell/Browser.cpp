/*
 * Fills the main window's lists, detail panels, counters and classification widgets from the
 * catalogue queries, and runs the searches typed above the book, author and publisher lists.
 * Selection signals lead to the show methods, which read a record and fill its panel and secondary
 * lists; a click in a secondary list goes back through goToRecord to a main list and its tab.
 * m_lists keeps for each main list whether it was read, the search text in force and, during an
 * exact search, the whole list put aside. Filling or selecting by program fires the same signals
 * as a click, so such code holds m_selecting at true and the handlers then do nothing.
 */
#include "shell/Browser.h"

#include "catalogue/CatalogueQueries.h"
#include "catalogue/FoldedKeys.h"
#include "catalogue/Folding.h"
#include "catalogue/PictureCodec.h"
#include "catalogue/RecordListModel.h"
#include "kit/RecordListView.h"
#include "shell/EntryWindow.h"
#include "shell/MainWindow.h"
#include "kit/Widgets.h"
#include "store/StartupTrace.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTimer>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>

namespace {

// Role under which list and tree items carry their record id. Combo boxes filled with
// addItem(text, id) keep the id under the same role, as Qt::UserRole is the default there.
constexpr int idRole = Qt::UserRole;

// The cast is unchecked: a list passed here must have a RecordListModel set on it directly, with
// no proxy model in between.
RecordListModel* modelOf(RecordListView* list)
{
    return static_cast<RecordListModel*>(list->model());
}

// Replaces the rows without touching m_lists. For a main list the caller must keep its ListState
// in step, as search does.
void setRows(RecordListView* list, RecordRows rows)
{
    modelOf(list)->setRows(std::move(rows));
}

// A count that could not be read is shown as 0, just like an empty table.
QString countText(const QString& prefix, const std::optional<qint64>& count)
{
    return prefix + QString::number(count.value_or(0));
}

} // namespace

Browser::Browser(MainWindow& main, Deferred<EntryWindow>& entry, CatalogueQueries& queries)
    : m_main(main), m_entry(entry), m_queries(queries)
{
    connectMainWindow();
    // The entry window is built later than this object or not at all. Until then the combo fillers
    // return at once, so its combos are filled here from whatever m_storage and m_tree hold at
    // that moment.
    m_entry.whenBuilt([this](EntryWindow&) {
        fillStorageCombo();
        fillCategoryCombo();
    });
}

void Browser::connectMainWindow()
{
    MainWindow& w = m_main;
    connect(w.bookList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &Browser::onBookSelected);
    // An id of 0 is ignored, so clearing the selection leaves the last author on view.
    connect(w.authorList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (const qint64 id = MainWindow::selectedId(m_main.authorList); id && !m_selecting)
            showAuthor(id);
    });
    connect(w.publisherList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (const qint64 id = MainWindow::selectedId(m_main.publisherList); id && !m_selecting)
            showPublisher(id);
    });
    // Categories and sub-categories both carry their id in column 0 and go through the same call.
    // An emptied selection leaves the classification panel as it is.
    connect(w.categoryTree, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> items = m_main.categoryTree->selectedItems();
        if (!items.isEmpty() && !m_selecting)
            showClassification(items.first()->data(0, idRole).toLongLong());
    });
    // Each secondary list is paired with the kind of record it holds, which decides the main list
    // and the tab that a click leads to.
    const std::pair<RecordListView*, Kind> secondaryLists[] = {
        {w.authorBooksList, Kind::Book},           {w.publisherBooksList, Kind::Book},
        {w.classificationBookList, Kind::Book},    {w.publisherAuthorsList, Kind::Author},
        {w.classificationAuthorList, Kind::Author}, {w.classificationPublisherList, Kind::Publisher},
    };
    for (const auto& [list, kind] : secondaryLists) {
        // The init-captures copy list and kind: C++17 does not let a lambda capture structured
        // bindings by name, and the array they refer to is gone when this method returns.
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, list = list, kind = kind] {
            if (!m_selecting && !list->selectionModel()->selectedIndexes().isEmpty())
                goToRecord(kind, list);
        });
    }
    connect(w.bookSearchField, &QLineEdit::textChanged, this, &Browser::titleSearch);
    connect(w.authorSearchField, &QLineEdit::textChanged, this, &Browser::authorSearch);
    connect(w.publisherSearchField, &QLineEdit::textChanged, this, &Browser::publisherSearch);
    for (QLineEdit* field : {w.bookSearchField, w.authorSearchField, w.publisherSearchField})
        field->installEventFilter(this);
    connect(w.categoryList, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> items = m_main.categoryList->selectedItems();
        if (!items.isEmpty() && !m_selecting)
            fillSubCategories(m_main.subCategoryList, items.first()->data(idRole).toLongLong());
    });
}

// Entering or leaving a search field runs its search again, which brings back the filter after
// showFullLists has lifted it while the text stayed in the field. With an unchanged text and mode
// on a loaded list, search only clears the selection. The event is passed on, so the field still
// handles its focus.
bool Browser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (watched == m_main.bookSearchField)
            titleSearch(m_main.bookSearchField->text());
        else if (watched == m_main.authorSearchField)
            authorSearch(m_main.authorSearchField->text());
        else if (watched == m_main.publisherSearchField)
            publisherSearch(m_main.publisherSearchField->text());
    }
    return QObject::eventFilter(watched, event);
}

void Browser::onBookSelected()
{
    if (m_selecting)
        return;
    const qint64 id = m_main.selectedBookId();
    // With nothing selected the book on view stays. An id of 0 that comes from a selected row goes
    // on to showBook.
    if (!id && m_main.bookList->selectionModel()->selectedIndexes().isEmpty())
        return;
    {
        // The old author and publisher are deselected silently; on the Books tab showBook then
        // selects those of the new book.
        const QScopedValueRollback guard(m_selecting, true);
        m_main.authorList->clearSelection();
        m_main.publisherList->clearSelection();
    }
    showBook(id);
}

RecordListView* Browser::listOf(Kind kind) const
{
    switch (kind) {
    case Kind::Book: return m_main.bookList;
    case Kind::Author: return m_main.authorList;
    case Kind::Publisher: return m_main.publisherList;
    }
    // Reached only by a value outside the enumeration. With no default label above, a compiler can
    // warn when a Kind is added and not handled.
    return m_main.bookList;
}

namespace {

CatalogueQueries::MainList mainList(Browser::Kind kind)
{
    switch (kind) {
    case Browser::Kind::Book: return CatalogueQueries::MainList::Books;
    case Browser::Kind::Author: return CatalogueQueries::MainList::Authors;
    case Browser::Kind::Publisher: return CatalogueQueries::MainList::Publishers;
    }
    return CatalogueQueries::MainList::Books;
}

// For loops in which the order of the lists does not matter. refreshLists needs the books last and
// names its own order.
constexpr Browser::Kind mainKinds[] = {Browser::Kind::Book, Browser::Kind::Author, Browser::Kind::Publisher};

// Compares position by position, so the same rows in another order count as different.
bool sameRows(const RecordRows& a, const RecordRows& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a.id(i) != b.id(i) || a.utf8(i) != b.utf8(i))
            return false;
    }
    return true;
}

bool sameTree(const std::vector<CategoryNode>& a, const std::vector<CategoryNode>& b)
{
    // The form of std::equal with both end iterators gives false for trees of different length
    // instead of reading past the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const CategoryNode& x, const CategoryNode& y) {
        return x.idc == y.idc && x.text == y.text && x.subCategories == y.subCategories;
    });
}

} // namespace

// Puts a freshly read whole list into the model and drops any search on it. When readAhead is
// empty, whether none was made or it failed, the list is read here. After a failed read the list
// is empty and not loaded, so later searches go to the database queries.
bool Browser::reloadList(Kind kind, std::optional<RecordRows> readAhead)
{
    ListState& state = m_lists[static_cast<int>(kind)];
    RecordListModel* model = modelOf(listOf(kind));
    // The rows shown are let go before the new ones are read, so that the two are never held together.
    RecordRows shown = model->replaceRows({});
    // During an exact search the model holds only the hits, so the previous whole list is the one
    // put aside; otherwise it is the one just taken from the model. The query gets it as a
    // pointer, so it must live until the read is done.
    RecordRows previous = state.full ? std::move(*state.full) : std::move(shown);
    shown = RecordRows{};
    state.full.reset();
    // Without this, search would take the old text as still applied and leave the new list
    // unfiltered.
    state.filter.clear();
    std::optional<RecordRows> rows =
        readAhead ? std::move(readAhead) : m_queries.list(mainList(kind), &previous);
    previous = RecordRows{};
    state.loaded = rows.has_value();
    if (rows)
        model->setRows(std::move(*rows));
    return state.loaded;
}

bool Browser::refreshAllLists(const std::function<std::optional<RecordRows>()>& booksReadAhead)
{
    // Only the book list can come from the helper; the others get nullopt and are read by
    // reloadList. Capturing by reference is enough, because refreshLists calls the function before
    // it returns.
    return refreshLists([&booksReadAhead](Kind kind) -> std::optional<RecordRows> {
        if (kind == Kind::Book && booksReadAhead)
            return booksReadAhead();
        return std::nullopt;
    });
}

// Reads all lists, the storage places and the category tree anew, and drops searches and
// selections. What could be read is shown even when the result is false.
bool Browser::refreshLists(const std::function<std::optional<RecordRows>(Kind)>& readAhead)
{
    MainWindow& w = m_main;
    const QScopedValueRollback guard(m_selecting, true);

    // The book list last, so that a helper reading it ahead has the time of the others.
    bool read = true;
    for (const Kind kind : {Kind::Author, Kind::Publisher, Kind::Book}) {
        // reloadList stands left of the && so that one failed list does not keep the next ones
        // from being read.
        read = reloadList(kind, readAhead(kind)) && read;
        StartupTrace::mark(kind == Kind::Book ? "book list" : kind == Kind::Author ? "author list" : "publisher list");
    }

    m_storage = m_queries.storageList();
    fillStorage();
    m_tree = m_queries.categoryTree();
    fillCategories();
    // The categories were just filled anew with none selected, so the sub-categories of the former
    // one must not stay.
    w.subCategoryList->clear();
    if (EntryWindow* entry = m_entry.built())
        entry->subCategoryCombo->clear();

    const CatalogueCounts counts = countsOfLists();
    showCounts(counts);
    StartupTrace::mark("classification and counts");
    // The folded keys of the new rows are built in the background once what follows the refresh is on view.
    QTimer::singleShot(0, this, &Browser::prepareSearchKeys);
    return read && m_storage && m_tree && counts.books && counts.authors && counts.publishers && counts.categories;
}

namespace {

// 0 stands for "nothing selected"; selectItemById takes it as such and selects nothing.
qint64 selectedItemId(const QListWidget* list)
{
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? 0 : items.first()->data(idRole).toLongLong();
}

bool selectItemById(QListWidget* list, qint64 id)
{
    for (int row = 0; id && row < list->count(); ++row) {
        if (list->item(row)->data(idRole).toLongLong() == id) {
            list->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

// The tree entry of a category or a sub-category, by its level and id.
QTreeWidgetItem* treeItem(QTreeWidget* tree, qint64 id, bool subCategory)
{
    for (int top = 0; top < tree->topLevelItemCount(); ++top) {
        QTreeWidgetItem* item = tree->topLevelItem(top);
        if (!subCategory && item->data(0, idRole).toLongLong() == id)
            return item;
        for (int child = 0; subCategory && child < item->childCount(); ++child)
            if (item->child(child)->data(0, idRole).toLongLong() == id)
                return item->child(child);
    }
    return nullptr;
}

} // namespace

// Reads everything again while keeping the user's place: it notes searches, selections and the
// shown book by id, refreshes, then puts back what still exists. Ids are used because row numbers
// may have changed.
bool Browser::rereadAll(std::optional<std::array<RecordRows, 3>> readAhead)
{
    MainWindow& w = m_main;
    qint64 selected[3] = {};
    QString filters[3];
    // Must come before refreshLists, which empties the models and clears the filters.
    for (const Kind kind : mainKinds) {
        selected[static_cast<int>(kind)] = MainWindow::selectedId(listOf(kind));
        filters[static_cast<int>(kind)] = m_lists[static_cast<int>(kind)].filter;
    }
    const qint64 category = selectedItemId(w.categoryList);
    const qint64 subCategory = selectedItemId(w.subCategoryList);
    const qint64 storage = selectedItemId(w.storageList);
    const QList<QTreeWidgetItem*> treeSelection = w.categoryTree->selectedItems();
    const bool classificationShown = !treeSelection.isEmpty();
    const qint64 classification = classificationShown ? treeSelection.first()->data(0, idRole).toLongLong() : 0;
    // Only a sub-category has a parent item; the level is needed to find the entry in the rebuilt
    // tree.
    const bool classificationIsSub = classificationShown && treeSelection.first()->parent();
    const qint64 shown = m_shown.id;

    bool read = refreshLists([&readAhead](Kind kind) -> std::optional<RecordRows> {
        if (!readAhead)
            return std::nullopt;
        // Moving out of the array is possible because refreshLists asks once for each kind.
        return std::move((*readAhead)[static_cast<int>(kind)]);
    });
    {
        const QScopedValueRollback guard(m_selecting, true);
        for (const Kind kind : mainKinds) {
            const int k = static_cast<int>(kind);
            // The search goes before the selection: it changes the rows and drops what was
            // selected. A record that is no longer in the list, or is hidden by the filter, is
            // simply not selected.
            if (!filters[k].isEmpty())
                search(kind, filters[k]);
            if (selected[k])
                selectById(listOf(kind), selected[k]);
        }
        selectItemById(w.storageList, storage);
        if (selectItemById(w.categoryList, category)) {
            // refreshLists emptied the sub-category list, and its usual filling on a category
            // selection is held off by m_selecting, so it is filled by hand before an entry is
            // looked for.
            fillSubCategories(w.subCategoryList, category);
            selectItemById(w.subCategoryList, subCategory);
        }
        if (QTreeWidgetItem* item = treeItem(w.categoryTree, classification, classificationIsSub)) {
            w.categoryTree->setCurrentItem(item);
            if (item->parent())
                item->parent()->setExpanded(true);
        }
    }
    // A classification that is gone empties the secondary lists of authors and publishers too; the
    // last steps of this method fill those again for an author or publisher still selected.
    if (classificationShown) {
        if (treeItem(w.categoryTree, classification, classificationIsSub))
            showClassification(classification);
        else
            clearSecondaryLists();
    }
    if (shown && m_queries.bookLinks(shown)) {
        showBook(shown);
    } else if (shown) {
        // The shown book is gone: as after its deletion, nothing of it stays selected or on view.
        {
            const QScopedValueRollback guard(m_selecting, true);
            w.authorList->clearSelection();
            w.publisherList->clearSelection();
        }
        showBook(0);
        clearSecondaryLists();
    }
    // The ids are read from the lists now rather than taken from those saved above, since showBook
    // may have selected the book's own author and publisher in the meantime.
    if (const qint64 author = MainWindow::selectedId(w.authorList))
        showAuthor(author);
    if (const qint64 publisher = MainWindow::selectedId(w.publisherList))
        showPublisher(publisher);
    return read;
}

// Shows m_storage in the list and, if the entry window exists, in its combo. A failed read shows
// as an empty list.
void Browser::fillStorage()
{
    MainWindow& w = m_main;
    w.storageList->clear();
    for (const RecordRow& row : m_storage.value_or(RecordRows{})) {
        auto* item = new QListWidgetItem(row.text, w.storageList);
        item->setData(idRole, row.id);
    }
    fillStorageCombo();
}

void Browser::fillStorageCombo()
{
    EntryWindow* entry = m_entry.built();
    if (!entry)
        return;
    QComboBox* combo = entry->storageCombo;
    combo->clear();
    for (const RecordRow& row : m_storage.value_or(RecordRows{}))
        combo->addItem(row.text, row.id);
    // QComboBox makes the first item added to an empty combo current by itself; -1 leaves none
    // chosen.
    combo->setCurrentIndex(-1);
}

// Fills the tree and the flat category list in one pass over m_tree, so both show the same order.
// The top items are gathered and given to the tree in one call, their children already attached.
void Browser::fillCategories()
{
    MainWindow& w = m_main;
    w.categoryTree->clear();
    w.categoryList->clear();
    QList<QTreeWidgetItem*> topItems;
    for (const CategoryNode& node : m_tree.value_or(std::vector<CategoryNode>{})) {
        auto* top = new QTreeWidgetItem(QStringList{node.text});
        top->setData(0, idRole, node.idc);
        for (const RecordRow& sub : node.subCategories) {
            auto* child = new QTreeWidgetItem(top, QStringList{sub.text});
            child->setData(0, idRole, sub.id);
        }
        topItems << top;
        auto* item = new QListWidgetItem(node.text, w.categoryList);
        item->setData(idRole, node.idc);
    }
    w.categoryTree->addTopLevelItems(topItems);
    fillCategoryCombo();
}

void Browser::fillCategoryCombo()
{
    EntryWindow* entry = m_entry.built();
    if (!entry)
        return;
    QComboBox* combo = entry->categoryCombo;
    combo->clear();
    for (const CategoryNode& node : m_tree.value_or(std::vector<CategoryNode>{}))
        combo->addItem(node.text, node.idc);
    combo->setCurrentIndex(-1);
}

// The lists hold every row of their tables: their sizes are the counts, read by their statements only when a
// list could not be read.
CatalogueCounts Browser::countsOfLists() const
{
    const auto sizeOf = [this](Kind kind) -> std::optional<qint64> {
        const ListState& state = m_lists[static_cast<int>(kind)];
        if (!state.loaded)
            return std::nullopt;
        // During an exact search the model holds only the hits, so the size comes from the list
        // put aside: with 1200 books and 7 hits the count is 1200. An accent-blind filter leaves
        // the whole list in rows().
        return static_cast<qint64>(state.full ? state.full->size() : modelOf(listOf(kind))->rows().size());
    };
    std::optional<qint64> categories;
    if (m_tree)
        categories = static_cast<qint64>(m_tree->size());
    const CatalogueCounts counts = {sizeOf(Kind::Book), sizeOf(Kind::Author), sizeOf(Kind::Publisher), categories};
    // One missing size is enough for all four counts to be read from the database.
    if (counts.books && counts.authors && counts.publishers && counts.categories)
        return counts;
    return m_queries.counts();
}

void Browser::showCounts(const CatalogueCounts& counts)
{
    MainWindow& w = m_main;
    const std::pair<QLabel*, QString> labels[] = {
        {w.bookCountLabel, countText(QStringLiteral("Nombre de livres: "), counts.books)},
        {w.authorCountLabel, countText(QStringLiteral("Nombre d'auteurs: "), counts.authors)},
        {w.publisherCountLabel, countText(QStringLiteral("Nombre d'editeurs: "), counts.publishers)},
        {w.categoryCountLabel, countText(QStringLiteral("Nombre de catégories: "), counts.categories)},
    };
    for (const auto& [label, text] : labels) {
        if (label->text() != text)
            label->setText(text);
    }
}

// Lifts the searches and clears the selections of the main lists and of the classification
// widgets. The text in the search fields and the detail panels are left as they are.
void Browser::showFullLists()
{
    MainWindow& w = m_main;
    const QScopedValueRollback guard(m_selecting, true);
    for (const Kind kind : mainKinds) {
        ListState& state = m_lists[static_cast<int>(kind)];
        RecordListView* list = listOf(kind);
        // After an exact search the whole list is moved back from its place aside; otherwise it is
        // already in the model and only a filter has to go.
        if (state.full) {
            modelOf(list)->setRows(std::move(*state.full));
            state.full.reset();
        } else {
            modelOf(list)->clearFilter();
            list->selectionModel()->clear();
        }
        state.filter.clear();
    }
    w.categoryTree->clearSelection();
    // clearSelection leaves the current item in place, so it is reset separately.
    w.categoryTree->setCurrentItem(nullptr);
    for (QListWidget* list : {w.categoryList, w.storageList}) {
        list->clearSelection();
        list->setCurrentItem(nullptr);
    }
    w.subCategoryList->clear();
    if (EntryWindow* entry = m_entry.built()) {
        entry->storageCombo->setCurrentIndex(-1);
        entry->categoryCombo->setCurrentIndex(-1);
        entry->subCategoryCombo->clear();
    }
}

// Puts a stored record at its sorted place in a main list without reading the list again. The
// model must hold the whole list, unfiltered and without an old entry of this id. If a query
// fails, the list is read again as a fallback, yet the result is false.
bool Browser::placeRecord(Kind kind, qint64 id)
{
    ListState& state = m_lists[static_cast<int>(kind)];
    // There are no rows to insert into, so the whole list is read, which brings the record with
    // it.
    if (!state.loaded)
        return reloadList(kind);
    RecordListModel* model = modelOf(listOf(kind));
    const std::optional<RecordRows> entry = m_queries.entry(mainList(kind), id);
    if (!entry) {
        reloadList(kind);
        return false;
    }
    // The record is no longer stored, as after a deletion: its old row is already removed and
    // nothing has to be added.
    if (entry->empty())
        return true;
    const std::optional<size_t> position = m_queries.sortedPosition(mainList(kind), model->rows(), id);
    if (!position) {
        reloadList(kind);
        return false;
    }
    model->insertRow(static_cast<int>(*position), id, entry->utf8(0));
    return true;
}

bool Browser::updateRecords(const std::vector<std::pair<Kind, qint64>>& records)
{
    // The whole lists must be back in the models first; removing and placing rows among the hits
    // of a search would leave the list put aside out of date.
    showFullLists();
    const QScopedValueRollback guard(m_selecting, true);
    // Every old entry goes first, so that the rows left are all stored when the new places are looked for.
    for (const auto& [kind, id] : records) {
        RecordListModel* model = modelOf(listOf(kind));
        // Repeats until the id is not found, so several rows with the same id all go. An id of 0
        // or less is skipped here and below.
        for (int row = model->rowOfId(id); id > 0 && row >= 0; row = model->rowOfId(id))
            model->removeRowAt(row);
    }
    bool read = true;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& [kind, id] = records[i];
        // A record named twice is placed once: for book 5, author 2, book 5, the third entry
        // equals the first and is passed over, where a second insertion would show the book twice.
        const bool placedBefore = std::any_of(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(i),
                                              [&](const auto& other) { return other == records[i]; });
        if (id > 0 && !placedBefore)
            read = placeRecord(kind, id) && read;
    }
    showCounts(countsOfLists());
    return read;
}

bool Browser::refreshClassification()
{
    showFullLists();
    const QScopedValueRollback guard(m_selecting, true);
    std::optional<RecordRows> storage = m_queries.storageList();
    // The widgets are rebuilt only when the rows differ or when either reading is missing. A
    // failed read therefore empties the list instead of leaving old rows on view.
    if (!storage || !m_storage || !sameRows(*storage, *m_storage)) {
        m_storage = std::move(storage);
        fillStorage();
    }
    std::optional<std::vector<CategoryNode>> tree = m_queries.categoryTree();
    if (!tree || !m_tree || !sameTree(*tree, *m_tree)) {
        m_tree = std::move(tree);
        fillCategories();
    }
    showCounts(countsOfLists());
    return m_storage && m_tree;
}

void Browser::showStoredPicture(QLabel* view, const QByteArray& bytes, int defaultPicture)
{
    // A null image means that the bytes could not be turned into a picture, and the default one is
    // shown.
    const QImage image = PictureCodec::decode(bytes, view->size());
    if (image.isNull())
        ui::showPicture(view, defaultPicture);
    else
        ui::showPicture(view, image, bytes);
}

// Fills the book panel and ends with showLoan, which records the book as the one shown.
void Browser::showBook(qint64 id)
{
    MainWindow& w = m_main;
    const BookView book = m_queries.book(id);
    w.bookTitleLabel->setText(book.title);
    w.bookTitleLabel->setToolTip(book.title);
    w.releaseLine->setText(book.release);
    w.summaryEditor->setPlainText(book.summary);
    w.bookNotesEditor->setPlainText(book.notes);
    w.isbnLine->setText(book.isbn);
    w.typeLine->setText(book.type);
    w.languageLine->setText(book.language);
    w.referenceLabel->setText(book.reference);
    showStoredPicture(w.coverView, book.cover, 3);
    w.authorLine->setText(book.authorLine);
    w.publisherLine->setText(book.publisherLine);

    // On another tab the author and publisher there are left alone. goToBook and goToRecord change
    // the tab only after calling this method, so a jump from the Authors tab keeps its author
    // selected and on view.
    if (w.tabs->currentIndex() == MainWindow::Books) {
        {
            const QScopedValueRollback guard(m_selecting, true);
            selectById(w.publisherList, book.publisherId);
        }
        // Called directly because the selection above was made silently, and because a publisher
        // hidden by a search cannot be selected but must still be shown.
        showPublisher(book.publisherId);
        {
            const QScopedValueRollback guard(m_selecting, true);
            selectById(w.authorList, book.authorId);
        }
        showAuthor(book.authorId);
    }
    w.storageLabel->setText(book.storage);
    showLoan(id, book);
}

// When the book is already on view, only its loan is read again and the rest of the panel is left
// untouched; any other book is shown in full.
void Browser::showLoanState(qint64 id)
{
    if (id != m_shown.id) {
        showBook(id);
        return;
    }
    showLoan(id, m_queries.bookLoan(id));
}

void Browser::showLoan(qint64 id, const BookView& book)
{
    MainWindow& w = m_main;
    m_shown = {id, book.lent, book.borrower, book.loanDate};
    // dueWording is an optional hook, tested before use since calling an empty std::function
    // throws. Its text is added only for a lent book.
    w.loanBanner->setText(book.lent && dueWording ? book.loanBanner + dueWording(book.loanId, book.loanDate)
                                                  : book.loanBanner);
    w.loanBanner->setVisible(book.lent);
    w.setLendPicture(book.lent);
}

void Browser::showAuthor(qint64 id)
{
    const std::optional<AuthorView> author = m_queries.author(id);
    // An author that cannot be read leaves the previous one on view, books included.
    if (!author)
        return;
    MainWindow& w = m_main;
    w.authorNameLabel->setText(author->name);
    w.lifeDatesLabel->setText(author->lifeDates);
    w.authorNotesEditor->setPlainText(author->notes);
    w.biographyEditor->setPlainText(author->biography);
    w.birthplaceLabel->setText(author->birthplace);
    w.nationalityLabel->setText(author->nationality);
    showStoredPicture(w.portraitView, author->portrait, 4);
    const QScopedValueRollback guard(m_selecting, true);
    setRows(w.authorBooksList, author->books);
}

void Browser::showPublisher(qint64 id)
{
    MainWindow& w = m_main;
    const PublisherView publisher = m_queries.publisher(id);
    // Without details the labels keep their former text, while the two lists below are replaced in
    // any case.
    if (const std::optional<PublisherDetails>& d = publisher.details) {
        w.publisherNameLabel->setText(d->name);
        w.address1Label->setText(d->address1);
        w.address2Label->setText(d->address2);
        w.postcodeLabel->setText(d->postcode);
        w.townLabel->setText(d->town);
        w.foundingYearLabel->setText(d->founded);
        w.founderLabel->setText(d->founder);
        w.countryLabel->setText(d->country);
        w.publisherNotesEditor->setPlainText(d->notes);
    }
    const QScopedValueRollback guard(m_selecting, true);
    setRows(w.publisherBooksList, publisher.books);
    setRows(w.publisherAuthorsList, publisher.authors);
}

void Browser::showClassification(qint64 id)
{
    MainWindow& w = m_main;
    // The whole author and publisher lists, when they were read, give the classification's people and publishers.
    const auto wholeList = [this](Kind kind) -> const RecordRows* {
        const ListState& state = m_lists[static_cast<int>(kind)];
        if (!state.loaded)
            return nullptr;
        // The pointer leads into the ListState or the model, so it is good only until that list
        // changes; it is used for the one query below. During an exact search the list put aside
        // is taken, as the model then holds only the hits.
        return state.full ? &*state.full : &modelOf(listOf(kind))->rows();
    };
    const ClassificationView view = m_queries.classification(id, wholeList(Kind::Author), wholeList(Kind::Publisher));
    if (view.heading) {
        w.classificationTitleLabel->setText(view.heading->title);
        w.classificationSubtitleLabel->setText(view.heading->subtitle);
    }
    const QScopedValueRollback guard(m_selecting, true);
    // Each part is replaced only if it is present; the others keep their former rows.
    if (view.books)
        setRows(w.classificationBookList, *view.books);
    if (view.authors)
        setRows(w.classificationAuthorList, *view.authors);
    if (view.publishers)
        setRows(w.classificationPublisherList, *view.publishers);
}

// Selects the row and scrolls to it. If the id has no row, it returns false and the existing
// selection stays. The selection signal fires, so the callers here hold m_selecting and show the
// record themselves.
bool Browser::selectById(RecordListView* list, qint64 id)
{
    const int row = modelOf(list)->rowOfId(id);
    if (row < 0)
        return false;
    const QModelIndex index = list->model()->index(row, 0);
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    list->scrollTo(index);
    return true;
}

void Browser::goToRecord(Kind kind, RecordListView* source)
{
    const qint64 id = MainWindow::selectedId(source);
    MainWindow& w = m_main;
    RecordListView* target = kind == Kind::Book ? w.bookList : kind == Kind::Author ? w.authorList : w.publisherList;
    {
        const QScopedValueRollback guard(m_selecting, true);
        // This may find no row when a search hides the record; its details are shown all the same.
        selectById(target, id);
    }
    switch (kind) {
    case Kind::Book:
        showBook(id);
        w.tabs->setCurrentIndex(MainWindow::Books);
        break;
    case Kind::Author:
        showAuthor(id);
        w.tabs->setCurrentIndex(MainWindow::Authors);
        break;
    case Kind::Publisher:
        showPublisher(id);
        w.tabs->setCurrentIndex(MainWindow::Publishers);
        break;
    }
    const QScopedValueRollback guard(m_selecting, true);
    // Clearing the source lets a later click on the same row count as a new selection and lead
    // there again. The current index is separate from the selection and is cleared too.
    source->clearSelection();
    source->selectionModel()->clearCurrentIndex();
}

void Browser::fillSubCategories(QListWidget* target, qint64 categoryId)
{
    const auto rows = m_queries.subCategories(categoryId);
    // A failed read leaves the target as it was, while a category without sub-categories empties
    // it.
    if (!rows)
        return;
    target->clear();
    for (const RecordRow& row : *rows) {
        auto* item = new QListWidgetItem(row.text, target);
        item->setData(idRole, row.id);
    }
}

void Browser::fillSubCategories(QComboBox* target, qint64 categoryId)
{
    const auto rows = m_queries.subCategories(categoryId);
    if (!rows)
        return;
    target->clear();
    for (const RecordRow& row : *rows)
        target->addItem(row.text, row.id);
    target->setCurrentIndex(-1);
}

namespace {

// Contains matches at the start of any word, not in the middle of one. Callers use this only when
// the mode is not Exact.
FoldedKeys::Match foldedMatch(Preferences::SearchMode mode)
{
    return mode == Preferences::SearchMode::Contains ? FoldedKeys::Match::WordStart : FoldedKeys::Match::Start;
}

} // namespace

// Shows the rows of one main list that match text, in one of four ways: nothing to do, the whole
// list for an empty text, a filter on the model for an accent-blind search, or rows read by a
// query for an exact search or a list that was not loaded.
void Browser::search(Kind kind, const QString& text)
{
    ListState& state = m_lists[static_cast<int>(kind)];
    RecordListView* list = listOf(kind);
    RecordListModel* model = modelOf(list);
    const QScopedValueRollback guard(m_selecting, true);
    // The mode counts only for a text that is not empty, since the empty one matches everything in
    // each mode.
    if (state.loaded && text == state.filter && (text.isEmpty() || state.mode == m_mode)) {
        // Nothing to read again: the rows shown are those of this text; a search leaves no selection.
        list->selectionModel()->clear();
        return;
    }
    if (state.loaded && text.isEmpty()) {
        // The empty text matches every record: the full list kept aside, or the whole list unfiltered.
        if (state.full) {
            model->setRows(std::move(*state.full));
            state.full.reset();
        } else {
            model->clearFilter();
        }
        state.filter.clear();
        return;
    }
    if (state.loaded && m_mode != Preferences::SearchMode::Exact) {
        // Accent-blind: the whole list stays in the model, which shows the rows whose folded keys match.
        if (state.full) {
            model->setRows(std::move(*state.full));
            state.full.reset();
        }
        std::string folded = Folding::fold(text);
        // A search that grows the last one by letters looks only at the rows that the last one let through.
        const bool narrows = model->isFiltered() && state.mode == m_mode && folded.size() >= state.folded.size() &&
                             folded.compare(0, state.folded.size(), state.folded) == 0;
        // Growing "mar" to "mart" keeps the first three letters, so only the rows already let
        // through are looked at. Changing "mar" to "mat" does not, so a null pointer is passed and
        // the whole list is matched.
        std::vector<uint32_t> shown = model->match(folded, foldedMatch(m_mode), narrows ? &model->filter() : nullptr);
        model->setFilter(std::move(shown));
        state.filter = text;
        state.folded = std::move(folded);
        state.mode = m_mode;
        return;
    }
    std::optional<RecordRows> rows;
    switch (kind) {
    case Kind::Book: rows = m_queries.titleSearch(text); break;
    case Kind::Author: rows = m_queries.authorSearch(text); break;
    case Kind::Publisher: rows = m_queries.publisherSearch(text); break;
    }
    // After a failed search the rows, the filter text and the mode stay as they were, so they
    // still agree with each other.
    if (!rows)
        return;
    if (state.loaded && !state.full) {
        // A filter on the model is lifted by the swap: the whole list is what is put aside.
        state.full = model->replaceRows(std::move(*rows));
    } else {
        // Either a second exact search in a row, where the whole list is already aside and must
        // not be overwritten by the former hits, or a list that was not loaded and has nothing
        // worth keeping.
        setRows(list, std::move(*rows));
    }
    // A list that is not loaded records no filter, so each search on it is read again.
    if (state.loaded) {
        state.filter = text;
        state.mode = m_mode;
    }
}

void Browser::setSearchMode(Preferences::SearchMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // The keys are asked for before the searches below, which may need them, then the texts in the
    // fields are searched again under the new mode.
    prepareSearchKeys();
    titleSearch(m_main.bookSearchField->text());
    authorSearch(m_main.authorSearchField->text());
    publisherSearch(m_main.publisherSearchField->text());
}

// Gives the rows that search would show for text, as a copy, without changing the list on view,
// its filter or its ListState.
std::optional<RecordRows> Browser::searchRows(Kind kind, const QString& text)
{
    ListState& state = m_lists[static_cast<int>(kind)];
    if (m_mode == Preferences::SearchMode::Exact || !state.loaded) {
        switch (kind) {
        case Kind::Book: return m_queries.titleSearch(text);
        case Kind::Author: return m_queries.authorSearch(text);
        case Kind::Publisher: return m_queries.publisherSearch(text);
        }
        return std::nullopt;
    }
    RecordListModel* model = modelOf(listOf(kind));
    const RecordRows& all = state.full ? *state.full : model->rows();
    const std::string folded = Folding::fold(text);
    // While the whole list is aside, the model's keys belong to the hits only, so the rows aside
    // are folded directly. In both cases the numbers found are positions in all.
    const std::vector<uint32_t> found = state.full ? FoldedKeys::matchByFolding(all, folded, foldedMatch(m_mode))
                                                   : model->match(folded, foldedMatch(m_mode));
    RecordRows rows;
    for (const uint32_t row : found)
        rows.appendUtf8(all.id(row), all.utf8(row));
    return rows;
}

// An exact search needs no folded keys. A list put aside is skipped as well, because its model
// holds only the hits of a search.
void Browser::prepareSearchKeys()
{
    if (m_mode == Preferences::SearchMode::Exact)
        return;
    for (const Kind kind : mainKinds) {
        if (m_lists[static_cast<int>(kind)].loaded && !m_lists[static_cast<int>(kind)].full)
            modelOf(listOf(kind))->prepareKeys();
    }
    StartupTrace::mark("search keys handed to their workers");
}

void Browser::titleSearch(const QString& text)
{
    search(Kind::Book, text);
}

void Browser::authorSearch(const QString& text)
{
    search(Kind::Author, text);
}

void Browser::publisherSearch(const QString& text)
{
    search(Kind::Publisher, text);
}

// The guard keeps the emptied lists from being taken for clicks and sending the user to another
// tab.
void Browser::clearSecondaryLists()
{
    const QScopedValueRollback guard(m_selecting, true);
    for (RecordListView* list : {m_main.authorBooksList, m_main.publisherBooksList, m_main.publisherAuthorsList,
                            m_main.classificationBookList, m_main.classificationAuthorList,
                            m_main.classificationPublisherList})
        modelOf(list)->clear();
}

// Shows the book even if a search hides it from the list. The tab changes last, so showBook leaves
// the author and publisher lists alone when the call comes from another tab.
void Browser::goToBook(qint64 id)
{
    {
        const QScopedValueRollback guard(m_selecting, true);
        selectById(m_main.bookList, id);
    }
    showBook(id);
    m_main.tabs->setCurrentIndex(MainWindow::Books);
}
