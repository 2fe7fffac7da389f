/*
 * Runs the lend and return window and the loan list through the real main window: clicks and key
 * presses go in, and results are read back from the widgets, the scripted dialogs and the base
 * file. Each test builds its own Fixture, which writes a small catalogue, starts the program on it
 * and keeps pointers to both windows. A book has to be selected before the lend button opens the
 * loan window, and an open loan on that book turns lending into returning. Where loans change,
 * verifyAsRead() checks the updated list against a complete new reading.
 */
#include "catalogue/RecordListModel.h"
#include "kit/RecordListView.h"
#include "loans/LoanController.h"
#include "loans/LoanListModel.h"
#include "loans/LoanWindow.h"
#include "shell/App.h"
#include "shell/Browser.h"
#include "shell/EntryWindow.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "store/CatalogueBase.h"
#include "support/ScriptedDialogs.h"
#include "support/StartedApp.h"
#include "support/TestCatalogue.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Day numbers since 01/01/1970; the fixed clock stands on 05/03/2014 (day 16134).
constexpr qint64 today = 16134;
constexpr qint64 secondsPerDay = 86400;
// Turns a day number into the date the calendars and labels show, day 0 being 01/01/1970: 16136
// gives 07/03/2014.
QDate dayDate(qint64 day)
{
    return QDate(1970, 1, 1).addDays(day);
}
// Gives a day as the pret table stores it, in seconds and as text ready to be joined into SQL: day
// 16130 becomes 16130 * 86400 = "1393632000".
std::string value(qint64 day)
{
    return std::to_string(day * secondsPerDay);
}

// Books by title: DUNE (row 0), GERMINAL (row 1, lent to Jean on 01/03/2014), L'ECUME DES JOURS (row 2, lent
// to Marie from 19/02/2014 to 24/02/2014). Loan list by date: Marie (row 0), Jean (row 1).
std::vector<std::string> fixture(qint64 jeanDay = 16130)
{
    // The pret insert has to stay the last statement: versionOneBase() and
    // unreadableListIsSaidOnce() take it off with pop_back() before they drop the table. Loans
    // name books by id, which is one more than the row in the book list, so pretidlivre 2 is
    // GERMINAL on row 1. A NULL pretdateB marks a loan still open; Jean's is, Marie's is not, so
    // her book can be lent again.
    return {
        "INSERT INTO categories VALUES (10, 'ROMANS')",
        "INSERT INTO souscategorie VALUES (1010, 'policiers', 10, 10)",
        "INSERT INTO auteur (nom, prenom, id, image) VALUES ('Herbert', 'Frank', 1, '0')",
        "INSERT INTO editeur (nomediteur, id) VALUES ('Laffont', 1)",
        "INSERT INTO livres (titre, auteur, edition, id, image, categorie, souscategorie, classement, coauteur) "
        "VALUES ('DUNE', 1, 1, 1, '0', 10, 1010, 1, 0), ('GERMINAL', 1, 1, 2, '0', 10, 1010, 2, 0), "
        "('L''ECUME DES JOURS', 1, 1, 3, '0', 10, 1010, 3, 0)",
        "INSERT INTO pret (pretref, pretidlivre, pretnom, pretdateA, pretdateB, pretdateC) VALUES "
        "(1, 2, 'Jean', " +
            value(jeanDay) + ", NULL, 0), (2, 3, 'Marie', " + value(16120) + ", " + value(16125) + ", 0)",
    };
}

// The count label is compared as a whole text. Adding a character such as u'2' does for one digit;
// counts held in a variable go through QString::number.
const QString countPrefix = u"NB de livre(s) preté(s): "_s;

// A started program on its own base, with shortcuts for what the tests do to it. The windows
// belong to app; w and loan are just pointers into it, valid as long as the fixture lives.
struct Fixture : StartedApp {
    MainWindow* w = nullptr;
    LoanWindow* loan = nullptr;

    // Takes the statements by parameter so that a test can change the base before the program
    // first reads it. Changes made after construction reach a program that already has the base
    // open, as in failedLendKeepsTheWindowOpen().
    explicit Fixture(const std::vector<std::string>& statements = fixture())
    {
        const QString base = catalogue.create(u"Prets"_s);
        for (const std::string& statement : statements)
            TestCatalogue::run(base, {statement});
        // The base must be filled before this call, and the window pointers are taken after it.
        start(base);
        w = &app.mainWindow();
        loan = &app.loanWindow();
    }

