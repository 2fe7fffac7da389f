/*
 * Runs the copying, checking, rotating, restoring and renaming of catalogue copies against real
 * SQLite files, under a clock set by hand so that days and file names are known in advance. Each
 * test builds its own catalogue folder, acts on it through Backups directly or through
 * AutomaticCopies tied to a base's writes, then compares rows, raw bytes and folder listings. In
 * the background tests prepare starts a copy ahead of time, and the day's first write either
 * adopts it or makes another. Cases that differ only in their input are rows of a data slot.
 */
#include "backup/AutomaticCopies.h"
#include "backup/BaseCheck.h"
#include "backup/Backups.h"
#include "store/BasesFolder.h"
#include "store/CatalogueBase.h"
#include "support/TestCatalogue.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <csignal>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <sys/resource.h>

namespace {

using namespace Qt::StringLiterals;

// A small catalogue with a row in every table, a cover and a NULL.
QString fillBase(TestCatalogue& catalogue, const QString& name = u"Romans"_s)
{
    // Rows that others refer to go in first. Later tests count on exactly one book and one loan,
    // with book id 1 taken, so the books they add start at 2. The 70000-byte cover is larger than
    // the biggest SQLite page (65536), so it always spills onto overflow pages that a copy has to
    // carry too.
    return catalogue.create(name, {
        "INSERT INTO auteur (nom, prenom, id, image) VALUES ('Hugo', 'Victor', 1, x'89504e47')",
        "INSERT INTO editeur (nomediteur, id) VALUES ('Hetzel', 1)",
        "INSERT INTO categories VALUES (10, 'Romans')",
        "INSERT INTO souscategorie VALUES (1010, 'XIXe', 10, 10)",
        "INSERT INTO rangement VALUES (1, 'Salon')",
        "INSERT INTO livres (titre, auteur, edition, id, image, souscategorie, classement, coauteur, note) "
        "VALUES ('Les Misérables', 1, 1, 1, zeroblob(70000), 1010, 1, 0, NULL)",
        "INSERT INTO pret VALUES (1, 1, 'Marie', 1400000000, NULL, 1400000000)",
    });
}

// Every table of the file, row by row, as text: two files with the same dump hold the same rows.
QStringList dump(const QString& path)
{
    // Opened read-only, so that taking a dump cannot change the file being compared.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    QStringList lines;
    QStringList tables;
    SQLite::Statement names(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
    while (names.executeStep())
        tables << QString::fromStdString(names.getColumn(0).getString());
    for (const QString& table : tables) {
        // Without an order SQLite may return rows as it likes; rowid gives two files with the same
        // rows the same sequence. The quotes let any plain table name through.
        SQLite::Statement rows(db, "SELECT * FROM \"" + table.toStdString() + "\" ORDER BY rowid");
        while (rows.executeStep()) {
            QString line = table;
            // Each value is read as bytes and written in hex, so covers and text go through the
            // same path: 'Hugo' becomes 4875676f, the number 10 becomes 3130 (its digits as text),
            // and a NULL leaves the field empty.
            for (int c = 0; c < rows.getColumnCount(); ++c)
                line += u'|' + QString::fromLatin1(QByteArray(static_cast<const char*>(rows.getColumn(c).getBlob()),
                                                              rows.getColumn(c).getBytes())
                                                       .toHex());
            lines << line;
        }
    }
    return lines;
}

// Looks at one folder only, hidden files included, so a leftover with a dotted name would show.
// QDir sorts without regard to case by default, hence "copies.ini" before "Romans …" in the
// expected lists.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Two paths with the same inode on one file system are the same file, which tells a file moved
// into place from one written anew. Gives 0 when the path cannot be read.
ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Every file under folder, hidden ones and those of its subfolders included.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    // The iterator promises no order, hence the sort below. Paths are kept relative to folder, so
    // a file in a subfolder reads like ".en-cours/Romans…"; a folder that does not exist gives an
    // empty list.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // This sort is case-sensitive, unlike the one in filesIn: "Romans …" comes before "copies.ini"
    // here.
    files.sort();
    return files;
}

// Five seconds past twelve, so that the seconds must show up in the names: "Romans 2026-12-18
// 12-00-05.ovd".
const QDateTime noon(QDate(2026, 12, 18), QTime(12, 0, 5));

} // namespace

// Qt Test calls the private slots in the order they are declared. A slot ending in _data is not a
// test itself: it supplies the rows for the slot with the same name without the ending, which runs
// once for each row.
class TestBackups : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copyHoldsEveryRowAndIsNamedByTheClock();
    void copiesOfTheSameSecondNeverOverwrite();
    void check_data();
    void check();
    void rotationKeepsTheTenNewestAutomaticCopies();
    void restoreAndItsUndo();
    void restoreRefusesABadCopy_data();
    void restoreRefusesABadCopy();
    void failedCopyLeavesNothing_data();
    void failedCopyLeavesNothing();
    void unwritableFolderFallsBack();
    void automaticCopyAtTheFirstWriteOfADay();
    void backgroundCopyAtTheFirstWrite_data();
    void backgroundCopyAtTheFirstWrite();
    void stoppedBackgroundCopyLeavesNothing_data();
    void stoppedBackgroundCopyLeavesNothing();
    void lockedBaseWaitsOnceForCopyAndWrite_data();
    void upgradeCopyServesAsTheDaysCopy_data();
    void upgradeCopyServesAsTheDaysCopy();
    void copiesFollowARenamedBase();
    void lockedBaseWaitsOnceForCopyAndWrite();
};

