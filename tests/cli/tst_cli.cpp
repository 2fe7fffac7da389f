/*
 * Runs the command-line program with arguments that no single command handles: none, help, version
 * and an unknown name. Each data row gives the exit code and what is expected on each output
 * stream. A separate test reads the program's binary with readelf to see which shared libraries it
 * asks for.
 */
#include "support/CliRun.h"

#include <QtTest>

// The dispatcher of the command-line companion: what every command shares.
class TestCli : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandLine_data();
    void commandLine();
    void linksNoWidgets();
};

void TestCli::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("general help") << QStringList{QStringLiteral("--help")} << 0
                                  << QStringLiteral("Utilisation : ovidal-tesk-cli COMMANDE") << QString();
    // The same usage text as --help, but on standard error and with code 2, since giving no
    // command is a mistake and asking for help is not.
    QTest::newRow("nothing") << QStringList{} << 2 << QString() << QStringLiteral("Utilisation : ovidal-tesk-cli COMMANDE");
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0 << QStringLiteral("ovidal-tesk-cli 1.05-B\n")
                             << QString();
    QTest::newRow("unknown command")
        << QStringList{QStringLiteral("efface")} << 2 << QString()
        << QStringLiteral("ovidal-tesk-cli : commande inconnue « efface ». « ovidal-tesk-cli --help » donne la liste "
                          "des commandes.\n");
}

void TestCli::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const CliResult result = runCli(arguments);
    QCOMPARE(result.code, code);
    // A full line is compared whole, the start of a longer text otherwise.
    if (out.endsWith(QLatin1Char('\n')))
        QCOMPARE(result.out, out);
    else
        QVERIFY2(result.out.startsWith(out), qPrintable(result.out));
    if (err.endsWith(QLatin1Char('\n')))
        QCOMPARE(result.err, err);
    else
        QVERIFY2(result.err.startsWith(err), qPrintable(result.err));
    // Every string starts with an empty one, so the prefix test above would let unexpected output
    // through; an empty expectation needs its own exact comparison.
    if (out.isEmpty())
        QCOMPARE(result.out, QString());
    if (err.isEmpty())
        QCOMPARE(result.err, QString());
}

// The companion runs without a display: it must not load the widget library.
void TestCli::linksNoWidgets()
{
    QProcess readelf;
    // The -d option prints the dynamic section, where the libraries the program is linked to are
    // named.
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(OVIDAL_CLI)});
    // waitForFinished() also returns false when the tool could not be started, so a machine
    // without it skips the test.
    if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0)
        QSKIP("readelf is not available");
    const QString needed = QString::fromUtf8(readelf.readAllStandardOutput());
    // Qt Core has to be listed first of all: on an empty or unreadable listing the two absences
    // below would pass without proving anything.
    QVERIFY(needed.contains(QLatin1String("libQt6Core")));
    QVERIFY2(!needed.contains(QLatin1String("libQt6Widgets")), qPrintable(needed));
    QVERIFY2(!needed.contains(QLatin1String("libQt6PrintSupport")), qPrintable(needed));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
