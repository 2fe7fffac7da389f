/*
 * Drives the running application through its main window and checks what the user would see:
 * lists, detail labels, button states, dialogs and the base on disk. A test builds a Fixture,
 * which writes a small catalogue, starts the application on it and hands out the main window. The
 * test then acts through widgets, mostly by moving a selection or typing in a search field, and
 * reads the widgets back through the texts helpers. Expected titles, ids and counts all come from
 * the rows in fixture(), so changing one of those rows means recalculating expectations in several
 * tests.
 */
#include "catalogue/RecordListModel.h"
#include "kit/RecordListView.h"
#include "shell/App.h"
#include "shell/Browser.h"
#include "shell/PreferencesController.h"
#include "shell/EntryWindow.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "support/ScriptedDialogs.h"
#include "support/StartedApp.h"
#include "support/TestCatalogue.h"

#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

// Makes the mode known to the meta-type system, since the search test carries it as a data column
// and reads it back with QFETCH.
Q_DECLARE_METATYPE(Preferences::SearchMode)

namespace {

// 2014-03-01 00:00 as a date value (whole seconds since 1970, local time without conversion).
const std::string loanDate = std::to_string(16130LL * 86400);

// Ids matter more than names here: sub-category ids combine the category with the number inside
// it, so category 10 and number 11 give 1011. GERMINAL has author 2 and co-author 3, and only book
// 3 is lent. The tests on co-authors and loans rest on those two facts.
std::initializer_list<std::string> fixture()
{
    // The loan names its borrower and fills pretdateA and pretdateC with the same day; pretdateB
    // is left unset.
    static const std::string lend = "INSERT INTO pret (pretidlivre, pretnom, pretdateA, pretdateC) VALUES (3, 'Jean', " +
                                    loanDate + ", " + loanDate + ")";
    // An initializer_list does not own its elements. Being static keeps the array behind it alive
    // after the return; with a local list the caller would read destroyed strings.
    static const std::initializer_list<std::string> statements = {
        "INSERT INTO categories VALUES (10, 'ROMANS'), (11, 'POESIE')",
        "INSERT INTO souscategorie VALUES (1010, 'policiers', 10, 10), (1011, 'aventures', 11, 10), "
        "(1110, 'sonnets', 10, 11)",
        "INSERT INTO rangement VALUES (1, 'Salon'), (2, 'Bureau')",
        "INSERT INTO auteur (nom, prenom, naissance, mort, id, image) VALUES "
        "('Hugo', 'Victor', '26/02/1802', '22/05/1885', 1, '0'), ('Zola', 'Emile', '', '', 2, '0'), "
        "('Dumas', 'Alexandre', '', '', 3, '0')",
        "INSERT INTO editeur (nomediteur, ville, id, annefondation, fondateur, pays) VALUES "
        "('Gallimard', 'Paris', 1, 1911, 'Gaston', 'France'), ('Hachette', 'Paris', 2, 1826, 'Louis', 'France')",
        "INSERT INTO livres (titre, auteur, edition, sortie, id, image, rangement, categorie, souscategorie, "
        "classement, coauteur) VALUES "
        "('LES MISERABLES', 1, 1, 1862, 1, '0', 1, 10, 1010, 1, 0), "
        "('GERMINAL', 2, 2, 1885, 2, '0', 1, 10, 1011, 12, 3), "
        "('DUNE', 3, 1, 1965, 3, '0', 2, 11, 1110, 1, 0), "
        "('du cote de chez swann', 2, 2, 1913, 4, '0', 1, 10, 1010, 2, 0)",
        lend,
    };
    // Copies only the handle to the static array, not the strings.
    return statements;
}

// The entries the list shows.
QStringList texts(const RecordListView* list)
{
    QStringList result;
    // Goes through the model rather than the painted view, so entries scrolled out of sight are
    // included, in the order of the rows.
    for (int row = 0; row < list->model()->rowCount(); ++row)
        result << list->model()->index(row, 0).data().toString();
    return result;
}

QStringList texts(const QListWidget* list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->text();
    return result;
}

QStringList texts(const QComboBox* combo)
{
    QStringList result;
    // Joins label and item data, as in "Bureau=2", so one comparison checks both the order and the
    // id behind each entry.
    for (int i = 0; i < combo->count(); ++i)
        result << combo->itemText(i) + QLatin1Char('=') + combo->itemData(i).toString();
    return result;
}

void select(RecordListView* list, int row)
{
    // Moves the current index and replaces the old selection in one call, so the application
    // reacts as it would to the user choosing a row. The row is a position in the list as sorted
    // at that moment, not a record id: in the full book list 0 is DUNE, 1 GERMINAL, 2 LES
    // MISERABLES and 3 the Swann title.
    list->selectionModel()->setCurrentIndex(list->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

// A started application on a fresh copy of the catalogue. The window pointer is borrowed from the
// application and is valid only as long as the fixture.
struct Fixture : StartedApp
{
    MainWindow* w = nullptr;

    Fixture()
    {
        // The base has to exist before the start, because its path is what the application is
        // started on; the window is fetched only afterwards.
        start(catalogue.create(QStringLiteral("Romans"), fixture()));
        w = &app.mainWindow();
    }
};

} // namespace

// Qt Test runs the private slots one by one, and runs a slot once per row when a slot of the same
// name ending in _data exists. Every test builds its own Fixture, so deletions and base switches
// do not reach the next one.
class TestBrowsing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refreshFillsEveryList();
    void selectingABookShowsIt();
    void lentBookShowsTheBanner();
    void goToRecord_data();
    void goToRecord();
    void searches_data();
    void searches();
    void classification_data();
    void classification();
    void deletingTheSelectedBook();
    void addingASubCategoryReselectsTheCategory();
    void switchingBaseFromTheList();
    void coverFollowsTheShownBook_data();
    void coverFollowsTheShownBook();
};

void TestBrowsing::refreshFillsEveryList()
{
    Fixture f;
    MainWindow& w = *f.w;
    // Capitals sort before small letters, which is why the title starting with "du" comes last
    // instead of next to DUNE.
    QCOMPARE(texts(w.bookList), (QStringList{"DUNE", "GERMINAL", "LES MISERABLES", "du cote de chez swann"}));
    // Row 0 carries id 3, which shows that the model keeps record ids apart from row positions.
    QCOMPARE(static_cast<RecordListModel*>(w.bookList->model())->idAt(0), 3);
    QCOMPARE(texts(w.authorList), (QStringList{"Dumas Alexandre", "Hugo Victor", "Zola Emile"}));
    QCOMPARE(texts(w.publisherList), (QStringList{"Gallimard", "Hachette"}));
    QCOMPARE(texts(w.storageList), (QStringList{"Bureau", "Salon"}));
    QCOMPARE(texts(w.categoryList), (QStringList{"10: ROMANS", "11: POESIE"}));
    // No category is chosen yet, so there is nothing to list sub-categories for.
    QCOMPARE(w.subCategoryList->count(), 0);
    QCOMPARE(w.categoryTree->topLevelItemCount(), 2);
    QTreeWidgetItem* romans = w.categoryTree->topLevelItem(0);
    QCOMPARE(romans->text(0), QStringLiteral("10: ROMANS"));
    QCOMPARE(romans->childCount(), 2);
    // The label shows the number within the category, 11, while the item data holds the full id,
    // 1011. Mixing the two up would look up the wrong sub-category.
    QCOMPARE(romans->child(1)->text(0), QStringLiteral("11: aventures"));
    QCOMPARE(romans->child(1)->data(0, Qt::UserRole).toLongLong(), 1011);
    EntryWindow& entry = f.app.entryWindow();
    QCOMPARE(texts(entry.storageCombo), (QStringList{"Bureau=2", "Salon=1"}));
    QCOMPARE(texts(entry.categoryCombo), (QStringList{"10: ROMANS=10", "11: POESIE=11"}));
    // Index -1 means that filling the combo has not silently chosen a first category, which in
    // turn leaves the sub-category combo empty.
    QCOMPARE(entry.categoryCombo->currentIndex(), -1);
    QCOMPARE(entry.subCategoryCombo->count(), 0);
    QCOMPARE(w.bookCountLabel->text(), QStringLiteral("Nombre de livres: 4"));
    QCOMPARE(w.authorCountLabel->text(), QStringLiteral("Nombre d'auteurs: 3"));
    QCOMPARE(w.publisherCountLabel->text(), QStringLiteral("Nombre d'editeurs: 2"));
    QCOMPARE(w.categoryCountLabel->text(), QString::fromUtf8("Nombre de catégories: 2"));
    // Filling the lists must not select a book, and without a selected book there is nothing to
    // edit.
    QVERIFY(w.bookList->selectionModel()->selectedIndexes().isEmpty());
    QVERIFY(!w.editButton->isEnabled());
}

void TestBrowsing::selectingABookShowsIt()
{
    Fixture f;
    MainWindow& w = *f.w;
    select(w.bookList, 1); // GERMINAL
    QCOMPARE(w.bookTitleLabel->text(), QStringLiteral("GERMINAL"));
    QCOMPARE(w.bookTitleLabel->toolTip(), QStringLiteral("GERMINAL"));
    // The main author is id 2 and the co-author id 3, joined with "et", first name before surname,
    // unlike the surname-first author list.
    QCOMPARE(w.authorLine->text(), QStringLiteral("par Emile Zola et Alexandre Dumas"));
    QCOMPARE(w.publisherLine->text(), QStringLiteral("Edition: Hachette"));
    QCOMPARE(w.releaseLine->text(), QStringLiteral("Sortie en 1885"));
    // Built from the sub-category id 1011 and the classement 12 padded to four digits, followed by
    // the two names.
    QCOMPARE(w.referenceLabel->text(), QStringLiteral("1011-0012: ROMANS/aventures"));
    QCOMPARE(w.storageLabel->text(), QStringLiteral("Salon"));
    QVERIFY(w.editButton->isEnabled() && w.lendButton->isEnabled() && w.deleteButton->isEnabled());
    QVERIFY(!w.loanBanner->isVisible());
    // The Auteurs and Editeurs tabs follow the book shown from the Livres tab.
    QCOMPARE(MainWindow::selectedId(w.authorList), 2);
    QCOMPARE(w.authorNameLabel->text(), QStringLiteral("Emile Zola"));
    // Zola has empty birth and death dates, so only the brackets and the dash remain.
    QCOMPARE(w.lifeDatesLabel->text(), QStringLiteral("(-)"));
    QCOMPARE(texts(w.authorBooksList), (QStringList{"GERMINAL", "du cote de chez swann"}));
    QCOMPARE(MainWindow::selectedId(w.publisherList), 2);
    QCOMPARE(w.publisherNameLabel->text(), QStringLiteral("Hachette"));
    // Dumas appears among Hachette's authors only as co-author of GERMINAL; his own book is with
    // Gallimard. Zola wrote two Hachette books but is listed once.
    QCOMPARE(texts(w.publisherAuthorsList), (QStringList{"Alexandre Dumas", "Emile Zola"}));

    // Changing tab disables the book buttons; coming back with the book still selected enables them.
    w.tabs->setCurrentIndex(MainWindow::Authors);
    // The selection itself survives the tab change, so the buttons depend on both the tab in front
    // and the selected book.
    QVERIFY(!w.editButton->isEnabled());
    w.tabs->setCurrentIndex(MainWindow::Books);
    QVERIFY(w.editButton->isEnabled());
}

void TestBrowsing::lentBookShowsTheBanner()
{
    Fixture f;
    MainWindow& w = *f.w;
    select(w.bookList, 0); // DUNE, lent to Jean
    // isVisibleTo asks whether the banner would show if its page did, so the answer does not
    // depend on which tab or window is on screen.
    QVERIFY(w.loanBanner->isVisibleTo(w.booksPage));
    // The stored value is 16130 days of 86400 seconds, which falls on Saturday 1 March 2014. It
    // has to come out as that day whatever the local time zone.
    QCOMPARE(w.loanBanner->text(),
             QString::fromUtf8("Ce livre est actuellement prêté à Jean depuis le Samedi 1 Mars 2014"));
    QCOMPARE(f.app.browser().shownBook().id, 3);
    QVERIFY(f.app.browser().shownBook().lent);
    // LES MISERABLES has no loan, so moving to it must clear both the banner and the lent flag
    // left by DUNE.
    select(w.bookList, 2);
    QVERIFY(!w.loanBanner->isVisibleTo(w.booksPage));
    QVERIFY(!f.app.browser().shownBook().lent);
}

void TestBrowsing::goToRecord_data()
{
    // The source is the object name of the list clicked in, and row the position in it. The tab
    // and the selected id are what the jump must lead to. Row 1 of Zola's books is the Swann
    // title, id 4; row 0 of Hachette's authors is Dumas, id 3.
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("tab");
    QTest::addColumn<qint64>("selected");
    QTest::addColumn<int>("row");
    QTest::newRow("author's books") << "authorBooksList" << 0 << qint64(4) << 1;
    QTest::newRow("publisher's authors") << "publisherAuthorsList" << 1 << qint64(3) << 0;
}

void TestBrowsing::goToRecord()
{
    QFETCH(QString, source);
    QFETCH(int, tab);
    QFETCH(qint64, selected);
    QFETCH(int, row);
    Fixture f;
    MainWindow& w = *f.w;
    select(w.bookList, 1); // GERMINAL: fills the author's books and the publisher's authors
    // Finds the list by its object name, so renaming the widget breaks the lookup; the check below
    // stops the test before a null pointer is used.
    auto* list = w.findChild<RecordListView*>(source);
    QVERIFY(list);
    // Brings the list's own tab to the front first, so the tab compared after the selection is the
    // result of a jump and not the starting point.
    w.tabs->setCurrentIndex(list == w.authorBooksList ? MainWindow::Authors : MainWindow::Publishers);
    select(list, row);
    QCOMPARE(w.tabs->currentIndex(), tab);
    // The source list drops its selection after the jump, so choosing the same entry again later
    // counts as a new selection.
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
    RecordListView* target = tab == 0 ? w.bookList : w.authorList;
    QCOMPARE(MainWindow::selectedId(target), selected);
    if (tab == 0) {
        QCOMPARE(w.bookTitleLabel->text(), QStringLiteral("du cote de chez swann"));
        QVERIFY(w.editButton->isEnabled());
    } else {
        QCOMPARE(w.authorNameLabel->text(), QStringLiteral("Alexandre Dumas"));
    }
}

void TestBrowsing::searches_data()
{
    using Mode = Preferences::SearchMode;
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("titles");
    // These three cases must give the same titles in both modes, so the loop adds them twice, with
    // the mode in the row name.
    for (const Mode mode : {Mode::Exact, Mode::Start}) {
        const char* name = mode == Mode::Exact ? "exact: " : "start: ";
        QTest::addRow("%sDU, either case", name) << mode << "DU" << QStringList{"DUNE", "du cote de chez swann"};
        // An apostrophe ends a text in SQL, so it must be taken as an ordinary character. No title
        // starts with these two signs, hence the empty list.
        QTest::addRow("%sapostrophe", name) << mode << "l'" << QStringList{};
        QTest::addRow("%sempty text lists all", name)
            << mode << "" << QStringList{"DUNE", "GERMINAL", "LES MISERABLES", "du cote de chez swann"};
    }
    // In exact mode the percent sign works as a wildcard, so "%MIS" reaches the middle of LES
    // MISERABLES. In start mode the same text looks for a real percent sign and finds none.
    QTest::newRow("exact: percent anywhere") << Mode::Exact << "%MIS" << QStringList{"LES MISERABLES"};
    QTest::newRow("start: percent is a sign") << Mode::Start << "%MIS" << QStringList{};
    QTest::newRow("contains: a word inside") << Mode::Contains << "MIS" << QStringList{"LES MISERABLES"};
}

void TestBrowsing::searches()
{
    QFETCH(Preferences::SearchMode, mode);
    QFETCH(QString, typed);
    QFETCH(QStringList, titles);
    Fixture f;
    MainWindow& w = *f.w;
    // Storing the mode comes first; the controller is then told, so that the search picks up the
    // new value.
    f.app.preferences().setSearchMode(mode);
    f.app.preferencesController().searchModeChanged();
    select(w.bookList, 1);
    // A line edit signals a change only when its text differs. Setting an empty text on an empty
    // field would start no search, so another text goes in first.
    w.bookSearchField->setText(QStringLiteral("x"));
    w.bookSearchField->setText(typed);
    QCOMPARE(texts(w.bookList), titles);
    // The search drops the selection even when GERMINAL is still in the results, as with the empty
    // text.
    QVERIFY(!w.editButton->isEnabled());
    // The detail view keeps the shown book.
    QCOMPARE(w.bookTitleLabel->text(), QStringLiteral("GERMINAL"));

    // The letter h starts Hugo and occurs in no other author, and GAL fits only Gallimard, so
    // these results hold in all three search modes.
    w.authorSearchField->setText(QStringLiteral("h"));
    QCOMPARE(texts(w.authorList), QStringList{"Hugo Victor"});
    w.authorSearchField->clear();
    QCOMPARE(texts(w.authorList).size(), 3);
    w.publisherSearchField->setText(QStringLiteral("GAL"));
    QCOMPARE(texts(w.publisherList), QStringList{"Gallimard"});
}

void TestBrowsing::classification_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("child"); // -1: the category itself
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QStringList>("books");
    QTest::addColumn<QStringList>("authors");
    QTest::addColumn<QStringList>("publishers");
    // DUNE is in category 11 and stays out. Dumas is still listed, as co-author of GERMINAL.
    QTest::newRow("category 10") << 0 << -1 << "ROMANS" << QString::fromUtf8("Toutes les sous-catégories")
                                 << QStringList{"GERMINAL", "LES MISERABLES", "du cote de chez swann"}
                                 << QStringList{"Dumas Alexandre", "Hugo Victor", "Zola Emile"}
                                 << QStringList{"Gallimard", "Hachette"};
    // GERMINAL belongs to 1011, so it leaves the list and takes Dumas with it. Both publishers
    // stay, each through one of the two remaining books.
    QTest::newRow("sub-category 1010") << 0 << 0 << "ROMANS" << "policiers"
                                       << QStringList{"LES MISERABLES", "du cote de chez swann"}
                                       << QStringList{"Hugo Victor", "Zola Emile"}
                                       << QStringList{"Gallimard", "Hachette"};
}

