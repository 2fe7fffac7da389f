#include "catalogue/BookDeletion.h"
#include "catalogue/CatalogueQueries.h"
#include "catalogue/EntrySave.h"
#include "store/CatalogueBase.h"
#include "support/FaultChildren.h"
#include "support/HostileBases.h"
#include "support/ScriptedDialogs.h"
#include "support/TestCatalogue.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>
#include <csignal>

using FaultChildren::Role;

namespace {

// Lock waits in these tests; the program's own wait is far longer.
constexpr int shortLockWait = 200;

EntryForm newEntry()
{
    EntryForm form;
    form.title = QStringLiteral("GERMINAL");
    form.year = QStringLiteral("1885");
    form.storageId = 1;
    form.categoryId = 10;
    form.subCategoryId = 1010;
    form.author.name = QStringLiteral("ZOLA");
    form.author.firstName = QStringLiteral("Emile");
    form.publisher.name = QStringLiteral("CHARPENTIER");
    return form;
}

long long count(const QString& path, const std::string& query)
{
    return TestCatalogue::count(path, query);
}

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void killedWritesLeaveNoHalfRecord_data();
    void killedWritesLeaveNoHalfRecord();
    void lockedBaseDuringWrites_data();
    void lockedBaseDuringWrites();
    void openingALockedBase_data();
    void openingALockedBase();
    void plantedTriggerDoesNotRun();
    void hostileSchemaStaysBounded_data();
    void hostileSchemaStaysBounded();
    void openingReadsEndAtTheirBudget();
};

void TestFaults::killedWritesLeaveNoHalfRecord_data()
{
    QTest::addColumn<int>("role");
    QTest::newRow("save") << static_cast<int>(Role::SaveLoop);
    QTest::newRow("category creation") << static_cast<int>(Role::CategoryLoop);
    QTest::newRow("book deletion") << static_cast<int>(Role::DeletionLoop);
}

void TestFaults::killedWritesLeaveNoHalfRecord()
{
    QFETCH(int, role);
    TestCatalogue catalogue;
    const QString path = FaultChildren::makeLoopBase(catalogue.dir());
    const quint32 writesBefore = FaultChildren::changeCounter(path);
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    for (int kill = 0; kill < 50; ++kill) {
        std::unique_ptr<QProcess> child = FaultChildren::start(static_cast<Role>(role), path);
        QThread::usleep(random.bounded(50000));
        ::kill(static_cast<pid_t>(child->processId()), SIGKILL);
        QVERIFY(child->waitForFinished(10000));
        const QStringList problems = FaultChildren::problems(path);
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("kill %1, seed %2: %3")
                                                    .arg(kill)
                                                    .arg(seed)
                                                    .arg(problems.join(QStringLiteral("; ")))));
    }
    // Some writes were committed between the kills: the kills fell both inside and between writes.
    QVERIFY2(FaultChildren::changeCounter(path) >= writesBefore + 10,
             qPrintable(QString::number(FaultChildren::changeCounter(path) - writesBefore)));
    QCOMPARE(count(path, "SELECT count(*) FROM livres WHERE titre='LES MISERABLES'"), 1);
}

void TestFaults::lockedBaseDuringWrites_data()
{
    QTest::addColumn<int>("lock");
    QTest::addColumn<bool>("save"); // else a book deletion
    QTest::newRow("save, write lock") << static_cast<int>(Role::HoldWriteLock) << true;
    QTest::newRow("save, exclusive lock") << static_cast<int>(Role::HoldExclusiveLock) << true;
    QTest::newRow("deletion, write lock") << static_cast<int>(Role::HoldWriteLock) << false;
    QTest::newRow("deletion, exclusive lock") << static_cast<int>(Role::HoldExclusiveLock) << false;
}

