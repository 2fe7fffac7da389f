/*
 * Drives the main window, the loan window and the loan history dialog through clicks and field
 * edits, and checks how due dates, lateness and borrower names come out of the same small
 * catalogue. Each test builds its own Fixture, which fills a catalogue, starts the application on
 * it and keeps pointers to the two windows, so no test sees another's changes. Results are read
 * back from widgets and list models, or by SQL from the catalogue itself. Dialog answers are
 * queued before the click that raises the dialog, and the clock is moved before the step that
 * computes lateness.
 */
#include "catalogue/Dates.h"
#include "kit/RecordListView.h"
#include "loans/LoanController.h"
#include "loans/LoanHistoryDialog.h"
#include "loans/LoanListModel.h"
#include "loans/LoanWindow.h"
#include "shell/App.h"
#include "shell/MainWindow.h"
#include "store/Preferences.h"
#include "support/StartedApp.h"

#include <QCalendarWidget>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QDateEdit>
#include <QFile>
#include <QStringListModel>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The fixed clock stands on 05/03/2014.
const QDate today(2014, 3, 5);

// Uses the program's own date conversion, so that the seeded days carry the same numbers the
// application writes and compares; returned as text for splicing into the SQL below.
std::string value(const QDate& day)
{
    return std::to_string(Dates::dateValue(day));
}

// Books by title: DUNE (row 0), GERMINAL (row 1, lent to Jean on 01/02/2014), L'ECUME DES JOURS (row 2, lent to
// Marie on 03/02/2014 and due 04/03/2014), NANA (row 3, lent to Jean and returned), ZAZIE (row 4, lent to Luc on
// 03/02/2014 and due 05/03/2014).
std::vector<std::string> fixture()
{
    // Loans 1 to 3 have a NULL pretdateB and count as outstanding; loan 4 has a day there and
    // counts as returned. Loans 2 and 3 get a row in ovidal_due_dates, while loan 1 has none, so
    // its due date must come from the loan period: 01/02/2014 plus 30 days is 03/03/2014. Books
    // are inserted with ZAZIE (id 4) before NANA (id 5), so a row in the title-ordered list is not
    // simply the id minus one.
    return {
        "INSERT INTO categories VALUES (10, 'ROMANS')",
        "INSERT INTO souscategorie VALUES (1010, 'policiers', 10, 10)",
        "INSERT INTO auteur (nom, prenom, id, image) VALUES ('Herbert', 'Frank', 1, '0')",
        "INSERT INTO editeur (nomediteur, id) VALUES ('Laffont', 1)",
        "INSERT INTO livres (titre, auteur, edition, id, image, categorie, souscategorie, classement, coauteur) "
        "VALUES ('DUNE', 1, 1, 1, '0', 10, 1010, 1, 0), ('GERMINAL', 1, 1, 2, '0', 10, 1010, 2, 0), "
        "('L''ECUME DES JOURS', 1, 1, 3, '0', 10, 1010, 3, 0), ('ZAZIE', 1, 1, 4, '0', 10, 1010, 4, 0), "
        "('NANA', 1, 1, 5, '0', 10, 1010, 5, 0)",
        "INSERT INTO pret (pretref, pretidlivre, pretnom, pretdateA, pretdateB, pretdateC) VALUES "
        "(1, 2, 'Jean', " + value(QDate(2014, 2, 1)) + ", NULL, 0), (2, 3, 'Marie', " + value(QDate(2014, 2, 3)) +
            ", NULL, 0), (3, 4, 'Luc', " + value(QDate(2014, 2, 3)) + ", NULL, 0), (4, 5, 'Jean', " +
            value(QDate(2014, 1, 1)) + ", " + value(QDate(2014, 1, 2)) + ", 0)",
        "CREATE TABLE ovidal_due_dates (loan_id INTEGER PRIMARY KEY, book_id INTEGER NOT NULL, "
        "loan_date INTEGER NOT NULL, due INTEGER NOT NULL)",
        "INSERT INTO ovidal_due_dates VALUES (2, 3, " + value(QDate(2014, 2, 3)) + ", " + value(QDate(2014, 3, 4)) +
            "), (3, 4, " + value(QDate(2014, 2, 3)) + ", " + value(QDate(2014, 3, 5)) + ")",
    };
}

