/*
 * Runs the operations on base files (choosing, creating, renaming, deleting, changing folder)
 * against real files in a temporary directory, with the answers to dialogs queued beforehand. A
 * typical test opens a current base, clears the dialog record, queues answers in the order the
 * operation will ask for them, calls the operation, then compares the messages shown, the files on
 * disk, the settings and the callbacks received. All tests but the one on the list widget build a
 * fresh Fixture, so no state passes from one test or data row to the next. The list widget test
 * starts the whole application instead and drives it with mouse and keyboard.
 */
#include "catalogue/RecordListModel.h"
#include "kit/RecordListView.h"
#include "shell/App.h"
#include "shell/BaseOperations.h"
#include "shell/Browser.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "store/CatalogueBase.h"
#include "store/Settings.h"
#include "support/ScriptedDialogs.h"
#include "support/TestCatalogue.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QtTest>

namespace {

// Base operations over a bases folder in a temporary directory, with the settings file beside it.
struct Fixture
{
    // Declaration order matters: members are initialised from top to bottom, folder and settings
    // take their paths from catalogue, and ops is built on base, settings and dialogs. Destruction
    // runs the other way, so the temporary directory outlives whatever uses files in it.
    TestCatalogue catalogue;
    // Ends with a slash, so tests can append a file name directly. Expected settings contents and
    // folder comparisons rely on that slash too.
    QString folder = catalogue.dir() + QLatin1Char('/');
    Settings settings{catalogue.file(QStringLiteral("config.txt"))};
    CatalogueBase base;
    ScriptedDialogs dialogs;
    BaseOperations ops{base, settings, dialogs};
    int switches = 0;
    int listings = 0;
    bool ended = false;
    QStringList listed;

    // Stands in for the main window by recording the callbacks of ops. The lambdas capture this,
    // so a Fixture must stay where it was built: a copy would have callbacks that still write to
    // the first object.
    Fixture()
    {
        settings.basesFolder = folder;
        ops.baseSwitched = [this] { ++switches; };
        ops.basesListed = [this](const QList<BaseEntry>& entries) {
            ++listings;
            listed.clear();
            for (const BaseEntry& entry : entries)
                listed << entry.name;
            // Sorted so that expectations do not depend on the order in which the folder is read.
            // The order is by character code, so capitals come before small letters: "Zola et
            // Hugo" precedes "courante".
            listed.sort();
        };
        ops.endProgram = [this] { ended = true; };
    }

    // Current base made in the bases folder and opened.
    QString openBase(const QString& name)
    {
        // The file has to exist before the switch, which opens it and records its path in the
        // settings.
        const QString path = catalogue.create(name);
        ops.switchBase(path);
        // The switch just made belongs to the setup. Counting from zero lets a test expect exactly
        // 1 when the operation switches and 0 when it does not.
        switches = 0;
        return path;
    }

