/*
 * Runs Startup::run with scripted dialog answers and checks the exit code, the dialogs raised, the
 * settings file and the resulting windows. An empty optional means that startup went through and
 * the program goes on; 0 means that it is to end. A test builds a Fixture, prepares base files and
 * settings, queues its answers in the order the dialogs will ask for them, and only then starts
 * the program. The closing test goes one step further and runs the event loop to see it end.
 */
#include "shell/App.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "support/ScriptedDialogs.h"
#include "support/TestCatalogue.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include "documents/PrintWindow.h"
#include "shell/EntryWindow.h"
#include <QListWidget>
#include <QtTest>

namespace {

// Compared character by character, including the space after the bar and the missing apostrophe in
// "n a". The question asked after a failed opening is a different text, spelled out in
// missingOrEmptyBaseFileAsks_data.
const QString baseQuestion = QStringLiteral("Ovidal tesk:Info| La base par défaut n a pas été trouvée, voulez vous en créer une?");
// Above the 850 x 750 minimum that screen() tests, so the other tests are never refused because of
// the screen.
const QSize bigScreen(1280, 1024);

// Members are initialised in declaration order: settingsPath needs the catalogue, and app is built
// from the three members before it. App therefore has to stay last, which also makes it the first
// to be destroyed.
struct Fixture
{
    TestCatalogue catalogue;
    ScriptedDialogs dialogs;
    FixedClock clock;
    QString settingsPath = catalogue.file(QStringLiteral("config.txt"));
    App app{dialogs, clock, settingsPath};

    QByteArray settingsFile() const
    {
        // Opened without the Text flag, so the \r\n line ends reach the comparison unchanged. The
        // "<missing>" text keeps an absent file distinct from an empty one.
        QFile file(settingsPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstRunCreatesABase_data();
    void firstRunCreatesABase();
    void cancelledBaseDialogsEndTheProgram_data();
    void cancelledBaseDialogsEndTheProgram();
    void choosingAnExistingBase();
    void nameOfAnExistingFileIsAskedAgain();
    void missingOrEmptyBaseFileAsks_data();
    void missingOrEmptyBaseFileAsks();
    void screen_data();
    void screen();
    void labelsShowTheBase();
    void windowsShowTheProgramIcon();
    void closingAWindowEndsTheProgram_data();
    void closingAWindowEndsTheProgram();
};

void TestStartup::firstRunCreatesABase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fileName");
    // The extension is added only when the typed name does not already end in it, in either case:
    // "MA.OVD" stays as it is, while "ma.txt" becomes "ma.txt.ovd".
    QTest::newRow("plain name") << "livre" << "livre.ovd";
    QTest::newRow("extension typed") << "ma.ovd" << "ma.ovd";
    QTest::newRow("extension typed in capitals") << "MA.OVD" << "MA.OVD";
    QTest::newRow("another extension") << "ma.txt" << "ma.txt.ovd";
}

void TestStartup::firstRunCreatesABase()
{
    QFETCH(QString, typed);
    QFETCH(QString, fileName);
    Fixture f;
    // Answers are queued before the run, because Startup::run asks its questions while it
    // executes: yes to creating a base, then the path for the save dialog.
    f.dialogs.answerYes();
    f.dialogs.answerText(f.catalogue.file(typed));
    QCOMPARE(Startup::run(f.app, bigScreen), std::nullopt);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.messages(),
             (QStringList{baseQuestion, QStringLiteral("Choisissez le nom du fichier de votre nouvelle base|")}));
    // Call 0 is the question, call 1 the save dialog.
    const ScriptedDialogs::Call& save = f.dialogs.calls().at(1);
    QCOMPARE(save.kind, ScriptedDialogs::Kind::SaveFile);
    QCOMPARE(save.extra, QStringLiteral("livre"));
    QCOMPARE(save.filter, QString());

