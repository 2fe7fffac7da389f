/*
 * Runs the program's searches and loan filters against a small catalogue of accented, ligatured
 * and elided names, and compares the rows shown in the Start, Contains and Exact modes. Each test
 * builds its own Fixture, which starts the program on that catalogue, so no test sees another's
 * mode or data. Modes are switched through setMode(), which stores the value and then fires the
 * change callback, and texts() turns a model's column into a list to compare. The last two tests
 * keep a search on view while the mode or the database changes under it.
 */
#include "catalogue/CatalogueQueries.h"
#include "kit/RecordListView.h"
#include "loans/LoanController.h"
#include "loans/LoanListModel.h"
#include "shell/App.h"
#include "shell/Browser.h"
#include "shell/EntryController.h"
#include "shell/EntryWindow.h"
#include "shell/MainWindow.h"
#include "shell/PreferencesController.h"
#include "support/StartedApp.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

using Mode = Preferences::SearchMode;
Q_DECLARE_METATYPE(Preferences::SearchMode)

namespace {

// Five books, three authors, two publishers and two loans, chosen so that the modes give different
// answers: ECOLE and École differ by accent as well as case, Elsa and Éluard share a folded
// prefix, and the loans cover an accented title and one with a ligature.
std::initializer_list<std::string> fixture()
{
    // An initializer_list does not own its elements, and returning it copies only the reference to
    // them. Being static keeps the strings alive after the return; a local list would leave the
    // caller with dangling elements.
    static const std::initializer_list<std::string> statements = {
        "INSERT INTO categories VALUES (10, 'ROMANS')",
        "INSERT INTO souscategorie VALUES (1010, 'divers', 10, 10)",
        "INSERT INTO rangement VALUES (1, 'Salon')",
        "INSERT INTO auteur (nom, prenom, naissance, mort, id, image) VALUES "
        "('Camus', 'Albert', '', '', 1, '0'), ('Éluard', 'Paul', '', '', 2, '0'), ('Elsa', 'Triolet', '', '', 3, '0')",
        "INSERT INTO editeur (nomediteur, id) VALUES ('Éditions de Minuit', 1), ('Gallimard', 2)",
        "INSERT INTO livres (titre, auteur, edition, id, image, rangement, categorie, souscategorie, classement, "
        "coauteur) VALUES "
        "('ECOLE DES FEMMES', 1, 2, 1, '0', 1, 10, 1010, 1, 0), ('La Peste', 1, 2, 2, '0', 1, 10, 1010, 2, 0), "
        "('L''Étranger', 1, 2, 3, '0', 1, 10, 1010, 3, 0), ('Œuvres croisées', 2, 1, 4, '0', 1, 10, 1010, 4, 0), "
        "('École de Paris', 3, 1, 5, '0', 1, 10, 1010, 5, 0)",
        "INSERT INTO pret (pretidlivre, pretnom, pretdateA, pretdateC) VALUES (3, 'Hélène', 1400000000, 1400000000), "
        "(4, 'Jérôme', 1400086400, 1400086400)",
    };
    return statements;
}

// The entries a list shows.
QStringList texts(const QAbstractItemModel* model, int column = 0)
{
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row)
        result << model->index(row, column).data().toString();
    return result;
}

struct Fixture : StartedApp {
    // Not owned: points at the main window of the app held by the base class, and is set once the
    // program has started.
    MainWindow* w = nullptr;

    Fixture()
    {
        start(catalogue.create(QStringLiteral("Modes"), fixture()));
        w = &app.mainWindow();
    }
    // As the preferences window does on a confirmed change.
    void setMode(Mode mode)
    {
        // Stored before the callback runs, so that whatever the callback triggers already reads
        // the new mode.
        app.preferences().setSearchMode(mode);
        app.preferencesController().searchModeChanged();
    }
};

} // namespace

// The three searches of the main window, the entry window's name searches and the loan filters, in each mode of
// the preferences, on the started program.
class TestSearchModes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mainSearches_data();
    void mainSearches();
    void entrySearches();
    void loanFilters_data();
    void loanFilters();
    void modeChangeRunsTheSearchOnView();
    void savedBookIsFoundAccentBlind();
};