    // Goes to the Books tab first, then makes the row both current and selected. No window opens,
    // so a test can look at the banner or the lend button for that book alone.
    void selectBook(int row)
    {
        w->tabs->setCurrentIndex(MainWindow::Books);
        w->bookList->selectionModel()->setCurrentIndex(w->bookList->model()->index(row, 0),
                                                       QItemSelectionModel::ClearAndSelect);
    }
    // Presses the lend button on the book of row, as the user does.
    void openOn(int row)
    {
        selectBook(row);
        // QVERIFY returns from the function it stands in. When it fails here the test is marked as
        // failed, but the calling test method carries on with its next line.
        QVERIFY(w->lendButton->isEnabled());
        QTest::mouseClick(w->lendButton, Qt::LeftButton);
        QVERIFY(loan->isVisible());
    }
    // Confirms either a loan or a return, whichever the window was opened for. The window may stay
    // open afterwards, so callers check its visibility themselves.
    void confirm() { QTest::mouseClick(loan->confirmButton, Qt::LeftButton); }
    void showLoans() { w->tabs->setCurrentIndex(MainWindow::Loans); }
    // Every cell of the loan list, row by row.
    QStringList cells() const
    {
        // One text per loan, its columns joined by a bar, for example "07/03/2014|En
        // cours|DUNE|O'Brien": loan day, return day or "En cours", title, borrower. The texts come
        // from the model, so the Loans tab need not be on view.
        QStringList rows;
        for (int row = 0; row < w->loanModel->rowCount(); ++row) {
            QStringList texts;
            for (int column = 0; column < LoanListModel::ColumnCount; ++column)
                texts << w->loanModel->index(row, column).data().toString();
            rows << texts.join(u'|');
        }
        return rows;
    }
    // The list and its count equal what reading every loan again gives.
    void verifyAsRead()
    {
        // Both texts are copied before refresh(), which reads the loans again. Taken afterwards,
        // they would compare the new reading with itself and a list wrongly updated in place would
        // pass.
        const QStringList shown = cells();
        const QString count = countText();
        app.loanController().refresh();
        QCOMPARE(shown, cells());
        QCOMPARE(count, countText());
    }
    // Asks the base file through its path instead of the program's lists, so it proves what was
    // written. It also serves to read a single stored number, such as a return date.
    long long count(const std::string& query) const { return TestCatalogue::count(path, query); }
    QString countText() const { return w->loanCountLabel->text(); }
};

} // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data fills
// a table for the slot of the same name, which then runs once per row, here with a new Fixture
// each time.
class TestLoanWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opening_data();
    void opening();
    void lendThenReturn();
    void returnNeverBeforeTheLoan_data();
    void returnNeverBeforeTheLoan();
    void emptyBorrowerKeepsTheWindowOpen();
    void failedLendKeepsTheWindowOpen();
    void versionOneBase();
    void unreadableListIsSaidOnce();
    void options_data();
    void options();
    void endCalendarNeverBeforeStart();
    void textFilters_data();
    void textFilters();
    void deleteLoan();
    void keyboard_data();
    void keyboard();
    void doubleClickShowsTheBook_data();
    void doubleClickShowsTheBook();
    void listFollowsChangesMadeElsewhere_data();
    void listFollowsChangesMadeElsewhere();
    void valuesOfOtherKindsListAsStored();
};

void TestLoanWindow::opening_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<bool>("borrowerShown");
    QTest::addColumn<QString>("action");

    // The two books differ in their loans alone: DUNE has none and opens for lending, GERMINAL has
    // Jean's open loan and opens for its return.
    QTest::newRow("lend mode") << 0 << u"DUNE"_s << u"Vous allez prêter ce livre:"_s << true
                               << u"Enregistrer le prêt"_s;
    QTest::newRow("return mode") << 1 << u"GERMINAL"_s << u"ce livre a été prêté à Jean"_s << false
                                 << u"Enregistrer le retour"_s;
}

// Checks what the loan window shows in both modes, that it blocks the main window while open, and
// that cancelling puts everything back and writes nothing.
void TestLoanWindow::opening()
{
    QFETCH(int, row);
    QFETCH(QString, title);
    QFETCH(QString, prompt);
    QFETCH(bool, borrowerShown);
    QFETCH(QString, action);

    Fixture f;
    // The origin matters as much as the size: the loan window's place is the main window's corner
    // plus the centring offset, 100 + 340 = 440 and 50 + 284 = 334. The spare width, 1086 - 405 =
    // 681, is odd, so the rounding down shows as well.
    f.w->setGeometry(100, 50, 1086, 905);
    // A name left in the field before opening must survive it. In return mode the field is hidden,
    // yet its text is still expected to be there.
    f.loan->borrowerField->setText(u"Paul"_s);
    f.selectBook(row);
    // The button already tells the mode when the book is selected, before the window opens.
    QCOMPARE(f.w->lendButton->toolTip(), borrowerShown ? u"Prêter ce livre"_s : u"Enregistrer le retour"_s);
    f.openOn(row);

    QVERIFY(!f.w->isEnabled());
    QVERIFY(f.loan->isEnabled());
    QCOMPARE(f.loan->parentWidget(), f.w);
    // Centred over the main window with integer division: (1086 - 405) / 2 = 340, (905 - 337) / 2 = 284.
    QCOMPARE(f.loan->geometry(), QRect(440, 334, 405, 337));
    QCOMPARE(f.loan->titleLabel->text(), title);
    QCOMPARE(f.loan->promptLabel->text(), prompt);
    QCOMPARE(f.loan->borrowerField->isVisible(), borrowerShown);
    QCOMPARE(f.loan->borrowerField->text(), u"Paul"_s);
    QCOMPARE(f.loan->calendar->selectedDate(), dayDate(today));
    QCOMPARE(f.loan->confirmButton->toolTip(), action);
    QCOMPARE(f.loan->confirmButton->accessibleName(), action);
    QCOMPARE(f.loan->cancelButton->toolTip(), u"Annuler"_s);

    // Nothing of the main window runs meanwhile.
    QTest::mouseClick(f.w->deleteButton, Qt::LeftButton);
    // Leaves the calendar on 08/03/2014 so that the check after cancelling proves the date goes
    // back to today. Without this change the calendar would be on today anyway.
    f.loan->calendar->setSelectedDate(dayDate(today + 3));
    QTest::mouseClick(f.loan->cancelButton, Qt::LeftButton);
    QVERIFY(!f.loan->isVisible());
    QVERIFY(f.w->isEnabled());
    QVERIFY(f.loan->titleLabel->text().isEmpty());
    QCOMPARE(f.loan->calendar->selectedDate(), dayDate(today));
    // Three books and two loans are what the fixture wrote, so neither the click on the delete
    // button nor the cancelled loan changed the base.
    QCOMPARE(f.count("SELECT count(*) FROM livres"), 3);
    QCOMPARE(f.count("SELECT count(*) FROM pret"), 2);
    VERIFY_SCRIPT(f.dialogs);
}

