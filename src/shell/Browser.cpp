#include "shell/Browser.h"

#include "catalogue/CatalogueQueries.h"
#include "catalogue/PictureCodec.h"
#include "catalogue/RecordListModel.h"
#include "shell/EntryWindow.h"
#include "shell/MainWindow.h"
#include "kit/Widgets.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

constexpr int idRole = Qt::UserRole;

RecordListModel* modelOf(QListView* list)
{
    return static_cast<RecordListModel*>(list->model());
}

void setRows(QListView* list, RecordRows rows)
{
    modelOf(list)->setRows(std::move(rows));
}

QString countText(const QString& prefix, const std::optional<qint64>& count)
{
    return prefix + QString::number(count.value_or(0));
}

} // namespace

Browser::Browser(MainWindow& main, EntryWindow& entry, CatalogueQueries& queries)
    : m_main(main), m_entry(entry), m_queries(queries)
{
    connectMainWindow();
}

void Browser::connectMainWindow()
{
    MainWindow& w = m_main;
    connect(w.bookList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &Browser::onBookSelected);
    connect(w.authorList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (const qint64 id = MainWindow::selectedId(m_main.authorList); id && !m_selecting)
            showAuthor(id);
    });
    connect(w.publisherList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (const qint64 id = MainWindow::selectedId(m_main.publisherList); id && !m_selecting)
            showPublisher(id);
    });
    connect(w.categoryTree, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> items = m_main.categoryTree->selectedItems();
        if (!items.isEmpty() && !m_selecting)
            showClassification(items.first()->data(0, idRole).toLongLong());
    });
    const std::pair<QListView*, Kind> secondaryLists[] = {
        {w.authorBooksList, Kind::Book},           {w.publisherBooksList, Kind::Book},
        {w.classificationBookList, Kind::Book},    {w.publisherAuthorsList, Kind::Author},
        {w.classificationAuthorList, Kind::Author}, {w.classificationPublisherList, Kind::Publisher},
    };
    for (const auto& [list, kind] : secondaryLists) {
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
    if (!id && m_main.bookList->selectionModel()->selectedIndexes().isEmpty())
        return;
    {
        const QScopedValueRollback guard(m_selecting, true);
        m_main.authorList->clearSelection();
        m_main.publisherList->clearSelection();
    }
    showBook(id);
}

bool Browser::refreshAllLists()
{
    MainWindow& w = m_main;
    // Everything is read first: a read error leaves every list and count as it was.
    std::optional<RecordRows> books = m_queries.bookList();
    std::optional<RecordRows> authors = m_queries.authorList();
    std::optional<RecordRows> publishers = m_queries.publisherList();
    const std::optional<RecordRows> storages = m_queries.storageList();
    const std::optional<std::vector<CategoryNode>> categories = m_queries.categoryTree();
    const CatalogueCounts counts = m_queries.counts();
    if (!books || !authors || !publishers || !storages || !categories || !counts.books || !counts.authors ||
        !counts.publishers || !counts.categories)
        return false;

    const QScopedValueRollback guard(m_selecting, true);
    setRows(w.bookList, std::move(*books));
    setRows(w.authorList, std::move(*authors));
    setRows(w.publisherList, std::move(*publishers));

    w.storageList->clear();
    m_entry.storageCombo->clear();
    for (const RecordRow& row : *storages) {
        auto* item = new QListWidgetItem(row.text, w.storageList);
        item->setData(idRole, row.id);
        m_entry.storageCombo->addItem(row.text, row.id);
    }
    m_entry.storageCombo->setCurrentIndex(-1);

    w.categoryTree->clear();
    w.categoryList->clear();
    w.subCategoryList->clear();
    m_entry.categoryCombo->clear();
    m_entry.subCategoryCombo->clear();
    QList<QTreeWidgetItem*> topItems;
    for (const CategoryNode& node : *categories) {
        auto* top = new QTreeWidgetItem(QStringList{node.text});
        top->setData(0, idRole, node.idc);
        for (const RecordRow& sub : node.subCategories) {
            auto* child = new QTreeWidgetItem(top, QStringList{sub.text});
            child->setData(0, idRole, sub.id);
        }
        topItems << top;
        auto* item = new QListWidgetItem(node.text, w.categoryList);
        item->setData(idRole, node.idc);
        m_entry.categoryCombo->addItem(node.text, node.idc);
    }
    w.categoryTree->addTopLevelItems(topItems);
    m_entry.categoryCombo->setCurrentIndex(-1);

    w.bookCountLabel->setText(countText(QStringLiteral("Nombre de livres: "), counts.books));
    w.authorCountLabel->setText(countText(QStringLiteral("Nombre d'auteurs: "), counts.authors));
    w.publisherCountLabel->setText(countText(QStringLiteral("Nombre d'editeurs: "), counts.publishers));
    w.categoryCountLabel->setText(countText(QStringLiteral("Nombre de catégories: "), counts.categories));
    return true;
}