// Checks one copy on demand from all sides: its name, its rows, its soundness, what is left in the
// folder and how it is listed, and that the source stays the same byte for byte.
void TestBackups::copyHoldsEveryRowAndIsNamedByTheClock()
{
    TestCatalogue catalogue;
    const QString base = fillBase(catalogue);
    const QByteArray before = TestCatalogue::bytes(base);
    FixedClock clock(noon);
    const Backups backups(clock, catalogue.file(u"fallback"_s));

    // Starting at -1 makes the test fail if no report with a known total arrives, since lastTotal
    // must end above 0.
    qint64 lastDone = -1, lastTotal = -1;
    // Keeps the last report whose total is known; reports with a total of 0 are passed over.
    // Returning true lets the copy go on, false would cancel it.
    const Backups::Outcome outcome = backups.copy(base, Backups::Kind::OnDemand, QString(), [&](qint64 d, qint64 t) {
        if (t > 0) {
            lastDone = d;
            lastTotal = t;
        }
        return true;
    });
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    QCOMPARE(outcome.path, catalogue.file(u"sauvegardes/Romans 2026-12-18 12-00-05.ovd"_s));
    QCOMPARE(dump(outcome.path), dump(base));
    QVERIFY(lastTotal > 0);
    // The last report must reach the total, so a progress display ends full rather than just short
    // of it.
    QCOMPARE(lastDone, lastTotal);
    QVERIFY(BaseChecks::check(outcome.path).sound());
    QCOMPARE(TestCatalogue::bytes(base), before);
    // Only the copy and the side file of kinds: no partial file left.
    QCOMPARE(filesIn(catalogue.file(u"sauvegardes"_s)),
             (QStringList{u"copies.ini"_s, u"Romans 2026-12-18 12-00-05.ovd"_s}));
    // The bases list shows the base alone.
    const QList<BaseEntry> bases = BasesFolder::list(catalogue.dir() + u'/');
    QCOMPARE(bases.size(), 1);
    QCOMPARE(bases.first().name, u"Romans"_s);

    const QList<Backups::Copy> copies = backups.list(base);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies.first().kind, Backups::Kind::OnDemand);
    // The time listed is the fixed clock's, so it cannot be the modification time the file system
    // gave the file.
    QCOMPARE(copies.first().made, noon);
}

// Makes two copies of one base within the same second of the fixed clock, with a change in
// between, so that the contents show whether the second replaced the first.
void TestBackups::copiesOfTheSameSecondNeverOverwrite()
{
    TestCatalogue catalogue;
    const QString base = fillBase(catalogue);
    // Another base whose name starts like this one: its copies are not this base's.
    const QString other = fillBase(catalogue, u"Romans 2"_s);
    FixedClock clock(noon);
    const Backups backups(clock, catalogue.file(u"fallback"_s));
    const QString first = backups.copy(base, Backups::Kind::BeforeUpgrade).path;
    // The loan is the marker: the first copy must still hold 1 and the second 0.
    TestCatalogue::run(base, {"DELETE FROM pret"});
    const Backups::Outcome second = backups.copy(base, Backups::Kind::Automatic);
    // Made in the same second as well; if the listing matched by the start of the name alone, this
    // copy would turn up among those of "Romans" and the count below would be 3.
    QVERIFY(backups.copy(other, Backups::Kind::Automatic).ok);
    QVERIFY2(second.ok, qPrintable(second.message));
    // The plain name is taken, so a number is added before the extension instead of overwriting.
    QCOMPARE(QFileInfo(second.path).fileName(), u"Romans 2026-12-18 12-00-05 (2).ovd"_s);
    QCOMPARE(TestCatalogue::count(first, "SELECT count(*) FROM pret"), 1);
    QCOMPARE(TestCatalogue::count(second.path, "SELECT count(*) FROM pret"), 0);
    const QList<Backups::Copy> copies = backups.list(base);
    QCOMPARE(copies.size(), 2);
    // The list runs from newest to oldest, and within the same second the higher number counts as
    // newer: " (2)" comes before the plain name.
    QCOMPARE(copies[0].path, second.path);
    QCOMPARE(copies[0].kind, Backups::Kind::Automatic);
    QCOMPARE(copies[1].kind, Backups::Kind::BeforeUpgrade);
}

// A row gives either raw bytes or SQL to run on a fresh catalogue. The problem text is compared by
// its start only, and an empty one means the file must be found sound.
void TestBackups::check_data()
{
    QTest::addColumn<QByteArray>("content"); // raw file content, or empty for a catalogue made by SQL
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("problem"); // start of the first problem; empty when sound
    QTest::addColumn<int>("version");

    QTest::newRow("sound version 2") << QByteArray() << QStringList() << QString() << 2;
    // The table "pret" is required from version 2 on: without it a version 1 base is sound, while
    // the same drop at version 2 is a problem in a row below.
    QTest::newRow("sound version 1")
        << QByteArray() << QStringList{u"DROP TABLE pret"_s, u"UPDATE donnees SET num = 1"_s} << QString() << 1;
    // Without the table "donnees" there is no number to read, and the base counts as version 0
    // rather than as damaged.
    QTest::newRow("version 0 without donnees")
        << QByteArray() << QStringList{u"DROP TABLE pret"_s, u"DROP TABLE donnees"_s} << QString() << 0;
    // The version found is still reported although it is refused, so the expected value is 3 and
    // not -1.
    QTest::newRow("newer version") << QByteArray() << QStringList{u"UPDATE donnees SET num = 3"_s}
                                   << u"La base est en version 3, plus récente que ce programme (version 2 au plus)."_s
                                   << 3;
    QTest::newRow("version 2 without loans") << QByteArray() << QStringList{u"DROP TABLE pret"_s}
                                             << u"La table « pret » manque."_s << 2;
    QTest::newRow("missing column")
        << QByteArray() << QStringList{u"ALTER TABLE livres DROP COLUMN coauteur"_s}
        << u"La colonne « coauteur » manque dans la table « livres »."_s << 2;
    // Dropping "livres" makes the file stop counting as a catalogue at all, and the version
    // becomes -1 for unknown.
    QTest::newRow("foreign SQLite file")
        << QByteArray() << QStringList{u"DROP TABLE livres"_s}
        << u"Le fichier « test.ovd » est une base SQLite mais pas une base de catalogue : la table « livres » manque."_s
        << -1;
    // 25 bytes repeated 200 times make 5000, well past SQLite's 100-byte header, so the file is
    // refused for what it holds and not for being short.
    QTest::newRow("not SQLite") << QByteArray("Ceci n'est pas une base.\n").repeated(200) << QStringList()
                                << u"Le fichier « test.ovd » n'est pas une base SQLite."_s << -1;
    // QByteArray("") is empty but not null, which is what sends this row down the raw file path.
    // SQLite takes a file of zero bytes for an empty database, hence the message about a base that
    // is no catalogue.
    QTest::newRow("zero bytes") << QByteArray("") << QStringList()
                                << u"Le fichier « test.ovd » est une base SQLite mais pas une base de catalogue"_s
                                << -1;
}