// Follows one book through a whole loan, checking after each step the base, the banner, the button
// and the list. The borrower has an apostrophe, which must be stored as typed and shown unchanged.
void TestLoanWindow::lendThenReturn()
{
    Fixture f;
    // Shows the loans once before lending, with a count of 2. The later counts and cells are read
    // while the Books tab is on view, so they show that the list is updated even when hidden.
    f.showLoans();
    QCOMPARE(f.countText(), countPrefix + u'2');
    f.openOn(0);
    QTest::keyClicks(f.loan->borrowerField, u"O'Brien"_s);
    f.loan->calendar->setSelectedDate(dayDate(16136));
    f.confirm();
    QVERIFY(!f.loan->isVisible());
    QVERIFY(f.w->isEnabled());
    QCOMPARE(f.count("SELECT count(*) FROM pret WHERE pretidlivre = 1 AND pretnom = 'O''Brien' AND pretdateA = " +
                     value(16136) + " AND pretdateB IS NULL"),
             1);
    QVERIFY(f.w->loanBanner->isVisibleTo(f.w->booksPage));
    // The date to give the book back is 30 days after the loan: 7 March plus 30 days is 6 April.
    QCOMPARE(f.w->loanBanner->text(),
             u"Ce livre est actuellement prêté à O'Brien depuis le Vendredi 7 Mars 2014, à rendre le 06/04/2014"_s);
    // The button's picture property is 1 while the book is lent and 13 once it can be lent.
    QCOMPARE(f.w->lendButton->property("picture").toInt(), 1);
    QCOMPARE(f.w->lendButton->accessibleName(), u"Enregistrer le retour"_s);
    QCOMPARE(f.countText(), countPrefix + u'3');
    // Day 16136 is later than Marie's 16120 and Jean's 16130, so the new loan takes the last
    // place, row 2.
    QCOMPARE(f.cells().value(2), u"07/03/2014|En cours|DUNE|O'Brien"_s);
    f.verifyAsRead();

    // The same book, still selected, is given back.
    QTest::mouseClick(f.w->lendButton, Qt::LeftButton);
    QCOMPARE(f.loan->promptLabel->text(), u"ce livre a été prêté à O'Brien"_s);
    f.loan->calendar->setSelectedDate(dayDate(16140));
    f.confirm();
    QVERIFY(!f.loan->isVisible());
    // The return fills pretdateB of the existing loan instead of adding a row, so the list below
    // keeps the loan on row 2 with 11/03/2014 in place of "En cours".
    QCOMPARE(f.count("SELECT count(*) FROM pret WHERE pretidlivre = 1 AND pretdateB = " + value(16140)), 1);
    QVERIFY(!f.w->loanBanner->isVisibleTo(f.w->booksPage));
    QCOMPARE(f.w->lendButton->property("picture").toInt(), 13);
    QCOMPARE(f.w->lendButton->toolTip(), u"Prêter ce livre"_s);
    QCOMPARE(f.cells().value(2), u"07/03/2014|11/03/2014|DUNE|O'Brien"_s);
    f.verifyAsRead();
    VERIFY_SCRIPT(f.dialogs);
}

void TestLoanWindow::returnNeverBeforeTheLoan_data()
{
    QTest::addColumn<qint64>("loanDay");
    QTest::addColumn<qint64>("chosen"); // day picked in the calendar, 0 for none
    QTest::addColumn<qint64>("opensOn");
    QTest::addColumn<qint64>("returnedOn");

    // The LL suffix makes the literals qint64 like their columns; Qt Test does not accept a plain
    // int in a qint64 column. The calendar opens on the later of today and the loan day, and the
    // day recorded is never earlier than the loan: 16129 chosen for a loan of 16130 is stored as
    // 16130.
    QTest::newRow("loan in the past: today") << 16130LL << 0LL << today << today;
    QTest::newRow("loan in the future: its own day") << today + 5 << 0LL << today + 5 << today + 5;
    QTest::newRow("a day before the loan is set back") << 16130LL << 16129LL << today << 16130LL;
    QTest::newRow("the loan day itself") << 16130LL << 16130LL << today << 16130LL;
}

