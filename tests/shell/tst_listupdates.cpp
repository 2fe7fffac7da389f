// The lists that follow a write in place hold exactly what a full refresh of the same base gives.

#include "catalogue/CatalogueQueries.h"
#include "catalogue/RecordListModel.h"
#include "kit/RecordListView.h"
#include "shell/App.h"
#include "shell/Browser.h"
#include "shell/EntryController.h"
#include "shell/EntryWindow.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "support/ScriptedDialogs.h"
#include "support/StartedApp.h"
#include "support/TestCatalogue.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Names shared by several records, so that the order of ties shows; a NULL title sorts first, a title stored as
// bytes last; a name holding a blank makes an author's shown text ("nom prenom") a poor guess of its place.
std::initializer_list<std::string> fixture()
{
    // The list is static because an initializer_list does not own its elements: the copy returned
    // below still points to the array behind this one, which lives as long as the program. A local
    // list would leave the caller reading strings already destroyed.
    static const std::initializer_list<std::string> statements = {
        "INSERT INTO categories VALUES (10, 'ROMANS'), (11, 'POESIE')",
        "INSERT INTO souscategorie VALUES (1010, 'policiers', 10, 10), (1011, 'aventures', 11, 10), "
        "(1110, 'sonnets', 10, 11)",
        "INSERT INTO rangement VALUES (1, 'Salon'), (2, 'Bureau')",
        "INSERT INTO auteur (nom, prenom, naissance, mort, id, image) VALUES "
        "('Hugo', 'Victor', '', '', 1, '0'), ('Zola', 'Emile', '', '', 2, '0'), ('Dumas', 'Alexandre', '', '', 3, '0'), "
        "('Dumas', 'Fils', '', '', 4, '0'), ('Sand', 'George', '', '', 5, '0'), ('De La Fontaine', 'Jean', '', '', 6, '0'), "
        "('De', 'Gaulle', '', '', 7, '0')",
        "INSERT INTO editeur (nomediteur, id) VALUES ('Hachette', 1), ('Gallimard', 2), ('Hachette', 3), ('Seuil', 4)",
        "INSERT INTO livres (titre, auteur, edition, sortie, id, image, rangement, categorie, souscategorie, "
        "classement, coauteur) VALUES "
        "('LES MISERABLES', 1, 1, 1862, 1, '0', 1, 10, 1010, 1, 0), "
        "('GERMINAL', 2, 2, 1885, 2, '0', 1, 10, 1011, 1, 3), "
        "('DUNE', 3, 3, 1965, 3, '0', 2, 11, 1110, 1, 0), "
        "('DUNE', 4, 1, 1966, 6, '0', 1, 10, 1010, 2, 0), "
        "('du cote de chez swann', 2, 2, 1913, 4, '0', 1, 10, 1010, 3, 0), "
        "('LA MARE AU DIABLE', 5, 4, 1846, 5, '0', 2, 10, 1010, 4, 0), "
        "(NULL, 1, 1, 1870, 7, '0', 1, 10, 1010, 5, 0), "
        "(X'41', 6, 1, 1668, 8, '0', 1, 10, 1010, 6, 7)",
    };
    return statements;
}

// Gives the selected rows and the current row as text, as in " selected 2 current 2". The two are
// written apart because Qt keeps them apart: a row can be current without being selected. With
// neither, the text ends in "current -1", the row of an invalid index. In the tree a row counts
// within its parent.
QString selection(const QItemSelectionModel* model)
{
    QStringList rows;
    for (const QModelIndex& index : model->selectedIndexes())
        rows << QString::number(index.row());
    return QStringLiteral(" selected ") + rows.join(u',') + QStringLiteral(" current ") +
           QString::number(model->currentIndex().row());
}

