/*
 * Checks how the program opens a base: files it must refuse, at the start and when switching, the
 * speed indexes built after opening, and the length limit on search texts. makeUnusable() produces
 * each kind of bad file and expectedMessage() gives the text that kind must lead to, so both
 * opening tests share one table of rows. File hashes and the settings file are taken before and
 * compared after, to show that a refusal writes nothing. For the locked file a second process
 * holds the lock, and it is released before the results are checked.
 */
#include "kit/RecordListView.h"
#include "kit/Resources.h"
#include "shell/App.h"
#include "shell/Browser.h"
#include "shell/IndexBuildProgress.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "support/FaultChildren.h"
#include "support/ScriptedDialogs.h"
#include "support/TestCatalogue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

using FaultChildren::Role;

namespace {

const QSize bigScreen(1280, 1024);
const QString notOpenedQuestion =
    QStringLiteral("Ovidal tesk:Info| La base par défaut n'a pas pu être ouverte, voulez vous en créer une?");
const QString chooseQuestion = QStringLiteral("Choisissez une base existante:|");
// In milliseconds. It replaces the normal lock wait, so that the "locked" rows end quickly and the
// start-up test can measure how many waits took place.
constexpr int shortLockWait = 300;

// The order of the members matters: app is built from the dialogs, the clock and the settings
// path, so it stands after them and is destroyed before them.
struct Fixture
{
    TestCatalogue catalogue;
    ScriptedDialogs dialogs;
    FixedClock clock;
    QString settingsPath = catalogue.file(QStringLiteral("config.txt"));
    App app{dialogs, clock, settingsPath};

    Fixture() { app.base().setBusyTimeout(shortLockWait); }