void TestSearchModes::mainSearches_data()
{
    QTest::addColumn<Mode>("mode");
    // Also the index into the fields array of mainSearches().
    QTest::addColumn<int>("list"); // Browser::Kind
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    const int book = int(Browser::Kind::Book), author = int(Browser::Kind::Author);
    const int publisher = int(Browser::Kind::Publisher);
    // Title order is the list's (BINARY): folding changes which rows match, never their order or texts.
    QTest::newRow("start: no accent typed")
        << Mode::Start << book << "eco" << QStringList{"ECOLE DES FEMMES", "École de Paris"};
    // Typed text is folded as well as titles: ÉCOLE finds the same two rows as eco.
    QTest::newRow("start: capitals and accent typed")
        << Mode::Start << book << "ÉCOLE" << QStringList{"ECOLE DES FEMMES", "École de Paris"};
    QTest::newRow("start: elision") << Mode::Start << book << "l'etr" << QStringList{"L'Étranger"};
    QTest::newRow("start: ligature") << Mode::Start << book << "oeuvres" << QStringList{"Œuvres croisées"};
    QTest::newRow("start: word inside not found") << Mode::Start << book << "peste" << QStringList{};
    QTest::newRow("contains: word inside") << Mode::Contains << book << "peste" << QStringList{"La Peste"};
    QTest::newRow("contains: after an apostrophe") << Mode::Contains << book << "etranger" << QStringList{"L'Étranger"};
    // Only these two titles have a p, one in Peste and one in Paris, neither at the start of the
    // title.
    QTest::newRow("contains: words of several titles")
        << Mode::Contains << book << "p" << QStringList{"La Peste", "École de Paris"};
    // É is not an e here, so École de Paris, found by the same text in Start mode, is left out.
    QTest::newRow("exact: ASCII case only") << Mode::Exact << book << "eco" << QStringList{"ECOLE DES FEMMES"};
    // A typed % keeps its wildcard meaning: it stands for "La " before Pes, and the rest of the
    // title may follow.
    QTest::newRow("exact: wildcard") << Mode::Exact << book << "%pes" << QStringList{"La Peste"};
    // The plain E of Elsa sorts before É in binary order, although both names match el once
    // folded.
    QTest::newRow("start: author by family name")
        << Mode::Start << author << "el" << QStringList{"Elsa Triolet", "Éluard Paul"};
    QTest::newRow("contains: author by first name")
        << Mode::Contains << author << "albert" << QStringList{"Camus Albert"};
    QTest::newRow("exact: author accent") << Mode::Exact << author << "el" << QStringList{"Elsa Triolet"};
    QTest::newRow("start: publisher") << Mode::Start << publisher << "edi" << QStringList{"Éditions de Minuit"};
    QTest::newRow("contains: publisher word")
        << Mode::Contains << publisher << "minuit" << QStringList{"Éditions de Minuit"};
}

void TestSearchModes::mainSearches()
{
    QFETCH(Mode, mode);
    QFETCH(int, list);
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    Fixture f;
    f.setMode(mode);
    MainWindow& w = *f.w;
    // The order must follow the values of Browser::Kind, because a row's list number picks the
    // pair.
    const std::pair<QLineEdit*, RecordListView*> fields[] = {{w.bookSearchField, w.bookList},
                                                             {w.authorSearchField, w.authorList},
                                                             {w.publisherSearchField, w.publisherList}};
    const auto [field, view] = fields[list];
    // Counted before typing, to check that clearing the field brings back the full list.
    const int all = view->model()->rowCount();
    // Keys go in one by one, so the list passes through the results of each prefix (e, ec, eco)
    // and must end on those of the whole text.
    QTest::keyClicks(field, typed);
    QCOMPARE(texts(view->model()), shown);
    // Item data follow their entries.
    for (int row = 0; row < view->model()->rowCount(); ++row)
        QVERIFY(view->model()->index(row, 0).data(Qt::UserRole).toLongLong() > 0);
    field->clear();
    QCOMPARE(view->model()->rowCount(), all);
    QVERIFY(f.dialogs.calls().isEmpty());
}

// The entry window's author, co-author and publisher lists find what the main window's searches find.
void TestSearchModes::entrySearches()
{
    Fixture f;
    EntryWindow& e = f.app.entryWindow();
    f.app.entryController().openForNew();
    // Each form has its own model, so both are checked for the same search.
    for (AuthorForm* form : {&e.author, &e.coAuthor}) {
        form->name->setText(QStringLiteral("eluard"));
        QCOMPARE(texts(form->model), QStringList{"Éluard Paul"});
    }
    e.publisher.name->setText(QStringLiteral("EDITIONS"));
    QCOMPARE(texts(e.publisher.model), QStringList{"Éditions de Minuit"});

    // The entry window stays open across the change; the next text typed must already follow the
    // new mode. Paul is a first name, which Start would not reach in "Éluard Paul".
    f.setMode(Mode::Contains);
    e.author.name->setText(QStringLiteral("paul"));
    QCOMPARE(texts(e.author.model), QStringList{"Éluard Paul"});

    f.setMode(Mode::Exact);
    e.author.name->setText(QStringLiteral("eluard"));
    QCOMPARE(texts(e.author.model), QStringList{});
    // With the accent typed as stored, the exact search finds the author that eluard just missed.
    e.author.name->setText(QStringLiteral("Él"));
    QCOMPARE(texts(e.author.model), QStringList{"Éluard Paul"});
    f.app.entryController().cancel();
}

