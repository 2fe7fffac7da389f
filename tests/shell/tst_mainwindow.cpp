/*
 * Checks a main window built on its own, with no base open, against tables of expected values and
 * then against its rules of behaviour. The tables give the parent, text, place, colours, font and
 * border of the controls, which are found by object name; unique names are therefore a condition
 * for the rest. The rules cover the buttons that act on a book, the picture of the lend button,
 * the selected id and the closing of the window. Each test and each data row builds a new window,
 * so no state passes between them; the resources are loaded once beforehand.
 */
#include "catalogue/RecordListModel.h"
#include "kit/RecordListView.h"
#include "kit/Resources.h"
#include "kit/Widgets.h"
#include "loans/LoanListModel.h"
#include "shell/MainWindow.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Frame border expected in the appearance table.
enum Border { AnyBorder, Flat, Sunken };

// Gives the text of a control whatever its kind, so that one table can describe them all. Push
// buttons and radio buttons both answer as QAbstractButton. Kinds without a text of their own,
// such as lists, calendars and the tab widget, give an empty string, which is what their rows in
// controls_data expect.
QString textOf(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* box = qobject_cast<const QGroupBox*>(widget))
        return box->title();
    if (auto* field = qobject_cast<const QLineEdit*>(widget))
        return field->text();
    if (auto* editor = qobject_cast<const QPlainTextEdit*>(widget))
        return editor->toPlainText();
    return QString();
}

// The ids are far from the row numbers on purpose of comparison: selecting row 1 must give 22, and
// a row returned in place of an id would show at once.
std::vector<RecordRow> threeBooks()
{
    return {{11, QStringLiteral("Candide")}, {22, QStringLiteral("Germinal")}, {33, QStringLiteral("Nana")}};
}

} // namespace

// Functions ending in _data fill the table for the test of the same name, which Qt Test then runs
// once for each row. The other tests run once.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot by its name, once, before the first test.
    void initTestCase();
    void window();
    void tabs_data();
    void tabs();
    void controls_data();
    void controls();
    void uniqueNames();
    void toolsRowFitsTheOptionsPage();
    void appearance_data();
    void appearance();
    void recordLists_data();
    void recordLists();
    void otherLists();
    void loanList_data();
    void loanList();
    void initialStates();
    void lendPicture_data();
    void lendPicture();
    void bookButtonsRule_data();
    void bookButtonsRule();
    void selectedIdOfOtherLists();
    void closeRequest();
};

void TestMainWindow::initTestCase()
{
    // The fonts and pictures that the tests compare with come from Resources, and the windows use
    // them when they are built, so loading has to come first.
    Resources::load();
}

void TestMainWindow::window()
{
    MainWindow w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Ovidal TESK:  Principale"));
    // The base size, on which the places in controls_data rely: the bottom buttons, for instance,
    // end at 625 + 45 = 670, just inside the 675.
    QCOMPARE(w.size(), QSize(810, 675));
    QVERIFY(w.isWindow());
    const Qt::WindowFlags flags = w.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Resizable: no fixed size.
    QVERIFY(w.minimumSize() != w.maximumSize());
    // The window is not shown, so its rectangle is put together from its position and size,
    // without a frame. On a free area of 1920 x 1080 at the origin the centre is (959, 539), which
    // puts the window at (555, 202). Without a screen there is nothing to compare.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        QCOMPARE(QRect(w.pos(), w.size()).center(), screen->availableGeometry().center());
}

// The index is taken from the enumerators of MainWindow, so the table also checks that their
// values follow the order of the tabs. bookButtonsRule_data writes the same indexes as plain
// numbers.
void TestMainWindow::tabs_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("page");

    QTest::newRow("Livres") << int(MainWindow::Books) << "Livres"
                            << "booksPage";
    QTest::newRow("Auteurs") << int(MainWindow::Authors) << "Auteurs"
                             << "authorsPage";
    QTest::newRow("Editeurs") << int(MainWindow::Publishers) << "Editeurs"
                              << "publishersPage";
    QTest::newRow("Catégorie") << int(MainWindow::Categories) << "Catégorie"
                               << "categoriesPage";
    QTest::newRow("Pret") << int(MainWindow::Loans) << "Pret"
                          << "loansPage";
    QTest::newRow("Options") << int(MainWindow::Options) << "Options"
                             << "optionsPage";
}

void TestMainWindow::tabs()
{
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QString, page);
    MainWindow w;
    QCOMPARE(w.tabs->count(), 6);
    QCOMPARE(w.tabs->tabText(index), caption);
    QCOMPARE(w.tabs->widget(index)->objectName(), page);
    // Holds for every row, since the window is new: it opens on the books whatever tab the row
    // describes.
    QCOMPARE(w.tabs->currentIndex(), int(MainWindow::Books));
}

