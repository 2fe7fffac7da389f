/*
 * Drives the print window through its buttons, lists and search field, with a PrintController
 * behind it and scripted answers in place of real dialogs. Fixture puts together a catalogue on
 * disk, the window, the controller and a folder for the generated documents. The tests follow the
 * path of the data: a toggle fills the selection list, ticked rows and a template give
 * impprov.html, and the view and the preview show it. PreviewDialogs looks at files and view while
 * the preview is open, since some files are gone once it closes. Answers must be queued before the
 * click that opens a dialog.
 */
#include "catalogue/Dates.h"
#include "documents/PrintController.h"
#include "documents/DocumentPreview.h"
#include "documents/PrintWindow.h"
#include "documents/SelectionModel.h"
#include "kit/Resources.h"
#include "shell/App.h"
#include "shell/MainWindow.h"
#include "store/CatalogueBase.h"
#include "support/ScriptedDialogs.h"
#include "support/TestCatalogue.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QFontInfo>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeView>

// Lets the enum travel in a QVariant, which is how QTest::addColumn and QFETCH carry the values of
// a data row.
Q_DECLARE_METATYPE(DataSet)

Q_DECLARE_METATYPE(Preferences::SearchMode)

namespace {

// Built at the first call and kept until the program ends, so the reference and the strings behind
// the list stay valid for each Fixture.
const std::initializer_list<std::string>& fixture()
{
    // Several rows are there to be left out or to test an edge: category 12 has no sub-category,
    // book 7 names storage place 9, which has no row, and Dumas's biography holds characters that
    // HTML must escape. 'de la Terre' is in small letters and L'AMI has an apostrophe, for the
    // sort order and the search.
    static const std::initializer_list<std::string> statements = {
        "INSERT INTO categories VALUES (10, 'ROMANS'), (11, 'POESIE'), (12, 'VIDE')",
        "INSERT INTO souscategorie VALUES (1010, 'policiers', 10, 10), (1011, 'aventures', 11, 10), "
        "(1110, 'sonnets', 10, 11)",
        "INSERT INTO rangement VALUES (1, 'Salon')",
        "INSERT INTO auteur (nom, prenom, naissance, id, biographie) VALUES ('Hugo', 'Victor', '26/02/1802', 1, "
        "'Poète'), ('Zola', 'Emile', '', 2, NULL), ('Dumas', 'Alexandre', '', 3, 'Tom & Jerry <1re éd.>')",
        "INSERT INTO editeur (nomediteur, ville, id) VALUES ('Seuil', 'Paris', 1), ('Actes Sud', 'Arles', 2), "
        "('Gallimard', 'Paris', 3)",
        "INSERT INTO livres (titre, auteur, edition, sortie, isbn, note, id, rangement, categorie, souscategorie, "
        "classement) VALUES "
        "('LES MISERABLES', 1, 1, 1862, '978-1', NULL, 1, 1, 10, 1010, 7), "
        "('GERMINAL', 2, 2, 1885, '978-2', 'lu', 2, 1, 10, 1011, 12), "
        "('DUNE', 3, 3, 1965, '978-3', NULL, 3, 1, 11, 1110, 1), "
        "('de la Terre', 1, 1, 1865, '978-4', NULL, 4, 1, 10, 1010, 8), "
        "('DEMAIN', 2, 1, 1990, '978-5', NULL, 5, 1, 10, 1010, 9), "
        "('L''AMI', 2, 1, 1990, '978-6', NULL, 6, 1, 10, 1010, 10), "
        "('SANS RANGEMENT', 1, 1, 1990, '978-7', NULL, 7, 9, 10, 1010, 11)",
    };
    return statements;
}

// The fixture with loans: on 10/04/2014, with 30 days to return a book, Zoé is 38 days late and Jean 10; Ana's
// loan is not due yet, Luc's is due that very day and Émile's book came back.
std::string loansStatement()
{
    const auto day = [](int year, int month, int dayOfMonth) {
        return std::to_string(Dates::dateValue(QDate(year, month, dayOfMonth)));
    };
    // With 30 days, Zoé's loan of 01/02 is due on 03/03, 38 days before 10/04, and Jean's of 01/03
    // is due on 31/03, 10 days before. Ana's runs to 19/04 and Luc's to 10/04.
    return "INSERT INTO pret (pretref, pretidlivre, pretnom, pretdateA, pretdateB) VALUES "
           "(1, 2, 'Zoé Lefèvre', " + day(2014, 2, 1) + ", NULL), "
           "(2, 1, 'Jean <Dupont>', " + day(2014, 3, 1) + ", NULL), "
           "(3, 3, 'Ana', " + day(2014, 3, 20) + ", NULL), "
           "(4, 4, 'Émile', " + day(2014, 1, 1) + ", " + day(2014, 1, 20) + "), "
           "(5, 5, 'Luc', " + day(2014, 3, 11) + ", NULL)";
}

// An empty tag: passing it picks the Fixture constructor that adds the loans.
struct WithLoans {
};

// Records, at the moment the print preview is shown, which files exist and what the view holds; prints the
// preview's pages to pdfPath when one is set.
class PreviewDialogs : public ScriptedDialogs
{
public:
    // Full paths, set by the test before the click that opens the preview.
    QStringList watched;
    // Names of the watched files found at the last dialog, in the order of watched.
    QStringList existing;
    QString viewText;
    // Left empty, nothing is printed.
    QString pdfPath;
    int previews = 0;

    // Runs in place of the modal dialog, while the controller is still in the middle of its print.
    // It takes its notes first and then hands over to the scripted answer, so a test still has to
    // queue one with answerExec().
    int exec(QDialog& dialog) override
    {
        // Keeps the list to the files of the latest dialog when a test opens several.
        existing.clear();
        for (const QString& path : watched) {
            if (QFile::exists(path))
                existing << QFileInfo(path).fileName();
        }
        // Null for a dialog of another type, which then just gets its scripted answer.
        if (auto* preview = qobject_cast<DocumentPreview*>(&dialog)) {
            ++previews;
            // Relies on the preview having the print window as its parent, and on the view's
            // object name. The text is copied now because the view may hold something else once
            // the print is over.
            viewText = dialog.parentWidget()->findChild<DocumentView*>("webView")->toPlainText();
            if (!pdfPath.isEmpty()) {
                // The preview's own printer is redirected to a PDF, so the pages come out with the
                // page settings the preview uses.
                QPrinter* printer = preview->printer();
                printer->setOutputFormat(QPrinter::PdfFormat);
                printer->setOutputFileName(pdfPath);
                preview->print(*printer);
            }
        }
        return ScriptedDialogs::exec(dialog);
    }
};

// Members are built in the order they are declared and destroyed in reverse. The controller comes
// last because it is given the windows, the base, the dialogs and the folder, and it goes first
// when the test ends.
struct Fixture {
    TestCatalogue catalogue;
    // A space in the folder: the document's address carries "%20".
    QString folder = catalogue.file(QStringLiteral("dossier des docs"));
    CatalogueBase base;
    PreviewDialogs dialogs;
    QWidget main;
    PrintWindow print;
    PrintController controller{main, print, base, dialogs, folder};

