// Another program writing into the same base: its commits show in every view as a full refresh would show them,
// the user's selection stays where its record still exists, and an open entry window keeps its edits.

#include "catalogue/RecordListModel.h"
#include "kit/RecordListView.h"
#include "loans/LoanListModel.h"
#include "shell/App.h"
#include "shell/EntryController.h"
#include "shell/EntryWindow.h"
#include "shell/MainWindow.h"
#include "support/StartedApp.h"
#include "support/TestCatalogue.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {

// The tests address these ids directly: book 1 is by Hugo and already lent to Paul, books 2 and 3
// are by Zola and not lent. Expected counts follow from these rows, for example "Nombre de livres:
// 4" is the three books here plus one inserted by a test.
std::initializer_list<std::string> fixture()
{
    // An initializer_list only points to its array, so the static storage keeps the strings alive
    // after the return. With a plain local the caller would read a destroyed array.
    static const std::initializer_list<std::string> statements = {
        "INSERT INTO categories VALUES (10, 'ROMANS'), (11, 'POESIE')",
        "INSERT INTO souscategorie VALUES (1010, 'policiers', 10, 10), (1110, 'sonnets', 10, 11)",
        "INSERT INTO rangement VALUES (1, 'Salon'), (2, 'Bureau')",
        "INSERT INTO auteur (nom, prenom, id, image) VALUES ('Hugo', 'Victor', 1, '0'), ('Zola', 'Emile', 2, '0')",
        "INSERT INTO editeur (nomediteur, id) VALUES ('Hachette', 1), ('Gallimard', 2)",
        "INSERT INTO livres (titre, auteur, edition, sortie, id, image, rangement, categorie, souscategorie, "
        "classement, coauteur) VALUES ('LES MISERABLES', 1, 1, 1862, 1, '0', 1, 10, 1010, 1, 0), "
        "('GERMINAL', 2, 2, 1885, 2, '0', 1, 10, 1010, 2, 0), ('NANA', 2, 1, 1880, 3, '0', 2, 11, 1110, 1, 0)",
        "INSERT INTO pret (pretref, pretidlivre, pretnom, pretdateA, pretdateB) VALUES (1, 1, 'Paul', 41000, 41010)",
    };
    return statements;
}

// Gives one line per list: its object name, each row as id:text, then the selected row number or
// "-". The ids stand in the same line, so two equal lines also mean that the same record is
// selected.
QString rowsOf(RecordListView* list)
{
    // The cast is unchecked: pass only lists whose model is a RecordListModel.
    const RecordRows& rows = static_cast<RecordListModel*>(list->model())->rows();
    QStringList texts;
    for (size_t i = 0; i < rows.size(); ++i)
        texts << QString::number(rows.id(i)) + u':' + rows.text(i);
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    return list->objectName() + u' ' + texts.join(u'|') + QStringLiteral(" selected ") +
           (selected.isEmpty() ? QStringLiteral("-") : QString::number(selected.first().row()));
}

// What the main window shows: lists, counts, tree, combos, the shown book and the loan list.
QStringList snapshot(MainWindow& w, EntryWindow& e)
{
    // The views are walked in a fixed order and nearly every line starts with a name, so a failing
    // comparison of two snapshots points at the view that differs.
    QStringList lines;
    for (RecordListView* list : {w.bookList, w.authorList, w.publisherList, w.authorBooksList})
        lines << rowsOf(list);
    for (QListWidget* list : {w.storageList, w.categoryList}) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        lines << list->objectName() + u' ' + items.join(u'|');
    }
    // A top item contributes its text and its number of children; the texts of the children are
    // not compared.
    for (int i = 0; i < w.categoryTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = w.categoryTree->topLevelItem(i);
        lines << QStringLiteral("tree ") + top->text(0) + u' ' + QString::number(top->childCount());
    }
    for (QComboBox* combo : {e.storageCombo, e.categoryCombo}) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        lines << combo->objectName() + u' ' + items.join(u'|');
    }
    for (QLabel* label : {w.bookCountLabel, w.authorCountLabel, w.publisherCountLabel, w.categoryCountLabel,
                          w.bookTitleLabel, w.loanBanner})
        lines << label->objectName() + u' ' + label->text();
    // isVisibleTo asks whether the banner would show if the main window were shown, so the result
    // does not depend on the window itself being on screen.
    lines << QStringLiteral("banner shown ") + QString::number(w.loanBanner->isVisibleTo(&w));
    // The loans tab is brought forward before its rows are read, because a change noticed while it
    // is hidden may be read only when it is shown again.
    w.tabs->setCurrentIndex(MainWindow::Loans);
    for (int row = 0; row < w.loanModel->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < w.loanModel->columnCount(); ++column)
            cells << w.loanModel->data(w.loanModel->index(row, column)).toString();
        lines << QStringLiteral("loan ") + cells.join(u'|');
    }
    lines << w.loanCountLabel->text();
    // Leaves the books tab current, whichever tab was shown on entry.
    w.tabs->setCurrentIndex(MainWindow::Books);
    return lines;
}