// One row for each control: its object name, that of its parent, its text and its place. The place
// is relative to the parent, so the same numbers on two pages do not mean the same spot of the
// window. A control moved, renamed or put under another parent in MainWindow must be changed here
// as well.
void TestMainWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("geometry");

    // The texts are read as UTF-8 because of their accents; the object names are plain ASCII, for
    // which Latin-1 is enough.
    const auto row = [](const char* name, const char* parent, const char* text, QRect geometry) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << QString::fromUtf8(text)
                            << geometry;
    };

    const char* top = "mainWindow";
    row("baseNameLine", top, "", {0, 0, 810, 20});
    row("versionLine", top, "", {0, 20, 810, 20});
    // The two logos share the same corner and differ in width. They are not meant to show
    // together: initialStates checks that the large one starts hidden.
    row("smallLogo", top, "", {0, 0, 200, 120});
    row("largeLogo", top, "", {0, 0, 370, 120});
    row("countFrame", top, "", {450, 40, 350, 70});
    row("bookCountLabel", top, "", {460, 50, 170, 20});
    row("authorCountLabel", top, "", {640, 50, 150, 20});
    row("publisherCountLabel", top, "", {650, 80, 140, 20});
    row("categoryCountLabel", top, "", {460, 80, 170, 20});
    row("tabs", top, "", {5, 120, 795, 500});
    row("newEntryButton", top, "", {10, 625, 110, 45});
    row("editButton", top, "", {130, 625, 110, 45});
    row("lendButton", top, "", {250, 625, 110, 45});
    row("deleteButton", top, "", {370, 625, 110, 45});
    row("printButton", top, "", {490, 625, 110, 45});
    row("aboutButton", top, "", {655, 625, 140, 45});

    const char* books = "booksPage";
    // The banner has a text from the start, but is hidden until it is needed, as initialStates
    // checks.
    row("loanBanner", books, "test", {145, 0, 625, 20});
    row("bookCornerPicture", books, "", {25, 0, 100, 109});
    row("bookTitleLabel", books, "", {160, 25, 615, 50});
    row("authorLine", books, "", {135, 80, 650, 20});
    // The search field continues the list: 120 + 310 = 430 is the top of the field, and both are
    // 175 wide. The author and publisher pages repeat the same column.
    row("bookList", books, "", {25, 120, 175, 310});
    row("bookSearchField", books, "", {25, 430, 175, 25});
    row("summaryCaption", books, "Résumé:", {235, 140, 330, 20});
    row("summaryEditor", books, "", {235, 160, 330, 100});
    row("bookNotesCaption", books, "Notes:", {235, 280, 330, 20});
    row("bookNotesEditor", books, "", {235, 300, 330, 100});
    row("referenceCaption", books, "Reference:", {235, 410, 330, 20});
    row("referenceLabel", books, "", {235, 430, 330, 25});
    // The cover lies inside its frame: from 670 to 770 across, within 665 to 775, and from 120 to
    // 255 down, within 100 to 260.
    row("coverFrame", books, "", {665, 100, 110, 160});
    row("coverView", books, "", {670, 120, 100, 135});
    row("detailCaption", books, "Détail:", {630, 270, 150, 20});
    row("publisherLine", books, "", {630, 290, 150, 20});
    row("releaseLine", books, "", {630, 310, 150, 20});
    row("typeLine", books, "", {630, 330, 150, 20});
    row("languageLine", books, "", {630, 350, 150, 20});
    row("isbnLine", books, "", {630, 370, 150, 20});
    row("storageCaption", books, "Rangement:", {630, 410, 150, 20});
    row("storageLabel", books, "", {630, 430, 150, 25});
    // A bar stands against the left side of what it marks. This one ends at 5 + 20 = 25, where the
    // list begins, and its height of 335 is that of the list and its search field, 310 + 25.
    row("bookBar1", books, "", {5, 120, 20, 335});
    row("bookBar2", books, "", {140, 25, 20, 50});
    row("bookBar3", books, "", {215, 160, 20, 100});
    row("bookBar4", books, "", {215, 300, 20, 100});
    row("bookBar5", books, "", {215, 430, 20, 25});
    row("bookBar6", books, "", {610, 290, 20, 100});
    row("bookBar7", books, "", {610, 430, 20, 24});

    const char* authors = "authorsPage";
    row("authorCornerPicture", authors, "", {25, 0, 100, 109});
    row("authorNameLabel", authors, "", {160, 25, 615, 50});
    row("lifeDatesLabel", authors, "", {130, 80, 645, 20});
    row("authorList", authors, "", {25, 120, 175, 310});
    row("authorSearchField", authors, "", {25, 430, 175, 25});
    row("authorBooksCaption", authors, "Livres écrits:", {235, 140, 145, 20});
    row("authorBooksList", authors, "", {235, 160, 145, 295});
    row("authorInfoCaption", authors, "Infos diverses:", {415, 140, 240, 20});
    row("nationalityLabel", authors, "", {415, 160, 240, 20});
    row("birthplaceLabel", authors, "", {415, 180, 240, 20});
    row("authorNotesCaption", authors, "Notes:", {415, 210, 240, 20});
    row("authorNotesEditor", authors, "", {415, 230, 240, 75});
    row("biographyCaption", authors, "Biographie:", {415, 320, 360, 20});
    row("biographyEditor", authors, "", {415, 340, 360, 115});
    row("portraitFrame", authors, "", {665, 100, 110, 160});
    row("portraitView", authors, "", {670, 130, 100, 135});
    row("authorBar1", authors, "", {5, 120, 20, 335});
    row("authorBar2", authors, "", {140, 25, 20, 50});
    row("authorBar3", authors, "", {215, 160, 20, 295});
    // Covers two labels with one bar: 40 is the height of nationalityLabel and birthplaceLabel,
    // each 20 high.
    row("authorBar4", authors, "", {395, 160, 20, 40});
    row("authorBar5", authors, "", {395, 230, 20, 75});
    row("authorBar6", authors, "", {395, 340, 20, 115});

    const char* publishers = "publishersPage";
    row("publisherCornerPicture", publishers, "", {25, 0, 100, 109});
    row("publisherNameLabel", publishers, "", {160, 25, 615, 50});
    row("publisherList", publishers, "", {25, 120, 175, 310});
    row("publisherSearchField", publishers, "", {25, 430, 175, 25});
    row("addressCaption", publishers, "Coordonnées:", {225, 120, 200, 20});
    row("address1Label", publishers, "", {225, 140, 200, 20});
    row("address2Label", publishers, "", {225, 160, 200, 20});
    // The postcode and the town share one line: 225 + 100 = 325, where the town begins.
    // publisherBar3 is therefore 60 high for four labels, set on three lines.
    row("postcodeLabel", publishers, "", {225, 180, 100, 20});
    row("townLabel", publishers, "", {325, 180, 100, 20});
    row("publisherInfoCaption", publishers, "données diverses:", {225, 205, 200, 20});
    row("foundingYearLabel", publishers, "", {225, 225, 200, 20});
    row("founderLabel", publishers, "", {225, 245, 200, 20});
    row("countryLabel", publishers, "", {225, 265, 200, 20});
    row("publisherNotesCaption", publishers, "Notes:", {225, 290, 200, 20});
    row("publisherNotesEditor", publishers, "", {225, 309, 200, 146});
    row("publisherBooksCaption", publishers, "Livres Publiés:", {450, 120, 150, 20});
    row("publisherBooksList", publishers, "", {450, 140, 150, 315});
    row("publisherAuthorsCaption", publishers, "Auteurs publiés:", {625, 120, 150, 20});
    row("publisherAuthorsList", publishers, "", {625, 140, 150, 315});
    row("publisherBar1", publishers, "", {5, 120, 20, 335});
    row("publisherBar2", publishers, "", {140, 25, 20, 50});
    row("publisherBar3", publishers, "", {205, 140, 20, 60});
    row("publisherBar4", publishers, "", {205, 225, 20, 60});
    row("publisherBar5", publishers, "", {205, 310, 20, 145});
    row("publisherBar6", publishers, "", {430, 140, 20, 315});
    row("publisherBar7", publishers, "", {605, 140, 20, 315});

    const char* categories = "categoriesPage";
    row("classificationCornerPicture", categories, "", {25, 0, 100, 109});
    row("classificationTitleLabel", categories, "", {160, 25, 615, 30});
    row("classificationSubtitleLabel", categories, "", {160, 55, 615, 20});
    row("categoryTree", categories, "", {25, 120, 175, 335});
    // Three columns follow the tree, each a caption, a list 20 below it and a bar 20 wide on its
    // left: the bar at 210 ends at 230, where the books begin.
    row("classificationBooksCaption", categories, "Livres:", {230, 120, 160, 20});
    row("classificationBookList", categories, "", {230, 140, 160, 315});
    row("classificationAuthorsCaption", categories, "Auteurs:", {420, 120, 160, 20});
    row("classificationAuthorList", categories, "", {420, 140, 160, 315});
    row("classificationPublishersCaption", categories, "Editeurs:", {615, 120, 160, 20});
    row("classificationPublisherList", categories, "", {615, 140, 160, 315});
    row("classificationBar1", categories, "", {5, 120, 20, 335});
    row("classificationBar2", categories, "", {140, 25, 20, 50});
    row("classificationBar3", categories, "", {210, 140, 20, 315});
    row("classificationBar4", categories, "", {400, 140, 20, 315});
    row("classificationBar5", categories, "", {595, 140, 20, 315});

    const char* loans = "loansPage";
    // The filter controls are children of this panel and not of the page, so their places count
    // from the corner of the panel. The loan list and the text filters below it belong to the page
    // itself.
    const char* panel = "loanFilterPanel";
    row("loanFilterPanel", loans, "", {15, 9, 210, 450});
    row("allLoansOption", panel, "Tous les prets", {20, 10, 170, 20});
    row("openLoansOption", panel, "Pret en cours", {20, 40, 170, 20});
    row("dateRangeOption", panel, "Pret de date à date", {20, 70, 170, 20});
    row("startLabel", panel, "début du pret:", {10, 90, 150, 20});
    row("startCalendar", panel, "", {10, 110, 190, 160});
    row("endLabel", panel, "fin du pret:", {10, 270, 150, 20});
    row("endCalendar", panel, "", {10, 290, 190, 150});
    row("loanList", loans, "", {235, 9, 550, 350});
    row("titleFilterCaption", loans, "Filtre des titres:", {235, 369, 120, 20});
    row("titleFilterField", loans, "", {235, 390, 130, 20});
    row("borrowerFilterCaption", loans, "Filtre emprunteurs:", {235, 419, 130, 20});
    row("borrowerFilterField", loans, "", {235, 440, 130, 20});
    row("loanCountLabel", loans, "NB de livre preté:", {385, 409, 270, 29});
    row("deleteLoanButton", loans, "", {675, 399, 100, 30});

    const char* options = "optionsPage";
    // The frames of this page are drawn around controls that are not their children: the controls
    // have the page as parent and places counted from it. categoryList at (35, 164), for example,
    // lies inside categoryFrame, which begins at (25, 144).
    row("diskAccessFrame", options, "Accès disque", {15, 4, 760, 130});
    row("basePathCaption", options, "Chemin de la base en cours:", {55, 24, 200, 20});
    row("basePathLabel", options, "", {55, 44, 470, 20});
    row("changeBaseButton", options, "changer la base en cours", {535, 44, 180, 20});
    row("basesFolderCaption", options, "Chemin du dossier des bases:", {55, 74, 200, 20});
    row("basesFolderLabel", options, "", {55, 94, 470, 20});
    row("changeFolderButton", options, "changer le dossier en cour", {535, 94, 180, 20});
    row("categoryFrame", options, "Gestion des catégories:", {25, 144, 200, 205});
    row("categoryList", options, "", {35, 164, 130, 175});
    row("categoryAddButton", options, "+", {165, 164, 50, 30});
    row("categoryRenameButton", options, "Modif.", {165, 194, 50, 30});
    row("categoryDeleteButton", options, "-", {165, 224, 50, 30});
    row("subCategoryFrame", options, "Gestion des sous-catégories:", {235, 144, 210, 215});
    row("subCategoryList", options, "", {245, 164, 140, 185});
    row("subCategoryAddButton", options, "+", {385, 164, 50, 30});
    row("subCategoryRenameButton", options, "Modif.", {385, 194, 50, 30});
    row("subCategoryDeleteButton", options, "-", {385, 224, 50, 30});
    row("baseCreationFrame", options, "Création de Bases", {15, 354, 420, 95});
    row("createBaseButton", options, "Créer une nouvelle base", {25, 384, 400, 30});
    row("createBaseInFolderButton", options, "Créer une nouvelle base dans le dossier des bases", {25, 414, 400, 30});
    row("storageFrame", options, "Lieu de rangemment:", {455, 145, 150, 305});
    row("storageList", options, "", {465, 170, 130, 239});
    row("storageAddButton", options, "+", {465, 414, 30, 30});
    row("storageRenameButton", options, "modif", {495, 414, 60, 30});
    row("storageDeleteButton", options, "-", {565, 414, 30, 30});
    row("basesFrame", options, "Bases disponibles:", {615, 145, 160, 305});
    row("basesList", options, "", {625, 170, 140, 239});
    row("baseDeleteButton", options, "-", {635, 414, 30, 30});
    row("baseRenameButton", options, "modif", {705, 414, 60, 30});
    // Six buttons of 120 with gaps of 8, so each begins 128 after the last. The sixth ends at 655
    // + 120 = 775, level with the right side of the disk access frame, 15 + 760.
    row("importButton", options, "Importer…", {15, 453, 120, 18});
    row("exportButton", options, "Exporter…", {143, 453, 120, 18});
    row("backupButton", options, "Sauvegarder la base", {271, 453, 120, 18});
    row("copiesButton", options, "Copies de sécurité…", {399, 453, 120, 18});
    row("statisticsButton", options, "Statistiques…", {527, 453, 120, 18});
    row("preferencesButton", options, "Préférences…", {655, 453, 120, 18});
}

void TestMainWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QString, text);
    QFETCH(QRect, geometry);

    MainWindow w;
    // As the user first sees them: the "Pret" tab builds its calendars when shown.
    w.tabs->setCurrentIndex(MainWindow::Loans);
    // The search goes through all levels below the window, so it finds the controls of the pages
    // and of the filter panel alike.
    auto* control = w.findChild<QWidget*>(name);
    // Ends the row here if the name is not found, because the lines below use the pointer.
    QVERIFY2(control, qPrintable(name));
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(textOf(control), text);
    QCOMPARE(control->geometry(), geometry);
    // The window keeps the base place of each control in this property. At base size it must agree
    // with the real place checked just above.
    QCOMPARE(control->property(ui::baseGeometryProperty).toRect(), geometry);
}

// The tables look controls up by name, and findChild returns a single match: with a name used
// twice, one of the two controls would go unchecked, or the wrong one would be compared.
void TestMainWindow::uniqueNames()
{
    MainWindow w;
    QSet<QString> names;
    for (const QWidget* control : w.findChildren<QWidget*>()) {
        // The property marks the controls that the window places itself. Widgets that Qt creates
        // inside others, such as the viewports of lists, do not have it; they share names and
        // would be reported as duplicates.
        if (!control->property(ui::baseGeometryProperty).isValid())
            continue;
        // With no object name to print, the message gives the class of the control.
        QVERIFY2(!control->objectName().isEmpty(), control->metaObject()->className());
        QVERIFY2(!names.contains(control->objectName()), qPrintable(control->objectName()));
        names.insert(control->objectName());
    }
}