// Every row, item data, selection and count that the lists and combos show, one line each.
QStringList snapshot(MainWindow& w, EntryWindow& e)
{
    // Two snapshots are compared line by line at the same position, so the order of these blocks
    // is part of the result. Each line starts with the name of its list, which makes a mismatch
    // readable in the test output.
    QStringList lines;
    for (RecordListView* list : {w.bookList, w.authorList, w.publisherList}) {
        // The ids are written beside the texts because tied records look the same: two books
        // titled DUNE swapped in the list would show in no other way.
        const RecordRows& rows = static_cast<RecordListModel*>(list->model())->rows();
        for (size_t i = 0; i < rows.size(); ++i)
            lines << list->objectName() + u' ' + QString::number(rows.id(i)) + u' ' + rows.text(i);
        lines << list->objectName() + selection(list->selectionModel());
    }
    // These lists carry the record's id in Qt::UserRole, so the snapshot checks what a click would
    // act on as well as what is shown.
    for (QListWidget* list : {w.storageList, w.categoryList, w.subCategoryList}) {
        for (int i = 0; i < list->count(); ++i)
            lines << list->objectName() + u' ' + list->item(i)->data(Qt::UserRole).toString() + u' ' +
                         list->item(i)->text();
        lines << list->objectName() + selection(list->selectionModel());
    }
    for (int i = 0; i < w.categoryTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = w.categoryTree->topLevelItem(i);
        lines << QStringLiteral("tree ") + top->data(0, Qt::UserRole).toString() + u' ' + top->text(0);
        for (int j = 0; j < top->childCount(); ++j)
            lines << QStringLiteral("tree   ") + top->child(j)->data(0, Qt::UserRole).toString() + u' ' +
                         top->child(j)->text(0);
    }
    lines << QStringLiteral("tree") + selection(w.categoryTree->selectionModel());
    // The entry window's combos belong to the snapshot too: a category or a storage place changed
    // in the main window must reach the choices offered for a book.
    for (QComboBox* combo : {e.storageCombo, e.categoryCombo, e.subCategoryCombo}) {
        for (int i = 0; i < combo->count(); ++i)
            lines << combo->objectName() + u' ' + combo->itemData(i).toString() + u' ' + combo->itemText(i);
        lines << combo->objectName() + QStringLiteral(" current ") + QString::number(combo->currentIndex());
    }
    for (QLabel* label : {w.bookCountLabel, w.authorCountLabel, w.publisherCountLabel, w.categoryCountLabel})
        lines << label->text();
    // Gives "buttons 11" when a book can be edited and deleted and "buttons 00" when neither is
    // possible, which ties the state of the buttons to the selection written above.
    lines << QStringLiteral("buttons ") + QString::number(w.editButton->isEnabled()) +
                 QString::number(w.deleteButton->isEnabled());
    return lines;
}

// Makes the row both current and selected, and drops the former selection, as a plain click would.
// Setting one of the two alone would give a state that a user seldom reaches.
void selectRow(RecordListView* list, int row)
{
    list->selectionModel()->setCurrentIndex(list->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

// Goes through the id because the list is sorted by title: the row of a book depends on the other
// titles and on the search in force.
void selectBook(MainWindow& w, qint64 id)
{
    selectRow(w.bookList, static_cast<RecordListModel*>(w.bookList->model())->rowOfId(id));
}

// Finds the row of a record by the id in its item data, or -1 if the list does not hold it. Passed
// on to setCurrentRow, -1 leaves the list without a current row, so the operation that follows
// would have nothing to act on.
int rowWithData(const QListWidget* list, qint64 id)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toLongLong() == id)
            return i;
    }
    return -1;
}

// A whole program started on a fresh base holding the records above. Each test, and each data row
// of a test, builds its own, so that what one operation writes is not seen by the next. The two
// pointers refer to windows that belong to app and are not deleted here.
struct Fixture : StartedApp
{
    MainWindow* w = nullptr;
    EntryWindow* e = nullptr;

    Fixture()
    {
        // The base is created and opened first; the windows are asked for once the program has
        // started on it.
        start(catalogue.create(QStringLiteral("Romans"), fixture()));
        w = &app.mainWindow();
        e = &app.entryWindow();
    }

    // A new book of title, by the author and publisher already stored, in the first sub-category of category 10.
    void saveNew(const QString& title, qint64 authorId, qint64 publisherId)
    {
        // The new entry has to be opened before the fields are filled, as the fields set by
        // fillAndSave belong to the window that this click opens.
        QTest::mouseClick(w->newEntryButton, Qt::LeftButton);
        fillAndSave(title, authorId, publisherId);
    }

    // Fills the open entry window and saves it. An id of 0 means that nothing is loaded for the
    // author or the publisher, so what the caller typed in those fields beforehand stays and is
    // saved as it is.
    void fillAndSave(const QString& title, qint64 authorId, qint64 publisherId)
    {
        e->titleField->setText(title);
        e->storageCombo->setCurrentIndex(0);
        // The category comes before the sub-category: index 0 below means the first sub-category
        // of the category chosen here. The category is found by its id, as its place in the combo
        // depends on the sort.
        e->categoryCombo->setCurrentIndex(e->categoryCombo->findData(10));
        e->subCategoryCombo->setCurrentIndex(0);
        if (authorId)
            app.entryController().loadAuthor(e->author, authorId);
        if (publisherId)
            app.entryController().loadPublisher(publisherId);
        // The save goes through the button, so the test runs the same path as a user, with the
        // questions asked and the lists updated on the way.
        QTest::mouseClick(e->saveButton, Qt::LeftButton);
    }
};