// An id that is not in the list leaves the selection as it is. The case where the selected book
// was deleted relies on this: the fresh program then keeps the selection it started with.
void selectBook(MainWindow& w, qint64 id)
{
    const int row = static_cast<RecordListModel*>(w.bookList->model())->rowOfId(id);
    if (row >= 0)
        w.bookList->selectionModel()->setCurrentIndex(w.bookList->model()->index(row, 0),
                                                      QItemSelectionModel::ClearAndSelect);
}

// A program started on a newly created base. The windows belong to app, so w and e are valid only
// as long as the fixture lives.
struct Fixture : StartedApp
{
    MainWindow* w = nullptr;
    EntryWindow* e = nullptr;

    Fixture()
    {
        start(catalogue.create(QStringLiteral("Partagee"), fixture()));
        w = &app.mainWindow();
        e = &app.entryWindow();
    }
};

// Statements another program runs; the book the user had selected.
using Statements = QStringList;

} // namespace

// Each test builds its own Fixture, hence its own base. Outside writes go through a second
// connection to the same path, and checkElsewhere() is then called by hand, except in
// idleProgramNoticesAlone, where the program must find the write without help.
class TestElsewhere : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void viewsMatchAFullRefresh_data();
    void viewsMatchAFullRefresh();
    void writeDuringWorkerRead_data();
    void writeDuringWorkerRead();
    void ownWritesAreNotAChange();
    void entryWindowKeepsItsEdits();
    void idleProgramNoticesAlone();
    void lockedBaseIsNotWaitedFor();
    void loanSelectionKept_data();
    void loanSelectionKept();
};

void TestElsewhere::viewsMatchAFullRefresh_data()
{
    QTest::addColumn<Statements>("statements");
    QTest::addColumn<qint64>("selected");
    QTest::addColumn<bool>("onWorker");
    struct Case {
        const char* name;
        Statements statements;
        qint64 selected;
    };
    // The last value of a case is the book selected before the statements run, not the one
    // expected afterwards; the expected state comes from a fresh program.
    const Case cases[] = {
        {"a book with a new author and publisher",
         {"INSERT INTO auteur (nom, prenom, id, image) VALUES ('Sand', 'George', 3, '0')",
          "INSERT INTO editeur (nomediteur, id) VALUES ('Seuil', 3)",
          "INSERT INTO livres (titre, auteur, edition, id, image, rangement, categorie, souscategorie, "
          "classement, coauteur) VALUES ('ABEL', 3, 3, 4, '0', 1, 10, 1010, 3, 0)"},
         2},
        {"the selected book retitled", {"UPDATE livres SET titre='AAA' WHERE id=2"}, 2},
        {"another book deleted", {"DELETE FROM livres WHERE id=1"}, 2},
        {"the selected book deleted", {"DELETE FROM livres WHERE id=2"}, 2},
        {"the selected book lent", {"INSERT INTO pret (pretidlivre, pretnom, pretdateA) VALUES (2, 'Marie', 41500)"}, 2},
        {"the shown loan returned",
         {"INSERT INTO pret (pretidlivre, pretnom, pretdateA) VALUES (3, 'Luc', 41500)",
          "UPDATE pret SET pretdateB = 41600 WHERE pretidlivre = 3"},
         3},
        {"classification and storage changed",
         {"UPDATE categories SET nomcate='ESSAIS' WHERE idc=11", "INSERT INTO souscategorie VALUES (1111, 'odes', 11, 11)",
          "INSERT INTO rangement VALUES (3, 'Cave')"},
         1},
        {"an author and a publisher renamed",
         {"UPDATE auteur SET nom='Aragon' WHERE id=2", "UPDATE editeur SET nomediteur='Actes Sud' WHERE id=2"},
         2},
    };
    // Each of the eight cases runs twice, giving 16 rows, because the lists can be reread either
    // during the check or on a worker.
    for (const bool onWorker : {false, true})
        for (const Case& c : cases)
            QTest::addRow("%s, %s", c.name, onWorker ? "lists read on a worker" : "lists read at once")
                << c.statements << c.selected << onWorker;
}