// The tools row sits in the strip under the frames: inside the page as shown at base size, over no other control.
void TestMainWindow::toolsRowFitsTheOptionsPage()
{
    MainWindow w;
    w.resize(810, 675);
    w.tabs->setCurrentIndex(MainWindow::Options);
    w.show();
    // The page gets its real size when the window is laid out and shown; before that its rectangle
    // could not be relied on.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // rect() begins at (0, 0) of the page, the same origin as the places of its children, so the
    // two can be compared directly.
    const QRect page = w.optionsPage->rect();
    const QList<QPushButton*> tools{w.importButton,     w.exportButton,     w.backupButton,
                                    w.copiesButton,     w.statisticsButton, w.preferencesButton};
    for (const QPushButton* tool : tools) {
        QVERIFY2(page.contains(tool->geometry()), qPrintable(tool->objectName()));
        // Direct children only: the place of a deeper widget counts from its own parent and could
        // not be compared with that of the button. The other tool buttons are among them, so
        // overlaps inside the row are found too. The storage frame, for example, ends at 145 + 305
        // = 450, above the row at 453.
        for (const QWidget* other : w.optionsPage->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == tool)
                continue;
            QVERIFY2(!other->geometry().intersects(tool->geometry()),
                     qPrintable(tool->objectName() + QLatin1String(" / ") + other->objectName()));
        }
    }
}