void TestLoanWindow::returnNeverBeforeTheLoan()
{
    QFETCH(qint64, loanDay);
    QFETCH(qint64, chosen);
    QFETCH(qint64, opensOn);
    QFETCH(qint64, returnedOn);

    // Jean's loan day is the one part of the fixture that varies; row 1 is his book, so the window
    // opens in return mode.
    Fixture f(fixture(loanDay));
    f.openOn(1);
    QCOMPARE(f.loan->calendar->selectedDate(), dayDate(opensOn));
    if (chosen)
        f.loan->calendar->setSelectedDate(dayDate(chosen));
    f.confirm();
    // The stored value is seconds, not a day number: for 16130 the base must hold 1393632000.
    QCOMPARE(f.count("SELECT pretdateB FROM pret WHERE pretref = 1"), returnedOn * secondsPerDay);
    VERIFY_SCRIPT(f.dialogs);
}

// Confirming without a borrower gives a message and leaves the window as it was, so the user can
// still type the name. Nothing may reach the pret table.
void TestLoanWindow::emptyBorrowerKeepsTheWindowOpen()
{
    Fixture f;
    f.openOn(0);
    f.confirm();
    QCOMPARE(f.dialogs.messages(),
             QStringList{u"OVIDAL TESK|Vous n'avez pas choisit à qui vous avez prêté ce livre."_s});
    QVERIFY(f.loan->isVisible());
    QVERIFY(!f.w->isEnabled());
    QCOMPARE(f.count("SELECT count(*) FROM pret"), 2);

    // The name typed now is kept for the next opening.
    QTest::keyClicks(f.loan->borrowerField, u"Paul"_s);
    QTest::mouseClick(f.loan->cancelButton, Qt::LeftButton);
    // Another book is opened, to show that the name belongs to the window and not to the book. Row
    // 2 was lent and given back, so it opens for lending again.
    f.openOn(2);
    QCOMPARE(f.loan->borrowerField->text(), u"Paul"_s);
    VERIFY_SCRIPT(f.dialogs);
}

void TestLoanWindow::failedLendKeepsTheWindowOpen()
{
    Fixture f;
    // The trigger makes SQLite refuse each insert into pret with the text 'refusé', which must
    // come back as the cause in the message. It is added once the program is running, so the start
    // itself is not disturbed.
    TestCatalogue::run(f.path,
                       {"CREATE TRIGGER refuse BEFORE INSERT ON pret BEGIN SELECT RAISE(ABORT, 'refusé'); END"});
    f.openOn(0);
    QTest::keyClicks(f.loan->borrowerField, u"Paul"_s);
    f.confirm();
    QCOMPARE(f.dialogs.messages(),
             QStringList{u"OVIDAL:Info|Le prêt n'a pas été enregistré, rien n'a été modifié dans la base.\rCause: "
                         u"refusé"_s});
    // After a refused insert the window stays open over a disabled main window and the banner
    // stays hidden: the screen must not claim a loan the base does not hold.
    QVERIFY(f.loan->isVisible());
    QVERIFY(!f.w->isEnabled());
    QCOMPARE(f.count("SELECT count(*) FROM pret"), 2);
    QVERIFY(!f.w->loanBanner->isVisibleTo(f.w->booksPage));
    VERIFY_SCRIPT(f.dialogs);
}

// A version 1 base has no pret table. The first confirmation offers the update and, once accepted,
// closes the window without recording the loan; the second one records it.
void TestLoanWindow::versionOneBase()
{
    std::vector<std::string> statements = fixture();
    // Removes the insert into pret, then drops the table and sets the version number that the
    // version line shows as 1.00.
    statements.pop_back();
    statements.push_back("DROP TABLE pret");
    statements.push_back("UPDATE donnees SET num = 1");
    Fixture f(statements);
    f.showLoans();
    QCOMPARE(f.w->loanModel->rowCount(), 0);
    QCOMPARE(f.countText(), countPrefix + u'0');
    QCOMPARE(f.w->versionLine->text(), u"version de la base: 1.00"_s);

    // GERMINAL is on row 1 as before, but with no loans in this base it opens for lending.
    f.openOn(1);
    QCOMPARE(f.loan->promptLabel->text(), u"Vous allez prêter ce livre:"_s);
    QTest::keyClicks(f.loan->borrowerField, u"Jean"_s);
    // The answer has to be queued before the click, because the question is asked while the
    // confirmation runs.
    f.dialogs.answerYes();
    f.confirm();
    QCOMPARE(f.dialogs.messages(),
             (QStringList{u"OVIDAL|Votre base est en version 1, elle ne gère pas les prêt, voulez-vous la mettre à "
                          u"jour ?."_s,
                          u"ovidal:infos|Votre base a été mise à jour en version 2"_s}));
    QCOMPARE(f.w->versionLine->text(), u"version de la base: 2.00"_s);
    QVERIFY(!f.loan->isVisible());
    QCOMPARE(f.count("SELECT count(*) FROM pret"), 0);
    f.showLoans();
    QCOMPARE(f.countText(), countPrefix + u'0');

    // Lending again records the loan.
    f.dialogs.clear();
    f.openOn(1);
    f.confirm();
    QVERIFY(f.dialogs.messages().isEmpty());
    QCOMPARE(f.count("SELECT count(*) FROM pret WHERE pretidlivre = 2 AND pretnom = 'Jean'"), 1);
    QCOMPARE(f.countText(), countPrefix + u'1');
    QVERIFY(f.w->loanBanner->isVisibleTo(f.w->booksPage));
    f.verifyAsRead();
}