// The reference is a second program started on the same base after the writes, with the same book
// selected. No expected text is written by hand, so a new view is covered once snapshot() includes
// it.
void TestElsewhere::viewsMatchAFullRefresh()
{
    QFETCH(Statements, statements);
    QFETCH(qint64, selected);
    QFETCH(bool, onWorker);
    Fixture a;
    // A threshold of 0 sends even this small base to the worker. The default one leaves three
    // books below the limit, so they are read at once.
    a.app.setBackgroundRereadFrom(onWorker ? 0 : App::backgroundRereadFrom);
    selectBook(*a.w, selected);
    QSignalSpy changed(&a.app, &App::catalogueChangedElsewhere);
    {
        // The block closes this connection before the check. The statements run without a
        // transaction, so a case with several of them makes several commits, which must still be
        // reported as one change.
        SQLite::Database other(a.path.toStdString(), SQLite::OPEN_READWRITE);
        for (const QString& statement : statements)
            other.exec(statement.toStdString());
    }
    QVERIFY(a.app.checkElsewhere());
    // No events are processed between the check and this line, so a worker's result cannot have
    // been shown yet. In the direct case the reread has ended before checkElsewhere() returns.
    QCOMPARE(a.app.rereadInProgress(), onWorker);
    QTRY_VERIFY(!a.app.rereadInProgress());
    QCOMPARE(changed.count(), 1);
    // The change has been taken over, so a second check must find nothing new.
    QVERIFY(!a.app.checkElsewhere());

    StartedApp fresh;
    fresh.start(a.path);
    selectBook(fresh.app.mainWindow(), selected);
    QCOMPARE(snapshot(*a.w, *a.e), snapshot(fresh.app.mainWindow(), fresh.app.entryWindow()));
    VERIFY_SCRIPT(a.dialogs);
}

void TestElsewhere::writeDuringWorkerRead_data()
{
    QTest::addColumn<bool>("byThisProgram");
    QTest::newRow("another program's commit") << false;
    QTest::newRow("this program's own write") << true;
}

// The worker has read the lists, but a write came before they are shown: older rows must not be shown.
void TestElsewhere::writeDuringWorkerRead()
{
    QFETCH(bool, byThisProgram);
    Fixture a;
    // Forces the worker, since only then is there a gap between reading the lists and showing
    // them.
    a.app.setBackgroundRereadFrom(0);
    selectBook(*a.w, 2);
    QSignalSpy changed(&a.app, &App::catalogueChangedElsewhere);
    TestCatalogue::run(a.path, {"INSERT INTO livres (titre, auteur, edition, id, image) VALUES ('ZOE', 1, 1, 9, '0')"});
    QVERIFY(a.app.checkElsewhere());
    QDeadlineTimer deadline(10000);
    // Sleeping instead of using QTRY_VERIFY is essential: QTRY_VERIFY would process events, the
    // lists would be shown, and the second write would come too late to test anything.
    while (!a.app.listsReadArrived() && !deadline.hasExpired())
        QThread::msleep(1);
    QVERIFY(a.app.listsReadArrived());
    const std::string second = "INSERT INTO livres (titre, auteur, edition, id, image) VALUES ('ABEL', 2, 2, 10, '0')";
    // Both kinds of write make the lists already read too old, although only one of them comes
    // from outside.
    if (byThisProgram)
        QVERIFY(a.app.base().exec(second));
    else
        TestCatalogue::run(a.path, {second});
    QTRY_VERIFY(!a.app.rereadInProgress());
    // The overtaken read must not add a signal of its own. The count of 5 is the three fixture
    // books plus ZOE and ABEL; showing the older rows would give 4.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(a.w->bookCountLabel->text(), QStringLiteral("Nombre de livres: 5"));
    QVERIFY(!a.app.checkElsewhere());

    StartedApp fresh;
    fresh.start(a.path);
    selectBook(fresh.app.mainWindow(), 2);
    QCOMPARE(snapshot(*a.w, *a.e), snapshot(fresh.app.mainWindow(), fresh.app.entryWindow()));
    VERIFY_SCRIPT(a.dialogs);
}