// A choice of controls with the look expected of each. A column that does not matter for a control
// holds the value that switches its check off, so a row can be as precise as needed.
void TestMainWindow::appearance_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("text"); // invalid: not checked
    QTest::addColumn<QColor>("back"); // invalid: not checked
    QTest::addColumn<int>("font");    // -1: not checked
    QTest::addColumn<int>("border");
    QTest::addColumn<int>("alignment"); // 0: not checked

    // A QColor built without arguments is invalid, which is how a row leaves a colour out.
    const QColor none;
    // The colours are compared exactly. This white has 254 for red, so QColor(Qt::white) would not
    // be equal to it.
    const QColor white(254, 255, 255);
    const QColor grey(213, 213, 213);
    const QColor bookBlue(16, 62, 251);
    const QColor authorRed(146, 19, 9);
    const QColor violet(148, 55, 255);
    const QColor lilac(147, 66, 251);
    const QColor teal(0, 144, 145);
    const QColor bandBlue(4, 50, 255);
    const QColor bandRed(148, 17, 0);
    const QColor loanRed(255, 38, 0);
    // Label alignments combine a horizontal and a vertical part. The tests compare the whole
    // value, so AlignLeft without AlignVCenter would fail.
    const int centre = int(Qt::AlignCenter);
    const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
    const int right = int(Qt::AlignRight | Qt::AlignVCenter);

    // The border is stored as an int because the column is one; appearance compares it with the
    // enumerators again.
    const auto row = [](const char* name, QColor text, QColor back, int font, Border border, int alignment) {
        QTest::newRow(name) << QString::fromLatin1(name) << text << back << font << int(border) << alignment;
    };

    row("baseNameLine", none, none, -1, AnyBorder, centre);
    row("versionLine", none, none, 10, AnyBorder, centre);
    row("bookCountLabel", bookBlue, none, -1, AnyBorder, left);
    row("authorCountLabel", authorRed, none, -1, AnyBorder, left);
    row("publisherCountLabel", lilac, none, -1, AnyBorder, left);
    row("categoryCountLabel", teal, none, -1, AnyBorder, left);

    // Font 0 is a real font number, not an absent one; rows that leave the font out use -1.
    row("loanBanner", loanRed, none, 0, Sunken, centre);
    row("bookTitleLabel", bookBlue, grey, 2, Flat, centre);
    row("authorLine", authorRed, none, 1, Flat, centre);
    row("bookList", bookBlue, grey, -1, AnyBorder, 0);
    row("bookSearchField", bookBlue, QColor(146, 146, 146), -1, AnyBorder, 0);
    row("summaryCaption", white, bandBlue, 4, Flat, centre);
    row("summaryEditor", bookBlue, grey, 3, AnyBorder, 0);
    row("bookNotesEditor", bookBlue, grey, 3, AnyBorder, 0);
    row("referenceLabel", teal, grey, 8, Flat, centre);
    row("publisherLine", QColor(146, 39, 144), grey, 7, Flat, centre);
    row("releaseLine", bookBlue, grey, 7, Flat, centre);
    row("isbnLine", bookBlue, grey, 6, Flat, centre);
    row("storageCaption", white, bandBlue, 4, Flat, centre);
    row("storageLabel", bookBlue, grey, 5, Flat, centre);
    // A bar has no text, so its rows give the background and the border alone.
    row("bookBar1", none, bookBlue, -1, Sunken, 0);
    row("bookBar2", none, bookBlue, -1, Sunken, 0);
    row("bookBar3", none, bandBlue, -1, Flat, 0);
    row("bookBar7", none, bandBlue, -1, Flat, 0);

    row("authorNameLabel", authorRed, grey, 2, Flat, centre);
    row("lifeDatesLabel", authorRed, none, -1, Flat, centre);
    row("authorList", authorRed, grey, -1, AnyBorder, 0);
    row("authorSearchField", authorRed, QColor(121, 121, 121), -1, AnyBorder, 0);
    row("authorBooksCaption", white, bandBlue, 4, Flat, centre);
    row("authorBooksList", bookBlue, grey, -1, AnyBorder, 0);
    row("authorInfoCaption", white, bandRed, 4, Flat, centre);
    row("nationalityLabel", authorRed, grey, 5, Flat, centre);
    row("biographyEditor", authorRed, grey, 5, AnyBorder, 0);
    row("authorBar3", none, bookBlue, -1, Sunken, 0);
    row("authorBar5", none, bandRed, -1, Sunken, 0);
    row("authorBar6", none, bandRed, -1, Flat, 0);

    row("publisherNameLabel", violet, grey, 2, Flat, centre);
    row("publisherList", violet, grey, -1, AnyBorder, 0);
    row("publisherSearchField", lilac, QColor(146, 146, 146), -1, AnyBorder, 0);
    row("addressCaption", white, violet, 4, Flat, centre);
    row("postcodeLabel", violet, grey, 5, Flat, right);
    row("townLabel", violet, grey, 4, Flat, left);
    row("foundingYearLabel", lilac, grey, 4, Flat, centre);
    row("publisherNotesEditor", lilac, grey, 5, AnyBorder, 0);
    row("publisherAuthorsCaption", white, bandRed, 4, Flat, centre);
    row("publisherAuthorsList", authorRed, grey, -1, AnyBorder, 0);
    row("publisherBar1", none, lilac, -1, Sunken, 0);
    row("publisherBar5", none, violet, -1, Sunken, 0);
    row("publisherBar7", none, authorRed, -1, Flat, 0);

    row("classificationTitleLabel", teal, grey, 2, Flat, centre);
    row("classificationSubtitleLabel", teal, grey, 9, Flat, centre);
    row("categoryTree", teal, grey, 4, AnyBorder, 0);
    row("classificationPublishersCaption", white, violet, -1, Flat, centre);
    row("classificationPublisherList", lilac, grey, -1, AnyBorder, 0);
    row("classificationBar5", none, lilac, -1, Sunken, 0);

    row("loanFilterPanel", none, none, -1, Sunken, 0);
    row("titleFilterCaption", none, none, -1, Flat, left);
    row("loanCountLabel", loanRed, none, 6, Sunken, centre);

    row("basePathLabel", none, none, 5, Sunken, left);
    row("basesFolderLabel", none, none, 5, Sunken, left);
    row("categoryList", none, grey, -1, AnyBorder, 0);
    // Black is asked for here, whereas the row of categoryList above leaves the text colour
    // unchecked.
    row("storageList", QColor(0, 0, 0), grey, -1, AnyBorder, 0);
    row("basesList", QColor(0, 0, 0), grey, -1, AnyBorder, 0);
}