void TestBrowsing::classification()
{
    QFETCH(int, top);
    QFETCH(int, child);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QStringList, books);
    QFETCH(QStringList, authors);
    QFETCH(QStringList, publishers);
    Fixture f;
    MainWindow& w = *f.w;
    w.tabs->setCurrentIndex(MainWindow::Categories);
    QTreeWidgetItem* item = w.categoryTree->topLevelItem(top);
    if (child >= 0)
        item = item->child(child);
    // Changing the current item is enough to fill the three lists; no click is needed.
    w.categoryTree->setCurrentItem(item);
    QCOMPARE(w.classificationTitleLabel->text(), title);
    QCOMPARE(w.classificationSubtitleLabel->text(), subtitle);
    QCOMPARE(texts(w.classificationBookList), books);
    QCOMPARE(texts(w.classificationAuthorList), authors);
    QCOMPARE(texts(w.classificationPublisherList), publishers);
}

void TestBrowsing::deletingTheSelectedBook()
{
    Fixture f;
    MainWindow& w = *f.w;
    select(w.bookList, 0); // DUNE: its author co-wrote GERMINAL, its publisher has another book
    // The answer must be in place before the click, because the question is asked and answered
    // while the click is being handled.
    f.dialogs.answerYes();
    QTest::mouseClick(w.deleteButton, Qt::LeftButton);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.messages(),
             QStringList{QString::fromUtf8("Ovidal tesk:Demande|Etes-vous certain de vouloir supprimer le livre: "
                                           "'DUNE' ? Cette action est définitive !")});
    QCOMPARE(texts(w.bookList), (QStringList{"GERMINAL", "LES MISERABLES", "du cote de chez swann"}));
    // The only loan belonged to DUNE, so it has to go with the book.
    QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM pret"), 0);
    QVERIFY(!w.editButton->isEnabled() && !w.lendButton->isEnabled() && !w.deleteButton->isEnabled());
    // With the book gone, the detail view is emptied instead of moving on to the next book. Id 0
    // stands for no book shown, and the release line keeps only its fixed words.
    QCOMPARE(w.bookTitleLabel->text(), QString());
    QCOMPARE(w.releaseLine->text(), QStringLiteral("Sortie en "));
    QCOMPARE(f.app.browser().shownBook().id, 0);
    QVERIFY(!w.loanBanner->isVisibleTo(w.booksPage));
    QCOMPARE(static_cast<RecordListModel*>(w.authorBooksList->model())->rowCount(), 0);
    QCOMPARE(static_cast<RecordListModel*>(w.publisherAuthorsList->model())->rowCount(), 0);
    QCOMPARE(w.bookCountLabel->text(), QStringLiteral("Nombre de livres: 3"));
}