// Flattens the top-level items into one string per row, cells joined by a bar, so that a whole
// list can be compared at once and a failure shows the differing row. Child items are not visited.
QStringList rowsOf(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int column = 0; column < list->columnCount(); ++column)
            cells << list->topLevelItem(i)->text(column);
        rows << cells.join(u'|');
    }
    return rows;
}

// A running application on the seeded catalogue, with the steps the tests share. Row numbers
// passed to its methods are positions in the title-ordered book list, not book ids.
struct Fixture : StartedApp {
    MainWindow* w = nullptr;
    LoanWindow* loan = nullptr;

    explicit Fixture(int periodDays = Preferences::defaultLoanPeriodDays)
    {
        // The period is set and the catalogue filled before start, so the application comes up
        // with both in place. The window pointers are taken only afterwards.
        app.preferences().setLoanPeriodDays(periodDays);
        const QString base = catalogue.create(u"Prets"_s);
        for (const std::string& statement : fixture())
            TestCatalogue::run(base, {statement});
        start(base);
        w = &app.mainWindow();
        loan = &app.loanWindow();
    }
    void selectBook(int row)
    {
        // Moves to the book tab first, so the helper works whichever tab the test left open.
        // ClearAndSelect makes the row both current and the only one selected.
        w->tabs->setCurrentIndex(MainWindow::Books);
        w->bookList->selectionModel()->setCurrentIndex(w->bookList->model()->index(row, 0),
                                                       QItemSelectionModel::ClearAndSelect);
    }
    // Reaches the loan window as a user does, through the lend button. The same button serves both
    // modes: a free book opens for lending, a book on loan opens for its return.
    void openOn(int row)
    {
        selectBook(row);
        QTest::mouseClick(w->lendButton, Qt::LeftButton);
        QVERIFY(loan->isVisible());
    }
    // Reads the loan model as displayed, over its current column count, so rows of the overdue
    // list come out with their fifth cell, the lateness.
    QStringList cells() const
    {
        QStringList rows;
        for (int row = 0; row < w->loanModel->rowCount(); ++row) {
            QStringList texts;
            for (int column = 0; column < w->loanModel->columnCount(); ++column)
                texts << w->loanModel->index(row, column).data().toString();
            rows << texts.join(u'|');
        }
        return rows;
    }
    long long count(const std::string& query) const { return TestCatalogue::count(path, query); }
};

} // namespace

// The due date in the loan window, the banner, the overdue option of the "Pret" tab.
class TestLendingWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls a slot ending in _data before the slot of the same name, then runs that slot
    // once for each row of the table.
    void dueDateWhenLending_data();
    void dueDateWhenLending();
    void returnModeHasNoDueDate();
    void deletionsTakeTheirDueDates();
    void banner_data();
    void banner();
    void overdueOption_data();
    void overdueOption();
    void borrowersAndTheirHistory();
    void bookHistory();
    void borrowerCompletion_data();
    void borrowerCompletion();
    void calendarExport_data();
    void calendarExport();
};

void TestLendingWindows::dueDateWhenLending_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("loanShift"); // days from today to the loan day chosen in the calendar
    QTest::addColumn<int>("dueShift");  // days from today to the due date typed, 0 for none
    QTest::addColumn<QDate>("shownDue");
    QTest::addColumn<QDate>("storedDue");

    // 05/03 plus 30 days is 04/04, since March has 31 days.
    QTest::newRow("default period") << 30 << 0 << 0 << QDate(2014, 4, 4) << QDate(2014, 4, 4);
    QTest::newRow("period of the preferences") << 14 << 0 << 0 << QDate(2014, 3, 19) << QDate(2014, 3, 19);
    // The loan day becomes 08/03, and a due date nobody has touched moves along with it: 08/03
    // plus 30 days is 07/04.
    QTest::newRow("loan day moved, due follows") << 30 << 3 << 0 << QDate(2014, 4, 7) << QDate(2014, 4, 7);
    QTest::newRow("due chosen") << 30 << 0 << 10 << QDate(2014, 3, 15) << QDate(2014, 3, 15);
    // The date asked for is 01/03, four days before the loan day; the field stops at 05/03 because
    // a due date may not precede the loan.
    QTest::newRow("due before the loan day is held at it") << 30 << 0 << -4 << today << today;
    // The due date is first set to 15/03, then the loan day goes to 17/03. The chosen date is kept
    // only as long as it is not before the loan day, so it is pushed to 17/03 and not recomputed
    // as loan day plus 30.
    QTest::newRow("loan day moved past the chosen due") << 30 << 12 << 10 << QDate(2014, 3, 17) << QDate(2014, 3, 17);
}

