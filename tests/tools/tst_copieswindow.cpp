/*
 * Clicks the program's real buttons over a base of one book and one author, then checks the
 * messages, the copies listed, the files and the book list. The fixed clock gives the copies their
 * names and dates, so whole texts can be compared. Tests that restore move the clock on first and
 * queue their answers through restoreRow.
 */
#include "backup/Backups.h"
#include "kit/RecordListView.h"
#include "shell/MainWindow.h"
#include "support/StartedApp.h"
#include "support/TestCatalogue.h"
#include "tools/CopiesController.h"
#include "tools/CopiesWindow.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {

using namespace Qt::StringLiterals;

// A row that does not exist gives an empty list.
QStringList rowTexts(const QTreeWidget* list, int row)
{
    QStringList texts;
    const QTreeWidgetItem* item = list->topLevelItem(row);
    for (int column = 0; item && column < list->columnCount(); ++column)
        texts << item->text(column);
    return texts;
}

// The base has to exist before start-up opens it. Clearing the dialogs afterwards lets each test
// compare messages from an empty record.
struct Fixture : StartedApp {
    Fixture()
    {
        start(catalogue.create(u"Romans"_s, {"INSERT INTO livres (titre, id) VALUES ('Candide', 1)",
                                             "INSERT INTO auteur (nom, id) VALUES ('Voltaire', 1)"}));
        dialogs.clear();
    }
    // Counts the rows of the list's model, which can lag behind the file until the lists are
    // reread.
    int shownBooks() { return app.mainWindow().bookList->model()->rowCount(); }
    QString copyFolder() const { return catalogue.file(u"sauvegardes"_s); }
};

// Opens the copies window from the Options tab, restores its row, then closes it; returns the rows seen before and
// after the restore.
struct WindowRun {
    QList<QStringList> before;
    QList<QStringList> after;
};

// Both answers are queued before the click that opens the window: the script for exec, then the
// Yes for the confirmation. That question comes up while the script is still running, when exec
// has already taken the script off the queue and the Yes is at the front.
WindowRun restoreRow(Fixture& f, int row)
{
    WindowRun run;
    f.dialogs.answerExec([&run, row](QDialog& dialog) {
        auto* window = qobject_cast<CopiesWindow*>(&dialog);
        for (int r = 0; r < window->copyList->topLevelItemCount(); ++r)
            run.before << rowTexts(window->copyList, r);
        window->copyList->setCurrentItem(window->copyList->topLevelItem(row));
        QTest::mouseClick(window->restoreButton, Qt::LeftButton);
        for (int r = 0; r < window->copyList->topLevelItemCount(); ++r)
            run.after << rowTexts(window->copyList, r);
        // Closing sets the dialog's result, so it is clicked before result() is read.
        QTest::mouseClick(window->closeButton, Qt::LeftButton);
        return dialog.result();
    });
    f.dialogs.answerYes();
    QTest::mouseClick(f.app.mainWindow().copiesButton, Qt::LeftButton);
    return run;
}

} // namespace

// The Options tab's "Sauvegarder la base" and the window of copies with its restore, on the whole program.
class TestCopiesWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void onDemandCopy();
    void onDemandCopyOfALockedBase();
    void restoreAndUndoFromTheWindow();
    void refusedRestoreLeavesTheBase();
    void automaticCopyBeforeTheFirstWriteOfTheDay();
};

// The copy's name joins the base's name and the clock's time, with dashes for the colons: 10:00:00
// gives "Romans 2014-03-05 10-00-00.ovd". Counting the books in it shows that it opens as a base
// with its rows.
void TestCopiesWindow::onDemandCopy()
{
    Fixture f;
    QTest::mouseClick(f.app.mainWindow().backupButton, Qt::LeftButton);
    const QString copy = f.copyFolder() + u"/Romans 2014-03-05 10-00-00.ovd"_s;
    QCOMPARE(f.dialogs.messages(),
             QStringList{u"Ovidal tesk:Info|La copie de sécurité de la base est faite :\r"_s + copy});
    QCOMPARE(f.app.copiesController().backups().list(f.path).first().kind, Backups::Kind::OnDemand);
    QCOMPARE(TestCatalogue::count(copy, "SELECT count(*) FROM livres"), 1);
}