void TestBrowsing::addingASubCategoryReselectsTheCategory()
{
    Fixture f;
    MainWindow& w = *f.w;
    w.tabs->setCurrentIndex(MainWindow::Options);
    // Row 1 is category 11, which has one sub-category numbered 10, so the next one added gets 11.
    w.categoryList->setCurrentRow(1);
    QCOMPARE(texts(w.subCategoryList), QStringList{"10: sonnets"});
    f.dialogs.answerText(QString::fromUtf8("Élégies"));
    QTest::mouseClick(w.subCategoryAddButton, Qt::LeftButton);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.messages().last(),
             QString::fromUtf8("Ovidal Tesk:info|élégies fait désormais parti des sous-catégories de la categoire dont "
                               "la ref est 11"));
    // The category is selected again after the lists are refilled, but its sub-category list stays
    // empty until the selection moves.
    QCOMPARE(w.categoryList->currentRow(), 1);
    QCOMPARE(w.subCategoryList->count(), 0);
    // Setting the row that is already current signals nothing, so the test goes to another
    // category and back to have the sub-categories listed. The new name shows in small letters,
    // the accented first letter included.
    w.categoryList->setCurrentRow(0);
    w.categoryList->setCurrentRow(1);
    QCOMPARE(texts(w.subCategoryList), (QStringList{"10: sonnets", QString::fromUtf8("11: élégies")}));
}