    // Reads the file from disk at each call, so a before and after pair shows whether an operation
    // wrote it. The "<missing>" marker keeps an absent file distinct from an empty one.
    QByteArray settingsFile() const
    {
        QFile file(settings.filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

// Builds the entry from the name alone, without looking at the disk, so a test can also pass a
// base that does not exist. For example "autre" gives the path folder + "autre.ovd".
BaseEntry entry(const Fixture& f, const QString& name)
{
    return {name, f.folder + name + QStringLiteral(".ovd")};
}

// Raw bytes of a base file, for checking that a refused operation left it untouched. As with the
// settings, an unreadable file gives a marker and not an empty array.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Expected messages are written as caption, a bar, then text, the form in which
// ScriptedDialogs::messages() returns them. The space after the bar is part of the text and must
// be kept for the comparison to hold.
const QString baseQuestion =
    QStringLiteral("Ovidal tesk:Info| La base par défaut n a pas été trouvée, voulez vous en créer une?");
const QString creationFailed = QStringLiteral("Ovidal tesk:Info|erreur dans la création de la base");

} // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without the suffix, which then runs once per row, so the two names must
// change together.
class TestBaseOperations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cancelledDialogs_data();
    void cancelledDialogs();
    void chooseBaseFile();
    void changeBasesFolderKeepsTheCurrentBase();
    void createWithFileDialog_data();
    void createWithFileDialog();
    void createInBasesFolder();
    void createUnderAnExistingNameIsRefused_data();
    void createUnderAnExistingNameIsRefused();
    void failedCreation_data();
    void failedCreation();
    void refusedNames_data();
    void refusedNames();
    void deleteBase();
    void deleteRefusals();
    void deleteTheOpenBase_data();
    void deleteTheOpenBase();
    void settingsWriteFailureIsTold_data();
    void settingsWriteFailureIsTold();
    void basesListSwitchesOnClickOrEnterOnly();
    void renameBase();
    void renameFailure();
    void emptyBasesFolderUsesTheWorkingDirectory();
};

void TestBaseOperations::cancelledDialogs_data()
{
    // Each row gives the complete list of messages in order: first the dialog that is dismissed,
    // then the notice that follows. File and folder dialogs have no text, hence the bar at the end
    // of theirs. A refused deletion adds no notice.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("choose base file")
        << "choose"
        << QStringList{"Choisissez le nom d?un fichier|", "Information|La sélection du fichier a été annulée."};
    QTest::newRow("change bases folder")
        << "folder" << QStringList{"choisir un dossier|", "Information|La sélection du dossier a été annulée."};
    QTest::newRow("create with a file dialog")
        << "create" << QStringList{"Créer une nouvelle Base|",
                                   "ovidal tesk:info|Aucun nom n'a été tapé, impossible de créer une base !"};
    QTest::newRow("create in the bases folder")
        << "createIn"
        << QStringList{"Ovidal tesk: création de Base|Créer une nouvelle Base dans le dossier des bases",
                       "ovidal tesk:info|Aucun nom n'a été tapé, impossible de créer une base !"};
    QTest::newRow("rename, no name")
        << "rename" << QStringList{"Base|Quel est le nouveau nom que vous voulez donner à cette base ?",
                                   "ovidal tesk:info|Aucun nom n'a été tapé, la modification est impossible"};
    QTest::newRow("delete, answered No")
        << "delete" << QStringList{"Ovidal tesk:Demande|êtes vous certain de vouloir supprimer la base nommée autre"};
}

void TestBaseOperations::cancelledDialogs()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, messages);
    Fixture f;
    const QString current = f.openBase(QStringLiteral("courante"));
    // A second base gives rename and delete a target other than the open one, and makes two the
    // expected number of base files at the end.
    f.catalogue.create(QStringLiteral("autre"));
    const QByteArray settingsBefore = f.settingsFile();
    // Drops what the setup may have recorded, so that the list compared below starts with the
    // operation under test.
    f.dialogs.clear();
    if (operation == QLatin1String("choose")) {
        // A null string stands for a dialog closed without an answer, for name boxes as well as
        // for file and folder dialogs.
        f.dialogs.answerText(QString());
        f.ops.chooseBaseFile();
    } else if (operation == QLatin1String("folder")) {
        f.dialogs.answerText(QString());
        f.ops.changeBasesFolder();
    } else if (operation == QLatin1String("create")) {
        f.dialogs.answerText(QString());
        f.ops.createWithFileDialog();
    } else if (operation == QLatin1String("createIn")) {
        f.dialogs.answerText(QString());
        f.ops.createInBasesFolder();
        // The name box opens with a proposed name. Dismissing the box must still count as no name,
        // not as acceptance of the proposal.
        QCOMPARE(f.dialogs.calls().first().extra, QStringLiteral("Nouveau"));
    } else if (operation == QLatin1String("rename")) {
        f.dialogs.answerText(QString());
        f.ops.renameBase(entry(f, QStringLiteral("autre")));
    } else if (operation == QLatin1String("delete")) {
        f.dialogs.answerNo();
        f.ops.deleteBase(entry(f, QStringLiteral("autre")));
    }
    // The whole list is compared, so a dialog too many fails the test just as a missing one does.
    QCOMPARE(f.dialogs.messages(), messages);
    VERIFY_SCRIPT(f.dialogs);
    // Nothing changed.
    QCOMPARE(f.switches, 0);
    QCOMPARE(f.settings.basePath, current);
    QCOMPARE(f.settingsFile(), settingsBefore);
    QVERIFY(QFile::exists(f.folder + QStringLiteral("autre.ovd")));
    // courante.ovd and autre.ovd only: a base created in spite of the cancellation would make
    // three.
    QCOMPARE(QDir(f.folder).entryList({QStringLiteral("*.ovd")}).size(), 2);
}