void TestLoanWindow::unreadableListIsSaidOnce()
{
    // A base that claims version 2 without its pret table: the user is told once, the list and the count stay
    // empty while the reads fail, the window opens; a good read later shows the loans.
    std::vector<std::string> statements = fixture();
    statements.pop_back();
    statements.push_back("DROP TABLE pret");
    // The version number stays at 2 here, unlike in versionOneBase(), so the program expects a
    // pret table and its read fails.
    Fixture f(statements);
    f.showLoans();
    QCOMPARE(f.dialogs.messages(), (QStringList{u"OVIDAL:Info|La liste des prêts n'a pas pu être lue, elle le sera de "
                                                u"nouveau au prochain changement.\rCause: la base n'a pas la forme d'un "
                                                u"catalogue (no such table: pret)"_s}));
    QCOMPARE(f.countText(), countPrefix + u'0');
    // Each change of filter or option reads the list again and fails again: two typed letters and
    // one option. The number of messages must still be 1 after them.
    QTest::keyClicks(f.w->titleFilterField, u"ab"_s);
    f.w->openLoansOption->click();
    QCOMPARE(f.w->loanModel->rowCount(), 0);
    QCOMPARE(f.countText(), countPrefix + u'0');
    QCOMPARE(f.dialogs.messages().size(), 1);

    // The table is created first, since the insert needs it. Kris's loan has no return date, so it
    // counts as open.
    TestCatalogue::run(f.path, {CatalogueBase::createPretWithSchema,
                                "INSERT INTO pret (pretref, pretidlivre, pretnom, pretdateA) VALUES (1, 1, 'Kris', " +
                                    value(16000) + ")"});
    // Clearing the filter is needed for the loan to show, as DUNE does not contain "ab".
    f.w->titleFilterField->clear();
    f.w->allLoansOption->click();
    QCOMPARE(f.countText(), countPrefix + u'1');
    f.verifyAsRead();
    VERIFY_SCRIPT(f.dialogs);
}

void TestLoanWindow::options_data()
{
    // The option is named by its object name, which options() hands to findChild(); renaming a
    // button in the window means changing these texts too.
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("datesEnabled");
    QTest::addColumn<int>("count");

    QTest::newRow("Tous les prets") << u"allLoansOption"_s << false << 2;
    // Jean's loan is the open one; Marie's was given back and drops out, which leaves 1.
    QTest::newRow("Pret en cours") << u"openLoansOption"_s << false << 1;
    // Both calendars on today: no returned loan started today.
    QTest::newRow("Pret de date à date") << u"dateRangeOption"_s << true << 0;
}

void TestLoanWindow::options()
{
    QFETCH(QString, option);
    QFETCH(bool, datesEnabled);
    QFETCH(int, count);

    Fixture f;
    MainWindow& w = *f.w;
    w.tabs->setCurrentIndex(MainWindow::Loans);
    QVERIFY(w.allLoansOption->isChecked());
    // Another option first, so that the one under test is a change; the calendars left on other days.
    (option == u"allLoansOption"_s ? w.openLoansOption : w.allLoansOption)->click();
    // Sets days far from today although the calendars are disabled; that stops the user but not a
    // call. Choosing the date range must then bring both back to today.
    w.startCalendar()->setSelectedDate(dayDate(16000));
    w.endCalendar()->setSelectedDate(dayDate(16001));
    w.findChild<QRadioButton*>(option)->click();

    // The casts give the labels and the calendars one common type, which a braced list in a
    // range-based for needs.
    for (QWidget* control : {static_cast<QWidget*>(w.startLabel), static_cast<QWidget*>(w.startCalendar()),
                             static_cast<QWidget*>(w.endLabel), static_cast<QWidget*>(w.endCalendar())})
        QCOMPARE(control->isEnabled(), datesEnabled);
    if (datesEnabled) {
        QCOMPARE(w.startCalendar()->selectedDate(), dayDate(today));
        QCOMPARE(w.endCalendar()->selectedDate(), dayDate(today));
    }
    QCOMPARE(w.loanModel->rowCount(), count);
    QCOMPARE(f.countText(), countPrefix + QString::number(count));
    VERIFY_SCRIPT(f.dialogs);
}

// Checks that the end of the range can never lie before its start, whichever calendar is moved,
// and that the list follows the corrected range.
void TestLoanWindow::endCalendarNeverBeforeStart()
{
    Fixture f;
    MainWindow& w = *f.w;
    w.dateRangeOption->click();
    w.startCalendar()->setSelectedDate(dayDate(16120));
    QCOMPARE(w.endCalendar()->selectedDate(), dayDate(today));
    // The range 16120 to 16134 holds the start of both loans, yet the count is 1: Jean's loan is
    // still open, and a date range lists loans given back.
    QCOMPARE(f.countText(), countPrefix + u'1');
    // 16110 lies before the start, so the end is set to the start, 16120. Marie's loan began that
    // day and still matches although it ended on 16125: the loan day is what the range tests, with
    // both ends included.
    w.endCalendar()->setSelectedDate(dayDate(16110));
    QCOMPARE(w.endCalendar()->selectedDate(), dayDate(16120));
    // The loans of that single day: Marie's.
    QCOMPARE(w.loanModel->rowCount(), 1);
    QCOMPARE(w.loanModel->index(0, LoanListModel::Borrower).data().toString(), u"Marie"_s);
    // Moving the start after the end moves the end along.
    w.startCalendar()->setSelectedDate(dayDate(16121));
    QCOMPARE(w.endCalendar()->selectedDate(), dayDate(16121));
    QCOMPARE(f.countText(), countPrefix + u'0');
    VERIFY_SCRIPT(f.dialogs);
}