void TestLendingWindows::dueDateWhenLending()
{
    QFETCH(int, period);
    QFETCH(int, loanShift);
    QFETCH(int, dueShift);
    QFETCH(QDate, shownDue);
    QFETCH(QDate, storedDue);

    Fixture f(period);
    f.openOn(0);
    QVERIFY(f.loan->dueEdit->isVisible());
    QCOMPARE(f.loan->dueLabel->text(), u"à rendre le:"_s);
    QCOMPARE(f.loan->dueEdit->date(), today.addDays(period));
    // The due date is set before the loan day moves. The last data row depends on this order, as
    // it checks what a later loan day does to a date already chosen. A shift of zero leaves the
    // widget untouched.
    if (dueShift)
        f.loan->dueEdit->setDate(today.addDays(dueShift));
    if (loanShift)
        f.loan->calendar->setSelectedDate(today.addDays(loanShift));
    QCOMPARE(f.loan->dueEdit->date(), shownDue);
    f.loan->borrowerField->setText(u"Zoé"_s);
    QTest::mouseClick(f.loan->confirmButton, Qt::LeftButton);
    QVERIFY(!f.loan->isVisible());
    // No seeded loan belongs to Zoé, so the name singles out the loan just made, and the join
    // proves that the due row carries that loan's own id.
    QCOMPARE(f.count("SELECT d.due FROM ovidal_due_dates d JOIN pret p ON p.pretref = d.loan_id "
                     "WHERE p.pretnom = 'Zoé'"),
             Dates::dateValue(storedDue));
    VERIFY_SCRIPT(f.dialogs);

    // The next opening (on NANA, not lent) starts again from the loan day and the period.
    f.openOn(3);
    // Neither the due date chosen nor the loan day picked for the previous book may carry over.
    QCOMPARE(f.loan->dueEdit->date(), today.addDays(period));
}

void TestLendingWindows::returnModeHasNoDueDate()
{
    Fixture f;
    // GERMINAL is already on loan, so the window opens to take it back.
    f.openOn(1);
    QVERIFY(!f.loan->dueEdit->isVisible());
    QVERIFY(!f.loan->dueLabel->isVisible());
    QTest::mouseClick(f.loan->confirmButton, Qt::LeftButton);
    // Three seeded loans were outstanding; confirming the return fills pretdateB for one of them
    // and leaves two.
    QCOMPARE(f.count("SELECT count(*) FROM pret WHERE pretdateB IS NULL"), 2LL);
    VERIFY_SCRIPT(f.dialogs);
}