void TestBackups::check()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, statements);
    QFETCH(QString, problem);
    QFETCH(int, version);
    TestCatalogue catalogue;
    QString path = catalogue.file(u"test.ovd"_s);
    // isNull and not isEmpty: the row with zero bytes has empty content too, and would otherwise
    // be turned into a sound catalogue.
    if (content.isNull()) {
        path = catalogue.create(u"test"_s);
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        for (const QString& statement : statements)
            db.exec(statement.toStdString());
    } else {
        // The file is closed, and its content flushed, when this block ends; the check afterwards
        // reads it from disk.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Taken once the file has its final content, so the comparison at the end shows that checking
    // changed nothing.
    const QByteArray before = TestCatalogue::bytes(path);
    const BaseCheck result = BaseChecks::check(path);
    if (problem.isEmpty())
        QVERIFY2(result.sound(), qPrintable(result.problems.join(u'\n')));
    else
        QVERIFY2(!result.sound() && result.problems.first().startsWith(problem),
                 qPrintable(result.problems.join(u'\n')));
    QCOMPARE(result.version, version);
    QCOMPARE(TestCatalogue::bytes(path), before);
}

// Only automatic copies are subject to rotation. One copy before an upgrade, one on demand and
// twelve automatic ones make 14; rotating removes the two oldest automatic ones and leaves 12.
void TestBackups::rotationKeepsTheTenNewestAutomaticCopies()
{
    TestCatalogue catalogue;
    const QString base = fillBase(catalogue);
    FixedClock clock(noon);
    const Backups backups(clock, catalogue.file(u"fallback"_s));
    QStringList automatic;
    QVERIFY(backups.copy(base, Backups::Kind::BeforeUpgrade).ok);
    for (int day = 1; day <= 12; ++day) {
        // A day's step for each copy gives them different dates, so "newest" is decided by the
        // clock and not by a number in the name.
        clock.set(noon.addDays(day));
        automatic << backups.copy(base, Backups::Kind::Automatic).path;
        if (day == 3)
            QVERIFY(backups.copy(base, Backups::Kind::OnDemand, QString()).ok);
    }
    QVERIFY(backups.hasAutomaticCopyOn(base, noon.addDays(12).date()));
    QVERIFY(!backups.hasAutomaticCopyOn(base, noon.addDays(13).date()));
    // The removed copies come back newest first: day 2 (index 1), then day 1 (index 0).
    QCOMPARE(backups.rotate(base), (QStringList{automatic[1], automatic[0]}));
    QStringList left;
    // The list is newest first, so prepending turns it round to match automatic, which was filled
    // oldest first.
    for (const Backups::Copy& copy : backups.list(base))
        if (copy.kind == Backups::Kind::Automatic)
            left.prepend(copy.path);
    QCOMPARE(left, automatic.mid(2));
    QCOMPARE(backups.list(base).size(), 12);
    // With ten automatic copies left, a second rotation has nothing to remove.
    QVERIFY(backups.rotate(base).isEmpty());
}

// Restoring first saves the present state as a copy of its own, and undoing is simply a second
// restore from that copy. The dumps taken before and after the change tell which state the base
// holds.
void TestBackups::restoreAndItsUndo()
{
    TestCatalogue catalogue;
    const QString base = fillBase(catalogue);
    FixedClock clock(noon);
    const Backups backups(clock, catalogue.file(u"fallback"_s));
    const Backups::Outcome saved = backups.copy(base, Backups::Kind::OnDemand);
    QVERIFY(saved.ok);
    const QStringList original = dump(base);
    TestCatalogue::run(base, {"INSERT INTO livres (titre, id) VALUES ('Notre-Dame de Paris', 2)", "DELETE FROM pret"});
    const QStringList changed = dump(base);

    // A minute later, so the copy of the replaced state gets its own name, 12-01-05, which the
    // message below quotes.
    clock.set(noon.addSecs(60));
    const Backups::RestoreOutcome restored = backups.restore(base, saved.path);
    QVERIFY2(restored.ok, qPrintable(restored.message));
    QCOMPARE(dump(base), original);
    QCOMPARE(restored.message,
             u"La base « Romans » a été remplacée par la copie « Romans 2026-12-18 12-00-05.ovd ».\rSon état d'avant "
             u"est gardé dans la copie « Romans 2026-12-18 12-01-05.ovd » : restaurez celle-ci pour annuler."_s);
    // The newest copy is the one made by the restore itself, marked with its own kind.
    QCOMPARE(backups.list(base).first().kind, Backups::Kind::BeforeRestore);

    clock.set(noon.addSecs(120));
    const Backups::RestoreOutcome undone = backups.restore(base, restored.undoCopy);
    QVERIFY2(undone.ok, qPrintable(undone.message));
    // Back to the changed state: two books and no loan.
    QCOMPARE(dump(base), changed);
    QVERIFY(BaseChecks::check(base).sound());
}