    // Other statements can be passed to get a damaged or different catalogue; they replace the
    // default rows instead of adding to them.
    explicit Fixture(std::initializer_list<std::string> statements = fixture())
    {
        QDir().mkpath(folder);
        base.open(catalogue.create(QStringLiteral("test"), statements));
        // A known position and size, which the print window is expected to take over.
        main.setGeometry(40, 50, 900, 700);
        main.show();
    }
    explicit Fixture(WithLoans)
    {
        QDir().mkpath(folder);
        const QString path = catalogue.create(QStringLiteral("test"), fixture());
        // The loans go in before the base is opened by the program's own class.
        TestCatalogue::run(path, {loansStatement()});
        base.open(path);
        main.setGeometry(40, 50, 900, 700);
        main.show();
        // Fixes the day and the loan period that decide which loans are late, so the expected days
        // do not depend on the date of the run.
        controller.overdueContext = [] { return DataSetContext{QDate(2014, 4, 10), 30}; };
    }
    QString file(const QString& name) const { return QDir(folder).filePath(name); }
    // Returns a marker when the file cannot be opened, so a document that is missing differs from
    // one that was generated empty.
    QByteArray document() const
    {
        QFile f(file(QStringLiteral("impprov.html")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    // Reads the rows as the model shows them now, after the search, not the whole table.
    QStringList column(int column = 0) const
    {
        QStringList texts;
        for (int row = 0; row < print.selectionItems->rowCount(); ++row)
            texts << print.selectionItems->index(row, column).data().toString();
        return texts;
    }
    // Sets the check state through the model, as a click on the box in the view would. The row is
    // a position in the list as currently filtered and sorted, so ticking row 0 after a search
    // ticks another entry than before it.
    void tick(int row)
    {
        print.selectionItems->setData(print.selectionItems->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    }
    // Queues the file dialog's answer, then clicks, since the click asks for it at once. The path
    // is returned even if the window refuses the file or it does not exist, so a test can compare
    // it with what the controller kept.
    QString chooseTemplate(const QString& fixtureName)
    {
        const QString path = QStringLiteral(OVIDAL_TEST_DATA "/templates/") + fixtureName;
        dialogs.answerText(path);
        QTest::mouseClick(print.chooseButton, Qt::LeftButton);
        return path;
    }
};

QStringList items(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QStringList items(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Placeholders are column names between hash signs: livres_notes becomes #livres_notes#.
QStringList hashed(const QStringList& names)
{
    QStringList titles;
    for (const QString& name : names)
        titles << QLatin1Char('#') + name + QLatin1Char('#');
    return titles;
}

// The form in which ScriptedDialogs::messages() gives a dialog: caption, bar, text.
QString information(const QString& caption, const QString& text)
{
    return caption + QLatin1Char('|') + text;
}

// These texts are compared letter by letter, spelling and capitals of the captions included, so a
// change of wording in the program has to be made here too.
const QString readyMessage =
    information(QStringLiteral("ovidal tesk:info"), QStringLiteral("Nous sommes prêt à imprimer"));
const QString nothingToPrint =
    information(QStringLiteral("Ovidal TESK:info"),
                QStringLiteral("Vous n'avez pas choisit de document de base, il n'y a rien à imprimer"));
const QString notXml = information(QStringLiteral("Ovidal Tesk: Info"),
                                   QStringLiteral("Le fichier que vous avez choisit n'est pas compatible avec Ovidal. "
                                                  "Il doit être au format XML. Vous pouvez créer ce type de fichier "
                                                  "avec Openoffice par exemple"));

} // namespace

// Each test builds its own Fixture, so no tick, chosen template or generated file passes from one
// to the next.
class TestPrintWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Run once before the tests. Test mode points the standard paths to separate folders, which
    // keeps the user's own settings and data out of the run.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Resources::load();
    }

    void openInPlaceOfMain();
    void dataSets_data();
    void dataSets();
    void toggleShowsOneDataSet();
    void search_data();
    void search();
    void searchColumnChange();
    void unreadableDataSetReported();
    void modelChecks();
    void chooseTemplate_data();
    void chooseTemplate();
    void cancelledChoiceLeavesNothingChosen();
    void ticksAndKindRegenerate();
    void printChosen();
    void defaultPrint_data();
    void defaultPrint();
    void categoriesHaveNoCard();
    void defaultPrintClearsChosen();
    void writeFailureReported();
    void cancel();
    void threeCardsPrintOnThreePages();
    void defaultDocumentsKeepTheirStyles();
    void overdueDataSet_data();
    void overdueDataSet();
    void overdueLetters_data();
    void overdueLetters();
    void appWiring();
};

void TestPrintWindow::openInPlaceOfMain()
{
    Fixture f;
    // Starts from another data set, so that the return to the books on opening shows.
    f.controller.switchDataSet(DataSet::Categories);
    f.controller.open();
    QVERIFY(f.print.isVisible());
    QVERIFY(!f.main.isVisible());
    QCOMPARE(f.print.pos(), f.main.pos());
    QCOMPARE(f.print.size(), f.main.size());
    QCOMPARE(f.controller.dataSet(), DataSet::Books);
    QVERIFY(f.print.booksToggle->isChecked());

    const QStringList columns = DataSets::columns(DataSet::Books);
    QCOMPARE(items(f.print.placeholderList), hashed(columns));
    QCOMPARE(items(f.print.searchCombo), columns);
    QCOMPARE(f.print.searchCombo->currentIndex(), 0);
    QCOMPARE(f.print.selectionItems->columnCount(), 14);
    // The header carries the same names between hash signs as the placeholder list, in the same
    // order.
    for (int c = 0; c < 14; ++c) {
        QCOMPARE(f.print.selectionItems->headerData(c, Qt::Horizontal).toString(), hashed(columns)[c]);
        QCOMPARE(f.print.selectionList->columnWidth(c), 150);
    }
    // Title order; the book without storage place is left out by the inner joins.
    QCOMPARE(f.column(), (QStringList{"DEMAIN", "DUNE", "GERMINAL", "L'AMI", "LES MISERABLES", "de la Terre"}));
    // A reference joins the sub-category and the classement: DEMAIN, in 1010 with 9, gives 1010-9.
    // The rows are in title order, as above.
    QCOMPARE(f.column(columns.indexOf("livres_reference")),
             (QStringList{"1010-9", "1110-1", "1011-12", "1010-10", "1010-7", "1010-8"}));
    // NULL as an empty cell.
    QCOMPARE(f.column(columns.indexOf("livres_notes")), (QStringList{"", "", "lu", "", "", ""}));
    QVERIFY(f.dialogs.calls().isEmpty());
}

void TestPrintWindow::dataSets_data()
{
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<DataSet>("set");
    QTest::addColumn<QStringList>("firstColumn");

    // The fixture inserts Hugo, Zola, Dumas in that order, so the expected list shows that the
    // names are sorted.
    QTest::newRow("authors") << "authorsToggle" << DataSet::Authors << QStringList{"Dumas", "Hugo", "Zola"};
    QTest::newRow("publishers by name") << "publishersToggle" << DataSet::Publishers
                                        << QStringList{"Actes Sud", "Gallimard", "Seuil"};
    // One row per sub-category; a category without sub-category is left out.
    QTest::newRow("categories") << "categoriesToggle" << DataSet::Categories << QStringList{"10", "10", "11"};
    // Capitals sort before small letters, which puts 'de la Terre' last, and the apostrophe sorts
    // before letters, which puts L'AMI before LES MISERABLES. The toggle clicked here is already
    // down: the search and the ticks must go all the same.
    QTest::newRow("books") << "booksToggle" << DataSet::Books
                           << QStringList{"DEMAIN", "DUNE", "GERMINAL", "L'AMI", "LES MISERABLES", "de la Terre"};
}

void TestPrintWindow::dataSets()
{
    QFETCH(QString, toggle);
    QFETCH(DataSet, set);
    QFETCH(QStringList, firstColumn);

    Fixture f;
    f.controller.open();
    // A search and a tick are left behind on purpose, so the checks below can tell that changing
    // the data set clears both. With "G" the list holds GERMINAL alone, which is the row ticked.
    f.print.searchField->setText(QStringLiteral("G"));
    f.tick(0);
    // The data row gives the button's object name, so renaming a toggle makes this lookup return
    // null.
    QTest::mouseClick(f.print.findChild<QPushButton*>(toggle), Qt::LeftButton);

    QCOMPARE(f.controller.dataSet(), set);
    QVERIFY(f.print.searchField->text().isEmpty());
    QCOMPARE(f.print.searchCombo->currentIndex(), 0);
    QCOMPARE(items(f.print.placeholderList), hashed(DataSets::columns(set)));
    QCOMPARE(f.print.selectionItems->columnCount(), DataSets::columns(set).size());
    QCOMPARE(f.column(), firstColumn);
    QVERIFY(f.print.selectionItems->tickedRows().empty());
    // The first column shows category 10 twice; the sub-category names tell the two rows apart.
    if (set == DataSet::Categories)
        QCOMPARE(f.column(3), (QStringList{"policiers", "aventures", "sonnets"}));
}

void TestPrintWindow::toggleShowsOneDataSet()
{
    Fixture f;
    f.controller.open();
    // Clicking the toggle that is down leaves it down.
    QTest::mouseClick(f.print.booksToggle, Qt::LeftButton);
    // The second click falls on a toggle that is already down and must not release it, or no data
    // set would be marked as shown.
    QTest::mouseClick(f.print.authorsToggle, Qt::LeftButton);
    QTest::mouseClick(f.print.authorsToggle, Qt::LeftButton);
    QCOMPARE(f.print.authorsToggle->isChecked(), true);
    for (QPushButton* up :
         {f.print.booksToggle, f.print.publishersToggle, f.print.categoriesToggle, f.print.overdueToggle})
        QVERIFY(!up->isChecked());
}

// The three modes differ in how they treat wildcards, accents and the place of the text in the
// title. The rows of the loop hold for both Exact and Start; the others show where the modes part.
void TestPrintWindow::search_data()
{
    using Mode = Preferences::SearchMode;
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("titles");
    for (const Mode mode : {Mode::Exact, Mode::Start}) {
        const char* name = mode == Mode::Exact ? "exact: " : "start: ";
        QTest::addRow("%sprefix, any letter case", name) << mode << "De" << QStringList{"DEMAIN", "de la Terre"};
        QTest::addRow("%sapostrophe", name) << mode << "l'a" << QStringList{"L'AMI"};
        QTest::addRow("%snothing", name) << mode << "zz" << QStringList{};
    }
    // In this mode the underscore stands for one character, as in SQL's LIKE: titles whose second
    // letter is E are found, DUNE and L'AMI are not.
    QTest::newRow("exact: wildcard") << Mode::Exact << "_E"
                                     << QStringList{"DEMAIN", "GERMINAL", "LES MISERABLES", "de la Terre"};
    // The same accent that finds nothing here finds two titles in Start mode, where É counts as E.
    QTest::newRow("exact: accent is another letter") << Mode::Exact << "dé" << QStringList{};
    QTest::newRow("start: underscore is a sign") << Mode::Start << "_E" << QStringList{};
    QTest::newRow("start: accent typed") << Mode::Start << "DÉ" << QStringList{"DEMAIN", "de la Terre"};
    QTest::newRow("start: typographic apostrophe") << Mode::Start << "l’a" << QStringList{"L'AMI"};
    QTest::newRow("contains: word inside") << Mode::Contains << "terre" << QStringList{"de la Terre"};
    QTest::newRow("contains: start of the title") << Mode::Contains << "ger" << QStringList{"GERMINAL"};
}

void TestPrintWindow::search()
{
    QFETCH(Preferences::SearchMode, mode);
    QFETCH(QString, text);
    QFETCH(QStringList, titles);
    Fixture f;
    // Set before the window opens, so the first list is already read with it.
    f.controller.setSearchMode(mode);
    f.controller.open();
    // Typed letter by letter, accented ones too.
    for (const QChar c : text)
        f.print.searchField->insert(c);
    // The order stays that of the titles whatever is searched.
    QCOMPARE(f.column(), titles);
    QVERIFY(f.dialogs.calls().isEmpty());
}

// Moving to another search column empties the field and brings back the six books; the next text
// is then looked for in the new column.
void TestPrintWindow::searchColumnChange()
{
    Fixture f;
    f.controller.open();
    f.print.searchField->setText(QStringLiteral("DU"));
    QCOMPARE(f.column(), QStringList{"DUNE"});
    f.print.searchCombo->setCurrentIndex(1); // auteur_nom
    QVERIFY(f.print.searchField->text().isEmpty());
    QCOMPARE(f.column().size(), 6);
    // The text now applies to the author's name, so the three books by Zola stay, although
    // column() still returns their titles.
    f.print.searchField->setText(QStringLiteral("zo"));
    QCOMPARE(f.column(), (QStringList{"DEMAIN", "GERMINAL", "L'AMI"}));
}

void TestPrintWindow::unreadableDataSetReported()
{
    // The books need the storage places for their list, so dropping that table makes the read
    // fail.
    Fixture f({"DROP TABLE rangement"});
    f.controller.open();
    QCOMPARE(f.print.selectionItems->rowCount(), 0);
    // One message and an empty list: the failure is told once and the window stays usable enough
    // to show no rows.
    QCOMPARE(f.dialogs.calls().size(), 1);
    QCOMPARE(f.dialogs.calls()[0].caption, QStringLiteral("Ovidal TESK:info"));
    // The beginning is compared; the reason that follows comes from elsewhere and is not fixed
    // here.
    QVERIFY2(f.dialogs.calls()[0].text.startsWith(QStringLiteral("La liste n'a pas pu être lue dans la base: ")),
             qPrintable(f.dialogs.calls()[0].text));
}

void TestPrintWindow::modelChecks()
{
    Fixture f;
    // Attached before the list is filled, so it also follows the changes made by opening, ticking
    // and searching. In this reporting mode a broken model rule fails the test.
    QAbstractItemModelTester tester(f.print.selectionItems, QAbstractItemModelTester::FailureReportingMode::QtTest);
    f.controller.open();
    SelectionModel& model = *f.print.selectionItems;
    // The box belongs to the first column; the other cells of a row cannot be ticked.
    QVERIFY(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
    QVERIFY(!model.flags(model.index(0, 1)).testFlag(Qt::ItemIsUserCheckable));
    QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    f.tick(2);
    QCOMPARE(model.index(2, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QTest::mouseClick(f.print.tickAllButton, Qt::LeftButton);
    QCOMPARE(model.tickedRows().size(), size_t(6));
    QTest::mouseClick(f.print.untickAllButton, Qt::LeftButton);
    QVERIFY(model.tickedRows().empty());
    // DEMAIN, DUNE and 'de la Terre' begin with the letter, whatever its case.
    f.print.searchField->setText(QStringLiteral("D"));
    QCOMPARE(model.rowCount(), 3);
}

// One file is accepted. The other three give the same message, be it that the XML declaration is
// not on the first line, that there is none, or that the file does not exist.
void TestPrintWindow::chooseTemplate_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("chosen");

    QTest::newRow("office export") << "office-export.xhtml" << QStringList{} << "Doc en cours: office-export.xhtml"
                                   << true;
    QTest::newRow("declaration on line 2")
        << "declaration-second-line.xhtml" << QStringList{notXml} << "doc en cours: -" << false;
    QTest::newRow("plain html") << "html-export.html" << QStringList{notXml} << "doc en cours: -" << false;
    QTest::newRow("unreadable") << "missing.xhtml" << QStringList{notXml} << "doc en cours: -" << false;
}

void TestPrintWindow::chooseTemplate()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, messages);
    QFETCH(QString, label);
    QFETCH(bool, chosen);

    Fixture f;
    f.controller.open();
    // Ticked before the choice, so the document generated on choosing has an entry: row 1 is DUNE.
    f.tick(1);
    const QString path = f.chooseTemplate(fixture);
    // The first call is the file dialog itself; the messages that may follow it are compared from
    // the second on.
    QCOMPARE(f.dialogs.calls()[0],
             (ScriptedDialogs::Call{ScriptedDialogs::Kind::OpenFile, "Choisissez un doc", {}, "testimp.html", {}}));
    QCOMPARE(f.dialogs.messages().mid(1), messages);
    QCOMPARE(f.print.currentDocumentLabel->text(), label);
    // A refused file leaves no chosen template and generates no document.
    QCOMPARE(f.controller.chosenTemplate(), chosen ? path : QString());
    QCOMPARE(QFile::exists(f.file("impprov.html")), chosen);
    if (chosen) {
        QVERIFY(f.document().contains("id=\"DUNE\""));
        // The address encodes the space of the folder.
        QCOMPARE(f.print.webView->source(), QUrl::fromLocalFile(f.file("impprov.html")));
        QVERIFY(f.print.webView->source().toEncoded().contains("dossier%20des%20docs"));
        QVERIFY(f.print.webView->toPlainText().contains("DUNE"));
    }
    VERIFY_SCRIPT(f.dialogs);
}

// Cancelling the file dialog drops the template chosen before, while the label keeps its name.
// Printing must therefore go by the template, not by the label.
void TestPrintWindow::cancelledChoiceLeavesNothingChosen()
{
    Fixture f;
    f.controller.open();
    f.chooseTemplate(QStringLiteral("office-export.xhtml"));
    // An empty path is what a cancelled file dialog returns.
    f.dialogs.answerText(QString());
    QTest::mouseClick(f.print.chooseButton, Qt::LeftButton);
    QVERIFY(f.controller.chosenTemplate().isEmpty());
    // The label still names the former template.
    QCOMPARE(f.print.currentDocumentLabel->text(), QStringLiteral("Doc en cours: office-export.xhtml"));
    // Forgets the calls made so far, so the next check sees the message of the print button alone.
    f.dialogs.clear();
    QTest::mouseClick(f.print.documentPrintButton, Qt::LeftButton);
    QCOMPARE(f.dialogs.messages(), QStringList{nothingToPrint});
    QCOMPARE(f.dialogs.previews, 0);
}

// Follows the generated file through the actions that rewrite it. Single ticks wait for a delay,
// whereas choosing a template, changing the kind and the two buttons for the whole list write at
// once, as the checks right after those clicks require.
void TestPrintWindow::ticksAndKindRegenerate()
{
    Fixture f;
    f.controller.open();
    // Without a chosen template nothing is generated.
    f.tick(0);
    QVERIFY(!QFile::exists(f.file("impprov.html")));

    f.chooseTemplate(QStringLiteral("office-export.xhtml"));
    // Written once for each card and not in a list, so counting it gives the number of cards.
    const QByteArray pageBreak = "<div style='page-Break-before:always;'>";
    QCOMPARE(f.document().count(pageBreak), 1);
    // A tick regenerates once the user stops ticking, not at once.
    f.tick(1);
    // The second tick is noted but the file still holds one card; the delayed run has not happened
    // yet.
    QVERIFY(f.controller.generationPending());
    QCOMPARE(f.document().count(pageBreak), 1);
    // Keeps the event loop running until the delay is over and the second card is there, or fails
    // after a time limit.
    QTRY_COMPARE(f.document().count(pageBreak), 2);
    // Entries follow the order of the list on screen.
    QVERIFY(f.document().indexOf("id=\"DEMAIN\"") < f.document().indexOf("id=\"DUNE\""));
    QTest::mouseClick(f.print.listKindToggle, Qt::LeftButton);
    QCOMPARE(f.controller.kind(), DocumentKind::List);
    QVERIFY(f.print.listKindToggle->isChecked() && !f.print.cardKindToggle->isChecked());
    QCOMPARE(f.document().count(pageBreak), 0);
    // This template has an XML declaration, repeated with each entry, so in a list it does the
    // counting that page breaks do for cards.
    QCOMPARE(f.document().count("<?xml version="), 2);
    QTest::mouseClick(f.print.tickAllButton, Qt::LeftButton);
    QCOMPARE(f.document().count("<?xml version="), 6);
    QTest::mouseClick(f.print.cardKindToggle, Qt::LeftButton);
    QVERIFY(!f.print.listKindToggle->isChecked() && f.print.cardKindToggle->isChecked());
    QCOMPARE(f.document().count(pageBreak), 6);
    QTest::mouseClick(f.print.untickAllButton, Qt::LeftButton);
    // With nothing ticked the file is written empty, not removed; document() would return its
    // marker for a missing file.
    QCOMPARE(f.document(), QByteArray());

    // Printing right after ticking prints what was ticked.
    f.tick(0);
    // No waiting here: the print button has to carry out the pending generation before it shows
    // the preview, and the view's text proves that it did.
    f.tick(2);
    f.dialogs.answerExec(0);
    QTest::mouseClick(f.print.documentPrintButton, Qt::LeftButton);
    QCOMPARE(f.dialogs.previews, 1);
    QVERIFY2(f.dialogs.viewText.contains("DEMAIN") && f.dialogs.viewText.contains("GERMINAL"),
             qPrintable(f.dialogs.viewText));
    // Nothing may be left to run after the print, or it would write the document once more.
    QVERIFY(!f.controller.generationPending());
    VERIFY_SCRIPT(f.dialogs);
}

void TestPrintWindow::printChosen()
{
    Fixture f;
    f.controller.open();
    // No template has been chosen yet, so the click gives a message and opens no preview.
    QTest::mouseClick(f.print.documentPrintButton, Qt::LeftButton);
    QCOMPARE(f.dialogs.messages(), QStringList{nothingToPrint});

    f.tick(0);
    f.chooseTemplate(QStringLiteral("office-export.xhtml"));
    f.dialogs.clear();
    // The document must still exist while the preview is open, although it is gone afterwards.
    f.dialogs.watched = {f.file("impprov.html")};
    f.dialogs.answerExec(0);
    QTest::mouseClick(f.print.documentPrintButton, Qt::LeftButton);
    QCOMPARE(f.dialogs.previews, 1);
    QCOMPARE(f.dialogs.existing, QStringList{"impprov.html"});
    // Row 0 is DEMAIN, a book by Zola.
    QVERIFY(f.dialogs.viewText.contains("par Emile Zola"));
    // Removed after the preview; the template stays chosen.
    QVERIFY(!QFile::exists(f.file("impprov.html")));
    QVERIFY(!f.controller.chosenTemplate().isEmpty());
    VERIFY_SCRIPT(f.dialogs);
}

// Each data set is tried with its default templates, and the file name shows which one was
// written. Publishers have a card of their own but share the list template of the authors. There
// is no card row for the categories, which categoriesHaveNoCard() covers.
void TestPrintWindow::defaultPrint_data()
{
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<DocumentKind>("kind");
    // Text of the first ticked entry as the preview shows it.
    QTest::addColumn<QString>("shown");

    // The first book in title order is DEMAIN, by Zola; the list gives the surname first, the card
    // the first name.
    QTest::newRow("books list") << "booksToggle"
                                << "listPrintButton"
                                << "defautliste.html" << DocumentKind::List << "Zola Emile";
    QTest::newRow("books card") << "booksToggle"
                                << "cardPrintButton"
                                << "defautfiche.html" << DocumentKind::Card << "par Emile Zola";
    QTest::newRow("authors list") << "authorsToggle"
                                  << "listPrintButton"
                                  << "defautlisteauteur.html" << DocumentKind::List << "Dumas Alexandre";
    // The text shown is the biography as stored. Had its signs not been escaped on the way into
    // HTML, the part between angle brackets would be read as a tag and disappear.
    QTest::newRow("authors card") << "authorsToggle"
                                  << "cardPrintButton"
                                  << "defautficheauteur.html" << DocumentKind::Card << "Tom & Jerry <1re éd.>";
    QTest::newRow("publishers list") << "publishersToggle"
                                     << "listPrintButton"
                                     << "defautlisteauteur.html" << DocumentKind::List << "Actes Sud";
    QTest::newRow("publishers card") << "publishersToggle"
                                     << "cardPrintButton"
                                     << "defautficheediteur.html" << DocumentKind::Card << "Actes Sud";
    QTest::newRow("categories list") << "categoriesToggle"
                                     << "listPrintButton"
                                     << "defautlistecategorie.html" << DocumentKind::List << "policiers";
}

void TestPrintWindow::defaultPrint()
{
    QFETCH(QString, toggle);
    QFETCH(QString, button);
    QFETCH(QString, templateName);
    QFETCH(DocumentKind, kind);
    QFETCH(QString, shown);

    Fixture f;
    f.controller.open();
    QTest::mouseClick(f.print.findChild<QPushButton*>(toggle), Qt::LeftButton);
    f.tick(0);
    // Both names are watched, in the order in which existing is compared below.
    f.dialogs.watched = {f.file(templateName), f.file("impprov.html")};
    f.dialogs.answerExec(0);
    QTest::mouseClick(f.print.findChild<QPushButton*>(button), Qt::LeftButton);

    // The message comes before the preview, and the preview itself counts as a call with neither
    // caption nor text, hence the lone bar.
    QCOMPARE(f.dialogs.messages(), (QStringList{readyMessage, "|"}));
    QCOMPARE(f.dialogs.calls()[1].kind, ScriptedDialogs::Kind::Exec);
    QCOMPARE(f.dialogs.previews, 1);
    // The template existed during the preview and is deleted after it; the document stays.
    QCOMPARE(f.dialogs.existing, (QStringList{templateName, "impprov.html"}));
    QVERIFY(!QFile::exists(f.file(templateName)));
    QVERIFY(QFile::exists(f.file("impprov.html")));
    QVERIFY2(f.dialogs.viewText.contains(shown), qPrintable(f.dialogs.viewText));
    // The button decides the kind, and the toggles of the window follow it.
    QCOMPARE(f.controller.kind(), kind);
    QCOMPARE(f.print.cardKindToggle->isChecked(), kind == DocumentKind::Card);
    // One entry is ticked, so a card document has one page break and a list has none.
    QCOMPARE(f.document().count("<div style='page-Break-before:always;'>"), kind == DocumentKind::Card ? 1 : 0);
    // A default template does not count as a chosen one, so the label names none.
    QCOMPARE(f.print.currentDocumentLabel->text(), QStringLiteral("doc en cours: -"));
    VERIFY_SCRIPT(f.dialogs);
}

void TestPrintWindow::categoriesHaveNoCard()
{
    Fixture f;
    f.controller.open();
    QTest::mouseClick(f.print.categoriesToggle, Qt::LeftButton);
    QTest::mouseClick(f.print.cardPrintButton, Qt::LeftButton);
    QCOMPARE(
        f.dialogs.messages(),
        QStringList{information(QStringLiteral("Ovidal tesk:info"),
                                QStringLiteral("Pas de fiche par défaut pour les catégories et sous-catégories!"))});
    // The refusal comes before anything is written: neither a template nor a document is in the
    // folder.
    QCOMPARE(QDir(f.folder).entryList(QDir::Files), QStringList());
    QCOMPARE(f.print.currentDocumentLabel->text(), QStringLiteral("doc en cours: -"));
    VERIFY_SCRIPT(f.dialogs);
}

// A default print replaces the chosen template for good: the print button of the window then has
// nothing to print until a template is chosen again.
void TestPrintWindow::defaultPrintClearsChosen()
{
    Fixture f;
    f.controller.open();
    f.chooseTemplate(QStringLiteral("office-export.xhtml"));
    f.dialogs.clear();
    // No entry ticked: the preview of an empty document.
    f.dialogs.answerExec(0);
    QTest::mouseClick(f.print.listPrintButton, Qt::LeftButton);
    QCOMPARE(f.dialogs.previews, 1);
    // Empty but present, as document() returns a marker for a file it cannot open.
    QCOMPARE(f.document(), QByteArray());
    QVERIFY(f.controller.chosenTemplate().isEmpty());
    QCOMPARE(f.print.currentDocumentLabel->text(), QStringLiteral("doc en cours: -"));
    f.dialogs.clear();
    QTest::mouseClick(f.print.documentPrintButton, Qt::LeftButton);
    QCOMPARE(f.dialogs.messages(), QStringList{nothingToPrint});
}

void TestPrintWindow::writeFailureReported()
{
    Fixture f;
    // A folder that cannot be written: a path under a file.
    QFile blocker(f.catalogue.file(QStringLiteral("fichier")));
    // Creates the file. A path below it cannot be made on any platform, whatever rights the test
    // runs with.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A second window and controller work on the same base but write below the file; those of the
    // fixture are not used.
    PrintWindow print;
    PrintController controller(f.main, print, f.base, f.dialogs, blocker.fileName());
    controller.open();
    QTest::mouseClick(print.cardPrintButton, Qt::LeftButton);
    // A single call: after the failed write neither the ready message nor a preview follows.
    QCOMPARE(f.dialogs.calls().size(), 1);
    QCOMPARE(f.dialogs.calls()[0].caption, QStringLiteral("Ovidal TESK:info"));
    // The template is the first file to be written, so it is the one named, although the document
    // would have failed as well.
    QVERIFY2(f.dialogs.calls()[0].text.startsWith(
                 QStringLiteral("Le fichier %1/defautfiche.html n'a pas pu être écrit: ").arg(blocker.fileName())),
             qPrintable(f.dialogs.calls()[0].text));
    QCOMPARE(f.dialogs.previews, 0);
    VERIFY_SCRIPT(f.dialogs);
}

void TestPrintWindow::cancel()
{
    Fixture f;
    f.controller.open();
    // Moves the data set, the kind, a tick and the template away from their starting values, to
    // see which of them cancelling resets.
    QTest::mouseClick(f.print.publishersToggle, Qt::LeftButton);
    QTest::mouseClick(f.print.listKindToggle, Qt::LeftButton);
    f.tick(0);
    const QString path = f.chooseTemplate(QStringLiteral("office-export.xhtml"));
    QVERIFY(QFile::exists(f.file("impprov.html")));

    QTest::mouseClick(f.print.cancelButton, Qt::LeftButton);
    QVERIFY(f.main.isVisible());
    QVERIFY(!f.print.isVisible());
    // View and file are both emptied of the generated document.
    QVERIFY(f.print.webView->toPlainText().isEmpty());
    QVERIFY(!QFile::exists(f.file("impprov.html")));
    QCOMPARE(f.controller.dataSet(), DataSet::Books);
    QVERIFY(f.print.booksToggle->isChecked());
    // The template and the kind outlive the cancel, while the data set goes back to the books.
    QCOMPARE(f.controller.chosenTemplate(), path);
    QCOMPARE(f.controller.kind(), DocumentKind::List);

    f.controller.open();
    QCOMPARE(f.controller.dataSet(), DataSet::Books);
    QVERIFY(f.print.selectionItems->tickedRows().empty());
    VERIFY_SCRIPT(f.dialogs);
}

// Prints real pages and reads them back with pdftotext, since the number of breaks in the HTML
// does not tell how many pages come out.
void TestPrintWindow::threeCardsPrintOnThreePages()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    Fixture f;
    f.controller.open();
    f.tick(1); // DUNE
    f.tick(2); // GERMINAL
    f.tick(4); // LES MISERABLES
    // Set before the click: PreviewDialogs::exec() prints to it while the preview is open.
    f.dialogs.pdfPath = f.catalogue.file(QStringLiteral("fiches.pdf"));
    f.dialogs.answerExec(0);
    QTest::mouseClick(f.print.cardPrintButton, Qt::LeftButton);
    // The document keeps a break after each card.
    QCOMPARE(f.document().count("<div style='page-Break-before:always;'>"), 3);

    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), f.dialogs.pdfPath, QStringLiteral("-")});
    QVERIFY(process.waitForFinished(30000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so splitting three pages gives a fourth, empty
    // piece, which is dropped before counting.
    QStringList pages = text.split(QLatin1Char('\f'));
    if (pages.last().trimmed().isEmpty())
        pages.removeLast();
    // Three breaks for three cards, and still no blank page beside them.
    QCOMPARE(pages.size(), 3);
    const QStringList titles = {"DUNE", "GERMINAL", "LES MISERABLES"};
    // The title shows that each card is on its own page in list order, the other word that the
    // fixed text of the template is printed too.
    for (int i = 0; i < 3; ++i)
        QVERIFY2(pages[i].contains(titles[i]) && pages[i].contains(QStringLiteral("OVIDAL")), qPrintable(pages[i]));
}

// Looks at the text formats and the layout of the view's document, because a style lost on the way
// leaves the words right and would pass the tests that search for text.
void TestPrintWindow::defaultDocumentsKeepTheirStyles()
{
    Fixture f;
    f.controller.open();
    f.tick(1); // DUNE, by Alexandre Dumas
    f.dialogs.answerExec(0);
    QTest::mouseClick(f.print.cardPrintButton, Qt::LeftButton);
    // The card's title block: centred, 18 points, bold italic, in Times New Roman or its metric twin.
    QTextDocument* card = f.print.webView->document();
    // Goes through the blocks for one whose whole text is the title, so a longer line that merely
    // contains the word is passed over.
    QTextBlock title = card->begin();
    while (title.isValid() && title.text() != QStringLiteral("DUNE"))
        title = title.next();
    QVERIFY(title.isValid());
    QCOMPARE(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The character format is read from the first piece of text in the block.
    const QTextCharFormat titleFormat = title.begin().fragment().charFormat();
    QCOMPARE(titleFormat.fontPointSize(), 18.0);
    QCOMPARE(titleFormat.fontWeight(), int(QFont::Bold));
    QVERIFY(titleFormat.fontItalic());
    // Gives the font the system really picked, which may differ from the one the template asks
    // for.
    const QString face = QFontInfo(titleFormat.font()).family();
    QVERIFY2(face == QStringLiteral("Times New Roman") || face == QStringLiteral("Liberation Serif"), qPrintable(face));

    // The books list: each cell as wide as the template makes it, the ISBN at the right of its own: the two texts
    // stand well apart.
    f.dialogs.answerExec(0);
    QTest::mouseClick(f.print.listPrintButton, Qt::LeftButton);
    // Fetched again, as the view now holds the list. DUNE is still ticked from the first print.
    QTextDocument* list = f.print.webView->document();
    // 17 / 2.54 * 96 is about 643 pixels. Setting a width has the document laid out, without which
    // the blocks have no lines to measure.
    list->setTextWidth(643); // 17 cm
    QTextBlock author;
    QTextBlock isbn;
    for (QTextBlock block = list->begin(); block.isValid(); block = block.next()) {
        if (block.text() == QStringLiteral("Dumas Alexandre"))
            author = block;
        else if (block.text() == QStringLiteral("978-3"))
            isbn = block;
    }
    // Checked before measuring: a block that was not found has no layout to ask for its first
    // line.
    QVERIFY(author.isValid() && isbn.isValid());
    // A line's rectangle is relative to its block, so the block's left edge is added to get two
    // positions in the same document.
    const QRectF authorBox = list->documentLayout()->blockBoundingRect(author);
    const QRectF isbnBox = list->documentLayout()->blockBoundingRect(isbn);
    const qreal authorEnd = authorBox.left() + author.layout()->lineAt(0).naturalTextRect().right();
    const qreal isbnStart = isbnBox.left() + isbn.layout()->lineAt(0).naturalTextRect().left();
    // With the cells collapsed to the width of their text, the author and the ISBN would almost
    // touch.
    QVERIFY2(isbnStart - authorEnd > 30, qPrintable(QStringLiteral("%1 %2").arg(authorEnd).arg(isbnStart)));
    // The ISBN is right-aligned in its cell.
    QCOMPARE(isbn.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

// Two of the five loans are late on the day set by the fixture. Each search leaves one of them or
// none, and the rows with an empty result show what a mode must not match.
void TestPrintWindow::overdueDataSet_data()
{
    using Mode = Preferences::SearchMode;
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("borrowers");

    // No search text: both late loans stay, the one due first on top.
    QTest::newRow("every overdue loan, oldest first")
        << Mode::Start << "pret_emprunteur" << "" << QStringList{"Zoé Lefèvre", "Jean <Dupont>"};
    QTest::newRow("début, accents not typed") << Mode::Start << "pret_emprunteur" << "zoe" << QStringList{"Zoé Lefèvre"};
    QTest::newRow("début, not a later word") << Mode::Start << "pret_emprunteur" << "lefevre" << QStringList{};
    QTest::newRow("contient, a later word") << Mode::Contains << "pret_emprunteur" << "LEFEVRE"
                                            << QStringList{"Zoé Lefèvre"};
    QTest::newRow("début, on the title") << Mode::Start << "pret_titre" << "germ" << QStringList{"Zoé Lefèvre"};
    QTest::newRow("contient, on the title") << Mode::Contains << "pret_titre" << "miser"
                                            << QStringList{"Jean <Dupont>"};
    // The days late are computed from the day given to the window, yet they can be searched like a
    // stored column.
    QTest::newRow("on the days late") << Mode::Start << "pret_jours_retard" << "38" << QStringList{"Zoé Lefèvre"};
    QTest::newRow("exacte: a prefix by LIKE, case of ASCII ignored")
        << Mode::Exact << "pret_titre" << "les mis" << QStringList{"Jean <Dupont>"};
    // The percent sign matches what comes before, so AL is found inside GERMINAL; LES MISERABLES
    // has no such pair of letters.
    QTest::newRow("exacte: a wildcard") << Mode::Exact << "pret_titre" << "%al" << QStringList{"Zoé Lefèvre"};
    QTest::newRow("exacte: accents count") << Mode::Exact << "pret_emprunteur" << "zoe" << QStringList{};
}

// The overdue loans as a data set of the window: its toggle, its columns, its rows on the day it is given and
// the search in each mode.
void TestPrintWindow::overdueDataSet()
{
    QFETCH(Preferences::SearchMode, mode);
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QStringList, borrowers);

    Fixture f(WithLoans{});
    f.controller.setSearchMode(mode);
    f.controller.open();
    QCOMPARE(f.print.overdueToggle->text(), QStringLiteral("Prêts en retard"));
    // The toggle has a fixed place in the window, so moving it has to be a deliberate change here
    // too.
    QCOMPARE(f.print.overdueToggle->geometry(), QRect(10, 160, 160, 50));
    QTest::mouseClick(f.print.overdueToggle, Qt::LeftButton);

    QCOMPARE(f.controller.dataSet(), DataSet::Overdue);
    QVERIFY(f.print.overdueToggle->isChecked());
    QVERIFY(!f.print.booksToggle->isChecked());
    const QStringList columns{"pret_emprunteur",  "pret_titre",        "pret_date_pret",
                              "pret_date_retour", "pret_jours_retard", "pret_aujourdhui"};
    QCOMPARE(items(f.print.placeholderList), hashed(columns));
    QCOMPARE(items(f.print.searchCombo), columns);
    // The row without a search text also checks the complete cells: lent on 01/02, due on 03/03
    // after 30 days, 38 days late on 10/04. The last column repeats the day itself for use in a
    // letter.
    if (text.isEmpty()) {
        QCOMPARE(f.print.selectionItems->rows().row(0),
                 (QList<QByteArray>{"Zoé Lefèvre", "GERMINAL", "01/02/2014", "03/03/2014", "38", "10/04/2014"}));
        QCOMPARE(f.column(4), (QStringList{"38", "10"}));
    }
    // The column is chosen before the text is typed, because changing it empties the search field.
    f.print.searchCombo->setCurrentIndex(int(columns.indexOf(column)));
    f.print.searchField->setText(text);
    QCOMPARE(f.column(), borrowers);
    QVERIFY(f.dialogs.calls().isEmpty());
}

// Both buttons are expected to do the same, so they share one set of checks.
void TestPrintWindow::overdueLetters_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("imprimer fiche") << "cardPrintButton";
    QTest::newRow("imprimer liste") << "listPrintButton";
}

// Either default print of the overdue loans gives the reminder letters, one a page, names escaped.
void TestPrintWindow::overdueLetters()
{
    QFETCH(QString, button);

    Fixture f(WithLoans{});
    f.controller.open();
    QTest::mouseClick(f.print.overdueToggle, Qt::LeftButton);
    QTest::mouseClick(f.print.tickAllButton, Qt::LeftButton);
    f.dialogs.watched = {f.file("defautrelance.html"), f.file("impprov.html")};
    f.dialogs.answerExec(0);
    QTest::mouseClick(f.print.findChild<QPushButton*>(button), Qt::LeftButton);

    QCOMPARE(f.dialogs.messages(), (QStringList{readyMessage, "|"}));
    QCOMPARE(f.dialogs.previews, 1);
    QCOMPARE(f.dialogs.existing, (QStringList{"defautrelance.html", "impprov.html"}));
    QVERIFY(!QFile::exists(f.file("defautrelance.html")));
    // A letter takes a page of its own, so the list button gives cards here as well.
    QCOMPARE(f.controller.kind(), DocumentKind::Card);
    const QByteArray document = f.document();
    // One break for each of the two late loans.
    QCOMPARE(document.count("<div style='page-Break-before:always;'>"), 2);
    // In the file the signs of the name are escaped; the view, which reads the HTML, shows the
    // names as typed.
    QVERIFY2(document.contains("Bonjour Jean &lt;Dupont&gt;,"), document.constData());
    QVERIFY(!document.contains("<Dupont>"));
    QVERIFY2(f.dialogs.viewText.contains(QStringLiteral("Bonjour Zoé Lefèvre,")), qPrintable(f.dialogs.viewText));
    QVERIFY(f.dialogs.viewText.contains(QStringLiteral("le retard est aujourd'hui de 38 jour(s)")));
    VERIFY_SCRIPT(f.dialogs);
}

// Builds the program's own App instead of the Fixture, to check that the main window's button, the
// print window, the clock and the settings are joined together.
void TestPrintWindow::appWiring()
{
    TestCatalogue catalogue;
    const QString basePath = catalogue.create(QStringLiteral("test"), fixture());
    TestCatalogue::run(basePath, {loansStatement()});
    ScriptedDialogs dialogs;
    // Stands in for today's date, which otherwise would change the overdue loans from one run to
    // the next.
    FixedClock clock;
    App app(dialogs, clock, catalogue.writeSettings(basePath));
    // The windows are built before the settings are read and the base opened; the clicks below
    // need all three steps done.
    app.buildWindows();
    app.settings().read();
    app.base().open(basePath);
    app.mainWindow().show();
    QTest::mouseClick(app.mainWindow().printButton, Qt::LeftButton);
    QVERIFY(app.printWindow().isVisible());
    QVERIFY(!app.mainWindow().isVisible());
    // The six books that have a storage place, the same as in the tests on the Fixture.
    QCOMPARE(app.printWindow().selectionItems->rowCount(), 6);
    // The overdue loans on the program's own day (the clock's 05/03/2014) and loan period.
    QTest::mouseClick(app.printWindow().overdueToggle, Qt::LeftButton);
    // On 05/03 Zoé's loan of 01/02 is 32 days old and late, while Jean's of 01/03 is four days
    // old. Émile's book is back, and the loans of Ana and Luc start later.
    QCOMPARE(app.printWindow().selectionItems->rowCount(), 1);
    QCOMPARE(app.printWindow().selectionItems->rows().row(0).first(), QByteArray("Zoé Lefèvre"));
    // The last column holds the day used for the computation, so it proves that the clock was
    // asked.
    QCOMPARE(app.printWindow().selectionItems->rows().row(0).last(), QByteArray("05/03/2014"));
    // The close box ends the program.
    app.printWindow().close();
    // Unlike the cancel button, which brings the main window back, closing the print window ends
    // everything.
    QVERIFY(app.ended());
}

// Real windows are shown and clicked, so a full QApplication is needed.
QTEST_MAIN(TestPrintWindow)
#include "tst_printwindow.moc"
