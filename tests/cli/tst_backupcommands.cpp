/*
 * Runs the check and backup commands of the companion as separate processes on bases that are
 * sound, missing or spoiled in one known way. makeBase() prepares the file a data row names, then
 * the test compares the exit code, standard output and standard error with that row. Both tests
 * read the bytes of the base before and after the run, since neither command may change it. A
 * successful backup is also opened, counted and passed back to check.
 */
#include "support/CliRun.h"
#include "support/TestCatalogue.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {

using namespace Qt::StringLiterals;

// The file "base.ovd" of catalogue as the row asks: a sound catalogue, or one spoiled in a known way.
QString makeBase(TestCatalogue& catalogue, const QString& kind)
{
    // The path is returned without creating the file, so the command meets a name that does not
    // exist.
    if (kind == u"missing"_s)
        return catalogue.file(u"base.ovd"_s);
    if (kind == u"text"_s) {
        // 300 lines of 14 bytes make 4200 bytes of plain text, so the file is refused for its
        // content and not for being empty.
        QFile file(catalogue.file(u"base.ovd"_s));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray("Pas une base.\n").repeated(300));
        return file.fileName();
    }
    // The remaining kinds start from a valid catalogue holding one book, which "sound" leaves as
    // it is.
    const QString path = catalogue.create(u"base"_s, {"INSERT INTO livres (titre, id) VALUES ('Candide', 1)"});
    if (kind == u"foreign"_s) {
        TestCatalogue::run(path, {"DROP TABLE livres"});
    } else if (kind == u"damaged"_s) {
        // Books 2 to 400 and an index spread the file over several pages before its last 4096
        // bytes are overwritten. The start of the file stays intact, so it is still recognised as
        // SQLite and reported as damaged, not as a foreign format.
        TestCatalogue::run(path, {"WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                  "INSERT INTO livres (titre, id) SELECT 'Livre ' || i, i FROM n",
                                  "CREATE INDEX titres ON livres(titre)"});
        QFile file(path);
        if (file.open(QIODevice::ReadWrite) && file.seek(file.size() - 4096))
            file.write(QByteArray(4096, '\x33'));
    } else if (kind == u"newer"_s) {
        // One above the highest version the program accepts, which is 2 according to the expected
        // message.
        TestCatalogue::run(path, {"UPDATE donnees SET num = 3"});
    }
    return path;
}

} // namespace

// The companion's copy and check commands, run as the user runs them.
class TestBackupCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void check_data();
    void check();
    void backup_data();
    void backup();
};

void TestBackupCommands::check_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // start of standard error

    QTest::newRow("sound") << u"sound"_s << 0 << u"La base est saine.\n"_s << QString();
    QTest::newRow("newer version") << u"newer"_s << 1 << QString()
                                   << u"ovidal-tesk-cli : La base est en version 3, plus récente que ce programme "
                                      u"(version 2 au plus).\n"_s;
    // Without a final newline the text is compared as a beginning, because the detail in the
    // parentheses is left open.
    QTest::newRow("damaged") << u"damaged"_s << 1 << QString()
                             << u"ovidal-tesk-cli : La base « base.ovd » est endommagée ("_s;
    QTest::newRow("foreign SQLite file")
        << u"foreign"_s << 1 << QString()
        << u"ovidal-tesk-cli : Le fichier « base.ovd » est une base SQLite mais pas une base de catalogue : la table "
           u"« livres » manque.\n"_s;
    QTest::newRow("not SQLite") << u"text"_s << 1 << QString()
                                << u"ovidal-tesk-cli : Le fichier « base.ovd » n'est pas une base SQLite.\n"_s;
    QTest::newRow("missing") << u"missing"_s << 1 << QString()
                             << u"ovidal-tesk-cli : Le fichier « "_s;
}