// The windows' deletions take the due dates with them, in their own write: a book's on the "Livres" tab, a loan's
// on the "Pret" tab.
void TestLendingWindows::deletionsTakeTheirDueDates()
{
    Fixture f;
    f.selectBook(4); // ZAZIE, lent as loan 3 with a due row
    // The answer has to be queued first, because the click runs the handler, question included,
    // before mouseClick returns.
    f.dialogs.answerYes();
    QTest::mouseClick(f.w->deleteButton, Qt::LeftButton);
    QCOMPARE(f.dialogs.messages(), QStringList{u"Ovidal tesk:Demande|Etes-vous certain de vouloir supprimer le "
                                               u"livre: 'ZAZIE' ? Cette action est définitive !"_s});
    QCOMPARE(f.count("SELECT count(*) FROM pret WHERE pretref = 3"), 0LL);
    QCOMPARE(f.count("SELECT count(*) FROM ovidal_due_dates WHERE loan_id = 3"), 0LL);
    // Marie's due row must survive, which shows that the deletion was limited to the loans of the
    // deleted book.
    QCOMPARE(f.count("SELECT count(*) FROM ovidal_due_dates WHERE loan_id = 2"), 1LL);

    f.w->tabs->setCurrentIndex(MainWindow::Loans);
    // The row is looked up by loan id, so the test doesn't depend on how the loan list is sorted.
    // The value -1 means not found and stops the test before an invalid index is used.
    int marie = -1;
    for (int row = 0; row < f.w->loanModel->rowCount(); ++row)
        if (f.w->loanModel->loanIdAt(row) == 2)
            marie = row;
    QVERIFY(marie >= 0);
    f.w->loanList->selectionModel()->setCurrentIndex(f.w->loanModel->index(marie, 0),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    f.dialogs.answerYes();
    QTest::mouseClick(f.w->deleteLoanButton, Qt::LeftButton);
    QCOMPARE(f.count("SELECT count(*) FROM pret WHERE pretref = 2"), 0LL);
    // Only two due rows were seeded, and both loans are now gone, so the table must be empty.
    QCOMPARE(f.count("SELECT count(*) FROM ovidal_due_dates"), 0LL);
    VERIFY_SCRIPT(f.dialogs);
}

void TestLendingWindows::banner_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QDate>("on");
    QTest::addColumn<QString>("ending");

    // Jean's loan has no stored due date: 01/02 plus the default 30 days gives 03/03, still ahead
    // on 01/03.
    QTest::newRow("default due ahead") << 1 << QDate(2014, 3, 1) << u", à rendre le 03/03/2014"_s;
    QTest::newRow("default due past") << 1 << today << u", en retard de 2 jours (à rendre le 03/03/2014)"_s;
    // One day late takes the singular "jour", unlike the two days of the row above.
    QTest::newRow("stored due past") << 2 << today << u", en retard de 1 jour (à rendre le 04/03/2014)"_s;
    // A book is not late on its due day itself; lateness starts the day after.
    QTest::newRow("due today") << 4 << today << u", à rendre le 05/03/2014"_s;
    QTest::newRow("days late") << 4 << QDate(2014, 3, 8) << u", en retard de 3 jours (à rendre le 05/03/2014)"_s;
}

void TestLendingWindows::banner()
{
    QFETCH(int, row);
    QFETCH(QDate, on);
    QFETCH(QString, ending);
    Fixture f;
    // The clock is moved before the book is selected, so that the banner is worked out for the day
    // under test.
    f.clock.set(QDateTime(on, QTime(10, 0)));
    f.selectBook(row);
    // Asks whether the banner would show if the main window did, so the check doesn't depend on
    // the window being on screen.
    QVERIFY(f.w->loanBanner->isVisibleTo(f.w));
    const QString text = f.w->loanBanner->text();
    // Only the start and the ending are compared; the borrower's name lies between them.
    QVERIFY2(text.startsWith(u"Ce livre est actuellement prêté à "_s) && text.endsWith(ending), qPrintable(text));
}

