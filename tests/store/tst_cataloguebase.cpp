/*
 * Runs CatalogueBase against SQLite files whose paths come from TestCatalogue, from creation and
 * version reading to the upgrade, opening, connection numbers and names. The helpers tables() and
 * donnees() read a file back through their own read-only connection, so a test can compare what
 * reached the disk with what the object reports. Where a test prepares a file by hand, it lets go
 * of its connection before CatalogueBase opens the path. A slot with a _data twin runs once per
 * row of that twin.
 */
#include "store/CatalogueBase.h"
#include "support/TestCatalogue.h"

#include <QFile>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

// Sorted by name, so expected lists are written alphabetically. SQLite's own sqlite_sequence has
// type 'table' too, so a column declared AUTOINCREMENT would add a name here and break an exact
// comparison.
QStringList tables(const QString& path)
{
    // Read-only mode makes the constructor throw on an absent file, where a creating mode would
    // leave a new empty one behind.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
    QStringList names;
    while (query.executeStep())
        names << QString::fromStdString(query.getColumn(0).getString());
    return names;
}

// Every donnees row as "ref|texte|num|info", NULL shown as "NULL".
QStringList donnees(const QString& path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    // Rows added without an explicit rowid come back in the order of their insertion, which lets a
    // test see a row appended twice.
    SQLite::Statement query(db, "SELECT ref, texte, num, info FROM donnees ORDER BY rowid");
    QStringList rows;
    while (query.executeStep()) {
        QStringList cells;
        // NULL is tested before the text is taken, as getString() would give an empty string for
        // it, the same as for ''. Integers arrive as their text, so a version 2 marker reads
        // "0|NULL|2|Version base".
        for (int i = 0; i < 4; ++i)
            cells << (query.getColumn(i).isNull() ? QStringLiteral("NULL")
                                                  : QString::fromStdString(query.getColumn(i).getString()));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// SQLite takes the single-quoted words as identifiers here. No column has a constraint, so ref may
// repeat and texte may stay NULL.
const std::string createDonnees = "CREATE  TABLE 'main'.'donnees' ('ref' INTEGER, 'texte' TEXT, 'num' INTEGER, 'info' TEXT)";
// id stands for the rowid, so an insert that names titre alone still gets a number.
const std::string createLivres = "CREATE TABLE livres (titre TEXT, id INTEGER PRIMARY KEY)";

} // namespace

class TestCatalogueBase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newBaseHoldsTheSchemaOnly();
    void creatingOverACatalogueKeepsItsData();
    void creationFailsWhereNoFileCanBeMade();
    void version_data();
    void version();
    void upgrade_data();
    void upgrade();
    void failedUpgradeLeavesTheBaseAsItWas();
    void openingNeverCreatesAFile();
    void connectionNumbers();
    void baseName_data();
    void baseName();
};

void TestCatalogueBase::newBaseHoldsTheSchemaOnly()
{
    TestCatalogue catalogue;
    const QString path = catalogue.create();
    QCOMPARE(tables(path), (QStringList{"auteur", "categories", "donnees", "editeur", "livres", "pret", "rangement",
                                        "souscategorie"}));
    // The marker row is what the version is read from: its num of 2 gives version() 2 and the line
    // "2.00" below.
    QCOMPARE(donnees(path), QStringList{"0|NULL|2|Version base"});
    // With donnees, these seven make up the eight tables listed above; they must exist and hold
    // nothing.
    for (const char* table : {"auteur", "categories", "editeur", "livres", "pret", "rangement", "souscategorie"})
        QCOMPARE(TestCatalogue::count(path, std::string("SELECT count(*) FROM ") + table), 0);

    CatalogueBase base;
    base.open(path);
    QVERIFY(base.isOpen());
    QCOMPARE(base.version(), 2);
    QCOMPARE(base.versionLine(), QStringLiteral("version de la base: 2.00"));
}

void TestCatalogueBase::creatingOverACatalogueKeepsItsData()
{
    TestCatalogue catalogue;
    const QString path = catalogue.create(QStringLiteral("romans"), {"INSERT INTO livres (titre) VALUES ('DUNE')"});
    QVERIFY(CatalogueBase::create(path));
    QCOMPARE(TestCatalogue::count(path, "SELECT count(*) FROM livres WHERE titre='DUNE'"), 1);
    // A second create() leaves the tables alone but appends its marker again, hence two identical
    // rows. Code that reads the version has to cope with the duplicate.
    QCOMPARE(donnees(path), (QStringList{"0|NULL|2|Version base", "0|NULL|2|Version base"}));
}