// Another program keeps the base locked: the write waits a bounded time, says it failed, and changes nothing;
// once the lock is gone the same write succeeds.
void TestFaults::lockedBaseDuringWrites()
{
    QFETCH(int, lock);
    QFETCH(bool, save);
    TestCatalogue catalogue;
    const QString path = FaultChildren::makeLoopBase(catalogue.dir());
    TestCatalogue::run(path, {"INSERT INTO livres (id, titre, auteur, edition, categorie, souscategorie, classement, "
                              "coauteur, rangement) VALUES (7, 'NANA', 1, 1, 10, 1010, 2, 0, 1)",
                              "INSERT INTO pret (pretidlivre, pretnom, pretdateA) VALUES (7, 'Paul', 1)"});
    CatalogueBase base;
    base.setBusyTimeout(shortLockWait);
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    ScriptedDialogs dialogs;
    FixedClock clock;
    EntrySave entrySave(base, dialogs, clock);
    BookDeletion deletion(base, dialogs);
    auto attempt = [&] {
        if (save) {
            EntryForm form = newEntry();
            return entrySave.save(form).saved;
        }
        dialogs.answerYes();
        return deletion.deleteBook(7);
    };
    const QByteArray before = FaultChildren::sha256(path);

    std::unique_ptr<QProcess> holder = FaultChildren::start(static_cast<Role>(lock), path);
    const bool done = attempt();
    FaultChildren::release(*holder);
    QVERIFY(!done);
    const QString expected =
        save ? QStringLiteral("OVidal tesk:Info|L'enregistrement a échoué, rien n'a été enregistré: database is locked")
             : QStringLiteral("ovidal tesk:info|La suppression du livre a échoué, rien n'a été supprimé : "
                              "la base est protégée en écriture, pleine ou utilisée par un autre programme.");
    QCOMPARE(dialogs.messages().last(), expected);
    QCOMPARE(FaultChildren::sha256(path), before);
    if (lock == static_cast<int>(Role::HoldExclusiveLock) && !save) {
        // The book could not even be read: nothing was asked.
        QCOMPARE(dialogs.messages().size(), 1);
        dialogs.clear();
    }
    VERIFY_SCRIPT(dialogs);

    dialogs.clear();
    QVERIFY(attempt());
    VERIFY_SCRIPT(dialogs);
    QCOMPARE(count(path, "SELECT count(*) FROM livres WHERE titre='GERMINAL'"), save ? 1 : 0);
    QCOMPARE(count(path, "SELECT count(*) FROM livres WHERE id=7") + count(path, "SELECT count(*) FROM pret"),
             save ? 2 : 0);
    QVERIFY(FaultChildren::problems(path).isEmpty());
}

void TestFaults::openingALockedBase_data()
{
    QTest::addColumn<int>("lock");
    QTest::addColumn<int>("outcome");
    QTest::newRow("write lock") << static_cast<int>(Role::HoldWriteLock)
                                << static_cast<int>(CatalogueBase::OpenOutcome::Opened);
    QTest::newRow("exclusive lock") << static_cast<int>(Role::HoldExclusiveLock)
                                    << static_cast<int>(CatalogueBase::OpenOutcome::Busy);
}

// A writer lets the base be read but not indexed; an exclusive lock keeps it from being opened, and the
// base open before stays open. Nothing is written either way; the indexes come at the next free opening.
void TestFaults::openingALockedBase()
{
    QFETCH(int, lock);
    QFETCH(int, outcome);
    TestCatalogue catalogue;
    const QString previous = catalogue.create(QStringLiteral("avant"), {"INSERT INTO livres (titre) VALUES ('A')"});
    const QString path = FaultChildren::makeLoopBase(catalogue.dir());
    const QByteArray before = FaultChildren::sha256(path);
    const auto speedIndexes = [&path] {
        return count(path, "SELECT count(*) FROM sqlite_master WHERE type='index' AND name LIKE 'ovidal!_%' "
                           "ESCAPE '!'");
    };
    QCOMPARE(speedIndexes(), 0);

    CatalogueBase base;
    base.setBusyTimeout(shortLockWait);
    QCOMPARE(base.open(previous), CatalogueBase::OpenOutcome::Opened);
    std::unique_ptr<QProcess> holder = FaultChildren::start(static_cast<Role>(lock), path);
    QElapsedTimer waited;
    waited.start();
    const auto result = base.beginOpening(path);
    QCOMPARE(static_cast<int>(result), outcome);
    if (result == CatalogueBase::OpenOutcome::Opened) {
        QCOMPARE(base.scalar("SELECT count(*) FROM livres"), std::optional<long long>(1));
        base.endOpening();
        QVERIFY(base.indexesMissing());
        QCOMPARE(base.buildMissingIndexes(), CatalogueBase::IndexOutcome::Skipped);
    } else {
        QCOMPARE(base.path(), previous);
        QCOMPARE(base.scalar("SELECT count(*) FROM livres"), std::optional<long long>(1));
        QCOMPARE(base.scalar("SELECT count(*) FROM livres WHERE titre='A'"), std::optional<long long>(1));
    }
    // One lock wait at most, not one per statement.
    QVERIFY2(waited.elapsed() < 10 * shortLockWait, qPrintable(QString::number(waited.elapsed())));
    FaultChildren::release(*holder);
    QCOMPARE(FaultChildren::sha256(path), before);

    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    QVERIFY(!base.indexesMissing());
    QVERIFY(speedIndexes() > 0);
}