    const QString path = f.catalogue.file(fileName);
    QVERIFY(QFile::exists(path));
    QCOMPARE(f.app.base().version(), 2);
    QVERIFY(f.app.base().isOpen());
    // The settings file holds the new path and an empty bases folder.
    QCOMPARE(f.settingsFile(), (path + QStringLiteral("\r\n\r\n")).toUtf8());
    QVERIFY(f.app.mainWindow().isVisible());
}

void TestStartup::cancelledBaseDialogsEndTheProgram_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("create, save dialog cancelled")
        << true << QStringLiteral("Choisissez le nom du fichier de votre nouvelle base|");
    QTest::newRow("choose, open dialog cancelled") << false << QStringLiteral("Choisissez une base existante:|");
}

void TestStartup::cancelledBaseDialogsEndTheProgram()
{
    QFETCH(bool, create);
    QFETCH(QString, dialog);
    Fixture f;
    if (create)
        f.dialogs.answerYes();
    else
        f.dialogs.answerNo();
    // A null text plays the cancelled file dialog, in both the save and the open case.
    f.dialogs.answerText(QString());
    QCOMPARE(Startup::run(f.app, bigScreen), std::optional<int>(0));
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.messages(), (QStringList{baseQuestion, dialog}));
    QVERIFY(!f.app.mainWindow().isVisible());
    // Giving up must leave no base file behind, even after the user agreed to create one.
    QVERIFY(QDir(f.catalogue.dir()).entryList({QStringLiteral("*.ovd")}).isEmpty());
}

void TestStartup::choosingAnExistingBase()
{
    Fixture f;
    const QString path = f.catalogue.create(QStringLiteral("Romans"));
    f.dialogs.answerNo();
    f.dialogs.answerText(path);
    QCOMPARE(Startup::run(f.app, bigScreen), std::nullopt);
    VERIFY_SCRIPT(f.dialogs);
    // The open dialog gets the name with its extension, while the save dialog in
    // firstRunCreatesABase gets plain "livre".
    QCOMPARE(f.dialogs.calls().at(1).extra, QStringLiteral("livre.ovd"));
    QCOMPARE(f.app.settings().basePath, path);
    QCOMPARE(f.app.base().name(), QStringLiteral("Romans"));
    QCOMPARE(f.settingsFile(), (path + QStringLiteral("\r\n\r\n")).toUtf8());
}

void TestStartup::nameOfAnExistingFileIsAskedAgain()
{
    Fixture f;
    // The base gets a row of its own, so that replacing it with a new empty base would show in the
    // byte comparison at the end.
    const QString existing =
        f.catalogue.create(QStringLiteral("livre"), {"INSERT INTO livres (titre) VALUES ('DUNE')"});
    // Reading inside a lambda closes the file again before startup runs and lets the bytes be kept
    // in a const.
    const QByteArray before = [&] {
        QFile file(existing);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    f.dialogs.answerYes();
    // Typed without an extension, this name becomes livre.ovd and so meets the existing base. The
    // second answer, "neuve", is used when the save dialog comes back.
    f.dialogs.answerText(f.catalogue.file(QStringLiteral("livre")));
    f.dialogs.answerText(f.catalogue.file(QStringLiteral("neuve")));
    // The settings name no base: the question comes although livre.ovd exists.
    QCOMPARE(Startup::run(f.app, bigScreen), std::nullopt);
    VERIFY_SCRIPT(f.dialogs);
    const QString saveDialog = QStringLiteral("Choisissez le nom du fichier de votre nouvelle base|");
    QCOMPARE(f.dialogs.messages(),
             (QStringList{baseQuestion, saveDialog,
                          QString::fromUtf8("ovidal tesk:info|Une base nommée livre existe déjà, choisissez un autre "
                                            "nom : la base existante n'est pas modifiée."),
                          saveDialog}));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(f.app.base().name(), QStringLiteral("neuve"));
}

void TestStartup::missingOrEmptyBaseFileAsks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("chooseEmptyFile"); // "Non", then a zero-byte file chosen
    QTest::addColumn<QStringList>("expected"); // with "@" for the named file, "#" for the chosen one
    const QString choose = QStringLiteral("Choisissez une base existante:|");
    // The Fixture and its paths do not exist yet when rows are built, so %1 is filled with a mark
    // here and the test puts in the real path later.
    const QString unusable = QStringLiteral("ovidal tesk:info|Le fichier %1 n'est pas une base de catalogue, il ne "
                                            "peut pas être ouvert.");
    const QString notOpened =
        QStringLiteral("Ovidal tesk:Info| La base par défaut n'a pas pu être ouverte, voulez vous en créer une?");
    // An empty list means that no dialog may appear at all, and the test then expects startup to
    // go through.
    QTest::newRow("catalogue base") << "base" << false << QStringList();
    QTest::newRow("zero bytes: named, then the question says it could not be opened")
        << "empty" << false << QStringList{unusable.arg(QStringLiteral("@")), notOpened, choose};
    QTest::newRow("missing file") << "missing" << false << QStringList{baseQuestion, choose};
    QTest::newRow("a folder") << "folder" << false << QStringList{baseQuestion, choose};
    QTest::newRow("missing file, a zero-byte file chosen: asked again as not opened")
        << "missing" << true << QStringList{baseQuestion, choose, unusable.arg(QStringLiteral("#")), notOpened, choose};
}