void TestCopiesWindow::onDemandCopyOfALockedBase()
{
    Fixture f;
    // Shortens the wait of the program's own connection, so that the click gives up after about
    // 100 ms.
    f.app.base().setBusyTimeout(100);
    // Read before the lock is taken: on POSIX systems, closing any descriptor of a file drops the
    // process's locks on it, and bytes opens and closes the file.
    const QByteArray before = TestCatalogue::bytes(f.path);
    SQLite::Database locker(f.path.toStdString(), SQLite::OPEN_READWRITE);
    // The day's automatic copy may still be reading the base in the background: wait for it to end.
    locker.setBusyTimeout(10000);
    // With a rollback journal, an exclusive transaction shuts out readers too, and the copy has to
    // read the base.
    locker.exec("BEGIN EXCLUSIVE");
    QTest::mouseClick(f.app.mainWindow().backupButton, Qt::LeftButton);
    locker.exec("ROLLBACK");
    QCOMPARE(f.dialogs.messages(),
             QStringList{u"Ovidal tesk:Info|La copie de sécurité de « Romans.ovd » n'a pas été faite : la base est "
                         u"occupée par un autre programme."_s});
    // Hidden files are listed as well, so a partial copy left under a name starting with a dot
    // would fail the test.
    QCOMPARE(QDir(f.copyFolder()).entryList({u"*.ovd"_s, u".*"_s}, QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(TestCatalogue::bytes(f.path), before);
}

void TestCopiesWindow::restoreAndUndoFromTheWindow()
{
    Fixture f;
    QTest::mouseClick(f.app.mainWindow().backupButton, Qt::LeftButton);
    // This write goes through a separate connection, so the program's list shows Zadig only after
    // refreshAllLists.
    TestCatalogue::run(f.path, {"INSERT INTO livres (titre, id) VALUES ('Zadig', 2)"});
    f.app.refreshAllLists();
    QCOMPARE(f.shownBooks(), 2);
    f.dialogs.clear();

    // A minute later, the copy made by the restore is named 10-01-00 and cannot clash with the one
    // from 10-00-00.
    f.clock.set(f.clock.now().addSecs(60));
    const WindowRun restore = restoreRow(f, 0);
    VERIFY_SCRIPT(f.dialogs);
    // The third column follows the number of books: 1 in the copy made before Zadig was added, 2
    // in the one the restore makes of the current state.
    const QStringList onDemand{u"05/03/2014 10:00:00"_s, u"à la demande"_s, u"1"_s, u"1"_s, u"0"_s,
                               u"Romans 2014-03-05 10-00-00.ovd"_s};
    const QStringList beforeRestore{u"05/03/2014 10:01:00"_s, u"avant restauration"_s, u"2"_s, u"1"_s, u"0"_s,
                                    u"Romans 2014-03-05 10-01-00.ovd"_s};
    QCOMPARE(restore.before, QList<QStringList>{onDemand});
    // The newest copy comes first, which is why row 0 is the one to restore for the undo below.
    QCOMPARE(restore.after, (QList<QStringList>{beforeRestore, onDemand}));
    QCOMPARE(f.dialogs.calls().first().kind, ScriptedDialogs::Kind::Exec);
    QCOMPARE(f.dialogs.calls().first().filter, u"Ovidal tesk: Copies de sécurité"_s);
    // Skips the entry of the window itself, recorded with an empty caption and text.
    QCOMPARE(f.dialogs.messages().mid(1),
             (QStringList{u"Ovidal tesk:Demande|Remplacer le contenu de la base « Romans » par la copie du 05/03/2014 "
                          u"10:00:00 (à la demande) ?\rL'état actuel de la base sera d'abord copié, pour pouvoir "
                          u"annuler."_s,
                          u"Ovidal tesk:Info|La base « Romans » a été remplacée par la copie « Romans 2014-03-05 "
                          u"10-00-00.ovd ».\rSon état d'avant est gardé dans la copie « Romans 2014-03-05 10-01-00.ovd "
                          u"» : restaurez celle-ci pour annuler."_s}));
    QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM livres"), 1);
    QVERIFY(f.app.base().isOpen());
    // No refreshAllLists here: the restore itself has to bring the list up to date.
    QCOMPARE(f.shownBooks(), 1);

    // The restore is undone by restoring the copy it made.
    f.dialogs.clear();
    f.clock.set(f.clock.now().addSecs(60));
    // Row 0 is now the copy from 10:01:00, which holds both books, so the count goes from 1 back
    // to 2.
    restoreRow(f, 0);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM livres"), 2);
    QCOMPARE(f.shownBooks(), 2);
}

void TestCopiesWindow::refusedRestoreLeavesTheBase()
{
    Fixture f;
    QTest::mouseClick(f.app.mainWindow().backupButton, Qt::LeftButton);
    const QString copy = f.app.copiesController().backups().list(f.path).first().path;
    // Raises the version stored in the copy to 3, above the 2 this program accepts; the base
    // itself is not touched.
    TestCatalogue::run(copy, {"UPDATE donnees SET num = 3"});
    const QByteArray before = TestCatalogue::bytes(f.path);
    f.dialogs.clear();
    f.clock.set(f.clock.now().addSecs(60));
    const WindowRun run = restoreRow(f, 0);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.messages().last(),
             u"Ovidal tesk:Info|La copie « Romans 2014-03-05 10-00-00.ovd » ne peut pas être restaurée : La base est "
             u"en version 3, plus récente que ce programme (version 2 au plus)."_s);
    // Still one row: the refusal comes before any copy of the current state is made.
    QCOMPARE(run.after.size(), 1);
    QCOMPARE(TestCatalogue::bytes(f.path), before);
    QVERIFY(f.app.base().isOpen());
    QCOMPARE(f.shownBooks(), 1);
}

void TestCopiesWindow::automaticCopyBeforeTheFirstWriteOfTheDay()
{
    Fixture f;
    // Opening and browsing write nothing and copy nothing.
    QVERIFY(f.app.copiesController().backups().list(f.path).isEmpty());
    // The first write through the program's connection sets off the copy, and the second adds
    // none. The copy is taken before the deletion, so it still holds the one book.
    QVERIFY(f.app.base().exec("DELETE FROM livres WHERE id = 1"));
    QVERIFY(f.app.base().exec("DELETE FROM auteur WHERE id = 1"));
    const QList<Backups::Copy> copies = f.app.copiesController().backups().list(f.path);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies.first().kind, Backups::Kind::Automatic);
    QCOMPARE(copies.first().made, f.clock.now());
    QCOMPARE(TestCatalogue::count(copies.first().path, "SELECT count(*) FROM livres"), 1);
    // Lets queued events run first, so that a message posted by the copy would be recorded before
    // the check that there is none.
    QCoreApplication::processEvents();
    QCOMPARE(f.dialogs.messages(), QStringList());
}

QTEST_MAIN(TestCopiesWindow)
#include "tst_copieswindow.moc"