void TestBrowsing::switchingBaseFromTheList()
{
    Fixture f;
    MainWindow& w = *f.w;
    const QString other = f.catalogue.create(QStringLiteral("Autre"), {"INSERT INTO livres (titre, id) VALUES ('SEUL', 1)"});
    f.app.baseOperations().listBases();
    QCOMPARE(w.basesList->count(), 2);
    // Gives a null pointer when no entry matches, which the next check catches.
    QListWidgetItem* item = w.basesList->findItems(QStringLiteral("Autre"), Qt::MatchExactly).value(0);
    QVERIFY(item);
    w.tabs->setCurrentIndex(MainWindow::Options);
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list widget around it.
    QTest::mouseClick(w.basesList->viewport(), Qt::LeftButton, {}, w.basesList->visualItemRect(item).center());
    QCOMPARE(f.app.settings().basePath, other);
    QCOMPARE(w.baseNameLine->text(), QStringLiteral("Base actuelle: Autre"));
    QCOMPARE(w.basePathLabel->text(), other);
    QCOMPARE(texts(w.bookList), QStringList{"SEUL"});
    QCOMPARE(w.bookCountLabel->text(), QStringLiteral("Nombre de livres: 1"));
    // Reads the settings file into a new object, which proves that the new base was written to
    // disk and not only changed in memory.
    Settings saved(f.app.settings().filePath());
    QVERIFY(saved.read());
    QCOMPARE(saved.basePath, other);
    VERIFY_SCRIPT(f.dialogs);
}