void TestStartup::missingOrEmptyBaseFileAsks()
{
    QFETCH(QString, kind);
    QFETCH(bool, chooseEmptyFile);
    QFETCH(QStringList, expected);
    Fixture f;
    // For the "missing" kind nothing is created at this path; the settings simply name a file that
    // is not there.
    QString path = f.catalogue.file(QStringLiteral("base.ovd"));
    const QString chosen = f.catalogue.file(QStringLiteral("vide.ovd"));
    if (kind == QLatin1String("base")) {
        path = f.catalogue.create(QStringLiteral("base"));
    } else if (kind == QLatin1String("empty")) {
        QFile file(path);
        // Opening for writing is enough to create the zero-byte file, which is closed when the
        // block ends.
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("folder")) {
        // A folder bearing the base's name exists on disk but is no file, and its row expects the
        // same dialogs as a missing one.
        QVERIFY(QDir(f.catalogue.dir()).mkdir(QStringLiteral("base.ovd")));
    }
    if (chooseEmptyFile) {
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // These answers must be queued ahead of the cancelling pair below. In the last row the run
        // goes: no, vide.ovd chosen, the file reported as unusable, the question again, no,
        // cancelled. That makes five messages for four answers, since the report takes none.
        f.dialogs.answerNo();
        f.dialogs.answerText(chosen);
    }
    f.catalogue.writeSettings(path);
    const bool asks = !expected.isEmpty();
    // Every row that asks ends with "no" and a cancelled open dialog, so the expected exit code is
    // 0.
    if (asks) {
        f.dialogs.answerNo();
        f.dialogs.answerText(QString());
    }
    const std::optional<int> exitCode = Startup::run(f.app, bigScreen);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(exitCode, asks ? std::optional<int>(0) : std::nullopt);
    // replaceInStrings changes the list in place and returns it, so the calls can be chained.
    expected.replaceInStrings(QStringLiteral("@"), path).replaceInStrings(QStringLiteral("#"), chosen);
    QCOMPARE(f.dialogs.messages(), expected);
    if (kind == QLatin1String("empty"))
        QCOMPARE(QFileInfo(path).size(), 0);
}

void TestStartup::screen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QSize>("windowSize");
    // The minimum is inclusive and holds for each side: one pixel less in either width or height
    // refuses the screen. The size column stays empty in refused rows because it is not compared
    // there.
    QTest::newRow("849 x 750") << QSize(849, 750) << true << QSize();
    QTest::newRow("850 x 749") << QSize(850, 749) << true << QSize();
    QTest::newRow("850 x 750") << QSize(850, 750) << false << QSize(810, 675);
    // The larger window needs both sides above 910: 1280 x 910 and 910 x 1200 keep 810 x 675,
    // while 911 x 911 already gives 1086 x 905.
    QTest::newRow("1280 x 910") << QSize(1280, 910) << false << QSize(810, 675);
    QTest::newRow("910 x 1200") << QSize(910, 1200) << false << QSize(810, 675);
    QTest::newRow("911 x 911") << QSize(911, 911) << false << QSize(1086, 905);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << false << QSize(1086, 905);
}