// One value for each way of writing to the base that the test covers. A new value needs a data row
// and a case in the switch of sameAsFullRefresh: without the case, nothing would be written and
// the two snapshots would agree for no reason.
enum class Operation {
    SaveTiedTitle,
    SaveNewAuthorAndPublisher,
    SaveRetitled,
    SaveRenamedAuthor,
    SaveWhileSearched,
    SaveNamesakeOfBlankedName,
    SaveBesideBytesTitle,
    DeleteWithAuthorAndPublisher,
    DeleteKeepingAuthor,
    DeleteWhileSearched,
    AddCategory,
    RenameCategory,
    DeleteCategory,
    AddSubCategory,
    RenameSubCategory,
    DeleteSubCategory,
    AddStorage,
    RenameStorage,
    DeleteStorage,
};

} // namespace

// The first test runs every operation against a full refresh; the other two cover views that are
// filled without a write: the book list when its search is emptied, and the detail views when they
// are given an id that names no record.
class TestListUpdates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameAsFullRefresh_data();
    void sameAsFullRefresh();
    void emptySearchPutsBackTheFullList();
    void idZeroShowsEmptyViews();
};

void TestListUpdates::sameAsFullRefresh_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::newRow("save: a title tied with two others") << Operation::SaveTiedTitle;
    QTest::newRow("save: a new author and a new publisher, both tied") << Operation::SaveNewAuthorAndPublisher;
    QTest::newRow("save: a book retitled moves") << Operation::SaveRetitled;
    QTest::newRow("save: an author renamed moves") << Operation::SaveRenamedAuthor;
    QTest::newRow("save: while the book list shows a search") << Operation::SaveWhileSearched;
    QTest::newRow("save: an author named as the start of another's name") << Operation::SaveNamesakeOfBlankedName;
    QTest::newRow("save: a title shown as a title stored as bytes") << Operation::SaveBesideBytesTitle;
    QTest::newRow("delete: author and publisher deleted too") << Operation::DeleteWithAuthorAndPublisher;
    QTest::newRow("delete: author kept") << Operation::DeleteKeepingAuthor;
    QTest::newRow("delete: while the author list shows a search") << Operation::DeleteWhileSearched;
    QTest::newRow("add category") << Operation::AddCategory;
    QTest::newRow("rename category") << Operation::RenameCategory;
    QTest::newRow("delete category") << Operation::DeleteCategory;
    QTest::newRow("add sub-category") << Operation::AddSubCategory;
    QTest::newRow("rename sub-category") << Operation::RenameSubCategory;
    QTest::newRow("delete sub-category") << Operation::DeleteSubCategory;
    QTest::newRow("add storage place") << Operation::AddStorage;
    QTest::newRow("rename storage place") << Operation::RenameStorage;
    QTest::newRow("delete storage place") << Operation::DeleteStorage;
}