// A damage text is SQL run on the copy; an empty one means its bytes are overwritten instead.
void TestBackups::restoreRefusesABadCopy_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::newRow("newer version") << u"UPDATE donnees SET num = 3"_s
                                   << u"La copie « Romans 2026-12-18 12-00-05.ovd » ne peut pas être restaurée : La "
                                      u"base est en version 3, plus récente que ce programme (version 2 au plus)."_s;
    QTest::newRow("not a catalogue") << u"DROP TABLE livres"_s
                                     << u"La copie « Romans 2026-12-18 12-00-05.ovd » ne peut pas être restaurée : Le "
                                        u"fichier « Romans 2026-12-18 12-00-05.ovd » est une base SQLite mais pas une "
                                        u"base de catalogue : la table « livres » manque."_s;
    // Only the opening is given, as the test compares the start of the message and the rest
    // depends on what is found wrong in the file.
    QTest::newRow("damaged file") << QString()
                                  << u"La copie « Romans 2026-12-18 12-00-05.ovd » ne peut pas être restaurée : "_s;
}

// A copy has to pass the check before anything happens to the base: a refusal leaves the base
// unchanged byte for byte and adds no copy to the list.
void TestBackups::restoreRefusesABadCopy()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    TestCatalogue catalogue;
    const QString base = fillBase(catalogue);
    FixedClock clock(noon);
    const Backups backups(clock, catalogue.file(u"fallback"_s));
    const QString copy = backups.copy(base, Backups::Kind::OnDemand).path;
    if (damage.isEmpty()) {
        // Pages after the first overwritten: the header still says SQLite.
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(4096));
        file.write(QByteArray(8192, '\x5a'));
    } else {
        // The block ends before the restore, so this connection is closed and its change is in the
        // file by then.
        SQLite::Database db(copy.toStdString(), SQLite::OPEN_READWRITE);
        db.exec(damage.toStdString());
    }
    const QByteArray before = TestCatalogue::bytes(base);
    clock.set(noon.addSecs(60));
    const Backups::RestoreOutcome outcome = backups.restore(base, copy);
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.message.startsWith(message), qPrintable(outcome.message));
    QCOMPARE(TestCatalogue::bytes(base), before);
    // No copy of the current state is made for a refused restore.
    QCOMPARE(backups.list(base).size(), 1);
}

// The first column picks how the copy is made to fail. Cancelling has a message of its own, and
// the other rows share the opening that names the base.
void TestBackups::failedCopyLeavesNothing_data()
{
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("message");
    QTest::newRow("read-only folder") << u"read-only"_s
                                      << u"La copie de sécurité de « Romans.ovd » n'a pas été faite : le dossier des "
                                         u"copies ne peut pas être écrit."_s;
    QTest::newRow("locked base") << u"locked"_s
                                 << u"La copie de sécurité de « Romans.ovd » n'a pas été faite : la base est occupée "
                                    u"par un autre programme."_s;
    QTest::newRow("file size limit") << u"full"_s
                                     << u"La copie de sécurité de « Romans.ovd » n'a pas été faite : "_s;
    QTest::newRow("cancelled") << u"cancel"_s << u"La copie de sécurité a été annulée ; rien n'a été gardé."_s;
}

