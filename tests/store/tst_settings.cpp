/*
 * Checks how Settings reads and writes its two-line file, the base path and then the bases folder,
 * and how BasesFolder lists bases and judges file names. Most expected contents are spelled out as
 * bytes, so that an encoding mistake made alike in reading and writing would still show. Write
 * failures are provoked in a forked child, which gives up root rights and may limit its file size
 * without touching the test process; the parent then examines what is left on disk.
 */
#include "store/BasesFolder.h"
#include "store/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The marker keeps an absent or unreadable file apart from an empty one, which gives an empty
// array.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs Settings::write in a child process as a user bound by file permissions (nobody when the tests run as
// root), with a file size limit when sizeLimit is not negative. The child's exit code: 0 written, 1 refused.
int writeInChild(const QString& path, const QString& basePath, const QString& basesFolder, rlim_t sizeLimit)
{
    const pid_t child = fork();
    if (child == 0) {
        // The group is changed first, since a process that has given up root may no longer change
        // it. Exit codes 3 and 4 report a failed preparation and match neither expected result.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        if (sizeLimit != RLIM_INFINITY) {
            // Beyond the limit a write fails with EFBIG, as on a full disk, instead of ending the process.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{sizeLimit, sizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(4);
        }
        Settings settings(path);
        settings.basePath = basePath;
        settings.basesFolder = basesFolder;
        // _exit() skips the exit handlers and stdio buffers copied from the parent, which could
        // otherwise print test output twice.
        _exit(settings.write() ? 0 : 1);
    }
    int status = 0;
    // -1 covers a failed fork and a child ended by a signal, so a crash is not mistaken for a
    // refused write.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void read_data();
    void read();
    void missingFileIsCreatedEmpty();
    void writeGivesTwoWindows1252Lines();
    void writeEncoding_data();
    void writeEncoding();
    void writeReplacesLongerText();
    void unwritableLocation();
    void writeFailuresKeepThePreviousFile_data();
    void writeFailuresKeepThePreviousFile();
    void readOnlyFileIsRead();
    void listBases();
    void plainFileNames_data();
    void plainFileNames();
};

void TestSettings::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("basePath");
    QTest::addColumn<QString>("basesFolder");
    QTest::newRow("CR LF") << QByteArray("/b/livres.ovd\r\n/b/\r\n") << "/b/livres.ovd" << "/b/";
    QTest::newRow("LF") << QByteArray("/b/livres.ovd\n/b/\n") << "/b/livres.ovd" << "/b/";
    // A lone CR ends a line just as LF and CR LF do.
    QTest::newRow("CR") << QByteArray("/b/livres.ovd\r/b/\r") << "/b/livres.ovd" << "/b/";
    QTest::newRow("no final end") << QByteArray("/b/livres.ovd\r\n/b/") << "/b/livres.ovd" << "/b/";
    // A line that is absent reads as an empty value, not as an error.
    QTest::newRow("one line") << QByteArray("/b/livres.ovd\r\n") << "/b/livres.ovd" << "";
    QTest::newRow("empty first line") << QByteArray("\r\n/b/\r\n") << "" << "/b/";
    // Lines after the second are ignored.
    QTest::newRow("more than two lines") << QByteArray("a.ovd\r\n/b/\r\nthird\r\nfourth") << "a.ovd" << "/b/";
    QTest::newRow("empty file") << QByteArray() << "" << "";
    // In Windows-1252 the bytes e9, e8 and 9c are é, è and œ.
    QTest::newRow("Windows-1252 accents") << QByteArray("/home/h\xe9l\xe8ne/biblioth\xe8que.ovd\r\n/home/\x9c/\r\n")
                                          << QString::fromUtf8("/home/hélène/bibliothèque.ovd")
                                          << QString::fromUtf8("/home/œ/");
    QTest::newRow("UTF-8 after its byte-order mark")
        << QByteArray("\xEF\xBB\xBF/home/\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD/livres.ovd\r\n/home/\xC3\xA9t\xC3\xA9/\r\n")
        << QString::fromUtf8("/home/иван/livres.ovd") << QString::fromUtf8("/home/été/");
    // Without the mark the bytes C3 A9 are taken one by one, as Ã and ©, even though they would be
    // valid UTF-8 for é.
    QTest::newRow("UTF-8 bytes without the mark read as Windows-1252")
        << QByteArray("/home/\xC3\xA9t\xC3\xA9.ovd\r\n") << QString::fromUtf8("/home/Ã©tÃ©.ovd") << "";
}

void TestSettings::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, basePath);
    QFETCH(QString, basesFolder);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    Settings settings(path);
    // A value set beforehand shows that read() replaces it, also in the rows where the first line
    // is empty.
    settings.basePath = QStringLiteral("before");
    QVERIFY(settings.read());
    QCOMPARE(settings.basePath, basePath);
    QCOMPARE(settings.basesFolder, basesFolder);
}