void Browser::showStoredPicture(QLabel* view, const QByteArray& bytes, int defaultPicture)
{
    const QImage image = PictureCodec::decode(bytes, view->size());
    if (image.isNull())
        ui::showPicture(view, defaultPicture);
    else
        ui::showPicture(view, image, bytes);
}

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

    if (w.tabs->currentIndex() == MainWindow::Books) {
        {
            const QScopedValueRollback guard(m_selecting, true);
            selectById(w.publisherList, book.publisherId);
        }
        showPublisher(book.publisherId);
        {
            const QScopedValueRollback guard(m_selecting, true);
            selectById(w.authorList, book.authorId);
        }
        showAuthor(book.authorId);
    }
    w.storageLabel->setText(book.storage);

    m_shown = {id, book.lent, book.borrower, book.loanDate};
    w.loanBanner->setText(book.loanBanner);
    w.loanBanner->setVisible(book.lent);
    w.setLendPicture(book.lent);
}

void Browser::showAuthor(qint64 id)
{
    const std::optional<AuthorView> author = m_queries.author(id);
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
    const ClassificationView view = m_queries.classification(id);
    if (view.heading) {
        w.classificationTitleLabel->setText(view.heading->title);
        w.classificationSubtitleLabel->setText(view.heading->subtitle);
    }
    const QScopedValueRollback guard(m_selecting, true);
    if (view.books)
        setRows(w.classificationBookList, *view.books);
    if (view.authors)
        setRows(w.classificationAuthorList, *view.authors);
    if (view.publishers)
        setRows(w.classificationPublisherList, *view.publishers);
}

bool Browser::selectById(QListView* list, qint64 id)
{
    const int row = modelOf(list)->rowOfId(id);
    if (row < 0)
        return false;
    const QModelIndex index = list->model()->index(row, 0);
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    list->scrollTo(index);
    return true;
}

void Browser::goToRecord(Kind kind, QListView* source)
{
    const qint64 id = MainWindow::selectedId(source);
    MainWindow& w = m_main;
    QListView* target = kind == Kind::Book ? w.bookList : kind == Kind::Author ? w.authorList : w.publisherList;
    {
        const QScopedValueRollback guard(m_selecting, true);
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
    source->clearSelection();
    source->selectionModel()->clearCurrentIndex();
}

void Browser::fillSubCategories(QListWidget* target, qint64 categoryId)
{
    const auto rows = m_queries.subCategories(categoryId);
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

void Browser::titleSearch(const QString& text)
{
    if (auto rows = m_queries.titleSearch(text)) {
        const QScopedValueRollback guard(m_selecting, true);
        setRows(m_main.bookList, std::move(*rows));
    }
}

void Browser::authorSearch(const QString& text)
{
    if (auto rows = m_queries.authorSearch(text)) {
        const QScopedValueRollback guard(m_selecting, true);
        setRows(m_main.authorList, std::move(*rows));
    }
}

void Browser::publisherSearch(const QString& text)
{
    if (auto rows = m_queries.publisherSearch(text)) {
        const QScopedValueRollback guard(m_selecting, true);
        setRows(m_main.publisherList, std::move(*rows));
    }
}

void Browser::clearSecondaryLists()
{
    const QScopedValueRollback guard(m_selecting, true);
    for (QListView* list : {m_main.authorBooksList, m_main.publisherBooksList, m_main.publisherAuthorsList,
                            m_main.classificationBookList, m_main.classificationAuthorList,
                            m_main.classificationPublisherList})
        modelOf(list)->clear();
}

void Browser::goToBook(qint64 id)
{
    {
        const QScopedValueRollback guard(m_selecting, true);
        selectById(m_main.bookList, id);
    }
    showBook(id);
    m_main.tabs->setCurrentIndex(MainWindow::Books);
}