// A write through the program's own connection must not be taken for another program's commit, or
// each save would cause a needless reread.
void TestElsewhere::ownWritesAreNotAChange()
{
    Fixture a;
    QSignalSpy changed(&a.app, &App::catalogueChangedElsewhere);
    QVERIFY(a.app.base().exec("INSERT INTO rangement VALUES (9, 'Grenier')"));
    QVERIFY(!a.app.checkElsewhere());
    // Another base opened is not a change either.
    Fixture b;
    QVERIFY(!b.app.checkElsewhere());
    // The spy listens to the first program only; the second one is judged by the value its check
    // returned.
    QCOMPARE(changed.count(), 0);
}

// While the window is open the outside commit is noticed, but the fields and combos stay
// untouched. The new storage place appears in the combo only after the window is cancelled.
void TestElsewhere::entryWindowKeepsItsEdits()
{
    Fixture a;
    selectBook(*a.w, 2);
    QVERIFY(a.app.entryController().openForModification(2));
    a.e->titleField->setText(QStringLiteral("GERMINAL, EDITION REVUE"));
    // Book 2 is stored in place 1, so choosing place 2 is a real unsaved edit that a refill could
    // lose.
    a.e->storageCombo->setCurrentIndex(a.e->storageCombo->findData(2));
    TestCatalogue::run(a.path, {"INSERT INTO rangement VALUES (0, 'Entree')",
                                "INSERT INTO livres (titre, auteur, edition, id, image) VALUES ('ZOE', 1, 1, 9, '0')"});
    QVERIFY(a.app.checkElsewhere());
    QCOMPARE(a.e->titleField->text(), QStringLiteral("GERMINAL, EDITION REVUE"));
    QCOMPARE(a.e->storageCombo->currentData().toLongLong(), 2);
    // Still the two places known at opening, although the base now holds three.
    QCOMPARE(a.e->storageCombo->count(), 2);

    QTest::mouseClick(a.e->cancelButton, Qt::LeftButton);
    // Polled, as the main window need not be up to date when the click returns.
    QTRY_COMPARE(a.w->bookCountLabel->text(), QStringLiteral("Nombre de livres: 4"));
    QCOMPARE(a.e->storageCombo->count(), 3);
    VERIFY_SCRIPT(a.dialogs);
}

void TestElsewhere::idleProgramNoticesAlone()
{
    Fixture a;
    QSignalSpy changed(&a.app, &App::catalogueChangedElsewhere);
    TestCatalogue::run(a.path, {"INSERT INTO livres (titre, auteur, edition, id, image) VALUES ('ZOE', 1, 1, 9, '0')"});
    // The waiting macro runs the event loop, which lets the program's idle check happen. Three
    // intervals leave room for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 3 * App::idleCheckMs);
    QCOMPARE(a.w->bookCountLabel->text(), QStringLiteral("Nombre de livres: 4"));
}

void TestElsewhere::lockedBaseIsNotWaitedFor()
{
    Fixture a;
    SQLite::Database other(a.path.toStdString(), SQLite::OPEN_READWRITE);
    // The day's automatic copy may still be reading the base in the background: wait for it to end.
    other.setBusyTimeout(10000);
    // The insert stays uncommitted under an exclusive lock, so there is no change to report yet
    // and the base may refuse to be read.
    other.exec("BEGIN EXCLUSIVE");
    other.exec("INSERT INTO rangement VALUES (5, 'Cave')");
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!a.app.checkElsewhere());
    // The check must give up early instead of using the whole busy timeout. With a timeout of 4000
    // ms, for example, it would have to return in under 1000 ms.
    QVERIFY(clock.elapsed() < a.app.base().busyTimeout() / 4);
    other.exec("COMMIT");
    // The earlier failed check must not swallow the change: once committed, the third storage
    // place is found by the next one.
    QVERIFY(a.app.checkElsewhere());
    QCOMPARE(a.e->storageCombo->count(), 3);
}