void TestSearchModes::loanFilters_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("borrower");
    QTest::addColumn<QStringList>("titles");
    // The loan filters keep their rule (the text anywhere), accent-blind in both folded modes.
    QTest::newRow("start: accent-blind anywhere") << Mode::Start << "tranger"
                                                  << "" << QStringList{"L'Étranger"};
    QTest::newRow("contains: ligature") << Mode::Contains << "oeuv"
                                        << "" << QStringList{"Œuvres croisées"};
    // Hélène borrowed book 3, L'Étranger. The empty title filter must leave that loan in.
    QTest::newRow("start: borrower") << Mode::Start << ""
                                     << "HELENE" << QStringList{"L'Étranger"};
    QTest::newRow("exact: accents differ") << Mode::Exact << ""
                                           << "helene" << QStringList{};
    // The _ stands for one character, here the apostrophe after L; the other lent title has no l
    // at all.
    QTest::newRow("exact: wildcard") << Mode::Exact << "L_"
                                     << "" << QStringList{"L'Étranger"};
}

void TestSearchModes::loanFilters()
{
    QFETCH(Mode, mode);
    QFETCH(QString, title);
    QFETCH(QString, borrower);
    QFETCH(QStringList, titles);
    Fixture f;
    f.setMode(mode);
    MainWindow& w = *f.w;
    w.tabs->setCurrentIndex(MainWindow::Loans);
    // Both loans must be listed first, otherwise the row that expects an empty result would prove
    // nothing.
    QCOMPARE(w.loanModel->rowCount(), 2);
    w.titleFilterField->setText(title);
    w.borrowerFilterField->setText(borrower);
    QCOMPARE(texts(w.loanModel, LoanListModel::Title), titles);
}

// A confirmed change of mode runs the search on view again: the rows shown are those of the new mode at once.
void TestSearchModes::modeChangeRunsTheSearchOnView()
{
    Fixture f;
    MainWindow& w = *f.w;
    f.setMode(Mode::Exact);
    w.bookSearchField->setText(QStringLiteral("eco"));
    QCOMPARE(texts(w.bookList->model()), QStringList{"ECOLE DES FEMMES"});
    // The field is not touched between the two comparisons, so the second row can only come from
    // the search being run again.
    f.setMode(Mode::Start);
    // The extra parentheses keep the comma between the two titles from splitting the macro's
    // arguments.
    QCOMPARE(texts(w.bookList->model()), (QStringList{"ECOLE DES FEMMES", "École de Paris"}));
    f.setMode(Mode::Contains);
    w.bookSearchField->setText(QStringLiteral("paris"));
    QCOMPARE(texts(w.bookList->model()), QStringList{"École de Paris"});
    // Paris is at the end of the title, so the row found by Contains must disappear.
    f.setMode(Mode::Exact);
    QCOMPARE(texts(w.bookList->model()), QStringList{});
    w.bookSearchField->clear();
    QCOMPARE(w.bookList->model()->rowCount(), 5);
}

// Keys made by a first search follow the lists' in-place updates: a book saved afterwards is found, a deleted one
// is not.
void TestSearchModes::savedBookIsFoundAccentBlind()
{
    Fixture f;
    MainWindow& w = *f.w;
    Browser& browser = f.app.browser();
    // This first search comes before the database changes, so that the update below meets lists
    // already searched.
    w.bookSearchField->setText(QStringLiteral("l"));
    QCOMPARE(texts(w.bookList->model()), (QStringList{"L'Étranger", "La Peste"}));
    // Written straight to the database, behind the program's back: the browser learns of it only
    // through updateRecords().
    TestCatalogue::run(
        f.path, {"INSERT INTO livres (titre, id) VALUES ('Lumière d''août', 6)", "DELETE FROM livres WHERE id = 2"});
    // The added book 6 and the deleted book 2 are passed alike; nothing in the call says which is
    // which.
    QVERIFY(browser.updateRecords({{Browser::Kind::Book, 6}, {Browser::Kind::Book, 2}}));
    w.bookSearchField->setText(QStringLiteral("lumiere d'aout"));
    QCOMPARE(texts(w.bookList->model()), QStringList{"Lumière d'août"});
    // La Peste was the one title starting with la, so a leftover entry for book 2 would show here.
    w.bookSearchField->setText(QStringLiteral("la"));
    QCOMPARE(texts(w.bookList->model()), QStringList{});
}

QTEST_MAIN(TestSearchModes)
#include "tst_searchmodes.moc"