void TestCatalogueBase::creationFailsWhereNoFileCanBeMade()
{
    TestCatalogue catalogue;
    // SQLite can make the file but not the folder leading to it, so create() has to report false.
    QVERIFY(!CatalogueBase::create(catalogue.file(QStringLiteral("missing-folder/new.ovd"))));
    // A folder at the path cannot become a base file.
    QVERIFY(QDir(catalogue.dir()).mkdir(QStringLiteral("folder.ovd")));
    QVERIFY(!CatalogueBase::create(catalogue.file(QStringLiteral("folder.ovd"))));
}

// Two different cases give version 0: without a readable donnees the line says "Inconnue", while a
// donnees without rows gives "0.00".
void TestCatalogueBase::version_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("line");
    QTest::newRow("version 2") << "v2" << 2 << "version de la base: 2.00";
    QTest::newRow("version 1") << "v1" << 1 << "version de la base: 1.00";
    QTest::newRow("version 0, no donnees") << "v0" << 0 << "version de la base: Inconnue";
    QTest::newRow("empty donnees") << "empty" << 0 << "version de la base: 0.00";
    QTest::newRow("other SQLite file") << "other" << 0 << "version de la base: Inconnue";
    QTest::newRow("text file") << "text" << 0 << "version de la base: Inconnue";
    // No branch of version() handles this kind, so the path stays as it is, with no file behind
    // it.
    QTest::newRow("missing file") << "missing" << 0 << "version de la base: Inconnue";
    QTest::newRow("empty path") << "" << 0 << "version de la base: Inconnue";
}

void TestCatalogueBase::version()
{
    QFETCH(QString, kind);
    QFETCH(int, version);
    QFETCH(QString, line);
    TestCatalogue catalogue;
    QString path = catalogue.file(QStringLiteral("base.ovd"));
    // Captures path by reference and closes its connection on return, so the statements are in the
    // file before CatalogueBase opens it.
    auto sqliteFile = [&](std::initializer_list<std::string> statements) {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        for (const std::string& statement : statements)
            db.exec(statement);
    };
    if (kind == QLatin1String("v2")) {
        path = catalogue.create(QStringLiteral("base"));
    } else if (kind == QLatin1String("v1")) {
        sqliteFile({createLivres, createDonnees,
                    "INSERT INTO 'main'.'donnees' ('ref','num','info') VALUES (0,1,'Version base')"});
    } else if (kind == QLatin1String("v0")) {
        sqliteFile({createLivres});
    } else if (kind == QLatin1String("empty")) {
        sqliteFile({createLivres, createDonnees});
    } else if (kind == QLatin1String("other")) {
        sqliteFile({"CREATE TABLE notes (texte TEXT)"});
    } else if (kind == QLatin1String("text")) {
        // The QFile is closed, and its text flushed, when this branch ends, ahead of base.open().
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is not a catalogue base, only some text in a file\n");
    } else if (kind.isEmpty()) {
        path.clear();
    }

    CatalogueBase base;
    // The outcome is left unchecked because several rows cannot be opened as a catalogue;
    // version() and versionLine() must still answer for them.
    base.open(path);
    QCOMPARE(base.version(), version);
    QCOMPARE(base.versionLine(), line);
}

void TestCatalogueBase::upgrade_data()
{
    QTest::addColumn<bool>("withDonnees");
    QTest::addColumn<int>("startNum"); // -1: donnees without rows
    QTest::addColumn<QStringList>("rowsAfter");
    QTest::newRow("from version 0") << false << 0 << QStringList{"0|NULL|2|Version base"};
    QTest::newRow("from an empty donnees") << true << -1 << QStringList{"0|NULL|2|Version base"};
    // The expected list has one row, not two: the version 1 marker is changed in place, whereas
    // the rows above need a new one.
    QTest::newRow("from version 1") << true << 1 << QStringList{"0|NULL|2|Version base"};
}

void TestCatalogueBase::upgrade()
{
    QFETCH(bool, withDonnees);
    QFETCH(int, startNum);
    QFETCH(QStringList, rowsAfter);
    TestCatalogue catalogue;
    const QString path = catalogue.file(QStringLiteral("old.ovd"));
    {
        // The inner block ends this connection before the upgrade, which needs to write to the
        // same file.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(createLivres);
        db.exec("INSERT INTO livres (titre) VALUES ('GERMINAL')");
        if (withDonnees)
            db.exec(createDonnees);
        // With startNum 1 this inserts (0, 1, 'Version base'); with -1 the table stays empty.
        // Without donnees there is nothing to insert into, whatever startNum is.
        if (startNum >= 0 && withDonnees)
            db.exec("INSERT INTO donnees (ref, num, info) VALUES (0, " + std::to_string(startNum) + ", 'Version base')");
    }
    CatalogueBase base;
    base.open(path);
    QVERIFY(base.upgradeToVersion2());
    // The version is checked three times: on the upgraded object, in the file once closed, and
    // after a reopening, so a number merely kept in memory would not pass.
    QCOMPARE(base.version(), 2);
    QCOMPARE(base.versionLine(), QStringLiteral("version de la base: 2.00"));
    base.close();

    // The prepared file had no pret table, so finding it shows that the upgrade adds tables as
    // well as the marker.
    QVERIFY(tables(path).contains(QStringLiteral("pret")));
    QCOMPARE(donnees(path), rowsAfter);
    QCOMPARE(TestCatalogue::count(path, "SELECT count(*) FROM livres WHERE titre='GERMINAL'"), 1);
    base.open(path);
    QCOMPARE(base.version(), 2);
}