void TestLendingWindows::overdueOption_data()
{
    QTest::addColumn<QDate>("on");
    QTest::addColumn<QString>("borrowerFilter");
    QTest::addColumn<QStringList>("rows");

    // Jean's loan of 01/02 is due on 03/03 (30 days); Marie's on 04/03 (stored); Luc's on 05/03 (stored).
    QTest::newRow("today") << today << QString()
                           << QStringList{u"01/02/2014|En cours|GERMINAL|Jean|2 jours"_s,
                                          u"03/02/2014|En cours|L'ECUME DES JOURS|Marie|1 jour"_s};
    // Luc's loan, due on 05/03, joins the list on 06/03 with one day, and the other two each gain
    // a day.
    QTest::newRow("the day after Luc's due day")
        << today.addDays(1) << QString()
        << QStringList{u"01/02/2014|En cours|GERMINAL|Jean|3 jours"_s,
                       u"03/02/2014|En cours|L'ECUME DES JOURS|Marie|2 jours"_s,
                       u"03/02/2014|En cours|ZAZIE|Luc|1 jour"_s};
    // The lower-case "mar" finds Marie, so the filter ignores case and narrows the overdue list as
    // well.
    QTest::newRow("borrower filter") << today << u"mar"_s
                                     << QStringList{u"03/02/2014|En cours|L'ECUME DES JOURS|Marie|1 jour"_s};
    // 03/03 is the very day Jean's loan falls due, so even the earliest due date isn't late yet.
    QTest::newRow("nothing late yet") << QDate(2014, 3, 3) << QString() << QStringList{};
}

void TestLendingWindows::overdueOption()
{
    QFETCH(QDate, on);
    QFETCH(QString, borrowerFilter);
    QFETCH(QStringList, rows);
    Fixture f;
    f.clock.set(QDateTime(on, QTime(10, 0)));
    f.w->tabs->setCurrentIndex(MainWindow::Loans);
    QCOMPARE(f.w->overdueOption->text(), u"Prêts en retard"_s);
    QTest::mouseClick(f.w->overdueOption, Qt::LeftButton);
    QVERIFY(f.w->overdueOption->isChecked());
    // The overdue option excludes the other loan options, and the start calendar is disabled while
    // it is chosen.
    QVERIFY(!f.w->allLoansOption->isChecked());
    QVERIFY(!f.w->startCalendar()->isEnabled());
    // No further click follows, so the list must refresh as soon as the filter text changes.
    f.w->borrowerFilterField->setText(borrowerFilter);
    QCOMPARE(f.cells(), rows);
    // The label counts the rows left after filtering: 1 for the "mar" case, although two loans are
    // late that day.
    QCOMPARE(f.w->loanCountLabel->text(), u"NB de livre(s) preté(s): "_s + QString::number(rows.size()));
    if (!rows.isEmpty())
        QCOMPARE(f.w->loanModel->headerData(LoanListModel::Late, Qt::Horizontal).toString(), u"Retard"_s);

    // Back to an option of the loan list: four columns again.
    QTest::mouseClick(f.w->allLoansOption, Qt::LeftButton);
    QVERIFY(!f.w->overdueOption->isChecked());
    QCOMPARE(f.w->loanModel->columnCount(), int(LoanListModel::ColumnCount));
    VERIFY_SCRIPT(f.dialogs);
}