void TestLoanWindow::textFilters_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("borrower");
    QTest::addColumn<QStringList>("borrowers");

    // Case does not matter in either field, and an apostrophe is searched like another character.
    // In the last row each text matches a loan, but not the same one: GERMINAL is with Jean, so
    // nothing is left.
    QTest::newRow("title with an apostrophe") << u"l'ecu"_s << QString() << QStringList{u"Marie"_s};
    QTest::newRow("borrower") << QString() << u"JEAN"_s << QStringList{u"Jean"_s};
    QTest::newRow("both must match") << u"germ"_s << u"marie"_s << QStringList{};
}

void TestLoanWindow::textFilters()
{
    QFETCH(QString, title);
    QFETCH(QString, borrower);
    QFETCH(QStringList, borrowers);

    Fixture f;
    // Types letter by letter, so the list is filtered again after each one; an empty text types
    // nothing and leaves that filter open.
    QTest::keyClicks(f.w->titleFilterField, title);
    QTest::keyClicks(f.w->borrowerFilterField, borrower);
    QStringList shown;
    for (int row = 0; row < f.w->loanModel->rowCount(); ++row)
        shown << f.w->loanModel->row(row).borrower;
    QCOMPARE(shown, borrowers);
    QCOMPARE(f.countText(), countPrefix + QString::number(borrowers.size()));
    // Clearing the fields must bring both loans back, which shows that filtering hides rows and
    // loses none.
    f.w->titleFilterField->clear();
    f.w->borrowerFilterField->clear();
    QCOMPARE(f.countText(), countPrefix + u'2');
}

// Deletes Jean's loan from the Loans tab while his book is the one shown on the Books tab, so that
// the banner and the lend button there have to follow.
void TestLoanWindow::deleteLoan()
{
    Fixture f;
    MainWindow& w = *f.w;
    f.selectBook(1); // GERMINAL, lent to Jean: its banner is shown
    // isVisibleTo() asks whether the banner would show if the Books page did. Plain isVisible()
    // would be false as soon as another tab is in front, as it is in the last checks.
    QVERIFY(w.loanBanner->isVisibleTo(w.booksPage));
    w.tabs->setCurrentIndex(MainWindow::Loans);

    // Nothing selected: no question.
    QTest::mouseClick(w.deleteLoanButton, Qt::LeftButton);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.calls().size(), 0);

    // Row 1 is Jean's loan, pretref 1. It stays selected after the answer "no", so the second
    // click asks about the same loan.
    w.loanList->selectionModel()->select(w.loanModel->index(1, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    f.dialogs.answerNo();
    QTest::mouseClick(w.deleteLoanButton, Qt::LeftButton);
    QCOMPARE(f.count("SELECT count(*) FROM pret"), 2);
    f.dialogs.answerYes();
    QTest::mouseClick(w.deleteLoanButton, Qt::LeftButton);
    QCOMPARE(f.dialogs.messages(),
             QStringList(2, u"ovidal tesk:Demande|Etes vous certains de vouloir supprimer cet enregistrement ?"_s));
    VERIFY_SCRIPT(f.dialogs);
    // Checks the loan by its pretref, so that removing the wrong one of the two could not pass.
    QCOMPARE(f.count("SELECT count(*) FROM pret WHERE pretref = 1"), 0);
    QCOMPARE(f.countText(), countPrefix + u'1');
    f.verifyAsRead();
    // The shown book is no longer lent.
    QVERIFY(!w.loanBanner->isVisibleTo(w.booksPage));
    QCOMPARE(w.lendButton->property("picture").toInt(), 13);
}

void TestLoanWindow::keyboard_data()
{
    // Row of the book in the book list: 0 lends DUNE, 1 returns GERMINAL (lent to Jean).
    QTest::addColumn<int>("book");
    // The control given the keyboard: the name field or the calendar.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    // A loan row that must exist once the window closed, and the number of loan rows then.
    QTest::addColumn<QString>("loanRow");
    QTest::addColumn<int>("loans");

    // The common end of the conditions for a loan made today and still open. Below, + binds
    // tighter than <<, so it is joined to the text before the whole goes into the row.
    const QString lentToday = u" AND pretdateA = "_s + QString::fromStdString(value(today)) + u" AND pretdateB IS NULL"_s;
    QTest::newRow("Enter in the name field: the typed name replaces the kept one")
        << 0 << u"name"_s << u"Anne d'Arc"_s << int(Qt::Key_Return)
        << u"pretidlivre = 1 AND pretnom = 'Anne d''Arc'"_s + lentToday << 3;
    QTest::newRow("keypad Enter keeps the kept name")
        << 0 << u"name"_s << QString() << int(Qt::Key_Enter) << u"pretidlivre = 1 AND pretnom = 'Jean O''Brien'"_s + lentToday
        << 3;
    QTest::newRow("Enter on the calendar lends") << 0 << u"calendar"_s << QString() << int(Qt::Key_Return)
                                                 << u"pretidlivre = 1 AND pretnom = 'Jean O''Brien'"_s + lentToday << 3;
    // Escape must leave the base alone, so these rows look for Jean's loan, still open, and for
    // the 2 loans of the fixture.
    QTest::newRow("Escape in the name field cancels")
        << 0 << u"name"_s << u"Anne"_s << int(Qt::Key_Escape) << u"pretidlivre = 2 AND pretdateB IS NULL"_s << 2;
    QTest::newRow("Escape on the calendar cancels")
        << 0 << u"calendar"_s << QString() << int(Qt::Key_Escape) << u"pretidlivre = 2 AND pretdateB IS NULL"_s << 2;
    QTest::newRow("Enter on the calendar records the return")
        << 1 << u"calendar"_s << QString() << int(Qt::Key_Return)
        << u"pretidlivre = 2 AND pretdateB = "_s + QString::fromStdString(value(today)) << 2;
}

// Lends, returns or cancels with the keyboard alone, then looks for the expected loan and the
// total number of loans, so that a wrong row or an extra one is noticed.
void TestLoanWindow::keyboard()
{
    QFETCH(int, book);
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, loanRow);
    QFETCH(int, loans);

    Fixture f;
    f.loan->borrowerField->setText(u"Jean O'Brien"_s);
    f.openOn(book);
    // Row 1 opens for a return, where the name field is hidden, so the selection is checked for
    // lending alone. Because the kept name is selected, typing "Anne d'Arc" replaces it instead of
    // being added to it.
    if (book == 0) {
        // The kept name is selected, ready to be typed over.
        QCOMPARE(f.loan->borrowerField->selectedText(), u"Jean O'Brien"_s);
    }
    // The calendar widget holds an inner item view that has the keyboard focus, so the keys are
    // sent there. The cast gives both branches the same pointer type.
    QWidget* target = control == u"name"_s ? static_cast<QWidget*>(f.loan->borrowerField)
                                           : f.loan->calendar->findChild<QAbstractItemView*>();
    QVERIFY(target);
    QTest::keyClicks(target, typed);
    // The main keyboard's Enter and the keypad's are two key codes in Qt, Key_Return and
    // Key_Enter, and both have to confirm.
    QTest::keyClick(target, Qt::Key(key));

    QVERIFY(!f.loan->isVisible());
    QVERIFY(f.w->isEnabled());
    QCOMPARE(f.count("SELECT count(*) FROM pret WHERE " + loanRow.toStdString()), 1);
    QCOMPARE(f.count("SELECT count(*) FROM pret"), loans);
    VERIFY_SCRIPT(f.dialogs);
}