// A trigger stored in a shared file cannot change other tables when the program writes: the save fails with
// its message and leaves every table as it was.
void TestFaults::plantedTriggerDoesNotRun()
{
    TestCatalogue catalogue;
    const QString path = FaultChildren::makeLoopBase(catalogue.dir());
    TestCatalogue::run(path, {"CREATE TRIGGER purge AFTER INSERT ON livres BEGIN DELETE FROM auteur; "
                              "UPDATE editeur SET nomediteur='?'; END"});
    CatalogueBase base;
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    ScriptedDialogs dialogs;
    FixedClock clock;
    EntrySave save(base, dialogs, clock);
    EntryForm form = newEntry();
    QVERIFY(!save.save(form).saved);
    VERIFY_SCRIPT(dialogs);
    QCOMPARE(dialogs.messages(),
             QStringList{QStringLiteral("OVidal tesk:Info|L'enregistrement a échoué, rien n'a été enregistré: not "
                                        "authorized")});
    QCOMPARE(count(path, "SELECT count(*) FROM auteur WHERE nom='HUGO'"), 1);
    QCOMPARE(count(path, "SELECT count(*) FROM editeur WHERE nomediteur='HETZEL'"), 1);
    QCOMPARE(count(path, "SELECT count(*) FROM livres"), 1);
    QVERIFY(FaultChildren::problems(path).isEmpty());
}

void TestFaults::hostileSchemaStaysBounded_data()
{
    QTest::addColumn<int>("index");
    const QList<HostileBases::Case> cases = HostileBases::cases();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(qPrintable(cases[i].name)) << i;
}

// Each file is opened in a child process of its own, as the program opens it (checks, lists, then a book added):
// it opens or is refused, its peak memory stays bounded, and a refused file is left as it was.
void TestFaults::hostileSchemaStaysBounded()
{
    QFETCH(int, index);
    const HostileBases::Case c = HostileBases::cases().at(index);
    TestCatalogue catalogue;
    const QString path = catalogue.file(QStringLiteral("piege.ovd"));
    HostileBases::make(path, c);
    const QByteArray before = FaultChildren::sha256(path);

    const HostileBases::ChildOpening run = HostileBases::openInChild(path, 30000);

    QVERIFY2(run.finished, "the opening crashed or never ended");
    QCOMPARE(static_cast<int>(run.outcome), static_cast<int>(c.outcome));
    QCOMPARE(run.wrote, c.writable);
    QVERIFY2(run.peakGrowthKb < 300 * 1024, qPrintable(QStringLiteral("peak grew by %1 KB").arg(run.peakGrowthKb)));
    if (!run.wrote)
        QCOMPARE(FaultChildren::sha256(path), before);
}

// The reads of an opening, the caller's lists included, stop once their budget is spent: the opening then fails
// and the base open before stays. The budget ends with the opening: later reads are not cut short.
void TestFaults::openingReadsEndAtTheirBudget()
{
    TestCatalogue catalogue;
    const QString previous = catalogue.create(QStringLiteral("avant"), {"INSERT INTO livres (titre) VALUES ('A')"});
    const QString path = catalogue.create(
        QStringLiteral("grande"), {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                   "INSERT INTO livres (titre, auteur, edition) SELECT 'LIVRE ' || i, 1, 1 FROM n"});
    const QByteArray before = FaultChildren::sha256(path);
    CatalogueBase base;
    QCOMPARE(base.open(previous), CatalogueBase::OpenOutcome::Opened);
    const CatalogueQueries queries(base);

    // Enough for the checks, not for a list of 20000 books.
    base.setOpeningBudget({20000, 0});
    QCOMPARE(base.beginOpening(path), CatalogueBase::OpenOutcome::Opened);
    QVERIFY(!queries.bookList());
    base.cancelOpening();
    QCOMPARE(base.path(), previous);
    QCOMPARE(queries.bookList()->size(), size_t(1));

    // The opening's own reads: the version row is the first of a long table.
    const QString versions = catalogue.create(
        QStringLiteral("versions"), {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                     "INSERT INTO donnees (ref, num) SELECT i, 2 FROM n"});
    QCOMPARE(base.beginOpening(versions), CatalogueBase::OpenOutcome::Damaged);
    QCOMPARE(base.path(), previous);

    base.setOpeningBudget({20000, 0});
    QCOMPARE(base.beginOpening(path), CatalogueBase::OpenOutcome::Opened);
    base.endOpening();
    QCOMPARE(queries.bookList()->size(), size_t(20000));
    QCOMPARE(FaultChildren::sha256(path), before);
}

int main(int argc, char** argv)
{
    if (const std::optional<int> exitCode = FaultChildren::runIfChild())
        return *exitCode;
    QCoreApplication app(argc, argv);
    TestFaults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults.moc"