void TestBaseOperations::chooseBaseFile()
{
    Fixture f;
    f.openBase(QStringLiteral("courante"));
    const QString other = f.catalogue.create(QStringLiteral("autre"));
    f.dialogs.clear();
    f.dialogs.answerText(other);
    f.ops.chooseBaseFile();
    QCOMPARE(f.dialogs.calls().first().filter, QStringLiteral("*.ovd|*.ovd"));
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.switches, 1);
    QCOMPARE(f.base.name(), QStringLiteral("autre"));
    QVERIFY(f.base.isOpen());
    // The settings file holds two lines, the path of the current base and then the bases folder,
    // each ended by a carriage return and a line feed. Choosing a file changes the first line
    // only.
    QCOMPARE(f.settingsFile(), (other + QStringLiteral("\r\n") + f.folder + QStringLiteral("\r\n")).toLatin1());
}

void TestBaseOperations::changeBasesFolderKeepsTheCurrentBase()
{
    Fixture f;
    const QString current = f.openBase(QStringLiteral("courante"));
    // The subfolder must exist before a base can be created in it. Its base has an accented name,
    // so the listing is checked on a name outside ASCII as well.
    QVERIFY(QDir(f.catalogue.dir()).mkdir(QStringLiteral("autres")));
    const QString otherFolder = f.folder + QStringLiteral("autres/");
    QVERIFY(CatalogueBase::create(otherFolder + QStringLiteral("Poésie.ovd")));
    f.dialogs.clear();
    f.dialogs.answerText(otherFolder);
    f.ops.changeBasesFolder();
    VERIFY_SCRIPT(f.dialogs);
    // The folder dialog starts from the folder in use before the change.
    QCOMPARE(f.dialogs.calls().first().extra, f.folder);
    QCOMPARE(f.settings.basesFolder, otherFolder);
    QCOMPARE(f.settings.basePath, current);
    // Changing folder refreshes the list from the new place but neither switches nor closes the
    // current base, which may therefore lie outside the bases folder.
    QCOMPARE(f.switches, 0);
    QCOMPARE(f.listed, QStringList{QStringLiteral("Poésie")});
    // A second Settings object reads the file back, which shows that both values reached the disk
    // and not just the object in memory.
    Settings reread(f.settings.filePath());
    QVERIFY(reread.read());
    QCOMPARE(reread.basePath, current);
    QCOMPARE(reread.basesFolder, otherFolder);
}

void TestBaseOperations::createWithFileDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fileName");
    // The extension is added unless the name already ends with it, in capitals or not, and the
    // typed case is kept. Only the end counts: "ma.ovd.old" contains the extension but still
    // becomes "ma.ovd.old.ovd".
    QTest::newRow("plain name") << "Romans" << "Romans.ovd";
    QTest::newRow("name with the extension") << "ma.ovd" << "ma.ovd";
    QTest::newRow("extension in capitals") << "Ma.OVD" << "Ma.OVD";
    QTest::newRow("extension inside the name") << "ma.ovd.old" << "ma.ovd.old.ovd";
}

void TestBaseOperations::createWithFileDialog()
{
    QFETCH(QString, typed);
    QFETCH(QString, fileName);
    Fixture f;
    f.openBase(QStringLiteral("courante"));
    f.dialogs.clear();
    f.dialogs.answerText(f.folder + typed);
    f.ops.createWithFileDialog();
    VERIFY_SCRIPT(f.dialogs);
    const ScriptedDialogs::Call& dialog = f.dialogs.calls().first();
    QCOMPARE(dialog.caption, QStringLiteral("Créer une nouvelle Base"));
    // The dialog proposes the name "livres", without extension, inside the bases folder.
    QCOMPARE(dialog.extra, f.folder + QStringLiteral("livres"));
    QCOMPARE(dialog.filter, QStringLiteral("ovidal (*.ovd)|*.ovd"));
    const QString path = f.folder + fileName;
    QVERIFY(QFile::exists(path));
    QCOMPARE(f.settings.basePath, path);
    // A newly created base is at version 2, and it is already the open one when the operation
    // returns.
    QCOMPARE(f.base.version(), 2);
    QCOMPARE(f.switches, 1);
    // The list also holds "courante", so only the presence of the new name is checked. baseNameOf
    // reduces the path to the name that the list shows.
    QVERIFY(f.listed.contains(CatalogueBase::baseNameOf(path)));
    QCOMPARE(f.settingsFile(), (path + QStringLiteral("\r\n") + f.folder + QStringLiteral("\r\n")).toUtf8());
}