// Whatever stops a copy, the outcome must say so, the folder must be empty, hidden files included,
// and the base must be unchanged. Only cancelling may set the cancelled flag.
void TestBackups::failedCopyLeavesNothing()
{
    QFETCH(QString, bad);
    QFETCH(QString, message);
    TestCatalogue catalogue;
    const QString base = fillBase(catalogue);
    // Enough pages for more than one step.
    TestCatalogue::run(base, {"WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                              "INSERT INTO livres (titre, id, image) SELECT 'Livre', i, zeroblob(20000) FROM n"});
    // Measured after 299 books with covers of 20000 bytes were added, about 6 MB; half of this
    // size serves as the file size limit below.
    const QByteArray before = TestCatalogue::bytes(base);
    FixedClock clock(noon);
    const Backups backups(clock, catalogue.file(u"fallback"_s));
    const QString folder = catalogue.file(u"copies"_s);
    QVERIFY(QDir().mkpath(folder));

    // Declared outside the branches because the lock must last through the copy; the connection
    // lives until reset.
    std::unique_ptr<SQLite::Database> locker;
    rlimit oldLimit{};
    Progress progress;
    if (bad == u"read-only"_s) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // Some users, root above all, write regardless of permissions; the copy would then
        // succeed, so the row is skipped.
        if (QFileInfo(folder).isWritable())
            QSKIP("running as a user who writes everywhere");
    } else if (bad == u"locked"_s) {
        locker = std::make_unique<SQLite::Database>(base.toStdString(), SQLite::OPEN_READWRITE);
        // In SQLite's default journal mode an exclusive transaction keeps other connections from
        // reading too, so the copy cannot even start.
        locker->exec("BEGIN EXCLUSIVE");
    } else if (bad == u"full"_s) {
        // Passing the size limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored, the write fails with an error that the copy can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        rlimit small = oldLimit;
        // Half the size of the base, so the copy gets well under way before it fails. Only the
        // soft limit is lowered: the hard one stays, which allows the old value to be set again.
        small.rlim_cur = static_cast<rlim_t>(before.size() / 2);
        setrlimit(RLIMIT_FSIZE, &small);
    } else {
        // Goes on while the total is unknown (0) or less than half is done: with a total of 1000
        // it continues at 499 and cancels at 500.
        progress = [](qint64 done, qint64 total) { return total == 0 || done < total / 2; };
    }
    const Backups::Outcome outcome = backups.copy(base, Backups::Kind::OnDemand, folder, progress, 200);
    // The limit holds for the whole process, so it is lifted straight after the copy, before
    // anything else writes a file.
    if (bad == u"full"_s)
        setrlimit(RLIMIT_FSIZE, &oldLimit);
    // Dropping the connection ends its transaction and the lock, before the base is read again
    // below.
    locker.reset();
    // Done for all the rows; after the read-only one, nothing in the folder could be removed
    // without it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.cancelled, bad == u"cancel"_s);
    QVERIFY2(outcome.message.startsWith(message), qPrintable(outcome.message));
    QCOMPARE(filesIn(folder), QStringList());
    QCOMPARE(TestCatalogue::bytes(base), before);
}

// Covers both steps of choosing a folder: the usual one blocked, then the fallback blocked as
// well.
void TestBackups::unwritableFolderFallsBack()
{
    TestCatalogue catalogue;
    const QString base = fillBase(catalogue);
    FixedClock clock(noon);
    const QString fallback = catalogue.file(u"fallback"_s);
    const Backups backups(clock, fallback);
    // A file where the folder of copies would go.
    QFile blocker(catalogue.file(u"sauvegardes"_s));
    // A plain file under that name means no folder can be made there, whichever user runs the
    // test, so no case has to be skipped as with permissions.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCOMPARE(backups.folderFor(base), fallback);
    const Backups::Outcome outcome = backups.copy(base, Backups::Kind::Automatic);
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    QCOMPARE(QFileInfo(outcome.path).absolutePath(), fallback);
    // The listing must look in the fallback folder too, and the kind must be found again there.
    QCOMPARE(backups.list(base).first().path, outcome.path);
    QCOMPARE(backups.list(base).first().kind, Backups::Kind::Automatic);

    // Neither folder can be made: a message, nothing written.
    const Backups nowhere(clock, catalogue.file(u"sauvegardes/fallback"_s));
    // This fallback lies below the blocking file, so it cannot be made either.
    const Backups::Outcome refused = nowhere.copy(base, Backups::Kind::OnDemand);
    QVERIFY(!refused.ok);
    QVERIFY2(refused.message.startsWith(u"La copie de sécurité de « Romans.ovd » n'a pas été faite : aucun dossier ne "
                                        u"peut recevoir les copies"_s),
             qPrintable(refused.message));
}

// Follows one base over fourteen days of writes: one copy on each day, taken before the first
// write, with rotation to ten, then a day whose copy already exists and a day when none can be
// made.
void TestBackups::automaticCopyAtTheFirstWriteOfADay()
{
    TestCatalogue catalogue;
    const QString path = fillBase(catalogue);
    FixedClock clock(noon);
    const Backups backups(clock, catalogue.file(u"fallback"_s));
    AutomaticCopies automatic(backups, clock);
    CatalogueBase base;
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    QStringList failures;
    // Called with the base's path ahead of a write. Each call adds its answer, an empty string
    // when there is nothing to tell, so the list grows even when all goes well; that is why it is
    // joined or stripped of empty strings before being checked.
    base.beforeWrite = [&](const QString& p) { failures << automatic.beforeWrite(p); };
    const auto books = [](const QString& file) { return TestCatalogue::count(file, "SELECT count(*) FROM livres"); };

    // Reads make no copy.
    QVERIFY(base.scalar("SELECT count(*) FROM livres"));
    QVERIFY(backups.list(path).isEmpty());
    // Two writes on the same day: the first makes the copy, the second must find it there.
    QVERIFY(base.exec("INSERT INTO livres (titre, id) VALUES ('Quatrevingt-treize', 2)"));
    QVERIFY(base.exec("UPDATE livres SET titre = 'Les Travailleurs de la mer' WHERE id = 2"));
    QList<Backups::Copy> copies = backups.list(path);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies.first().kind, Backups::Kind::Automatic);
    // The copy holds the base as it was before the day's first write.
    QCOMPARE(books(copies.first().path), 1);

    // The next day's first write copies the state the day before left.
    for (int day = 1; day <= 11; ++day) {
        clock.set(noon.addDays(day));
        // Ids run from 3 on day 1 to 13 on day 11. The copy of a day is made before its insert and
        // so holds one book more than the number of the day: 2 on day 1, 12 on day 11.
        QVERIFY(base.exec("INSERT INTO livres (titre, id) VALUES ('Livre', " + std::to_string(day + 2) + ")"));
        // Matches no loan; it is here as a second write of the day, which must not add a copy.
        QVERIFY(base.exec("DELETE FROM pret WHERE pretref = 99"));
    }
    copies = backups.list(path);
    // Twelve copies were made, days 0 to 11, and rotation has removed days 0 and 1; the oldest
    // left is day 2 with 3 books.
    QCOMPARE(copies.size(), Backups::automaticKept);
    QCOMPARE(copies.first().made.date(), noon.addDays(11).date());
    QCOMPARE(books(copies.first().path), 12);
    QCOMPARE(copies.last().made.date(), noon.addDays(2).date());
    QCOMPARE(books(copies.last().path), 3);
    QCOMPARE(failures.join(QString()), QString());

    // A copy made by another program that day counts as the day's copy.
    clock.set(noon.addDays(12));
    QVERIFY(backups.copy(path, Backups::Kind::Automatic).ok);
    QVERIFY(base.exec("DELETE FROM livres WHERE id = 3"));
    // Eleven, one over the number kept: the direct call to copy does not rotate, and the write
    // made no copy of its own that would have.
    QCOMPARE(backups.list(path).size(), Backups::automaticKept + 1);

    // A copy that cannot be made is told once; the write goes on.
    clock.set(noon.addDays(13));
    QVERIFY(QDir(catalogue.file(u"sauvegardes"_s)).removeRecursively());
    // Plain files now stand where both folders would go, so neither can be created.
    QFile(catalogue.file(u"sauvegardes"_s)).open(QIODevice::WriteOnly);
    QFile(catalogue.file(u"fallback"_s)).open(QIODevice::WriteOnly);
    failures.clear();
    QVERIFY(base.exec("DELETE FROM livres WHERE id = 4"));
    QVERIFY(base.exec("DELETE FROM livres WHERE id = 5"));
    // Only real messages are left to count: two writes, one message.
    failures.removeAll(QString());
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().startsWith(u"La copie de sécurité de « Romans.ovd » n'a pas été faite : aucun dossier"_s),
             qPrintable(failures.first()));
    // Thirteen books after day 11, less ids 3, 4 and 5: all three deletes went through, with or
    // without a copy.
    QCOMPARE(books(path), 10);
}