void TestLendingWindows::borrowersAndTheirHistory()
{
    Fixture f;
    f.w->tabs->setCurrentIndex(MainWindow::Loans);
    QStringList borrowers, history;
    // The handler runs while the dialog is open, inside the click on the button below. It copies
    // the cells into local strings, so the comparisons afterwards don't touch the dialog. The cast
    // is unchecked and relies on that button opening a LoanHistoryDialog.
    f.dialogs.answerExec([&](QDialog& dialog) {
        auto& d = static_cast<LoanHistoryDialog&>(dialog);
        borrowers = rowsOf(d.borrowerList);
        // Making a borrower current fills the history list, so this must come before the history
        // is read. Item 0 is Jean, the first name in alphabetical order.
        d.borrowerList->setCurrentItem(d.borrowerList->topLevelItem(0));
        history = rowsOf(d.historyList);
        QTest::mouseClick(d.closeButton, Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(f.w->borrowersButton, Qt::LeftButton);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.calls().last().extra, u"borrowersDialog"_s);
    // The numbers match loans outstanding, overdue and returned: Jean has GERMINAL out and late,
    // and NANA returned. Luc's loan is due today and so not counted as late. The extra parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(borrowers, (QStringList{u"Jean|1|1|1"_s, u"Luc|1|0|0"_s, u"Marie|1|1|0"_s}));
    // The oldest loan comes first. NANA has no stored due date either, so 01/01 plus 30 days shows
    // 31/01; its last cell holds the return day, where a loan still out shows its lateness.
    QCOMPARE(history, (QStringList{u"NANA|01/01/2014|31/01/2014|02/01/2014"_s,
                                   u"GERMINAL|01/02/2014|03/03/2014|En retard de 2 jours"_s}));
}

void TestLendingWindows::bookHistory()
{
    Fixture f;
    f.selectBook(1);
    QString heading;
    QStringList history;
    f.dialogs.answerExec([&](QDialog& dialog) {
        auto& d = static_cast<LoanHistoryDialog&>(dialog);
        heading = d.headingLabel->text();
        history = rowsOf(d.historyList);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(f.w->bookHistoryButton, Qt::LeftButton);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(heading, u"GERMINAL"_s);
    // Opened for a single book, the history starts each row with the borrower instead of the
    // title.
    QCOMPARE(history, QStringList{u"Jean|01/02/2014|03/03/2014|En retard de 2 jours"_s});
}

void TestLendingWindows::borrowerCompletion_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("offered");

    // The seeded name has no accent, so "jé" finds Jean only if accents and case are dropped
    // before comparing.
    QTest::newRow("accent typed") << u"jé"_s << QStringList{u"Jean"_s};
    QTest::newRow("capitals") << u"MA"_s << QStringList{u"Marie"_s};
    QTest::newRow("no such name") << u"x"_s << QStringList{};
}

// The borrower field offers the names already used, matched without case or accents.
void TestLendingWindows::borrowerCompletion()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, offered);
    Fixture f;
    f.openOn(0);
    f.loan->borrowerField->clear();
    // Typed as the keyboard does (QTest types ASCII only).
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, typed);
    // The event goes straight to the field and is handled before sendEvent returns, so the
    // completer can be inspected at once.
    QApplication::sendEvent(f.loan->borrowerField, &key);
    QCompleter* completer = f.loan->borrowerField->completer();
    QVERIFY(completer);
    // Compares the strings held by the completer's model, so the names must already be narrowed
    // there. The cast relies on that model being a QStringListModel.
    QCOMPARE(static_cast<QStringListModel*>(completer->model())->stringList(), offered);
    QTest::mouseClick(f.loan->cancelButton, Qt::LeftButton);
    VERIFY_SCRIPT(f.dialogs);
}

void TestLendingWindows::calendarExport_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("message");

    // Three loans are outstanding; NANA, already returned, has no date to export.
    QTest::newRow("file named") << true
                                << u"OVIDAL:Info|Les dates de retour de 3 prêt(s) en cours ont été exportées dans "
                                   u"prets.ics."_s;
    QTest::newRow("cancelled") << false << u"Information|La sélection du fichier a été annulée."_s;
}

void TestLendingWindows::calendarExport()
{
    QFETCH(bool, named);
    QFETCH(QString, message);
    Fixture f;
    f.w->tabs->setCurrentIndex(MainWindow::Loans);
    const QString file = f.catalogue.file(u"prets.ics"_s);
    // An empty name plays the part of a file dialog that was cancelled.
    f.dialogs.answerText(named ? file : QString());
    QTest::mouseClick(f.w->calendarExportButton, Qt::LeftButton);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.messages().last(), message);
    // Covers both cases: the file exists when it was named, and cancelling leaves nothing behind.
    QCOMPARE(QFile::exists(file), named);
    if (named) {
        QFile ics(file);
        // Opened without the Text flag, so that line endings are not translated and the CRLF pairs
        // below can be checked as written.
        QVERIFY(ics.open(QIODevice::ReadOnly));
        const QByteArray content = ics.readAll();
        QVERIFY(content.startsWith("BEGIN:VCALENDAR\r\n"));
        QCOMPARE(content.count("BEGIN:VEVENT\r\n"), 3);
        // 04/03/2014 is the stored due date of Marie's loan, so the events carry the due day and
        // not the loan day.
        QVERIFY(content.contains("DTSTART;VALUE=DATE:20140304\r\n"));
    }
}

// Supplies a main function that creates the QApplication the widgets need. The moc output is
// included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestLendingWindows)
#include "tst_lendingwindows.moc"