void TestBaseOperations::createInBasesFolder()
{
    Fixture f;
    f.openBase(QStringLiteral("courante"));
    f.dialogs.clear();
    // Spaces, an apostrophe and accents are all allowed in a name, and they must come through
    // unchanged in the file name, the settings, the base name and the list.
    f.dialogs.answerText(QString::fromUtf8("Mes romans d'été"));
    f.ops.createInBasesFolder();
    VERIFY_SCRIPT(f.dialogs);
    const QString path = f.folder + QString::fromUtf8("Mes romans d'été.ovd");
    QVERIFY(QFile::exists(path));
    QCOMPARE(f.settings.basePath, path);
    QCOMPARE(f.base.name(), QString::fromUtf8("Mes romans d'été"));
    QCOMPARE(f.listed, (QStringList{QString::fromUtf8("Mes romans d'été"), "courante"}));
}

void TestBaseOperations::createUnderAnExistingNameIsRefused_data()
{
    // All four rows lead to the same file, Romans.ovd, by either dialog and with the extension
    // typed or added. The check for an existing file therefore has to be made on the final path,
    // after the extension is settled.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("typed");
    QTest::newRow("in the bases folder") << "createIn" << "Romans";
    QTest::newRow("in the bases folder, extension typed") << "createIn" << "Romans.ovd";
    QTest::newRow("file dialog, extension added") << "create" << "Romans";
    // Qt's own overwrite question answered Yes gives the existing file's name.
    QTest::newRow("file dialog, overwrite confirmed") << "create" << "Romans.ovd";
}

void TestBaseOperations::createUnderAnExistingNameIsRefused()
{
    QFETCH(QString, operation);
    QFETCH(QString, typed);
    Fixture f;
    const QString current = f.openBase(QStringLiteral("courante"));
    // The book gives the existing base contents of its own, so replacing it with an empty base
    // would change the bytes compared below.
    const QString path = f.catalogue.create(QStringLiteral("Romans"), {"INSERT INTO livres (titre) VALUES ('DUNE')"});
    const QByteArray before = contentOf(path);
    const QByteArray settingsBefore = f.settingsFile();
    f.dialogs.clear();
    if (operation == QLatin1String("create")) {
        // The file dialog returns a full path, while the name box returns a bare name that the
        // operation places in the bases folder itself.
        f.dialogs.answerText(f.folder + typed);
        f.ops.createWithFileDialog();
    } else {
        f.dialogs.answerText(typed);
        f.ops.createInBasesFolder();
    }
    VERIFY_SCRIPT(f.dialogs);
    // Only the last message is compared, because the dialog that asked for the name comes first
    // and differs between the two operations.
    QCOMPARE(f.dialogs.messages().last(),
             QString::fromUtf8("ovidal tesk:info|Une base nommée Romans existe déjà, choisissez un autre nom : la base "
                               "existante n'est pas modifiée."));
    QCOMPARE(contentOf(path), before);
    QCOMPARE(f.switches, 0);
    QCOMPARE(f.settings.basePath, current);
    QCOMPARE(f.base.name(), QStringLiteral("courante"));
    QCOMPARE(f.settingsFile(), settingsBefore);
    QVERIFY(!f.ended);
}

void TestBaseOperations::failedCreation_data()
{
    QTest::addColumn<bool>("atStartUp");
    QTest::newRow("from the Options tab: the current base stays open") << false;
    QTest::newRow("at start-up, with no base: the program ends") << true;
}

void TestBaseOperations::failedCreation()
{
    QFETCH(bool, atStartUp);
    Fixture f;
    const QString current = f.openBase(QStringLiteral("courante"));
    const QByteArray settingsBefore = f.settingsFile();
    f.dialogs.clear();
    // The folder "absent" is never made, so the creation fails on the file system itself and not
    // on a rule about names.
    const QString target = f.folder + QStringLiteral("absent/nouvelle");
    if (atStartUp) {
        // This path asks whether to create a base before it asks for the file, so the Yes must be
        // queued ahead of the path. The result is false because no base was obtained.
        f.dialogs.answerYes();
        f.dialogs.answerText(target);
        QVERIFY(!f.ops.askForBase(BaseOperations::OnFailure::EndProgram));
    } else {
        f.dialogs.answerText(target);
        f.ops.createWithFileDialog();
    }
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.messages().last(), creationFailed);
    // The failure message is the same in both cases. What differs is endProgram, which is called
    // only when the caller passed OnFailure::EndProgram.
    QCOMPARE(f.ended, atStartUp);
    // The open base must not be given up before the new one exists: after a failure it is still
    // open, still the one in the settings, and the settings file is unchanged.
    QCOMPARE(f.switches, 0);
    QCOMPARE(f.settings.basePath, current);
    QVERIFY(f.base.isOpen());
    QCOMPARE(f.base.name(), QStringLiteral("courante"));
    QCOMPARE(f.settingsFile(), settingsBefore);
}

