#include "store/BasesFolder.h"
#include "store/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void read_data();
    void read();
    void missingFileIsCreatedEmpty();
    void writeGivesTwoWindows1252Lines();
    void writeReplacesLongerText();
    void unwritableLocation();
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
    QTest::newRow("CR") << QByteArray("/b/livres.ovd\r/b/\r") << "/b/livres.ovd" << "/b/";
    QTest::newRow("no final end") << QByteArray("/b/livres.ovd\r\n/b/") << "/b/livres.ovd" << "/b/";
    QTest::newRow("one line") << QByteArray("/b/livres.ovd\r\n") << "/b/livres.ovd" << "";
    QTest::newRow("empty first line") << QByteArray("\r\n/b/\r\n") << "" << "/b/";
    QTest::newRow("more than two lines") << QByteArray("a.ovd\r\n/b/\r\nthird\r\nfourth") << "a.ovd" << "/b/";
    QTest::newRow("empty file") << QByteArray() << "" << "";
    QTest::newRow("Windows-1252 accents") << QByteArray("/home/h\xe9l\xe8ne/biblioth\xe8que.ovd\r\n/home/\x9c/\r\n")
                                          << QString::fromUtf8("/home/hélène/bibliothèque.ovd")
                                          << QString::fromUtf8("/home/œ/");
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
    QCOMPARE(file.readAll(),
             QByteArray("/home/h\xe9l\xe8ne/Mes livres/biblioth\xe8que.ovd\r\n/home/h\xe9l\xe8ne/Bases \x9cuvres/\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"config.txt"});

    Settings again(path);
    QVERIFY(again.read());
    QCOMPARE(again.basePath, settings.basePath);
    QCOMPARE(again.basesFolder, settings.basesFolder);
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
    QCOMPARE(file.readAll(), QByteArray("a.ovd\r\n\r\n"));
}

void TestSettings::unwritableLocation()
{
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("missing/config.txt")));
    settings.basePath = QStringLiteral("kept");
    QVERIFY(!settings.read());
    QCOMPARE(settings.basePath, QStringLiteral("kept"));
    QVERIFY(!settings.write());
}

void TestSettings::listBases()
{
    QTemporaryDir dir;
    for (const char* name : {"Romans.ovd", "Poésie.ovd", "notes.txt", "ovd"}) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dossier.ovd")));
    const QString folder = dir.path() + QLatin1Char('/');
    const QList<BaseEntry> entries = BasesFolder::list(folder);
    QCOMPARE(entries.size(), 2);
    QStringList names;
    for (const BaseEntry& entry : entries) {
        names << entry.name;
        QCOMPARE(entry.path, folder + entry.name + QStringLiteral(".ovd"));
    }
    names.sort();
    QCOMPARE(names, (QStringList{QString::fromUtf8("Poésie"), "Romans"}));

    QVERIFY(BasesFolder::list(dir.filePath(QStringLiteral("absent"))).isEmpty());

    // An empty bases folder lists the working directory, with relative paths.
    const QString before = QDir::currentPath();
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
    QTest::newRow("with extension") << "ma.ovd" << true;
    QTest::newRow("slash") << "../Romans" << false;
    QTest::newRow("absolute") << "/tmp/x" << false;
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