void TestSettings::missingFileIsCreatedEmpty()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.txt"));
    Settings settings(path);
    // An absent file counts as a successful read: it is created with 0 bytes and both values are
    // empty.
    QVERIFY(settings.read());
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFileInfo(path).size(), 0);
    QCOMPARE(settings.basePath, QString());
    QCOMPARE(settings.basesFolder, QString());
}

void TestSettings::writeGivesTwoWindows1252Lines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.txt"));
    Settings settings(path);
    settings.basePath = QString::fromUtf8("/home/hélène/Mes livres/bibliothèque.ovd");
    settings.basesFolder = QString::fromUtf8("/home/hélène/Bases œuvres/");
    QVERIFY(settings.write());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Both lines end in CR LF, the last one included, and no byte-order mark is written for text
    // that fits Windows-1252.
    QCOMPARE(file.readAll(),
             QByteArray("/home/h\xe9l\xe8ne/Mes livres/biblioth\xe8que.ovd\r\n/home/h\xe9l\xe8ne/Bases \x9cuvres/\r\n"));
    // Nothing but config.txt may remain, so a temporary file used during the write has to be gone.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"config.txt"});

    Settings again(path);
    QVERIFY(again.read());
    QCOMPARE(again.basePath, settings.basePath);
    QCOMPARE(again.basesFolder, settings.basesFolder);
}

void TestSettings::writeEncoding_data()
{
    QTest::addColumn<QString>("basePath");
    QTest::addColumn<QString>("basesFolder");
    QTest::addColumn<bool>("windows1252");

    // The euro sign has a code in Windows-1252, so this row stays in that encoding.
    QTest::newRow("French and the euro sign") << QString::fromUtf8("/home/zoé/€uros/livres.ovd")
                                              << QString::fromUtf8("/home/zoé/") << true;
    QTest::newRow("Cyrillic") << QString::fromUtf8("/home/иван/книги.ovd") << QString::fromUtf8("/home/иван/")
                              << false;
    QTest::newRow("Greek") << QString::fromUtf8("/home/νίκος/βιβλία.ovd") << QString() << false;
    // ó exists in Windows-1252 but ł and ź do not, and one such letter is enough to turn the whole
    // file to UTF-8.
    QTest::newRow("Polish") << QString::fromUtf8("/home/łukasz/Łódź.ovd") << QString::fromUtf8("/home/łukasz/")
                            << false;
    // The first line is plain ASCII; the second alone decides, as both lines share one encoding.
    QTest::newRow("Japanese in the bases folder only")
        << QStringLiteral("/home/ken/livres.ovd") << QString::fromUtf8("/home/ken/本棚/") << false;
    // This character takes a surrogate pair in a QString and four bytes in UTF-8, so it must not
    // be split or replaced.
    QTest::newRow("outside the basic plane") << QString::fromUtf8("/home/𝄞/livres.ovd") << QString() << false;
}

void TestSettings::writeEncoding()
{
    QFETCH(QString, basePath);
    QFETCH(QString, basesFolder);
    QFETCH(bool, windows1252);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.txt"));
    Settings settings(path);
    settings.basePath = basePath;
    settings.basesFolder = basesFolder;
    QVERIFY(settings.write());

    const QString lines = basePath + QStringLiteral("\r\n") + basesFolder + QStringLiteral("\r\n");
    QStringEncoder windows("windows-1252");
    // UTF-8 is expected with its byte-order mark, because read() takes unmarked text as
    // Windows-1252.
    QCOMPARE(contentOf(path), windows1252 ? QByteArray(windows(lines)) : QByteArray("\xEF\xBB\xBF") + lines.toUtf8());
    Settings again(path);
    QVERIFY(again.read());
    QCOMPARE(again.basePath, basePath);
    QCOMPARE(again.basesFolder, basesFolder);
}

void TestSettings::writeReplacesLongerText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a very long first line that is longer than the new one\r\nsecond\r\nthird\r\n");
    file.close();
    Settings settings(path);
    settings.basePath = QStringLiteral("a.ovd");
    QVERIFY(settings.write());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The empty bases folder still gets its line end, hence two CR LF in a row. Any rest of the
    // longer former text would appear after them.
    QCOMPARE(file.readAll(), QByteArray("a.ovd\r\n\r\n"));
}

void TestSettings::unwritableLocation()
{
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("missing/config.txt")));
    settings.basePath = QStringLiteral("kept");
    // The file cannot be created as its folder is absent, so read() returns false and leaves the
    // values as they were.
    QVERIFY(!settings.read());
    QCOMPARE(settings.basePath, QStringLiteral("kept"));
    QVERIFY(!settings.write());
}

void TestSettings::writeFailuresKeepThePreviousFile_data()
{
    QTest::addColumn<int>("fileMode"); // -1: no file
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<qint64>("sizeLimit"); // -1: none
    QTest::addColumn<bool>("written");

    // The new text is far longer than 16 bytes, so its write breaks off partway and the former
    // content must survive.
    QTest::newRow("full disk") << 0666 << 0777 << qint64(16) << false;
    // No other file can be made beside it here, so writing in place is the one way left, and it
    // must not cost the former text when it fails.
    QTest::newRow("full disk, folder not writable") << 0666 << 0555 << qint64(16) << false;
    // The folder would allow a replacement by renaming, yet the file's own read-only mode has to
    // be respected.
    QTest::newRow("read-only file") << 0444 << 0777 << qint64(-1) << false;
    QTest::newRow("folder not writable, file writable: written in place") << 0666 << 0555 << qint64(-1) << true;
    QTest::newRow("folder not writable, no file") << -1 << 0555 << qint64(-1) << false;
    QTest::newRow("plain case") << 0666 << 0777 << qint64(-1) << true;
}