void TestBaseOperations::refusedNames_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ending");
    // Names that are paths, or that mean a folder, are refused because the base would end up
    // outside the bases folder: "../evasion" would land in its parent. The last column is the end
    // of the message, which depends on the operation.
    QTest::newRow("create, parent folder") << "create" << "../evasion" << "la création est impossible.";
    QTest::newRow("create, absolute") << "create" << "/tmp/evasion" << "la création est impossible.";
    QTest::newRow("create, dot dot") << "create" << ".." << "la création est impossible.";
    QTest::newRow("rename, sub-folder") << "rename" << "sous/dossier" << "la modification est impossible.";
    QTest::newRow("rename, dot") << "rename" << "." << "la modification est impossible.";
}

void TestBaseOperations::refusedNames()
{
    QFETCH(QString, operation);
    QFETCH(QString, name);
    QFETCH(QString, ending);
    Fixture f;
    const QString current = f.openBase(QStringLiteral("courante"));
    f.catalogue.create(QStringLiteral("autre"));
    f.dialogs.clear();
    f.dialogs.answerText(name);
    if (operation == QLatin1String("create"))
        f.ops.createInBasesFolder();
    else
        f.ops.renameBase(entry(f, QStringLiteral("autre")));
    VERIFY_SCRIPT(f.dialogs);
    const ScriptedDialogs::Call& refusal = f.dialogs.calls().last();
    QCOMPARE(refusal.caption, QStringLiteral("ovidal tesk:info"));
    QVERIFY2(refusal.text.endsWith(ending), qPrintable(refusal.text));
    // Both operations share this middle part of the message, so the row only has to supply the
    // ending.
    QVERIFY(refusal.text.contains(QStringLiteral("hors du dossier des bases")));
    QCOMPARE(f.settings.basePath, current);
    QVERIFY(QFile::exists(f.folder + QStringLiteral("autre.ovd")));
    // Still two bases directly in the folder, so the refusal neither added a file nor renamed one
    // away.
    QCOMPARE(QDir(f.folder).entryList({QStringLiteral("*.ovd")}).size(), 2);
}

void TestBaseOperations::deleteBase()
{
    Fixture f;
    const QString current = f.openBase(QStringLiteral("courante"));
    f.catalogue.create(QStringLiteral("autre"));
    f.dialogs.clear();
    f.dialogs.answerYes();
    f.ops.deleteBase(entry(f, QStringLiteral("autre")));
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.messages(),
             (QStringList{"Ovidal tesk:Demande|êtes vous certain de vouloir supprimer la base nommée autre",
                          "Ovidal tesk:info|La base a été supprimée"}));
    QVERIFY(!QFile::exists(f.folder + QStringLiteral("autre.ovd")));
    // The list is sent again after the deletion, without the deleted base. The current base stays
    // as it was, since another one was deleted.
    QCOMPARE(f.listed, QStringList{"courante"});
    QCOMPARE(f.settings.basePath, current);
}

void TestBaseOperations::deleteRefusals()
{
    Fixture f;
    const QString current = f.openBase(QStringLiteral("courante"));
    f.dialogs.clear();
    // No value means that nothing is selected in the list. Both operations then refuse at once
    // without a question, so no answer is queued for them.
    f.ops.deleteBase(std::nullopt);
    f.ops.renameBase(std::nullopt);
    // A listed file that vanished meanwhile.
    f.dialogs.answerYes();
    // This base was never created, so the question is asked and answered Yes, and the failure only
    // shows when the file is to be removed.
    f.ops.deleteBase(entry(f, QStringLiteral("disparue")));
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.messages(),
             (QStringList{
                 "ovidal tesk:info|Aucune base n'est selectionné, la suppression est impossible",
                 "ovidal tesk:info|choisissez dans la liste des bases celle dont vous désirez changer le nom.",
                 "Ovidal tesk:Demande|êtes vous certain de vouloir supprimer la base nommée disparue",
                 "Ovidal tesk:info| Un problème est survenue lors de la suppression"}));
    QVERIFY(QFile::exists(current));
    QVERIFY(f.base.isOpen());
}