    QByteArray settingsFile() const
    {
        QFile file(settingsPath);
        // A missing file gives "<missing>", so it cannot be taken for an empty one when two
        // readings are compared.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Counts the rows of the list on the screen, not those in the base.
    int books() { return app.mainWindow().bookList->model()->rowCount(); }
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Stops the whole run, since a test on a half-written file would mean nothing. An empty
    // content is fine: 0 bytes written equals size 0, as the "zero bytes" kind needs.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a fixture");
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A catalogue base of several pages of books.
QString bigCatalogue(TestCatalogue& catalogue, const QString& name)
{
    const QString path = catalogue.create(name);
    // Makes the books LIVRE 1 to LIVRE 400. Each summary is 300 times "x", so these alone take
    // 120,000 bytes, about 29 pages of 4096; the truncated and corrupt kinds need that much to
    // damage.
    TestCatalogue::run(path, {"INSERT INTO rangement (id, nom) VALUES (1, 'Salon')",
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                              "INSERT INTO livres (titre, auteur, edition, resume) SELECT 'LIVRE ' || i, 1, 1, "
                              "printf('%.300c', 'x') FROM n"});
    return path;
}

// Makes the file of a row of the unusable table at path; the name of the row says what it is.
void makeUnusable(TestCatalogue& catalogue, const QString& kind, const QString& path)
{
    const QString name = QFileInfo(path).completeBaseName();
    // Keeps the first half, so the header is intact while many of the pages it counts are gone.
    if (kind == QLatin1String("truncated")) {
        const QByteArray bytes = readFile(bigCatalogue(catalogue, name + QStringLiteral("_src")));
        writeFile(path, bytes.left(bytes.size() / 2));
    } else if (kind == QLatin1String("corrupt pages")) {
        QByteArray bytes = readFile(bigCatalogue(catalogue, name + QStringLiteral("_src")));
        // Three pages of books in the middle of the file.
        const qsizetype page = 4096;
        // Rounds the middle down to the start of a page: for 200,000 bytes, 100,000 / 4096 is 24
        // and the damage starts at 98,304. The header and the first pages stay good, so the fault
        // lies deeper in the file.
        const qsizetype middle = bytes.size() / 2 / page * page;
        for (qsizetype i = middle; i < middle + 3 * page && i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(0x5a + i % 7);
        writeFile(path, bytes);
    } else if (kind == QLatin1String("not a database")) {
        QByteArray bytes = readFile(bigCatalogue(catalogue, name + QStringLiteral("_src")));
        // An SQLite file starts with a fixed text of 16 bytes. Overwriting it with as many bytes
        // leaves all the rest in place, but SQLite no longer takes the file for a database.
        bytes.replace(0, 16, QByteArray(16, '#'));
        writeFile(path, bytes);
    } else if (kind == QLatin1String("text")) {
        writeFile(path, "Titre;Auteur\nGERMINAL;ZOLA\n");
    } else if (kind == QLatin1String("foreign")) {
        const QString made = catalogue.file(name + QStringLiteral("_src.db"));
        {
            // The inner block closes the database before the file is renamed; the rename below
            // must not meet an open file.
            SQLite::Database db(made.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec("CREATE TABLE recettes (nom TEXT, temps INTEGER)");
            db.exec("INSERT INTO recettes VALUES ('Tarte', 40)");
        }
        QFile::rename(made, path);
    } else if (kind == QLatin1String("tables missing")) {
        const QString made = catalogue.file(name + QStringLiteral("_src.db"));
        {
            SQLite::Database db(made.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // Has the table of books but not the others a catalogue needs. That is reported as
            // damage, whereas "foreign", with no catalogue table at all, is reported as not being
            // a catalogue.
            db.exec("CREATE TABLE livres (titre TEXT, id INTEGER PRIMARY KEY)");
        }
        QFile::rename(made, path);
    } else if (kind == QLatin1String("zero bytes")) {
        writeFile(path, QByteArray());
    } else if (kind == QLatin1String("locked")) {
        // This file is a good catalogue. What makes it unusable is the lock, which the tests take
        // later through a second process.
        QFile::copy(catalogue.create(name + QStringLiteral("_src")), path);
    }
}

QString damaged(const QString& path)
{
    return QStringLiteral("ovidal tesk:info|Le fichier ") + path +
           QStringLiteral(" est endommagé ou illisible, la base ne peut pas être ouverte.");
}

QString notCatalogue(const QString& path)
{
    return QStringLiteral("ovidal tesk:info|Le fichier ") + path +
           QStringLiteral(" n'est pas une base de catalogue, il ne peut pas être ouvert.");
}

QString busy(const QString& path)
{
    return QStringLiteral("ovidal tesk:info|La base ") + path +
           QStringLiteral(" est utilisée par un autre programme, elle ne peut pas être ouverte. Réessayez plus tard.");
}

QString expectedMessage(const QString& kind, const QString& path)
{
    // SQLite accepts a file of zero bytes as an empty database, so it goes with "foreign" and not
    // with the damaged ones.
    if (kind == QLatin1String("foreign") || kind == QLatin1String("zero bytes"))
        return notCatalogue(path);
    if (kind == QLatin1String("locked"))
        return busy(path);
    return damaged(path);
}

void unusableRows()
{
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"truncated", "corrupt pages", "not a database", "text", "foreign", "tables missing",
                             "zero bytes", "locked"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

} // namespace

class TestBaseOpening : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unusableBaseAtStartUp_data();
    void unusableBaseAtStartUp();
    void switchToAnUnusableBase_data();
    void switchToAnUnusableBase();
    void indexesBuiltAfterOpening();
    void indexProgressCanBeCancelled();
    void longSearchText();
};

void TestBaseOpening::unusableBaseAtStartUp_data()
{
    unusableRows();
}

// The message names the file, the first-start question follows, nothing is shown and the file is untouched.
void TestBaseOpening::unusableBaseAtStartUp()
{
    QFETCH(QString, kind);
    Fixture f;
    const QString path = f.catalogue.file(QStringLiteral("mauvaise.ovd"));
    makeUnusable(f.catalogue, kind, path);
    // Hash and settings are taken before the lock and before the start, so a write during the
    // opening shows up in the checks at the end.
    const QByteArray sha = FaultChildren::sha256(path);
    f.catalogue.writeSettings(path);
    const QByteArray settings = f.settingsFile();
    std::unique_ptr<QProcess> holder;
    if (kind == QLatin1String("locked"))
        holder = FaultChildren::start(Role::HoldExclusiveLock, path);
    // Answers are queued in the order of the questions: no to creating a base, then no file for
    // the choice of an existing one.
    f.dialogs.answerNo();
    f.dialogs.answerText(QString());
    // Only the opening is timed below.
    Resources::load();
    f.app.buildWindows();

    // The limit is 8 * 300 = 2400 ms. One lock wait of 300 ms leaves ample room for the rest,
    // while a wait at each statement would soon pass it.
    QElapsedTimer waited;
    waited.start();
    QCOMPARE(Startup::run(f.app, bigScreen), std::optional<int>(0));
    // One lock wait for the whole opening, not one per statement.
    QVERIFY2(waited.elapsed() < 8 * shortLockWait, qPrintable(QString::number(waited.elapsed())));
    if (holder)
        FaultChildren::release(*holder);
    VERIFY_SCRIPT(f.dialogs);
    // The question does not claim a file it could not open was not found.
    QCOMPARE(f.dialogs.messages(), (QStringList{expectedMessage(kind, path), notOpenedQuestion, chooseQuestion}));
    QVERIFY(!f.app.mainWindow().isVisible());
    QCOMPARE(f.books(), 0);
    QCOMPARE(FaultChildren::sha256(path), sha);
    QCOMPARE(f.settingsFile(), settings);
}

void TestBaseOpening::switchToAnUnusableBase_data()
{
    unusableRows();
}

// From "changer la base en cours" and from the bases list: the message, and the base in use stays open with its
// lists, its labels and the settings file.
void TestBaseOpening::switchToAnUnusableBase()
{
    QFETCH(QString, kind);
    Fixture f;
    const QString good = f.catalogue.create(QStringLiteral("bonne"), {"INSERT INTO livres (titre) VALUES ('NANA')"});
    f.catalogue.writeSettings(good);
    // No value means the program goes on running; the exit code 0 in the test above means it ends.
    QCOMPARE(Startup::run(f.app, bigScreen), std::nullopt);
    VERIFY_SCRIPT(f.dialogs);
    const QString path = f.catalogue.file(QStringLiteral("mauvaise.ovd"));
    makeUnusable(f.catalogue, kind, path);
    // The bad file was made after the start, so the list of bases is read again to include it.
    f.app.baseOperations().listBases();
    const QByteArray sha = FaultChildren::sha256(path);
    const QByteArray settings = f.settingsFile();
    std::unique_ptr<QProcess> holder;
    if (kind == QLatin1String("locked"))
        holder = FaultChildren::start(Role::HoldExclusiveLock, path);

    MainWindow& w = f.app.mainWindow();
    f.dialogs.clear();
    f.dialogs.answerText(path);
    // First attempt, through the button: the queued text answers the file question. The click in
    // the list below is the second and asks for no file, hence one question and two refusals in
    // the messages.
    w.changeBaseButton->click();
    // The match is exact because makeUnusable() may leave a "mauvaise_src" file as well, which
    // must not be taken for the bad one.
    const QList<QListWidgetItem*> items = w.basesList->findItems(QStringLiteral("mauvaise"), Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    QTest::mouseClick(w.basesList->viewport(), Qt::LeftButton, {},
                      w.basesList->visualItemRect(items.first()).center());
    if (holder)
        FaultChildren::release(*holder);

    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.messages(), (QStringList{QStringLiteral("Choisissez le nom d?un fichier|"),
                                                expectedMessage(kind, path), expectedMessage(kind, path)}));
    QCOMPARE(f.app.base().path(), good);
    QCOMPARE(f.app.settings().basePath, good);
    QCOMPARE(f.settingsFile(), settings);
    QCOMPARE(w.basePathLabel->text(), good);
    QCOMPARE(w.baseNameLine->text(), QStringLiteral("Base actuelle: bonne"));
    QCOMPARE(w.versionLine->text(), QStringLiteral("version de la base: 2.00"));
    QCOMPARE(f.books(), 1);
    QCOMPARE(w.bookCountLabel->text(), QStringLiteral("Nombre de livres: 1"));
    // Runs a query through the program's own connection, which shows that the first base is still
    // open and not merely still named on the screen.
    QCOMPARE(f.app.base().scalar("SELECT count(*) FROM livres WHERE titre='NANA'"), std::optional<long long>(1));
    QCOMPARE(FaultChildren::sha256(path), sha);
}

// A catalogue base gets its speed indexes once it has been read; a second opening writes nothing.
void TestBaseOpening::indexesBuiltAfterOpening()
{
    Fixture f;
    const QString path = bigCatalogue(f.catalogue, QStringLiteral("livres"));
    // In LIKE an underscore stands for any one character. The escape sign "!" makes it a real
    // underscore, so names starting with "ovidal_" are counted.
    const auto speedIndexes = [&path] {
        return TestCatalogue::count(path, "SELECT count(*) FROM sqlite_master WHERE type='index' AND name LIKE "
                                          "'ovidal!_%' ESCAPE '!'");
    };
    QCOMPARE(speedIndexes(), 0);
    f.catalogue.writeSettings(path);
    QCOMPARE(Startup::run(f.app, bigScreen), std::nullopt);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.books(), 400);
    QVERIFY(speedIndexes() > 0);
    const QByteArray sha = FaultChildren::sha256(path);
    // Opens the same base a second time. The indexes are there by now, so the file must stay the
    // same to the last byte.
    QVERIFY(f.app.openCurrentBase());
    QCOMPARE(FaultChildren::sha256(path), sha);
}

// The dialog shows once the build lasts, and its cancel button stops the build.
void TestBaseOpening::indexProgressCanBeCancelled()
{
    QWidget window;
    // With a delay of 10000 the first step comes long before the dialog is due, so none is made.
    // The delay of 0 below makes it due at once.
    IndexBuildProgress quick(&window, 10000);
    QVERIFY(quick.step(0, 4));
    QCOMPARE(quick.dialog(), nullptr);

    IndexBuildProgress progress(&window, 0);
    QVERIFY(progress.step(1, 4));
    QProgressDialog* dialog = progress.dialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("ovidal tesk:info"));
    QCOMPARE(dialog->maximum(), 4);
    QCOMPARE(dialog->value(), 1);
    dialog->cancel();
    // step() answers whether to go on: true until the dialog is cancelled, then false, which is
    // how the build learns that it has to stop.
    QVERIFY(!progress.step(2, 4));

    // Cancelled at the store: nothing built, the base usable, the indexes tried again at the next opening.
    TestCatalogue catalogue;
    const QString path = bigCatalogue(catalogue, QStringLiteral("livres"));
    CatalogueBase base;
    // Opening in two parts leaves the indexes unbuilt, so that the build can be started here with
    // a callback of the test's own.
    QCOMPARE(base.beginOpening(path), CatalogueBase::OpenOutcome::Opened);
    base.endOpening();
    int calls = 0;
    // The callback lets two calls pass and refuses the third. No index at all may then be in the
    // file, not even one finished before the stop.
    QCOMPARE(base.buildMissingIndexes([&calls](int, int) { return ++calls < 3; }),
             CatalogueBase::IndexOutcome::Cancelled);
    QCOMPARE(TestCatalogue::count(path, "SELECT count(*) FROM sqlite_master WHERE type='index'"), 0);
    QCOMPARE(base.scalar("SELECT count(*) FROM livres"), std::optional<long long>(400));
    QVERIFY(base.indexesMissing());
    // A complete open() builds what was missing, so the next request finds all indexes present and
    // has nothing to do.
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    QVERIFY(!base.indexesMissing());
    QCOMPARE(base.buildMissingIndexes(), CatalogueBase::IndexOutcome::Present);
}

// A pasted text of 50 000 characters is cut to the field's length, and the search runs on it instead of
// leaving the list with its old entries.
void TestBaseOpening::longSearchText()
{
    Fixture f;
    f.catalogue.writeSettings(bigCatalogue(f.catalogue, QStringLiteral("livres")));
    QCOMPARE(Startup::run(f.app, bigScreen), std::nullopt);
    MainWindow& w = f.app.mainWindow();
    QCOMPARE(f.books(), 400);
    // The searches that hand the text to SQLite as a LIKE pattern.
    f.app.browser().setSearchMode(Preferences::SearchMode::Exact);
    // 8 characters and 50,000 nines make 50,008, more than the 50,000 bytes SQLite allows by
    // default in a LIKE pattern. Cut to 255, the text keeps 247 nines and matches no title.
    const QString pasted = QStringLiteral("%LIVRE 3") + QString(50000, QLatin1Char('9'));
    w.bookSearchField->setText(pasted);
    QCOMPARE(w.bookSearchField->text(), pasted.left(255));
    QCOMPARE(f.books(), 0);
    // The percent sign works as a wildcard here and matches nothing before the title, so LIVRE 400
    // is found. The list thus went from 400 to 0 and then to 1, each time by a new search.
    w.bookSearchField->setText(QStringLiteral("%LIVRE 400"));
    QCOMPARE(f.books(), 1);
    f.app.browser().setSearchMode(Preferences::SearchMode::Start);
    w.bookSearchField->setText(pasted);
    QCOMPARE(f.books(), 0);
    for (QLineEdit* field : {w.bookSearchField, w.authorSearchField, w.publisherSearchField})
        QCOMPARE(field->maxLength(), 255);
    VERIFY_SCRIPT(f.dialogs);
}

// The test program also serves as the second process that holds locks. That role must be dealt
// with before the application and the tests start, so main() is written out instead of using
// QTEST_MAIN.
int main(int argc, char** argv)
{
    if (const std::optional<int> exitCode = FaultChildren::runIfChild())
        return *exitCode;
    QApplication app(argc, argv);
    TestBaseOpening test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_baseopening.moc"