// The prepared copy may serve only if the base has not changed since. When another program wrote,
// a new copy is made at the write and holds 2 books, the original one and the other program's.
void TestBackups::backgroundCopyAtTheFirstWrite_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("kept");  // the background copy itself becomes the day's copy
    QTest::addColumn<int>("copied"); // books in the day's copy
    QTest::newRow("nothing changed") << u""_s << true << 1;
    QTest::newRow("still being made at the write") << u"paused"_s << true << 1;
    QTest::newRow("another program wrote meanwhile") << u"other write"_s << false << 2;
    // The base is locked only during each step of the background copy: another program may write between two.
    QTest::newRow("another program wrote while it was made") << u"paused, other write"_s << false << 2;
}

// Prepares a copy in the background, lets another program write or not, then writes through the
// base and looks at which copy the day ends up with.
void TestBackups::backgroundCopyAtTheFirstWrite()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, kept);
    QFETCH(int, copied);
    TestCatalogue catalogue;
    const QString path = fillBase(catalogue);
    FixedClock clock(noon);
    const Backups backups(clock, catalogue.file(u"fallback"_s));
    AutomaticCopies automatic(backups, clock);
    CatalogueBase base;
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    QStringList failures;
    QList<qint64> waited;
    // The second argument supplies the progress used while a write waits for a copy, the third
    // receives failures.
    automatic.attach(
        base,
        [&] {
            return Progress([&](qint64 done, qint64 total) {
                waited << done << total;
                // The first report lifts the pause. The background copy is held until then, so
                // without this the write would be waiting for a copy that cannot move on.
                automatic.pause(false);
                return true;
            });
        },
        [&](const QString& failure) { failures << failure; });
    const QString folder = catalogue.file(u"sauvegardes"_s);

    // Set before prepare, so that the copy is sure to be held part-way and not already finished
    // when the write comes.
    automatic.pause(meanwhile.contains(u"paused"_s));
    automatic.prepare(path);
    ino_t prepared = 0;
    if (meanwhile.contains(u"paused"_s)) {
        // The copy runs beside the test, so its start is polled for instead of being checked once.
        QTRY_VERIFY(automatic.copying());
    } else {
        automatic.waitForPreparation();
        const QStringList work = filesUnder(folder);
        QCOMPARE(work.size(), 1);
        // Work in progress sits in a hidden subfolder, apart from the finished copies, which is
        // why the listing below is still empty.
        QVERIFY2(work.first().startsWith(u".en-cours/Romans."_s), qPrintable(work.first()));
        // Remembered only when the prepared copy is finished; in the paused rows it stays 0 and
        // the comparison of inodes further down is left out.
        prepared = inodeOf(folder + u'/' + work.first());
    }
    // Preparing writes nothing of a copy yet.
    QVERIFY(backups.list(path).isEmpty());
    if (meanwhile.contains(u"other write"_s))
        TestCatalogue::run(path, {"INSERT INTO livres (titre, id) VALUES ('Claude Gueux', 7)"});

    // This first write settles the day's copy; the second one follows on the same day and must not
    // add another.
    base.write([](SQLite::Database& db) { db.exec("INSERT INTO livres (titre, id) VALUES ('Quatrevingt-treize', 2)"); });
    base.write([](SQLite::Database& db) { db.exec("DELETE FROM livres WHERE id = 2"); });
    QCOMPARE(failures, QStringList());
    const QList<Backups::Copy> copies = backups.list(path);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies.first().kind, Backups::Kind::Automatic);
    QCOMPARE(copies.first().made, noon);
    // The book inserted by the write itself is not counted, as the copy comes before it: 1 or 2,
    // not 2 or 3.
    QCOMPARE(TestCatalogue::count(copies.first().path, "SELECT count(*) FROM livres"), copied);
    QVERIFY(BaseChecks::check(copies.first().path).sound());
    if (prepared)
        QCOMPARE(inodeOf(copies.first().path) == prepared, kept);
    // A copy still being made was waited for, with its progress.
    if (meanwhile.contains(u"paused"_s))
        QVERIFY(!waited.isEmpty());
    // The copy and the side file of kinds are all that remains: nothing under ".en-cours", whether
    // the prepared copy was used or not.
    QCOMPARE(filesUnder(folder), (QStringList{u"Romans 2026-12-18 12-00-05.ovd"_s, u"copies.ini"_s}));
}