void TestBaseOperations::deleteTheOpenBase_data()
{
    QTest::addColumn<bool>("otherBase");       // another base in the bases folder
    QTest::addColumn<QString>("afterQuestion"); // when none is left: "create", "choose" or "cancel"
    QTest::addColumn<QString>("current");       // base name afterwards, empty for none

    // The rows follow the fallback order after the open base is deleted: another base of the
    // folder is taken without a question, and the user is asked only when the folder has none
    // left.
    QTest::newRow("the first other base becomes the current one") << true << QString() << "autre";
    QTest::newRow("none left: a new base is created") << false << "create" << "nouvelle";
    QTest::newRow("none left: an existing base is chosen") << false << "choose" << "ailleurs";
    QTest::newRow("none left, cancelled: the program goes on without a base") << false << "cancel" << "";
}

void TestBaseOperations::deleteTheOpenBase()
{
    QFETCH(bool, otherBase);
    QFETCH(QString, afterQuestion);
    QFETCH(QString, current);
    Fixture f;
    const QString open = f.openBase(QStringLiteral("courante"));
    if (otherBase)
        f.catalogue.create(QStringLiteral("autre"), {"INSERT INTO livres (titre) VALUES ('DUNE')"});
    // The base "ailleurs" lies in a subfolder so that it does not count as another base of the
    // bases folder. Otherwise the rows with none left would never reach the question.
    QVERIFY(QDir(f.folder).mkdir(QStringLiteral("loin")));
    const QString elsewhere = f.folder + QStringLiteral("loin/ailleurs.ovd");
    QVERIFY(CatalogueBase::create(elsewhere));
    f.dialogs.clear();
    // Answers are used in the order they are queued: this Yes confirms the deletion, and those
    // added below serve the question that follows. The expected messages are built up in step with
    // them.
    f.dialogs.answerYes();
    QStringList expected{QStringLiteral("Ovidal tesk:Demande|êtes vous certain de vouloir supprimer la base nommée "
                                        "courante"),
                         QStringLiteral("Ovidal tesk:info|La base a été supprimée")};
    if (afterQuestion == QLatin1String("create")) {
        f.dialogs.answerYes();
        f.dialogs.answerText(f.folder + QStringLiteral("nouvelle"));
        expected << baseQuestion << QStringLiteral("Choisissez le nom du fichier de votre nouvelle base|");
    } else if (afterQuestion == QLatin1String("choose")) {
        // No to creating a base leads to choosing an existing file, whereas Yes leads to naming a
        // new one. A No is thus not a cancellation; the cancelled row answers Yes and then gives
        // no file name.
        f.dialogs.answerNo();
        f.dialogs.answerText(elsewhere);
        expected << baseQuestion << QStringLiteral("Choisissez une base existante:|");
    } else if (afterQuestion == QLatin1String("cancel")) {
        f.dialogs.answerYes();
        f.dialogs.answerText(QString());
        expected << baseQuestion << QStringLiteral("Choisissez le nom du fichier de votre nouvelle base|");
    }

    f.ops.deleteBase(entry(f, QStringLiteral("courante")));

    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.messages(), expected);
    QVERIFY(!QFile::exists(open));
    // Deleting the last base never ends the program, even if the user cancels, unlike a failed
    // creation at start-up.
    QVERIFY(!f.ended);
    // An empty expected name means no base is open, so the base's name and the name taken from the
    // settings must both be empty as well.
    QCOMPARE(f.base.isOpen(), !current.isEmpty());
    QCOMPARE(f.base.name(), current.isEmpty() ? QString() : current);
    QCOMPARE(CatalogueBase::baseNameOf(f.settings.basePath), current);
    // The fallback must be saved too, including an empty path; otherwise the next start would look
    // for the deleted base.
    Settings reread(f.settings.filePath());
    QVERIFY(reread.read());
    QCOMPARE(reread.basePath, f.settings.basePath);
    if (otherBase)
        QCOMPARE(f.base.scalar("SELECT count(*) FROM livres"), std::optional<long long>(1));
}

void TestBaseOperations::settingsWriteFailureIsTold_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("switch base") << "switch";
    QTest::newRow("change bases folder") << "folder";
    QTest::newRow("create a base") << "create";
}