void TestElsewhere::loanSelectionKept_data()
{
    // 0 can stand for "none" in the kept column because the loan ids used here start at 1.
    QTest::addColumn<Statements>("statements");
    QTest::addColumn<bool>("away");   // the "Livres" tab is shown while the other program writes
    QTest::addColumn<qint64>("kept"); // the loan selected afterwards, 0 for none

    // Loan 2 (GERMINAL, Marie) is selected; loan 1 (LES MISERABLES) is listed before it, loan 3 (NANA) after.
    QTest::newRow("a loan added") << Statements{"INSERT INTO pret (pretref, pretidlivre, pretnom, pretdateA) VALUES "
                                                "(4, 1, 'Anne', 40000)"}
                                  << false << qint64(2);
    QTest::newRow("a loan listed before it deleted")
        << Statements{"DELETE FROM pret WHERE pretref=1"} << false << qint64(2);
    QTest::newRow("the selected loan returned")
        << Statements{"UPDATE pret SET pretdateB=41700 WHERE pretref=2"} << false << qint64(2);
    QTest::newRow("the selected loan deleted") << Statements{"DELETE FROM pret WHERE pretref=2"} << false << qint64(0);
    QTest::newRow("the selected loan's book deleted")
        << Statements{"DELETE FROM livres WHERE id=2", "DELETE FROM pret WHERE pretidlivre=2"} << false << qint64(0);
    // In the two away rows the write is noticed while the loans are hidden, so the selection has
    // to survive until the tab is shown again.
    QTest::newRow("read when the tab is shown again")
        << Statements{"DELETE FROM pret WHERE pretref=1"} << true << qint64(2);
    QTest::newRow("gone when the tab is shown again")
        << Statements{"DELETE FROM pret WHERE pretref=2"} << true << qint64(0);
}

// The loan list keeps its selected loan across a reread of another program's write, as the other lists do.
void TestElsewhere::loanSelectionKept()
{
    QFETCH(Statements, statements);
    QFETCH(bool, away);
    QFETCH(qint64, kept);
    Fixture a;
    // These rows are written before the loans tab is first shown, so all three loans are listed
    // when one gets selected.
    TestCatalogue::run(a.path, {"INSERT INTO pret (pretref, pretidlivre, pretnom, pretdateA) VALUES "
                                "(2, 2, 'Marie', 41500), (3, 3, 'Luc', 41600)"});
    a.w->tabs->setCurrentIndex(MainWindow::Loans);
    QTRY_COMPARE(a.w->loanModel->rowCount(), 3);
    const auto rowOf = [&](qint64 loanId) {
        for (int row = 0; row < a.w->loanModel->rowCount(); ++row)
            if (a.w->loanModel->loanIdAt(row) == loanId)
                return row;
        return -1;
    };
    const auto selectedLoan = [&]() -> qint64 {
        const QModelIndexList selected = a.w->loanList->selectionModel()->selectedRows();
        return selected.isEmpty() ? 0 : a.w->loanModel->loanIdAt(selected.first().row());
    };
    // The cases depend on this order: with loan 2 in the middle, deleting loan 1 moves it from row
    // 1 to row 0, which a selection kept by row number would not follow.
    QVERIFY(rowOf(1) < rowOf(2) && rowOf(2) < rowOf(3));
    a.w->loanList->selectionModel()->setCurrentIndex(a.w->loanModel->index(rowOf(2), 0),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (away)
        a.w->tabs->setCurrentIndex(MainWindow::Books);
    {
        SQLite::Database other(a.path.toStdString(), SQLite::OPEN_READWRITE);
        for (const QString& statement : statements)
            other.exec(statement.toStdString());
    }
    QVERIFY(a.app.checkElsewhere());
    if (away)
        a.w->tabs->setCurrentIndex(MainWindow::Loans);

    // Selection and current index are separate in Qt, so both are checked. When the loan is gone,
    // no neighbouring row may take over either of them.
    QCOMPARE(selectedLoan(), kept);
    if (kept) {
        QCOMPARE(a.w->loanList->currentIndex().row(), rowOf(kept));
    } else {
        QVERIFY(!a.w->loanList->currentIndex().isValid());
    }
    VERIFY_SCRIPT(a.dialogs);
}

// The moc file is included below because the Q_OBJECT class is defined in this .cpp; without it
// the class would have no compiled meta-object.
QTEST_MAIN(TestElsewhere)
#include "tst_elsewhere.moc"