void TestMainWindow::appearance()
{
    QFETCH(QString, name);
    QFETCH(QColor, text);
    QFETCH(QColor, back);
    QFETCH(int, font);
    QFETCH(int, border);
    QFETCH(int, alignment);

    MainWindow w;
    // As the user first sees them: the "Pret" tab builds its calendars when shown.
    w.tabs->setCurrentIndex(MainWindow::Loans);
    auto* control = w.findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    const QPalette palette = control->palette();
    if (text.isValid()) {
        // Labels draw their text with WindowText, while lists and editors use Text. Both must hold
        // the colour, so the same check serves every kind of control.
        QCOMPARE(palette.color(QPalette::WindowText), text);
        QCOMPARE(palette.color(QPalette::Text), text);
    }
    if (back.isValid()) {
        // The background has two roles for the same reason: Window for labels and bars, Base for
        // lists and editors. The fill must be switched on as well, since a label does not paint
        // its background otherwise, whatever its palette says.
        QCOMPARE(palette.color(QPalette::Window), back);
        QCOMPARE(palette.color(QPalette::Base), back);
        QVERIFY(control->autoFillBackground());
    }
    if (font >= 0)
        QCOMPARE(control->font(), Resources::font(font));
    if (border != AnyBorder) {
        auto* frame = qobject_cast<QFrame*>(control);
        QVERIFY(frame);
        // Sunken needs both a sunken shadow and a shape: a QFrame without a shape draws no border,
        // whatever its shadow. Such a frame counts as flat here, and so does a plain line.
        const bool sunken = frame->frameShadow() == QFrame::Sunken && frame->frameShape() != QFrame::NoFrame;
        QCOMPARE(sunken, border == Sunken);
    }
    if (alignment != 0) {
        // The alignment is read from a QLabel, so a row that gives one for another kind of widget
        // fails here instead of being passed over.
        auto* label = qobject_cast<QLabel*>(control);
        QVERIFY(label);
        QCOMPARE(int(label->alignment()), alignment);
    }
}

void TestMainWindow::recordLists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("modelName");

    for (const char* list :
         {"bookList", "authorList", "publisherList", "authorBooksList", "publisherBooksList", "publisherAuthorsList",
          "classificationBookList", "classificationAuthorList", "classificationPublisherList"}) {
        const QString name = QString::fromLatin1(list);
        // The name of the model follows from that of the list: taking "List" off "bookList" leaves
        // "book", which gives "bookModel". A list that does not end in these four letters would
        // need its model written out.
        QTest::newRow(list) << name << name.chopped(4) + QStringLiteral("Model");
    }
}

void TestMainWindow::recordLists()
{
    QFETCH(QString, name);
    QFETCH(QString, modelName);

    MainWindow w;
    auto* list = w.findChild<RecordListView*>(name);
    QVERIFY(list);
    auto* model = qobject_cast<RecordListModel*>(list->model());
    QVERIFY(model);
    QCOMPARE(model->objectName(), modelName);
    // The window is the parent of the model and so deletes it; a view does not take ownership of
    // the model it is given.
    QCOMPARE(model->parent(), &w);
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Every list has a model of its own.
    for (const RecordListView* other : w.findChildren<RecordListView*>()) {
        // Two lists on one model would show the same rows: filling the books of an author would
        // also change the list of books on another page.
        if (other != list)
            QVERIFY(other->model() != model);
    }
}

void TestMainWindow::otherLists()
{
    MainWindow w;
    QVERIFY(w.categoryTree->isHeaderHidden());
    // The header is hidden but the arrows that open and close a category remain, as the top items
    // have children.
    QVERIFY(w.categoryTree->rootIsDecorated());
    QCOMPARE(w.categoryTree->selectionMode(), QAbstractItemView::SingleSelection);
    // The selection stays highlighted when the tree loses the focus.
    const QPalette palette = w.categoryTree->palette();
    // Many styles use a paler colour for a view without the focus. The tree shows what the lists
    // beside it refer to, so its selection must stay as clear as when it is active.
    QCOMPARE(palette.color(QPalette::Inactive, QPalette::Highlight),
             palette.color(QPalette::Active, QPalette::Highlight));

    for (const QPlainTextEdit* editor :
         {w.summaryEditor, w.bookNotesEditor, w.authorNotesEditor, w.biographyEditor, w.publisherNotesEditor}) {
        QVERIFY2(editor->isReadOnly(), qPrintable(editor->objectName()));
        QCOMPARE(editor->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // Lines break between words and follow the width of the editor; a word longer than a line
        // is not cut.
        QCOMPARE(editor->wordWrapMode(), QTextOption::WordWrap);
    }
}

void TestMainWindow::loanList_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("width");

    QTest::newRow("Début") << 0 << "Début" << 85;
    QTest::newRow("Fin") << 1 << "Fin" << 85;
    QTest::newRow("Titre") << 2 << "Titre" << 200;
    QTest::newRow("Preté à:") << 3 << "Preté à:" << 200;
}

void TestMainWindow::loanList()
{
    QFETCH(int, column);
    QFETCH(QString, header);
    QFETCH(int, width);

    MainWindow w;
    // The checks that do not depend on the column are simply repeated for each row of the table.
    QCOMPARE(w.loanList->model(), w.loanModel);
    QCOMPARE(w.loanModel->columnCount(), 4);
    QCOMPARE(w.loanModel->headerData(column, Qt::Horizontal).toString(), header);
    QCOMPARE(w.loanList->columnWidth(column), width);
    QVERIFY(!w.loanList->rootIsDecorated());
    // With equal heights the view need not measure each row, which matters for a long list of
    // loans.
    QVERIFY(w.loanList->uniformRowHeights());
    QCOMPARE(w.loanList->selectionBehavior(), QAbstractItemView::SelectRows);
}