void TestBaseOperations::settingsWriteFailureIsTold()
{
    QFETCH(QString, operation);
    Fixture f;
    const QString other = f.catalogue.create(QStringLiteral("autre"));
    // A settings file that cannot be written: its folder does not exist.
    Settings unwritable(f.folder + QStringLiteral("absent/config.txt"));
    unwritable.basesFolder = f.folder;
    // A separate instance on the unwritable settings, sharing the base and dialogs of the fixture.
    // Its callbacks are left unset, so the operations also have to work with nobody listening.
    BaseOperations ops(f.base, unwritable, f.dialogs);
    if (operation == QLatin1String("switch")) {
        ops.switchBase(other);
    } else if (operation == QLatin1String("folder")) {
        // The folder chosen is the one already in use; the settings are still written, and so the
        // failure is still told.
        f.dialogs.answerText(f.folder);
        ops.changeBasesFolder();
    } else {
        f.dialogs.answerText(QStringLiteral("neuve"));
        ops.createInBasesFolder();
    }
    VERIFY_SCRIPT(f.dialogs);
    const QString told = QString::fromUtf8(
        "ovidal tesk:info|Le fichier config.txt n'a pas pu être enregistré (disque plein ou fichier protégé en "
        "écriture) : la base en cours et le dossier des bases ne seront pas retrouvés au prochain démarrage.");
    QVERIFY2(f.dialogs.messages().contains(told), qPrintable(f.dialogs.messages().join(QLatin1Char('\n'))));
    // Told exactly once per operation. Creating a base also makes it the current one, and that
    // must not produce a second notice.
    QCOMPARE(f.dialogs.messages().count(told), 1);
}

void TestBaseOperations::basesListSwitchesOnClickOrEnterOnly()
{
    TestCatalogue catalogue;
    // One complete book, with its author, publisher, category and subcategory, so that the main
    // window has something to show from the first base.
    const QString courante = catalogue.create(
        QStringLiteral("courante"),
        {"INSERT INTO categories VALUES (10, 'SF'); INSERT INTO souscategorie VALUES (1010, 'space', 10, 10)",
         "INSERT INTO auteur (nom, prenom, id) VALUES ('Herbert', 'Frank', 1)",
         "INSERT INTO editeur (nomediteur, id) VALUES ('Laffont', 1)",
         "INSERT INTO livres (titre, id, auteur, edition, coauteur, categorie, souscategorie, classement)"
         " VALUES ('DUNE', 1, 1, 1, 0, 10, 1010, 1)"});
    const QString autre = catalogue.create(QStringLiteral("autre"));
    const QString troisieme = catalogue.create(QStringLiteral("troisieme"));
    // The settings name "courante", which makes it the base opened at start-up.
    const QString settingsPath = catalogue.writeSettings(courante);
    ScriptedDialogs dialogs;
    FixedClock clock;
    App app(dialogs, clock, settingsPath);
    QCOMPARE(Startup::run(app, QSize(1280, 1024)), std::nullopt);
    MainWindow& w = app.mainWindow();
    QListWidget* list = w.basesList;
    QCOMPARE(list->count(), 3);
    // Selecting the book first fills the title label, so that finding it empty after the switch
    // proves that it was cleared.
    w.bookList->selectionModel()->setCurrentIndex(w.bookModel->index(0, 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(w.bookTitleLabel->text(), QStringLiteral("DUNE"));
    const QByteArray settingsBefore = contentOf(settingsPath);
    auto itemOf = [list](const QString& name) { return list->findItems(name, Qt::MatchExactly).value(0); };

    // Tabbing into the list makes its first entry current: no switch, config.txt untouched.
    w.tabs->setCurrentIndex(MainWindow::Options);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    list->setFocus(Qt::TabFocusReason);
    QVERIFY(list->hasFocus());
    QVERIFY(list->currentItem());
    QCOMPARE(app.settings().basePath, courante);
    QCOMPARE(contentOf(settingsPath), settingsBefore);

    // A click switches, and the Livres tab no longer shows the previous base's book.
    QListWidgetItem* clicked = itemOf(QStringLiteral("autre"));
    // The click goes to the viewport, since that is the widget that receives mouse events and the
    // one whose coordinates visualItemRect uses.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(clicked).center());
    QCOMPARE(app.settings().basePath, autre);
    QCOMPARE(app.base().name(), QStringLiteral("autre"));
    QCOMPARE(w.bookTitleLabel->text(), QString());
    // An id of 0 means that no book is shown. The label alone would not reveal a browser still
    // holding the book of the former base.
    QCOMPARE(app.browser().shownBook().id, 0);
    QVERIFY(contentOf(settingsPath).startsWith(autre.toUtf8()));

    // Enter on the current entry switches too.
    list->setCurrentItem(itemOf(QStringLiteral("troisieme")));
    // Making an entry current from code does not switch either, so the change checked next can
    // only come from the key press.
    QCOMPARE(app.settings().basePath, autre);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(app.settings().basePath, troisieme);
    VERIFY_SCRIPT(dialogs);
}

void TestBaseOperations::renameBase()
{
    Fixture f;
    f.openBase(QStringLiteral("courante"));
    // The book identifies this base, so its contents can be followed through both renamings.
    const QString other =
        f.catalogue.create(QStringLiteral("autre"), {"INSERT INTO livres (titre) VALUES ('GERMINAL')"});
    f.dialogs.clear();
    f.dialogs.answerText(QString::fromUtf8("Zola et Hugo"));
    f.ops.renameBase(entry(f, QStringLiteral("autre")));
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.messages(), QStringList{"Base|Quel est le nouveau nom que vous voulez donner à cette base ?"});
    const QString renamed = f.folder + QString::fromUtf8("Zola et Hugo.ovd");
    QVERIFY(!QFile::exists(other));
    // The book is read from the file under its new name, which shows that the base was moved with
    // its contents and not created anew.
    QCOMPARE(TestCatalogue::count(renamed, "SELECT count(*) FROM livres"), 1);
    // The renamed base becomes the current one, whichever was current before.
    QCOMPARE(f.settings.basePath, renamed);
    QCOMPARE(f.base.name(), QString::fromUtf8("Zola et Hugo"));
    QCOMPARE(f.listed, (QStringList{QString::fromUtf8("Zola et Hugo"), "courante"}));

    // The open base may be renamed: the switch reopens it under its new name.
    f.dialogs.answerText(QStringLiteral("finale"));
    f.ops.renameBase(entry(f, QString::fromUtf8("Zola et Hugo")));
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.base.name(), QStringLiteral("finale"));
    // Counts through the open base, so it covers both the second renaming and the reopening that
    // follows it.
    QCOMPARE(f.base.scalar("SELECT count(*) FROM livres"), std::optional<long long>(1));
}