void TestBackups::stoppedBackgroundCopyLeavesNothing_data()
{
    QTest::addColumn<QString>("stop");
    QTest::newRow("base closed while copying") << u"drop"_s;
    QTest::newRow("program ends while copying") << u"end"_s;
    QTest::newRow("base closed after the copy") << u"drop after"_s;
    QTest::newRow("wait cancelled at the write") << u"cancel"_s;
}

// Ends a background copy in four ways, part-way or finished but unused, and expects no file to
// remain. Except in the cancelled row, the base must be unchanged as well.
void TestBackups::stoppedBackgroundCopyLeavesNothing()
{
    QFETCH(QString, stop);
    TestCatalogue catalogue;
    const QString path = fillBase(catalogue);
    const QByteArray before = TestCatalogue::bytes(path);
    FixedClock clock(noon);
    const Backups backups(clock, catalogue.file(u"fallback"_s));
    const QString folder = catalogue.file(u"sauvegardes"_s);
    {
        // Lives in a block of its own because leaving it is part of the test: in the "end" row
        // nothing else stops the copy, so the destructor has to end one that is still held by the
        // pause.
        AutomaticCopies automatic(backups, clock);
        // Three rows stop the copy half-way and need it held there; only "drop after" lets it
        // finish first.
        automatic.pause(stop != u"drop after"_s);
        automatic.prepare(path);
        if (stop == u"drop after"_s)
            automatic.waitForPreparation();
        else
            QTRY_VERIFY(automatic.copying());
        // Matches both "drop" and "drop after".
        if (stop.startsWith(u"drop"_s))
            automatic.drop();
        if (stop == u"cancel"_s) {
            CatalogueBase base;
            QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
            QStringList failures;
            // This progress refuses at its first report, which cancels the wait for the copy but
            // not the write that was waiting.
            automatic.attach(
                base, [] { return Progress([](qint64, qint64) { return false; }); },
                [&](const QString& failure) { failures << failure; });
            base.write([](SQLite::Database& db) { db.exec("DELETE FROM pret"); });
            base.write([](SQLite::Database& db) { db.exec("DELETE FROM livres"); });
            // Told once; the writes went on.
            QCOMPARE(failures, QStringList{u"La copie automatique du jour a été annulée."_s});
            QCOMPARE(TestCatalogue::count(path, "SELECT count(*) FROM livres"), 0);
        } else {
            QCOMPARE(TestCatalogue::bytes(path), before);
        }
    }
    // Looked at after the block, once the destructor has run, hidden subfolders included.
    QCOMPARE(filesUnder(folder), QStringList());
    QVERIFY(backups.list(path).isEmpty());
}

void TestBackups::lockedBaseWaitsOnceForCopyAndWrite_data()
{
    QTest::addColumn<bool>("prepared");
    QTest::newRow("copy made at the write") << false;
    QTest::newRow("copy prepared while the base was locked") << true;
}

// A write with its copy must wait for a locked base once in all, not once for the copy and again
// for the write. The error, the silence about the copy and the untouched files show it.
void TestBackups::lockedBaseWaitsOnceForCopyAndWrite()
{
    QFETCH(bool, prepared);
    TestCatalogue catalogue;
    const QString path = fillBase(catalogue);
    FixedClock clock(noon);
    const Backups backups(clock, catalogue.file(u"fallback"_s));
    AutomaticCopies automatic(backups, clock);
    CatalogueBase base;
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    // One wait lasts 400 ms and the lock 700 ms. A single wait gives up at 400 while the base is
    // still locked; two in a row would reach 800 and the write would succeed, which the test would
    // notice.
    base.setBusyTimeout(400);
    QStringList failures;
    automatic.attach(base, {}, [&](const QString& failure) { failures << failure; });
    const QByteArray before = TestCatalogue::bytes(path);

    // Another program holds the base for longer than one wait of the action and shorter than two.
    SQLite::Database locker(path.toStdString(), SQLite::OPEN_READWRITE);
    locker.exec("BEGIN EXCLUSIVE");
    if (prepared)
        automatic.prepare(path);
    // The thread uses locker by reference, so the main thread leaves that connection alone until
    // join.
    std::thread release([&locker] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        locker.exec("ROLLBACK");
    });
    int code = SQLITE_OK;
    try {
        base.write([](SQLite::Database& db) { db.exec("DELETE FROM livres"); });
    } catch (const SQLite::Exception& error) {
        code = error.getErrorCode();
    }
    release.join();
    // The low byte is SQLite's primary code, so extended forms of "busy" count as well: 517 & 255
    // is 5, SQLITE_BUSY.
    QCOMPARE(code & 0xff, SQLITE_BUSY);
    // The copy's own failure is not reported, since the write fails for the same reason and
    // already says so.
    QCOMPARE(failures, QStringList());
    QCOMPARE(TestCatalogue::bytes(path), before);
    QCOMPARE(filesUnder(catalogue.file(u"sauvegardes"_s)), QStringList());

    // Once the lock is gone the day's copy and the write are made.
    base.write([](SQLite::Database& db) { db.exec("DELETE FROM livres"); });
    const QList<Backups::Copy> copies = backups.list(path);
    QCOMPARE(copies.size(), 1);
    // The copy still has the book and the base no longer does, so the copy was made before the
    // delete. The failed attempt did not use up the day's copy.
    QCOMPARE(TestCatalogue::count(copies.first().path, "SELECT count(*) FROM livres"), 1);
    QCOMPARE(TestCatalogue::count(path, "SELECT count(*) FROM livres"), 0);
}

void TestBackups::upgradeCopyServesAsTheDaysCopy_data()
{
    QTest::addColumn<int>("upgradeDay"); // days after the write's day
    QTest::addColumn<bool>("automaticMade");
    QTest::newRow("upgrade copy of the same day, made after the opening") << 0 << false;
    QTest::newRow("upgrade copy of the day before") << -1 << true;
}