void TestMainWindow::initialStates()
{
    MainWindow w;
    // The casts give the elements one common type: a braced list in a for loop cannot mix pointer
    // types. The list below needs none, as its buttons share a type already.
    for (const QWidget* button : {static_cast<QWidget*>(w.editButton), static_cast<QWidget*>(w.lendButton),
                                  static_cast<QWidget*>(w.deleteButton)})
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    for (const QWidget* button : {w.newEntryButton, w.printButton, w.aboutButton, w.deleteLoanButton})
        QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));

    // isHidden() is used because this window is never shown: isVisible() would be false for every
    // control, while isHidden() tells which ones were hidden on their own account.
    QVERIFY(w.loanBanner->isHidden());
    QVERIFY(w.largeLogo->isHidden());
    QVERIFY(!w.smallLogo->isHidden());

    // The calendars are reached through functions, which return them even though the loans tab has
    // not been opened in this test. They start disabled along with their labels, because the
    // option they serve, the range of dates, is not the one checked at first.
    for (const QWidget* control : {static_cast<QWidget*>(w.startLabel), static_cast<QWidget*>(w.startCalendar()),
                                   static_cast<QWidget*>(w.endLabel), static_cast<QWidget*>(w.endCalendar())})
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    QCOMPARE(w.startCalendar()->selectedDate(), QDate::currentDate());
    QCOMPARE(w.endCalendar()->selectedDate(), QDate::currentDate());
    // Disabled calendars draw their weekends as every other day, in the disabled text colour; enabled, in red.
    const QColor disabledText = w.startCalendar()->palette().color(QPalette::Disabled, QPalette::Text);
    for (const QCalendarWidget* calendar : {w.startCalendar(), w.endCalendar()}) {
        for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
            QCOMPARE(calendar->weekdayTextFormat(day).foreground().color(), disabledText);
    }
    // Goes there and back to show that the weekend colour follows the state of the calendar, and
    // is not set once when the calendar is built.
    w.startCalendar()->setEnabled(true);
    QCOMPARE(w.startCalendar()->weekdayTextFormat(Qt::Sunday).foreground().color(), QColor(Qt::red));
    w.startCalendar()->setEnabled(false);
    QCOMPARE(w.startCalendar()->weekdayTextFormat(Qt::Sunday).foreground().color(), disabledText);

    QVERIFY(w.allLoansOption->isChecked());
    QVERIFY(!w.openLoansOption->isChecked());
    QVERIFY(!w.dateRangeOption->isChecked());

    // Pictures are checked by the number kept in the "picture" property, since the images
    // themselves are hard to compare. 13 is also the number that lendPicture_data expects for a
    // book that is not lent.
    QCOMPARE(w.lendButton->property("picture").toInt(), 13);
    QCOMPARE(w.bookCornerPicture->property("picture").toInt(), 3);
    // The cover starts with the same picture as the corner of its page, number 3, and the portrait
    // with that of the author page, number 4.
    QCOMPARE(w.coverView->property("picture").toInt(), 3);
    QCOMPARE(w.authorCornerPicture->property("picture").toInt(), 4);
    QCOMPARE(w.portraitView->property("picture").toInt(), 4);
    QCOMPARE(w.publisherCornerPicture->property("picture").toInt(), 10);
    QCOMPARE(w.classificationCornerPicture->property("picture").toInt(), 11);
    QCOMPARE(w.smallLogo->property("picture").toInt(), 2);
    QCOMPARE(w.largeLogo->property("picture").toInt(), 12);
    QCOMPARE(w.newEntryButton->property("picture").toInt(), 5);
    QCOMPARE(w.editButton->property("picture").toInt(), 6);
    QCOMPARE(w.deleteButton->property("picture").toInt(), 7);
    QCOMPARE(w.printButton->property("picture").toInt(), 8);
    QCOMPARE(w.aboutButton->property("picture").toInt(), 9);
    QCOMPARE(w.deleteLoanButton->property("picture").toInt(), 14);
}

// Each row is a series of calls and the picture expected after the last: 1 for lent, 13 for not
// lent. The rows with two calls show that the last one decides, whatever the picture was before.
void TestMainWindow::lendPicture_data()
{
    QTest::addColumn<QList<bool>>("states");
    QTest::addColumn<int>("picture");

    QTest::newRow("lent") << QList<bool>{true} << 1;
    QTest::newRow("not lent") << QList<bool>{false} << 13;
    QTest::newRow("lent then returned") << QList<bool>{true, false} << 13;
    QTest::newRow("returned then lent") << QList<bool>{false, true} << 1;
}

void TestMainWindow::lendPicture()
{
    QFETCH(QList<bool>, states);
    QFETCH(int, picture);

    MainWindow w;
    for (bool lent : states)
        w.setLendPicture(lent);
    QCOMPARE(w.lendButton->property("picture").toInt(), picture);
    // A QIcon cannot be compared with a picture, so the test asks whether both are present or both
    // missing. It also holds where the picture could not be loaded.
    QCOMPARE(w.lendButton->icon().isNull(), Resources::picture(picture).isNull());
}