void TestStartup::screen()
{
    QFETCH(QSize, screen);
    QFETCH(bool, refused);
    QFETCH(QSize, windowSize);
    Fixture f;
    // A usable base is named in the settings, so the only dialog that can be expected is the one
    // about the screen.
    f.catalogue.writeSettings(f.catalogue.create(QStringLiteral("base")));
    const std::optional<int> exitCode = Startup::run(f.app, screen);
    VERIFY_SCRIPT(f.dialogs);
    if (refused) {
        QCOMPARE(exitCode, std::optional<int>(0));
        QCOMPARE(f.dialogs.messages(),
                 QStringList{QStringLiteral("Ovidal Tesk:ifo|Vous devez avoir une configuration d'écran d'au moins "
                                            "850/750 pour faire fonctionner Ovidal. Désolé...")});
        QVERIFY(!f.app.mainWindow().isVisible());
    } else {
        QCOMPARE(exitCode, std::nullopt);
        QVERIFY(f.dialogs.calls().isEmpty());
        QVERIFY(f.app.mainWindow().isVisible());
        QCOMPARE(f.app.mainWindow().size(), windowSize);
    }
}

void TestStartup::labelsShowTheBase()
{
    Fixture f;
    const QString path = f.catalogue.create(QStringLiteral("Romans"));
    // A second base in the same folder, never opened here, brings the list to two entries while
    // the name line still shows Romans.
    f.catalogue.create(QStringLiteral("Poésie"));
    f.catalogue.writeSettings(path);
    QCOMPARE(Startup::run(f.app, bigScreen), std::nullopt);
    MainWindow& w = f.app.mainWindow();
    QCOMPARE(w.baseNameLine->text(), QStringLiteral("Base actuelle: Romans"));
    QCOMPARE(w.versionLine->text(), QStringLiteral("version de la base: 2.00"));
    QCOMPARE(w.basePathLabel->text(), path);
    QCOMPARE(w.basesFolderLabel->text(), f.catalogue.dir() + QLatin1Char('/'));
    QCOMPARE(w.basesList->count(), 2);
    QCOMPARE(w.bookCountLabel->text(), QStringLiteral("Nombre de livres: 0"));
}

// The icon drawn for the menu entry, at the sizes the desktops ask for most.
void TestStartup::windowsShowTheProgramIcon()
{
    Fixture f;
    f.catalogue.writeSettings(f.catalogue.create(QStringLiteral("Romans")));
    QCOMPARE(Startup::run(f.app, bigScreen), std::nullopt);
    // The casts give the list one element type, which a braced list in a range-for needs.
    for (QWidget* window : {static_cast<QWidget*>(&f.app.mainWindow()), static_cast<QWidget*>(&f.app.entryWindow()),
                            static_cast<QWidget*>(&f.app.printWindow())}) {
        const QList<QSize> sizes = window->windowIcon().availableSizes();
        // The exact size has to be among the icon's own images; one that could merely be scaled to
        // it does not count.
        for (int side : {16, 48, 256})
            QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(window->objectName()));
    }
}

void TestStartup::closingAWindowEndsTheProgram_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << "main";
    QTest::newRow("entry window") << "entry";
    QTest::newRow("print window") << "print";
}

void TestStartup::closingAWindowEndsTheProgram()
{
    QFETCH(QString, window);
    Fixture f;
    f.catalogue.writeSettings(f.catalogue.create(QStringLiteral("base")));
    QCOMPARE(Startup::run(f.app, bigScreen), std::nullopt);
    // The main window is the default target, so the "main" row needs no branch.
    QWidget* target = &f.app.mainWindow();
    if (window == QLatin1String("entry"))
        target = &f.app.entryWindow();
    else if (window == QLatin1String("print"))
        target = &f.app.printWindow();
    // Makes sure the target is on screen before it is closed, whichever window the row names.
    target->show();
    QVERIFY(!f.app.ended());
    // The event loop, when it runs, returns 0 on this request.
    QTimer::singleShot(0, target, [target] { target->close(); });
    // Ends the loop with 1 after five seconds, so a close that fails to end the program shows up
    // as a failed comparison instead of a hanging test.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(f.app.ended());
    VERIFY_SCRIPT(f.dialogs);
}

// Creates the QApplication that the windows need, but does not start its event loop, which is why
// the closing test calls exec itself.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
