/*
 * Checks that Preferences gives a valid loan period and search mode whatever its INI file holds,
 * and that values set through one instance are read by the next one on the same path.
 * storedValues() writes raw bytes and reads them through a const object, while
 * keptAcrossInstances() goes through the setters and sync().
 */
#include "store/Preferences.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestPreferences : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedValues_data();
    void storedValues();
    void keptAcrossInstances();
};

// What a preferences file holds, written by hand or by an older program, reads as a valid value.
void TestPreferences::storedValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("mode");

    const int start = int(Preferences::SearchMode::Start);
    // A null QByteArray stands for no file at all, and both defaults are expected: 30 days and
    // Start.
    QTest::newRow("no file") << QByteArray() << 30 << start;
    QTest::newRow("set") << QByteArray("[prets]\nduree_jours=14\n[recherche]\nmode=contient\n") << 14
                         << int(Preferences::SearchMode::Contains);
    QTest::newRow("exacte") << QByteArray("[recherche]\nmode=exacte\n") << 30 << int(Preferences::SearchMode::Exact);
    QTest::newRow("zero days") << QByteArray("[prets]\nduree_jours=0\n") << 30 << start;
    QTest::newRow("negative") << QByteArray("[prets]\nduree_jours=-5\n") << 30 << start;
    // A stored value out of range gives the default of 30, not the nearest limit, unlike the
    // setter tested in keptAcrossInstances().
    QTest::newRow("too long") << QByteArray("[prets]\nduree_jours=99999\n") << 30 << start;
    QTest::newRow("not a number") << QByteArray("[prets]\nduree_jours=trente\n") << 30 << start;
    QTest::newRow("unknown mode") << QByteArray("[recherche]\nmode=floue\n") << 30 << start;
}

void TestPreferences::storedValues()
{
    QFETCH(QByteArray, file);
    QFETCH(int, period);
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.ini"));
    // isNull() and not isEmpty(), so that a row could also ask for an existing file of 0 bytes.
    if (!file.isNull()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    const Preferences preferences(path);
    QCOMPARE(preferences.loanPeriodDays(), period);
    QCOMPARE(int(preferences.searchMode()), mode);
}

void TestPreferences::keptAcrossInstances()
{
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so sync() can succeed only if it gets created on the
    // way.
    const QString path = dir.filePath(QStringLiteral("sub/preferences.ini"));
    {
        Preferences preferences(path);
        preferences.setLoanPeriodDays(21);
        preferences.setSearchMode(Preferences::SearchMode::Exact);
        preferences.setText(QStringLiteral("import/dossier"), QStringLiteral("/home/é/livres"));
        QVERIFY(preferences.sync());
    }
    Preferences again(path);
    QCOMPARE(again.loanPeriodDays(), 21);
    QCOMPARE(again.searchMode(), Preferences::SearchMode::Exact);
    QCOMPARE(again.text(QStringLiteral("import/dossier")), QStringLiteral("/home/é/livres"));
    // Values outside the range are brought into it when set.
    again.setLoanPeriodDays(0);
    // 0 becomes the minimum and 100000 the maximum, where the same numbers read from a file would
    // be dropped for the default.
    QCOMPARE(again.loanPeriodDays(), Preferences::minLoanPeriodDays);
    again.setLoanPeriodDays(100000);
    QCOMPARE(again.loanPeriodDays(), Preferences::maxLoanPeriodDays);
}

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