// Carries out one operation through the widgets, takes a snapshot of the lists as the program left
// them, then refreshes everything from the base and takes a second one. The two must be equal, so
// the refresh serves as the expected result and no list has to be written out by hand.
void TestListUpdates::sameAsFullRefresh()
{
    QFETCH(Operation, operation);
    Fixture f;
    MainWindow& w = *f.w;
    EntryWindow& e = *f.e;
    // The answers are queued before the click that makes the program ask, since the dialogs open
    // and close inside that click. They are used in the order in which they were given.
    ScriptedDialogs& d = f.dialogs;
    // What follows a refresh in each operation, applied to the full refresh as well.
    std::function<void()> afterRefresh;
    // A save ends with the first row of the book list selected. The refresh alone does not do
    // that, so the same step is applied after it.
    const auto selectFirstBook = [&w] { selectRow(w.bookList, 0); };
    const auto pickCategory = [&w](qint64 idc) { w.categoryList->setCurrentRow(rowWithData(w.categoryList, idc)); };
    const auto pickSubCategory = [&w](qint64 idsc) {
        w.subCategoryList->setCurrentRow(rowWithData(w.subCategoryList, idsc));
    };
    const auto pickStorage = [&w](qint64 id) { w.storageList->setCurrentRow(rowWithData(w.storageList, id)); };
    // The id that the book page must show after the operation; -1 means not checked. The deletions
    // set it to 0, the id of no book.
    qint64 shownAfter = -1;

    switch (operation) {
    // The base already holds two books titled DUNE, ids 3 and 6, by two authors named Dumas. The
    // third, by Zola, must land among them where the base would sort it.
    case Operation::SaveTiedTitle:
        f.saveNew(QStringLiteral("DUNE"), 2, 1);
        afterRefresh = selectFirstBook;
        break;
    // Name and first name are typed instead of loaded, and the zeros given to fillAndSave keep
    // them, so both records are new. There are then three authors named Dumas and three publishers
    // named Hachette.
    case Operation::SaveNewAuthorAndPublisher:
        QTest::mouseClick(w.newEntryButton, Qt::LeftButton);
        e.author.name->setText(QStringLiteral("Dumas"));
        e.author.firstName->setText(QStringLiteral("Adolphe"));
        e.publisher.name->setText(QStringLiteral("Hachette"));
        f.fillAndSave(QStringLiteral("AAA"), 0, 0);
        afterRefresh = selectFirstBook;
        break;
    case Operation::SaveRetitled:
        QVERIFY(f.app.entryController().openForModification(1));
        e.titleField->setText(QStringLiteral("ZADIG"));
        QTest::mouseClick(e.saveButton, Qt::LeftButton);
        afterRefresh = selectFirstBook;
        break;
    // The argument is the id of the book; its author, Sand, happens to have the id 5 as well. The
    // book keeps its title while its author moves from S to A in the author list.
    case Operation::SaveRenamedAuthor:
        QVERIFY(f.app.entryController().openForModification(5));
        e.author.name->setText(QStringLiteral("Aaron"));
        d.answerYes(); // change the stored author
        QTest::mouseClick(e.saveButton, Qt::LeftButton);
        afterRefresh = selectFirstBook;
        break;
    case Operation::SaveWhileSearched:
        w.bookSearchField->setText(QStringLiteral("DU"));
        f.saveNew(QStringLiteral("DUO"), 1, 4);
        // The search must still be in force after the save. Were the field emptied, both snapshots
        // would show the full list and the row would pass without testing a filtered one.
        QCOMPARE(w.bookSearchField->text(), QStringLiteral("DU"));
        afterRefresh = selectFirstBook;
        break;
    case Operation::SaveNamesakeOfBlankedName:
        QTest::mouseClick(w.newEntryButton, Qt::LeftButton);
        e.author.name->setText(QStringLiteral("De"));
        e.author.firstName->setText(QStringLiteral("Charles"));
        f.fillAndSave(QStringLiteral("MEMOIRES"), 0, 2);
        // Two authors named De prove that a new one was stored beside id 7, and that the typed
        // name was not taken for the existing record.
        QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM auteur WHERE nom = 'De'"), 2);
        afterRefresh = selectFirstBook;
        break;
    // The new title is text and that of book 8 is a blob. SQLite sorts text before blobs whatever
    // they hold, so a place worked out from the shown text could differ from the one the base
    // gives.
    case Operation::SaveBesideBytesTitle:
        f.saveNew(QStringLiteral("A"), 6, 2);
        afterRefresh = selectFirstBook;
        break;
    case Operation::DeleteWithAuthorAndPublisher:
        selectBook(w, 5); // the only book of Sand and of Seuil
        // Three questions come: the book, then its author, then its publisher, as neither has
        // another book. The two counts below show that the last two answers were followed.
        d.answerYes();
        d.answerYes();
        d.answerYes();
        QTest::mouseClick(w.deleteButton, Qt::LeftButton);
        QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM auteur WHERE id = 5"), 0);
        QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM editeur WHERE id = 4"), 0);
        shownAfter = 0;
        break;
    // Two answers are enough here: the publisher, Hachette with id 1, still has books 1, 7 and 8,
    // so there is no question about it. A third question would be reported in problems().
    case Operation::DeleteKeepingAuthor:
        selectBook(w, 6); // the only book of Dumas Fils
        d.answerYes();
        d.answerNo();
        QTest::mouseClick(w.deleteButton, Qt::LeftButton);
        shownAfter = 0;
        break;
    case Operation::DeleteWhileSearched:
        w.authorSearchField->setText(QStringLiteral("S"));
        selectBook(w, 5);
        d.answerYes();
        d.answerYes();
        d.answerNo();
        QTest::mouseClick(w.deleteButton, Qt::LeftButton);
        QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM auteur WHERE id = 5"), 0);
        shownAfter = 0;
        break;
    case Operation::AddCategory:
        // Two texts are asked for, yet a single category is added: 2 in the fixture and 1 new make
        // the 3 counted below.
        d.answerText(QStringLiteral("essais"));
        d.answerText(QStringLiteral("Divers"));
        QTest::mouseClick(w.categoryAddButton, Qt::LeftButton);
        QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM categories"), 3);
        break;
    case Operation::RenameCategory:
        pickCategory(11);
        d.answerText(QStringLiteral("poemes"));
        QTest::mouseClick(w.categoryRenameButton, Qt::LeftButton);
        break;
    case Operation::DeleteCategory:
        // Both categories of the fixture hold books, so an empty one is added for the deletion. It
        // is written straight to the base, and the lists must be refreshed before pickCategory can
        // find it.
        QVERIFY(f.app.base().exec("INSERT INTO categories VALUES (12, 'VIDE')"));
        f.app.browser().refreshAllLists();
        pickCategory(12);
        d.answerYes();
        QTest::mouseClick(w.categoryDeleteButton, Qt::LeftButton);
        QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM categories"), 2);
        break;
    // The braces are needed because row is initialised inside the case: without them the later
    // cases would jump over its initialisation, which C++ refuses.
    case Operation::AddSubCategory: {
        pickCategory(10);
        const int row = w.categoryList->currentRow();
        d.answerText(QStringLiteral("Contes"));
        QTest::mouseClick(w.subCategoryAddButton, Qt::LeftButton);
        // Puts back the highlighted category without running what listens to the list, because its
        // signals are blocked for that time. The lambda holds a copy of row, since the block that
        // declares it has ended when afterRefresh is called.
        afterRefresh = [&w, row] {
            const QSignalBlocker blocker(w.categoryList);
            w.categoryList->setCurrentRow(row);
        };
        break;
    }
    case Operation::RenameSubCategory:
        // The category is chosen first, because the sub-category list shows the sub-categories of
        // the current category.
        pickCategory(10);
        pickSubCategory(1011);
        d.answerText(QStringLiteral("Romans noirs"));
        QTest::mouseClick(w.subCategoryRenameButton, Qt::LeftButton);
        break;
    case Operation::DeleteSubCategory:
        QVERIFY(f.app.base().exec("INSERT INTO souscategorie VALUES (1012, 'vide', 12, 10)"));
        f.app.browser().refreshAllLists();
        pickCategory(10);
        pickSubCategory(1012);
        d.answerYes();
        QTest::mouseClick(w.subCategoryDeleteButton, Qt::LeftButton);
        QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM souscategorie WHERE idsc = 1012"), 0);
        break;
    case Operation::AddStorage:
        d.answerText(QStringLiteral("Cave"));
        QTest::mouseClick(w.storageAddButton, Qt::LeftButton);
        break;
    case Operation::RenameStorage:
        pickStorage(2);
        d.answerText(QStringLiteral("Atelier"));
        QTest::mouseClick(w.storageRenameButton, Qt::LeftButton);
        break;
    // Place 1 is in use: six of the eight books are kept there. This differs from the category
    // above, which was empty when it was deleted.
    case Operation::DeleteStorage:
        pickStorage(1);
        d.answerYes();
        QTest::mouseClick(w.storageDeleteButton, Qt::LeftButton);
        break;
    }
    // These checks come before the comparison because an operation that failed halfway would leave
    // both snapshots equal. No unexpected dialog, no entry window still open and no answer left
    // over mean that it went through to its end.
    QVERIFY2(d.problems().isEmpty(), qPrintable(d.problems().join(u'\n')));
    QVERIFY2(!e.isVisible(), "the save was refused");
    QCOMPARE(d.unusedAnswers(), 0);
    if (shownAfter >= 0)
        QCOMPARE(f.app.browser().shownBook().id, shownAfter);

    // Must be taken before refreshAllLists, which rebuilds the very lists under test.
    const QStringList inPlace = snapshot(w, e);
    f.app.browser().refreshAllLists();
    if (afterRefresh)
        afterRefresh();
    const QStringList full = snapshot(w, e);
    // The lines are compared before the sizes, so that a missing row is reported as the first line
    // that differs, with its text, and not as two bare numbers.
    for (qsizetype i = 0; i < std::min(inPlace.size(), full.size()); ++i)
        QCOMPARE(inPlace[i], full[i]);
    QCOMPARE(inPlace.size(), full.size());
}