void TestLoanWindow::doubleClickShowsTheBook_data()
{
    QTest::addColumn<int>("key");
    // 0 stands for the mouse; the other rows give the key to press on the selected loan.
    QTest::newRow("double click") << 0;
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void TestLoanWindow::doubleClickShowsTheBook()
{
    QFETCH(int, key);
    Fixture f;
    MainWindow& w = *f.w;
    w.tabs->setCurrentIndex(MainWindow::Loans);
    QTreeView* list = w.loanList;
    // The tab is shown first so that the list is laid out. The rectangle is in the coordinates of
    // the viewport, which is also where an item view takes its mouse events.
    const QRect jean = list->visualRect(w.loanModel->index(1, LoanListModel::Title));
    // A single click selects the loan and must not leave the tab. It also gives the key press
    // below a row to act on.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, jean.center());
    QCOMPARE(w.tabs->currentIndex(), int(MainWindow::Loans));
    if (key)
        QTest::keyClick(list, Qt::Key(key));
    else
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, jean.center());

    QCOMPARE(w.tabs->currentIndex(), int(MainWindow::Books));
    // The id of GERMINAL is 2, although it stands on row 1. The loan list must then have lost its
    // selection.
    QCOMPARE(MainWindow::selectedId(w.bookList), 2);
    QCOMPARE(w.bookTitleLabel->text(), u"GERMINAL"_s);
    QVERIFY(w.loanBanner->isVisibleTo(w.booksPage));
    QVERIFY(w.lendButton->isEnabled());
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
    VERIFY_SCRIPT(f.dialogs);
}

void TestLoanWindow::listFollowsChangesMadeElsewhere_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("titles"); // of the loan list once it is on view

    QTest::newRow("title saved on the Livres tab") << u"save"_s << QStringList{u"L'ECUME DES JOURS"_s, u"NANA"_s};
    QTest::newRow("book deleted on the Livres tab") << u"delete"_s << QStringList{u"L'ECUME DES JOURS"_s};
    QTest::newRow("base switched on the Options tab") << u"switch"_s << QStringList{u"SOLARIS"_s};
    QTest::newRow("change told while Pret is on view") << u"told"_s << QStringList{u"L'ECUME DES JOURS"_s, u"NANA"_s};
}