void TestMainWindow::bookButtonsRule_data()
{
    // Steps: "fill" (three books), "select N", "click N", "deselect", "tab N", "clear" (empty model),
    // "current N" (current entry without selecting it), "mark N" (selected without becoming the current entry).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<qint64>("selectedId");

    const auto row = [](const char* name, const QStringList& steps, bool enabled, qint64 id) {
        QTest::newRow(name) << steps << enabled << id;
    };

    // The rows state two rules. The buttons are enabled when the books tab is open and a book is
    // both selected and current. The selected id needs the last two conditions but not the tab, so
    // it can be set while the buttons are disabled. An id of 0 means no book.
    row("empty list", {}, false, 0);
    row("filled, nothing selected", {"fill"}, false, 0);
    row("book selected", {"fill", "select 1"}, true, 22);
    row("book clicked", {"fill", "click 2"}, true, 33);
    row("another book selected", {"fill", "select 0", "select 2"}, true, 33);
    row("selection removed", {"fill", "select 1", "deselect"}, false, 0);
    // This row and the next take the two halves of the condition one at a time: current without
    // being selected, then selected without being current. Neither gives a book.
    row("current entry only", {"fill", "current 1"}, false, 0);
    row("selected without a current entry", {"fill", "mark 1"}, false, 0);
    row("Auteurs tab", {"fill", "select 1", "tab 1"}, false, 22);
    row("Editeurs tab", {"fill", "select 1", "tab 2"}, false, 22);
    row("Catégorie tab", {"fill", "select 1", "tab 3"}, false, 22);
    row("Pret tab", {"fill", "select 1", "tab 4"}, false, 22);
    row("Options tab", {"fill", "select 1", "tab 5"}, false, 22);
    // The selection outlives the change of tab, so coming back enables the buttons without a new
    // click. With "select 0", tabs 1 and 5 and then tab 0, the id is still 11.
    row("back to Livres with a selection", {"fill", "select 1", "tab 4", "tab 0"}, true, 22);
    row("back to Livres through two tabs", {"fill", "select 0", "tab 1", "tab 5", "tab 0"}, true, 11);
    row("back to Livres without a selection", {"fill", "tab 2", "tab 0"}, false, 0);
    row("selection lost on another tab", {"fill", "select 1", "tab 3", "deselect", "tab 0"}, false, 0);
    // Selecting from another tab must not enable the buttons at that moment; the next row shows
    // that they follow once the books tab opens.
    row("selected while on another tab", {"fill", "tab 1", "select 1"}, false, 22);
    row("selected on another tab, then Livres", {"fill", "tab 1", "select 1", "tab 0"}, true, 22);
    // Filling the list again drops the selection even though the same three books come back, so
    // the buttons must not stay enabled for a book that is no longer selected.
    row("list refilled", {"fill", "select 1", "fill"}, false, 0);
    row("list cleared", {"fill", "select 1", "clear"}, false, 0);
    row("refilled, then selected again", {"fill", "select 1", "fill", "select 0"}, true, 11);
}

// Plays the steps of a row on one window and checks the final state alone. Each step acts on the
// model, the view or the tabs directly, and the window has to react by itself.
void TestMainWindow::bookButtonsRule()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, enabled);
    QFETCH(qint64, selectedId);

    MainWindow w;
    // The window must be shown for the click step: visualRect gives the place of a row in a list
    // that has been laid out, and the mouse event goes to that point.
    w.show();
    for (const QString& step : steps) {
        const QStringList parts = step.split(QLatin1Char(' '));
        // Steps without a number get 0, which their branches do not use.
        const int n = parts.size() > 1 ? parts[1].toInt() : 0;
        if (parts[0] == QLatin1String("fill")) {
            w.bookModel->setRows(threeBooks());
        } else if (parts[0] == QLatin1String("clear")) {
            w.bookModel->clear();
        } else if (parts[0] == QLatin1String("select")) {
            // On a view with single selection this makes the row current and also selects it,
            // unlike the "current" step below.
            w.bookList->setCurrentIndex(w.bookModel->index(n));
        } else if (parts[0] == QLatin1String("click")) {
            const QRect cell = w.bookList->visualRect(w.bookModel->index(n));
            // Views receive the mouse in their viewport, and visualRect gives its result in the
            // same coordinates.
            QTest::mouseClick(w.bookList->viewport(), Qt::LeftButton, {}, cell.center());
        } else if (parts[0] == QLatin1String("deselect")) {
            // Removes the selection but leaves the current row as it was, so a rule that looked at
            // the current row alone would still find a book here.
            w.bookList->clearSelection();
        } else if (parts[0] == QLatin1String("current")) {
            // NoUpdate moves the current row and leaves the selection as it is.
            w.bookList->selectionModel()->setCurrentIndex(w.bookModel->index(n), QItemSelectionModel::NoUpdate);
        } else if (parts[0] == QLatin1String("mark")) {
            // select() changes the selection and does not touch the current row, the opposite of
            // the step above.
            w.bookList->selectionModel()->select(w.bookModel->index(n), QItemSelectionModel::ClearAndSelect);
        } else if (parts[0] == QLatin1String("tab")) {
            w.tabs->setCurrentIndex(n);
        } else {
            // A misspelt step fails the row. If it were skipped, the row could pass without doing
            // what its name says.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
    // The three buttons follow one rule, so a single expected value serves for all.
    QCOMPARE(w.editButton->isEnabled(), enabled);
    QCOMPARE(w.lendButton->isEnabled(), enabled);
    QCOMPARE(w.deleteButton->isEnabled(), enabled);
    QCOMPARE(w.selectedBookId(), selectedId);
}

void TestMainWindow::selectedIdOfOtherLists()
{
    MainWindow w;
    // selectedId is static and takes the list as a parameter. No list and a list without a
    // selection both give 0, so callers have one value to test for.
    QCOMPARE(MainWindow::selectedId(nullptr), qint64(0));
    QCOMPARE(MainWindow::selectedId(w.authorList), qint64(0));
    w.authorModel->setRows({{5, QStringLiteral("Zola")}, {9, QStringLiteral("Voltaire")}});
    w.authorList->setCurrentIndex(w.authorModel->index(1));
    // Row 1 holds Voltaire, whose id is 9.
    QCOMPARE(MainWindow::selectedId(w.authorList), qint64(9));
    // Another list's selection leaves the book buttons alone.
    QVERIFY(!w.editButton->isEnabled());
    QCOMPARE(w.selectedBookId(), qint64(0));
}

void TestMainWindow::closeRequest()
{
    MainWindow w;
    w.show();
    bool requested = false;
    // The signal is handled during the call to close(), as sender and receiver live in the same
    // thread, so the flag is already set when it returns.
    connect(&w, &MainWindow::closeRequested, this, [&requested] { requested = true; });
    // close() returns true when the window accepts the request. The window must therefore announce
    // the closing and still hide itself, and not wait for whoever listens to do it.
    QVERIFY(w.close());
    QVERIFY(requested);
    QVERIFY(w.isHidden());
}

// Supplies main() with a QApplication, without which no widget can be built. As the class is
// declared in this source file, its meta-object code is included below.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