void TestSettings::writeFailuresKeepThePreviousFile()
{
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    QFETCH(qint64, sizeLimit);
    QFETCH(bool, written);
    QTemporaryDir dir;
    // QTemporaryDir makes its folder for the owner alone. The child may run as another user and
    // needs read and execute rights to reach "conf".
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
    const QString folder = dir.filePath(QStringLiteral("conf"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/config.txt");
    const QByteArray previous("/home/zo\xe9/ancienne.ovd\r\n/home/zo\xe9/\r\n");
    if (fileMode >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(previous);
        file.close();
        // chmod() sets the mode exactly, whatever the umask took away when the file was created.
        QCOMPARE(chmod(QFile::encodeName(path).constData(), mode_t(fileMode)), 0);
    }
    QCOMPARE(chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);

    const QString basePath = QString::fromUtf8("/home/zoé/une base bien plus longue que la précédente.ovd");
    // The -1 of the data rows becomes RLIM_INFINITY, which writeInChild() takes as no limit.
    const int result =
        writeInChild(path, basePath, QString(), sizeLimit < 0 ? RLIM_INFINITY : rlim_t(sizeLimit));

    // Write access returns before any check on the result: a failing QCOMPARE leaves the function,
    // and QTemporaryDir could then not empty the folder.
    QCOMPARE(chmod(QFile::encodeName(folder).constData(), 0755), 0);
    QCOMPARE(result, written ? 0 : 1);
    // Expected after a success is the new path, CR LF, an empty second line and CR LF; after a
    // refusal, the former bytes or still no file.
    if (written)
        QCOMPARE(contentOf(path), QStringEncoder("windows-1252")(basePath + QStringLiteral("\r\n\r\n")));
    else
        QCOMPARE(contentOf(path), fileMode >= 0 ? previous : QByteArray("<missing>"));
    // No temporary file is left behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), fileMode >= 0 || written ? 1 : 0);
}

void TestSettings::readOnlyFileIsRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("/b/livres.ovd\r\n/b/\r\n");
    file.close();
    // With write access gone, read() must manage with opening the file for reading.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther));
    Settings settings(path);
    QVERIFY(settings.read());
    QCOMPARE(settings.basePath, QStringLiteral("/b/livres.ovd"));
    QCOMPARE(settings.basesFolder, QStringLiteral("/b/"));
}

void TestSettings::listBases()
{
    QTemporaryDir dir;
    // Two of these count as bases: "notes.txt" has another extension and "ovd" has no dot. The
    // folder "dossier.ovd" made below has the right ending but is not a file.
    for (const char* name : {"Romans.ovd", "Poésie.ovd", "notes.txt", "ovd"}) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dossier.ovd")));
    // The final slash matters, as an entry's path is the folder, the name and ".ovd" simply
    // joined.
    const QString folder = dir.path() + QLatin1Char('/');
    const QList<BaseEntry> entries = BasesFolder::list(folder);
    QCOMPARE(entries.size(), 2);
    QStringList names;
    for (const BaseEntry& entry : entries) {
        names << entry.name;
        QCOMPARE(entry.path, folder + entry.name + QStringLiteral(".ovd"));
    }
    // Sorted here so that the test does not depend on the order list() gives.
    names.sort();
    QCOMPARE(names, (QStringList{QString::fromUtf8("Poésie"), "Romans"}));

    QVERIFY(BasesFolder::list(dir.filePath(QStringLiteral("absent"))).isEmpty());

    // An empty bases folder lists the working directory, with relative paths.
    const QString before = QDir::currentPath();
    // The working directory belongs to the whole process. It is put back before the next QCOMPARE,
    // which would otherwise leave the test on failure with the process still in a folder about to
    // be deleted.
    QVERIFY(QDir::setCurrent(dir.path()));
    const QList<BaseEntry> here = BasesFolder::list(QString());
    QDir::setCurrent(before);
    QCOMPARE(here.size(), 2);
    QVERIFY(here[0].path == here[0].name + QStringLiteral(".ovd"));
}

void TestSettings::plainFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("plain") << "Romans" << true;
    QTest::newRow("accents and blanks") << QString::fromUtf8("Mes romans d'été") << true;
    // An extension typed by the user does not make a name unfit.
    QTest::newRow("with extension") << "ma.ovd" << true;
    QTest::newRow("slash") << "../Romans" << false;
    QTest::newRow("absolute") << "/tmp/x" << false;
    // Refused although a Unix file name may contain a backslash.
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
}

void TestSettings::plainFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(BasesFolder::isPlainFileName(name), plain);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