void TestBaseOperations::renameFailure()
{
    Fixture f;
    const QString current = f.openBase(QStringLiteral("courante"));
    const QString other = f.catalogue.create(QStringLiteral("autre"));
    f.dialogs.clear();
    // An existing file is never replaced.
    f.dialogs.answerText(QStringLiteral("courante"));
    f.ops.renameBase(entry(f, QStringLiteral("autre")));
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.messages().last(), QStringLiteral("ovidal tesk:info|La base n'a pas pu être renommée"));
    QVERIFY(QFile::exists(other));
    QCOMPARE(f.settings.basePath, current);
    // A successful renaming makes the renamed base current, so a failed one must stop before that
    // switch.
    QCOMPARE(f.switches, 0);
}

void TestBaseOperations::emptyBasesFolderUsesTheWorkingDirectory()
{
    Fixture f;
    f.settings.basesFolder.clear();
    const QString before = QDir::currentPath();
    // With no bases folder set, names are resolved against the working directory of the process,
    // which is moved to the temporary directory for the length of the operation.
    QVERIFY(QDir::setCurrent(f.catalogue.dir()));
    f.dialogs.answerText(QStringLiteral("ici"));
    f.ops.createInBasesFolder();
    // Restored before the checks, because a failed check returns from the function at once and
    // would leave the following tests in the wrong directory.
    QDir::setCurrent(before);
    VERIFY_SCRIPT(f.dialogs);
    // The path is kept relative, with no folder in front. The file itself is checked by its full
    // path below, since the working directory has changed back by then.
    QCOMPARE(f.settings.basePath, QStringLiteral("ici.ovd"));
    QVERIFY(QFile::exists(f.folder + QStringLiteral("ici.ovd")));
    QCOMPARE(f.listed, QStringList{"ici"});
}

// Supplies main() with the application object that the widgets need. The .moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestBaseOperations)
#include "tst_baseoperations.moc"