// Checks when the book search reads the base again and when it relies on rows it already has.
// Records are inserted directly into the file to tell the two apart: a row that shows up proves a
// read.
void TestListUpdates::emptySearchPutsBackTheFullList()
{
    Fixture f;
    MainWindow& w = *f.w;
    // The searches that read the base at every changed text.
    f.app.browser().setSearchMode(Preferences::SearchMode::Exact);
    const QStringList before = snapshot(w, *f.e);
    w.bookSearchField->setText(QStringLiteral("D"));
    // The three are the two books titled DUNE and "du cote de chez swann": the search looks at the
    // start of the title and ignores case. LA MARE AU DIABLE holds a D further on and is not
    // found.
    QCOMPARE(static_cast<RecordListModel*>(w.bookList->model())->rowCount(), 3);
    // Rows added to the base behind the program's back are not read for the empty text: the kept rows come back.
    TestCatalogue::run(f.path, {"INSERT INTO livres (titre, id) VALUES ('ZZ', 50)"});
    w.bookSearchField->clear();
    // The whole snapshot is compared, so the counts, the selections and the buttons must also be
    // as they were before the search.
    QCOMPARE(snapshot(w, *f.e), before);

    // An unchanged text reads nothing but leaves no selection, as the search does.
    w.bookSearchField->setText(QStringLiteral("L"));
    selectRow(w.bookList, 0);
    QVERIFY(w.editButton->isEnabled());
    TestCatalogue::run(f.path, {"INSERT INTO livres (titre, id) VALUES ('LZ', 51)"});
    // The event is sent directly to the field, so the test does not depend on the window system
    // giving it the focus.
    QFocusEvent focusIn(QEvent::FocusIn);
    QCoreApplication::sendEvent(w.bookSearchField, &focusIn);
    // Still LES MISERABLES and LA MARE AU DIABLE: LZ would have made three, had the base been
    // read.
    QCOMPARE(static_cast<RecordListModel*>(w.bookList->model())->rowCount(), 2);
    QVERIFY(!w.editButton->isEnabled());
    // A changed text reads again.
    w.bookSearchField->setText(QStringLiteral("LZ"));
    QCOMPARE(static_cast<RecordListModel*>(w.bookList->model())->rowCount(), 1);
}