// A copy made before an upgrade already keeps the day's earlier state, so an automatic one on the
// same day is left out. One from the day before does not count.
void TestBackups::upgradeCopyServesAsTheDaysCopy()
{
    QFETCH(int, upgradeDay);
    QFETCH(bool, automaticMade);
    TestCatalogue catalogue;
    const QString path = fillBase(catalogue);
    FixedClock clock(noon);
    const Backups backups(clock, catalogue.file(u"fallback"_s));
    AutomaticCopies automatic(backups, clock);
    CatalogueBase base;
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    automatic.attach(base, {}, {});
    if (upgradeDay < 0) {
        // The clock goes back a day for this copy only and returns to noon before anything is
        // prepared.
        clock.set(noon.addDays(upgradeDay));
        QVERIFY(backups.copy(path, Backups::Kind::BeforeUpgrade).ok);
        clock.set(noon);
    }
    // Opened: the day's copy is prepared; then, on the upgrade's day, the upgrade copy comes before the first write.
    automatic.prepare(path);
    automatic.waitForPreparation();
    // Made after the background copy is ready, so the write finds both and must give up the
    // prepared one.
    if (upgradeDay == 0)
        QVERIFY(backups.copy(path, Backups::Kind::BeforeUpgrade).ok);
    base.write([](SQLite::Database& db) { db.exec("DELETE FROM pret"); });
    QList<Backups::Kind> kinds;
    for (const Backups::Copy& copy : backups.list(path))
        kinds << copy.kind;
    // Newest first, as in the list: today's automatic copy comes before yesterday's upgrade copy.
    const QList<Backups::Kind> expected = automaticMade
                                              ? QList{Backups::Kind::Automatic, Backups::Kind::BeforeUpgrade}
                                              : QList{Backups::Kind::BeforeUpgrade};
    QCOMPARE(kinds, expected);
    QCOMPARE(filesUnder(catalogue.file(u"sauvegardes"_s)).filter(u".en-cours"_s), QStringList());
}

// Renaming a base must take its copies along with their kinds and times, without overwriting a
// copy that already bears the new name.
void TestBackups::copiesFollowARenamedBase()
{
    TestCatalogue catalogue;
    const QString path = fillBase(catalogue);
    FixedClock clock(noon);
    const Backups backups(clock, catalogue.file(u"fallback"_s));
    QVERIFY(backups.copy(path, Backups::Kind::BeforeUpgrade).ok);
    QVERIFY(backups.copy(path, Backups::Kind::OnDemand).ok); // same second: " (2)"
    clock.set(noon.addDays(1));
    QVERIFY(backups.copy(path, Backups::Kind::Automatic).ok);
    // A copy of kind unknown, and a copy of an earlier base of the new name that must stay as it is.
    const QString folder = catalogue.file(u"sauvegardes"_s);
    // Copied by hand and so not recorded with a kind, which makes it "inconnue" in the listing.
    // Its books are deleted next, so that a count of 0 tells it from the others.
    QVERIFY(QFile::copy(backups.list(path).first().path, folder + u"/Romans 2026-12-20 08-00-00.ovd"_s));
    TestCatalogue::run(folder + u"/Romans 2026-12-20 08-00-00.ovd"_s, {"DELETE FROM livres"});
    // Takes the very name that the first copy of "Romans" would get after the rename, which forces
    // the followed copies onto other numbers.
    QVERIFY(QFile::copy(folder + u"/Romans 2026-12-20 08-00-00.ovd"_s, folder + u"/Essais 2026-12-18 12-00-05.ovd"_s));
    const QByteArray earlier = TestCatalogue::bytes(folder + u"/Essais 2026-12-18 12-00-05.ovd"_s);
    // One line for a copy, "name|kind|books", so a single comparison covers name, order, kind and
    // content.
    const auto described = [&backups](const QString& base) {
        QStringList lines;
        for (const Backups::Copy& copy : backups.list(base))
            lines << QFileInfo(copy.path).fileName() + u'|' + Backups::kindText(copy.kind) + u'|' +
                         QString::number(TestCatalogue::count(copy.path, "SELECT count(*) FROM livres"));
        return lines;
    };

    const QString renamed = catalogue.file(u"Essais.ovd"_s);
    QVERIFY(QFile::rename(path, renamed));
    QCOMPARE(backups.followRename(path, renamed), QStringList());
    // Nothing may be listed under the old name any more.
    QCOMPARE(described(path), QStringList());
    // The file already there keeps the plain name, so the two copies of that second become " (2)"
    // and " (3)", each with its own kind. The upgrade copy had the plain name under "Romans" and
    // now has " (3)".
    QCOMPARE(described(renamed), (QStringList{
                                     u"Essais 2026-12-20 08-00-00.ovd|inconnue|0"_s,
                                     u"Essais 2026-12-19 12-00-05.ovd|automatique|1"_s,
                                     u"Essais 2026-12-18 12-00-05 (3).ovd|avant mise à jour|1"_s,
                                     u"Essais 2026-12-18 12-00-05 (2).ovd|à la demande|1"_s,
                                     u"Essais 2026-12-18 12-00-05.ovd|inconnue|0"_s,
                                 }));
    QCOMPARE(TestCatalogue::bytes(folder + u"/Essais 2026-12-18 12-00-05.ovd"_s), earlier);
    // Rotation and the day's copy see the followed copies.
    QVERIFY(backups.hasAutomaticCopyOn(renamed, noon.addDays(1).date()));
}

// Runs without a display, on a core application only. The moc file is included below because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBackups)
#include "tst_backups.moc"