void TestCatalogueBase::failedUpgradeLeavesTheBaseAsItWas()
{
    TestCatalogue catalogue;
    const QString path = catalogue.file(QStringLiteral("old.ovd"));
    {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(createLivres);
        db.exec(createDonnees);
        db.exec("INSERT INTO donnees (ref, num, info) VALUES (0, 1, 'Version base')");
        // RAISE(ABORT) makes an UPDATE of donnees fail, which stops the upgrade at the marker row.
        // Reading, and the insert just above, are not affected by it.
        db.exec("CREATE TRIGGER refuse BEFORE UPDATE ON donnees BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    CatalogueBase base;
    base.open(path);
    QVERIFY(!base.upgradeToVersion2());
    QCOMPARE(base.version(), 1);
    base.close();
    // No new table may remain after the refusal: a base with pret but a marker of 1 would be half
    // upgraded.
    QVERIFY(!tables(path).contains(QStringLiteral("pret")));
    QCOMPARE(donnees(path), QStringList{"0|NULL|1|Version base"});
}

void TestCatalogueBase::openingNeverCreatesAFile()
{
    TestCatalogue catalogue;
    const QString path = catalogue.file(QStringLiteral("absent.ovd"));
    CatalogueBase base;
    base.open(path);
    QVERIFY(!base.isOpen());
    QVERIFY(!QFile::exists(path));
    // The name comes from the path asked for, even though nothing was opened.
    QCOMPARE(base.name(), QStringLiteral("absent"));
    // Without a connection exec() returns false and scalar() an empty optional; neither throws.
    QVERIFY(!base.exec("CREATE TABLE x (a)"));
    QVERIFY(!base.scalar("SELECT count(*) FROM livres").has_value());

    // Reopening replaces the connection.
    const QString real = catalogue.create(QStringLiteral("real"));
    base.open(real);
    QVERIFY(base.isOpen());
    base.open(real);
    QVERIFY(base.isOpen());
    // An optional holding 0 is a real count of an empty table, distinct from the empty optional
    // that a failed query gives.
    QCOMPARE(base.scalar("SELECT count(*) FROM livres"), std::optional<long long>(0));
}

// What the program remembers about a connection (the due dates it swept) is kept under its number: a reopening of
// the same file is a new connection, a failed or cancelled opening keeps the one in use.
void TestCatalogueBase::connectionNumbers()
{
    TestCatalogue catalogue;
    const QString path = catalogue.create(QStringLiteral("numbers"));
    CatalogueBase base;
    // 0 means no connection, both before the first opening and after close().
    QCOMPARE(base.connectionNumber(), quint64(0));
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    const quint64 first = base.connectionNumber();
    QVERIFY(first != 0);
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    const quint64 second = base.connectionNumber();
    QVERIFY(second != 0 && second != first);

    QCOMPARE(base.beginOpening(catalogue.file(QStringLiteral("absent.ovd"))), CatalogueBase::OpenOutcome::Missing);
    QCOMPARE(base.connectionNumber(), second);
    // beginOpening() takes up the new connection at once, with a number of its own, and
    // cancelOpening() brings back the former one with the number it had.
    QCOMPARE(base.beginOpening(path), CatalogueBase::OpenOutcome::Opened);
    const quint64 third = base.connectionNumber();
    QVERIFY(third != 0 && third != first && third != second);
    base.cancelOpening();
    QCOMPARE(base.connectionNumber(), second);

    base.close();
    QCOMPARE(base.connectionNumber(), quint64(0));
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    // A number is not handed out again, not even the third, whose opening was cancelled; otherwise
    // something remembered under it would be applied to a different connection.
    QVERIFY(base.connectionNumber() != first && base.connectionNumber() != second &&
            base.connectionNumber() != third);
}

void TestCatalogueBase::baseName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("with extension") << "/data/Romans.ovd" << "Romans";
    QTest::newRow("without extension") << "/data/Romans" << "Romans";
    // Just the last extension goes: "ma.ovd.ovd" gives "ma.ovd".
    QTest::newRow("two dots") << "/data/ma.ovd.ovd" << "ma.ovd";
    QTest::newRow("relative") << "Romans.ovd" << "Romans";
    QTest::newRow("empty") << "" << "";
}

void TestCatalogueBase::baseName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(CatalogueBase::baseNameOf(path), name);
}

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCatalogueBase)
#include "tst_cataloguebase.moc"