void TestListUpdates::idZeroShowsEmptyViews()
{
    Fixture f;
    MainWindow& w = *f.w;
    // Book 2 shows its author Zola and its publisher, whose lists are then filled.
    selectBook(w, 2);
    // Makes sure that the lists hold something beforehand; otherwise finding them empty below
    // would prove nothing.
    QVERIFY(static_cast<RecordListModel*>(w.authorBooksList->model())->rowCount() > 0);
    // Books stored without a co-author name author 0 in coauteur: none of them is author 0's book.
    for (const qint64 id : {qint64(0), qint64(-1)}) {
        f.app.browser().showAuthor(id);
        QCOMPARE(static_cast<RecordListModel*>(w.authorBooksList->model())->rowCount(), 0);
        // The name is built as "nom prenom", so an author with neither leaves the single blank
        // between them.
        QCOMPARE(w.authorNameLabel->text(), QStringLiteral(" "));
        f.app.browser().showPublisher(id);
        QCOMPARE(static_cast<RecordListModel*>(w.publisherBooksList->model())->rowCount(), 0);
        QCOMPARE(static_cast<RecordListModel*>(w.publisherAuthorsList->model())->rowCount(), 0);
        f.app.browser().showClassification(id);
        QCOMPARE(static_cast<RecordListModel*>(w.classificationBookList->model())->rowCount(), 0);
        QCOMPARE(w.classificationTitleLabel->text(), QString());
        f.app.browser().showBook(id);
        // The fixed words of a line stay when the book has no data: "par  " ends in two blanks,
        // its own and the one between the two empty parts of the name.
        QCOMPARE(w.releaseLine->text(), QStringLiteral("Sortie en "));
        QCOMPARE(w.authorLine->text(), QStringLiteral("par  "));
    }
}

// Supplies main() with the QApplication that widgets need. The include below brings in the
// meta-object code, which has to be compiled here because the class is declared in this source
// file.
QTEST_MAIN(TestListUpdates)
#include "tst_listupdates.moc"