void TestBackupCommands::check()
{
    QFETCH(QString, base);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    TestCatalogue catalogue;
    const QString path = makeBase(catalogue, base);
    const QByteArray before = TestCatalogue::bytes(path);
    const CliResult result = runCli({u"check"_s, path});
    QCOMPARE(result.code, code);
    QCOMPARE(result.out, out);
    // A text ending in a newline is the whole message. Otherwise it is a prefix, and since every
    // string starts with an empty one, an empty expectation must also find standard error empty.
    if (err.endsWith(u'\n'))
        QCOMPARE(result.err, err);
    else
        QVERIFY2(result.err.startsWith(err) && (!err.isEmpty() || result.err.isEmpty()), qPrintable(result.err));
    QCOMPARE(TestCatalogue::bytes(path), before);
    // Only the base may remain in the folder: no journal or other side file, hidden ones included.
    // For a missing base the count is 0, so checking must not create it.
    QCOMPARE(QDir(catalogue.dir()).entryList(QDir::Files | QDir::Hidden).size(), base == u"missing"_s ? 0 : 1);
}

void TestBackupCommands::backup_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("folderGiven");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");

    QTest::newRow("beside the base") << u"sound"_s << false << 0 << QString();
    QTest::newRow("into a folder") << u"sound"_s << true << 0 << QString();
    QTest::newRow("not SQLite") << u"text"_s << true << 1
                                << u"ovidal-tesk-cli : La copie de sécurité de « base.ovd » n'a pas été faite : le "
                                   u"fichier n'est pas une base SQLite.\n"_s;
    // This file can be copied, being valid SQLite, but the copy then fails its own check and has
    // to be deleted again.
    QTest::newRow("foreign SQLite file")
        << u"foreign"_s << true << 1
        << u"ovidal-tesk-cli : La copie de sécurité de « base.ovd » a échoué à son contrôle et a été supprimée : Le "
           u"fichier"_s;
    QTest::newRow("missing") << u"missing"_s << false << 1
                             << u"ovidal-tesk-cli : La copie de sécurité de « base.ovd » n'a pas été faite : le fichier "
                                u"n'existe pas.\n"_s;
}

void TestBackupCommands::backup()
{
    QFETCH(QString, base);
    QFETCH(bool, folderGiven);
    QFETCH(int, code);
    QFETCH(QString, err);
    TestCatalogue catalogue;
    const QString path = makeBase(catalogue, base);
    const QByteArray before = TestCatalogue::bytes(path);
    // Without a folder argument the copy is expected in "sauvegardes", next to the base. The test
    // creates neither folder itself, so a successful run has to.
    const QString folder = folderGiven ? catalogue.file(u"copies"_s) : catalogue.file(u"sauvegardes"_s);
    QStringList arguments{u"backup"_s, path};
    if (folderGiven)
        arguments << folder;
    const CliResult result = runCli(arguments);
    QCOMPARE(result.code, code);
    if (err.endsWith(u'\n'))
        QCOMPARE(result.err, err);
    else
        QVERIFY2(result.err.startsWith(err) && (!err.isEmpty() || result.err.isEmpty()), qPrintable(result.err));
    QCOMPARE(TestCatalogue::bytes(path), before);
    const QStringList copies = QDir(folder).entryList({u"*.ovd"_s}, QDir::Files | QDir::Hidden);
    // After a failure there is no path on standard output and no .ovd file in the folder, not even
    // a partial copy.
    if (code != 0) {
        QCOMPARE(result.out, QString());
        QCOMPARE(copies, QStringList());
        return;
    }
    QCOMPARE(copies.size(), 1);
    // The copy is named after the base, followed by a date and a time whose parts are joined by
    // hyphens.
    QVERIFY2(QRegularExpression(u"^base \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.ovd$"_s).match(copies.first()).hasMatch(),
             qPrintable(copies.first()));
    // Standard output holds the path of the copy and a newline, nothing else, so the path can be
    // read from it directly.
    QCOMPARE(result.out, QDir(folder).filePath(copies.first()) + u'\n');
    // The one book put in by makeBase() must be in the copy, which shows that the contents were
    // carried over and not just the tables.
    QCOMPARE(TestCatalogue::count(QDir(folder).filePath(copies.first()), "SELECT count(*) FROM livres"), 1);
    const CliResult checked = runCli({u"check"_s, QDir(folder).filePath(copies.first())});
    QCOMPARE(checked.out, u"La base est saine.\n"_s);
}

QTEST_GUILESS_MAIN(TestBackupCommands)
#include "tst_backupcommands.moc"