void TestBrowsing::coverFollowsTheShownBook_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("picture"); // built-in picture shown, 0 for the stored one
    // The picture is encoded in memory, so the test needs no image file. One flat colour lets a
    // single pixel identify it after scaling.
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QTest::newRow("PNG cover") << png << 0;
    QTest::newRow("text 0 of a book without cover") << QByteArray("0") << 3;
    // Half of the bytes still begin like a PNG but do not make a whole picture, so the built-in
    // one must be shown, as for a book without a cover.
    QTest::newRow("truncated PNG") << png.left(png.size() / 2) << 3;
    QTest::newRow("empty") << QByteArray() << 3;
}

void TestBrowsing::coverFollowsTheShownBook()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, picture);
    Fixture f;
    MainWindow& w = *f.w;
    {
        // The block closes this second connection before the application reads the row again.
        SQLite::Database db(f.path.toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Statement update(db, "UPDATE livres SET image=? WHERE id=1");
        update.bind(1, stored.constData(), static_cast<int>(stored.size()));
        update.exec();
    }
    // A book with a cover of its own is shown first, so a cover that does not decode cannot keep it.
    QImage own(10, 10, QImage::Format_RGB32);
    // Blue differs from the red test cover, so a leftover of this picture could not pass for the
    // expected one.
    own.fill(Qt::blue);
    QByteArray ownPng;
    QBuffer buffer(&ownPng);
    buffer.open(QIODevice::WriteOnly);
    own.save(&buffer, "PNG");
    {
        SQLite::Database db(f.path.toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Statement update(db, "UPDATE livres SET image=? WHERE id=2");
        update.bind(1, ownPng.constData(), static_cast<int>(ownPng.size()));
        update.exec();
    }
    select(w.bookList, 1); // GERMINAL, its own cover
    QCOMPARE(w.coverView->property("picture").toInt(), 0);
    select(w.bookList, 2); // LES MISERABLES
    QCOMPARE(w.coverView->property("picture").toInt(), picture);
    // The cover is scaled to fill the view, whatever size was stored.
    QCOMPARE(w.coverView->pixmap().size(), w.coverView->size());
    // A position outside the pixmap gives an invalid colour, so the view has to stay wider than 50
    // and higher than 60 pixels.
    if (picture == 0)
        QCOMPARE(w.coverView->pixmap().toImage().pixelColor(50, 60), QColor(Qt::red));
    // Showing never changes the stored bytes.
    SQLite::Database db(f.path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT image FROM livres WHERE id=1");
    QVERIFY(query.executeStep());
    const SQLite::Column column = query.getColumn(0);
    // Copies the bytes while the statement still holds its row. A zero-length blob may come back
    // as a null pointer, which gives an empty array and still equals the empty case.
    QCOMPARE(QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes()), stored);
}

// Creates the application object and runs the slots. The moc file is included after it because the
// Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestBrowsing)
#include "tst_browsing.moc"