// Changes the books or the base in four ways and checks that the loan list shows the result,
// either when its tab is opened again or, for "told", while it is on view.
void TestLoanWindow::listFollowsChangesMadeElsewhere()
{
    QFETCH(QString, change);
    QFETCH(QStringList, titles);

    // A book is saved only with its storage place.
    std::vector<std::string> statements = fixture();
    statements.push_back("INSERT INTO rangement VALUES (1, 'Salon')");
    statements.push_back("UPDATE livres SET rangement = 1");
    Fixture f(statements);
    MainWindow& w = *f.w;
    f.showLoans();
    QCOMPARE(f.countText(), countPrefix + u'2');
    if (change == u"save"_s) {
        f.selectBook(1); // GERMINAL, lent to Jean
        QTest::mouseClick(w.editButton, Qt::LeftButton);
        EntryWindow& e = f.app.entryWindow();
        e.titleField->setText(u"NANA"_s);
        QTest::mouseClick(e.saveButton, Qt::LeftButton);
        // If the save is refused the entry window stays open; the dialog texts are then printed as
        // the reason for the failure.
        QVERIFY2(!e.isVisible(), qPrintable(f.dialogs.messages().join(u'\n')));
        QCOMPARE(f.count("SELECT count(*) FROM livres WHERE titre = 'NANA'"), 1);
    } else if (change == u"delete"_s) {
        f.selectBook(1);
        f.dialogs.answerYes();
        QTest::mouseClick(w.deleteButton, Qt::LeftButton);
        // Once the book is gone, Jean's loan is no longer listed and Marie's title is the one that
        // remains.
        QCOMPARE(f.count("SELECT count(*) FROM livres WHERE id = 2"), 0);
    } else if (change == u"switch"_s) {
        // The second base holds one book and one loan of its own, so a list left over from the
        // first base could not pass for it.
        const QString other = f.catalogue.create(
            u"Autre"_s, {"INSERT INTO livres (id, titre) VALUES (1, 'SOLARIS')",
                         "INSERT INTO pret (pretref, pretidlivre, pretnom, pretdateA) VALUES (1, 1, 'Kris', " +
                             value(16000) + ")"});
        w.tabs->setCurrentIndex(MainWindow::Options);
        f.app.baseOperations().selectInBasesList({u"Autre"_s, other});
        QCOMPARE(f.app.base().path(), other);
    } else {
        // Another program renames the book; the program is told while the list is on view.
        TestCatalogue::run(f.path, {"UPDATE livres SET titre = 'NANA' WHERE id = 2"});
        f.app.refreshLoans();
    }
    if (change != u"told"_s) {
        // Makes sure the next line really changes tab. If Loans were already in front, showing it
        // again would prove nothing.
        QVERIFY(w.tabs->currentWidget() != w.loansPage);
        f.showLoans();
    }
    QStringList shown;
    for (int row = 0; row < w.loanModel->rowCount(); ++row)
        shown << w.loanModel->row(row).title;
    // Titles are in order of loan day, so L'ECUME DES JOURS (16120) stands before NANA, the new
    // title of Jean's book (16130).
    QCOMPARE(shown, titles);
    QCOMPARE(f.countText(), countPrefix + QString::number(titles.size()));
    f.verifyAsRead();
    VERIFY_SCRIPT(f.dialogs);
}

void TestLoanWindow::valuesOfOtherKindsListAsStored()
{
    // Marie's loan date left as a text by another program: SQLite orders a text after every number and never
    // counts it within a range of days.
    std::vector<std::string> statements = fixture();
    statements.push_back("UPDATE pret SET pretdateA = '19/02/2014' WHERE pretref = 2");
    Fixture f(statements);
    MainWindow& w = *f.w;
    f.showLoans();
    // Marie's loan is the older one, but as a text its date sorts last, and it is shown as
    // 01/01/1970.
    QCOMPARE(f.cells(),
             (QStringList{u"01/03/2014|En cours|GERMINAL|Jean"_s, u"01/01/1970|24/02/2014|L'ECUME DES JOURS|Marie"_s}));
    // Both titles contain an "e", so the filter keeps the two loans and must keep their order as
    // well.
    QTest::keyClicks(w.titleFilterField, u"e"_s);
    QCOMPARE(f.countText(), countPrefix + u'2');
    QCOMPARE(f.cells().value(1), u"01/01/1970|24/02/2014|L'ECUME DES JOURS|Marie"_s);
    w.dateRangeOption->click();
    // The range now starts on the very day shown for Marie's loan. The count is still 0, because
    // the stored text is outside it and Jean's loan is open.
    w.startCalendar()->setSelectedDate(dayDate(0));
    QCOMPARE(f.countText(), countPrefix + u'0');

    // Lending keeps the order that reading everything again gives.
    w.titleFilterField->clear();
    w.allLoansOption->click();
    // The new loan, of day 16134, must go between Jean's and Marie's. Placed by the days shown,
    // Marie's 01/01/1970 would come first instead of staying on row 2.
    f.openOn(0);
    QTest::keyClicks(f.loan->borrowerField, u"Paul"_s);
    f.confirm();
    QCOMPARE(f.countText(), countPrefix + u'3');
    QCOMPARE(f.cells().value(2), u"01/01/1970|24/02/2014|L'ECUME DES JOURS|Marie"_s);
    f.verifyAsRead();
    VERIFY_SCRIPT(f.dialogs);
}

// Supplies main() with an application object and runs the tests. The include below is needed
// because the class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestLoanWindow)
#include "tst_loanwindow.moc"
