/*
 * Checks that the catalogue survives faults: writers killed at random moments, a base locked by
 * another process, a stored trigger, hostile files and openings that would read too much. The
 * tests build a base, cause the fault, often from a child process, and then compare messages, row
 * counts and the SHA-256 of the file taken beforehand. Actions run through the real save, deletion
 * and classification classes, with scripted dialogs standing for the user. Tests with a _data
 * companion run once for each row it adds. The child roles run in this same executable, so main
 * must look for a child's start before anything else.
 */
#include "catalogue/BookDeletion.h"
#include "catalogue/CatalogueQueries.h"
#include "catalogue/Classification.h"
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
using namespace Qt::StringLiterals;

namespace {

// Lock waits in these tests; the program's own wait is far longer.
constexpr int shortLockWait = 200;
// The lock wait of the actions whose whole wait is measured: long enough for the time of the action itself to
// stay well within it on a loaded machine.
constexpr int actionLockWait = 500;

// Carried as a test data column and turned into a call by the switch in lockedBaseDuringWrites. A
// new value needs a case there and an entry in the rows table, or it is never tried.
enum class LockedAction {
    Save,
    BookDeletion,
    AuthorDeletion, // the deletion offered after the deletion of the author's last book
    CategoryCreation,
    CategoryRename,
    CategoryDeletion,
    SubCategoryCreation,
    SubCategoryRename,
    SubCategoryDeletion,
    StorageCreation,
    StorageRename,
    StorageDeletion,
};

// Calls offered before the question about deleting an author is answered, and informed with each message shown.
class HookedDialogs : public ScriptedDialogs
{
public:
    // Runs before the scripted answer is given, so a lock taken here is already in place when the
    // accepted deletion starts writing.
    std::function<void()> offered;
    // Gets caption and text joined by '|', the same form as the failure strings in the test data,
    // so the two can be compared directly.
    std::function<void(const QString&)> informed;
    bool question(const QString& caption, const QString& text) override
    {
        // Only the question about the author starts with this text; the one about the book passes
        // without calling the hook. The hook is tested first because calling an empty
        // std::function throws.
        if (offered && text.startsWith(QStringLiteral("il n'y a plus de livre écrit par")))
            offered();
        return ScriptedDialogs::question(caption, text);
    }
    void information(const QString& caption, const QString& text) override
    {
        if (informed)
            informed(caption + u'|' + text);
        ScriptedDialogs::information(caption, text);
    }
};

// The title is the one the "save" row looks for in its doneQuery. The storage, category and
// sub-category ids are those the NANA book also uses in lockedBaseDuringWrites.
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

// Stands outside the unnamed namespace because the macro specialises a Qt template, which must be
// done at global scope.
Q_DECLARE_METATYPE(LockedAction)

class TestFaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds these slots by name and runs them in the order declared; a slot ending in
    // _data is not a test but supplies the rows of its namesake.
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
    // The role travels as a plain int and is cast back in the test, so Role needs no metatype
    // declaration.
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
    // Read before the first child starts, so that the difference at the end counts only the
    // children's commits.
    const quint32 writesBefore = FaultChildren::changeCounter(path);
    // The seed changes with each run and is printed on failure. Putting it back gives the same
    // series of delays, though the child may have got to another point in its work by then.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    // The counter hides the POSIX function of the same name inside the loop, which is why the call
    // below is written ::kill.
    for (int kill = 0; kill < 50; ++kill) {
        std::unique_ptr<QProcess> child = FaultChildren::start(static_cast<Role>(role), path);
        // bounded(50000) gives 0 to 49999 microseconds, so the kill falls within about 50 ms of
        // start() returning, sometimes before the child's first commit and sometimes after
        // several.
        QThread::usleep(random.bounded(50000));
        ::kill(static_cast<pid_t>(child->processId()), SIGKILL);
        // SIGKILL cannot be caught, so the child neither rolls back nor closes its base. Waiting
        // for its end makes sure its file locks are gone before the base is examined and the next
        // child starts on the same file.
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
    // Holds for the three roles, the deletion loop included: fifty interrupted runs neither lost
    // this book nor doubled it.
    QCOMPARE(count(path, "SELECT count(*) FROM livres WHERE titre='LES MISERABLES'"), 1);
}

void TestFaults::lockedBaseDuringWrites_data()
{
    QTest::addColumn<int>("lock");
    QTest::addColumn<LockedAction>("action");
    QTest::addColumn<QString>("failure");   // the message of the attempt under the lock
    QTest::addColumn<QString>("doneQuery"); // 1 once the attempt after the lock succeeded

    // The test body builds the same text again for the message about the publisher, so a change of
    // wording has to be made in both places.
    const QString cause = u"la base est utilisée par un autre programme (database is locked)"_s;
    const QString notModified = u", rien n'a été modifié: "_s + cause;
    struct Row {
        const char* name;
        LockedAction action;
        QString failure;
        QString doneQuery;
    };
    // Messages are compared whole, so the differing capitals of the captions and the space before
    // some colons matter. The ids in the queries follow the rows inserted by the test: category 10
    // already has sub-categories 1010 and 1011, so the one created must get 1012, while 1110
    // belongs to category 11 and must go with it. The save must also leave the loan of book 7
    // alone, hence its count of pret.
    const Row rows[] = {
        {"save", LockedAction::Save, u"OVidal tesk:Info|L'enregistrement a échoué, rien n'a été enregistré: "_s + cause,
         u"SELECT (SELECT count(*) FROM livres WHERE titre='GERMINAL')=1 AND (SELECT count(*) FROM pret)=1"_s},
        {"deletion", LockedAction::BookDeletion,
         u"ovidal tesk:info|La suppression du livre a échoué, rien n'a été supprimé : "_s + cause,
         u"SELECT NOT EXISTS (SELECT 1 FROM livres WHERE id=7) AND NOT EXISTS (SELECT 1 FROM pret)"_s},
        {"author offered after the book's deletion", LockedAction::AuthorDeletion,
         u"ovidal tesk:info|L'auteur Alexandre DUMAS n'a pas été supprimé : "_s + cause,
         u"SELECT NOT EXISTS (SELECT 1 FROM auteur WHERE id=2)"_s},
        {"category creation", LockedAction::CategoryCreation,
         u"Ovidal Tesk:info|La catégorie n'a pas été créée"_s + notModified,
         u"SELECT count(*)=1 FROM categories WHERE nomcate='CONTES'"_s},
        {"category rename", LockedAction::CategoryRename,
         u"Ovidal Tesk:info|La catégorie n'a pas été renommée"_s + notModified,
         u"SELECT count(*)=1 FROM categories WHERE idc=11 AND nomcate='NOIRS'"_s},
        {"category deletion", LockedAction::CategoryDeletion,
         u"Ovidal Tesk:info|La catégorie n'a pas été supprimée"_s + notModified,
         u"SELECT NOT EXISTS (SELECT 1 FROM categories WHERE idc=11) AND NOT EXISTS (SELECT 1 FROM souscategorie "
         "WHERE refmere=11)"_s},
        {"sub-category creation", LockedAction::SubCategoryCreation,
         u"Ovidal Tesk:info|La sous-catégorie n'a pas été créée"_s + notModified,
         u"SELECT count(*)=1 FROM souscategorie WHERE idsc=1012 AND nomsouscat='gris'"_s},
        {"sub-category rename", LockedAction::SubCategoryRename,
         u"Ovidal Tesk:info|La sous-catégorie n'a pas été renommée"_s + notModified,
         u"SELECT count(*)=1 FROM souscategorie WHERE idsc=1011 AND nomsouscat='gris'"_s},
        {"sub-category deletion", LockedAction::SubCategoryDeletion,
         u"Ovidal Tesk:info|La sous-catégorie n'a pas été supprimée"_s + notModified,
         u"SELECT NOT EXISTS (SELECT 1 FROM souscategorie WHERE idsc=1011)"_s},
        {"storage creation", LockedAction::StorageCreation,
         u"Ovidal Tesk:info|Le rangement n'a pas été créé"_s + notModified,
         u"SELECT count(*)=1 FROM rangement WHERE nom='Grenier'"_s},
        {"storage rename", LockedAction::StorageRename,
         u"Ovidal Tesk:info|Le rangement n'a pas été renommé"_s + notModified,
         u"SELECT count(*)=1 FROM rangement WHERE id=2 AND nom='Grenier'"_s},
        {"storage deletion", LockedAction::StorageDeletion,
         u"Ovidal Tesk:info|Le rangement n'a pas été supprimé"_s + notModified,
         u"SELECT NOT EXISTS (SELECT 1 FROM rangement WHERE id=2)"_s},
    };
    // Twelve actions under two kinds of lock make 24 data rows. A write lock still lets the base
    // be read, an exclusive lock does not, so the same action can fail at a different step.
    for (const Row& row : rows) {
        QTest::addRow("%s, write lock", row.name)
            << static_cast<int>(Role::HoldWriteLock) << row.action << row.failure << row.doneQuery;
        QTest::addRow("%s, exclusive lock", row.name)
            << static_cast<int>(Role::HoldExclusiveLock) << row.action << row.failure << row.doneQuery;
    }
}

// Another program keeps the base locked: the whole action waits one lock wait at most, however many statements
// it runs, says the base is in use, and changes nothing; once the lock is gone the same action succeeds.
void TestFaults::lockedBaseDuringWrites()
{
    QFETCH(int, lock);
    QFETCH(LockedAction, action);
    QFETCH(QString, failure);
    QFETCH(QString, doneQuery);
    const QString cause = u"la base est utilisée par un autre programme (database is locked)"_s;
    TestCatalogue catalogue;
    const QString path = FaultChildren::makeLoopBase(catalogue.dir());
    // Gives each action something to work on. NANA is lent, so deleting it must remove the loan
    // too. It sits in category 10, sub-category 1010 and storage 1, which leaves category 11,
    // sub-category 1011 and storage 2 without books and free to be deleted. Author 2 has no book
    // until the author case adds one.
    TestCatalogue::run(path, {"INSERT INTO livres (id, titre, auteur, edition, categorie, souscategorie, classement, "
                              "coauteur, rangement) VALUES (7, 'NANA', 1, 1, 10, 1010, 2, 0, 1)",
                              "INSERT INTO pret (pretidlivre, pretnom, pretdateA) VALUES (7, 'Paul', 1)",
                              "INSERT INTO auteur (id, nom, prenom) VALUES (2, 'DUMAS', 'Alexandre')",
                              "INSERT INTO categories (idc, nomcate) VALUES (11, 'POLARS')",
                              "INSERT INTO souscategorie (idsc, nomsouscat, refdanscat, refmere) VALUES "
                              "(1110, 'durs', 10, 11), (1011, 'noirs', 11, 10)",
                              "INSERT INTO rangement (id, nom) VALUES (2, 'Cave')"});
    CatalogueBase base;
    base.setBusyTimeout(actionLockWait);
    // Opened while the file is still free, so that the lock is met by the action and not by the
    // opening.
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);

    std::unique_ptr<QProcess> holder;
    QElapsedTimer waited;
    QByteArray before;
    // The hash is taken before the holder starts, while the file can be read freely. The clock
    // starts after start() returns, so the time spent launching the child is not counted as
    // waiting.
    const auto takeLock = [&] {
        before = FaultChildren::sha256(path);
        holder = FaultChildren::start(static_cast<Role>(lock), path);
        waited.start();
    };
    // Under the lock from the question about the author on: the book's deletion itself went through.
    bool lockAtOffer = false;
    HookedDialogs dialogs;
    dialogs.offered = [&] {
        if (lockAtOffer)
            takeLock();
    };
    // Until the failure is told: an action offered afterwards (the publisher's) waits on its own.
    qint64 waitedMs = -1;
    dialogs.informed = [&](const QString& message) {
        // The test on waitedMs keeps the first matching message only; -1 means the expected
        // failure has not been shown yet.
        if (message == failure && waitedMs < 0)
            waitedMs = waited.elapsed();
    };
    FixedClock clock;
    EntrySave entrySave(base, dialogs, clock);
    BookDeletion deletion(base, dialogs);
    Classification classification(base, dialogs, {});
    // Runs twice, under the lock and after it, so it scripts its own answers each time: the
    // dialogs are cleared in between.
    auto attempt = [&] {
        switch (action) {
        case LockedAction::Save: {
            EntryForm form = newEntry();
            return entrySave.save(form).saved;
        }
        case LockedAction::BookDeletion:
            dialogs.answerYes();
            return deletion.deleteBook(7);
        case LockedAction::AuthorDeletion:
            // Makes this the only book of author 2, so that its deletion leads to the question
            // about the author. Id 8 is free again at the second attempt because the first one did
            // delete the book. The insertion comes before any lock, which is taken only at the
            // question.
            TestCatalogue::run(path, {"INSERT INTO livres (id, titre, auteur, edition, categorie, souscategorie, "
                                      "classement, coauteur, rangement) VALUES (8, 'LA REINE MARGOT', 2, 1, 10, 1010, "
                                      "3, 0, 1)"});
            // One yes for the book, one for its author.
            dialogs.answerYes();
            dialogs.answerYes();
            // The book goes in both attempts, so its deletion cannot tell them apart; the absence
            // of the failure message shows that the author went too.
            return deletion.deleteBook(8) && !dialogs.messages().contains(failure);
        case LockedAction::CategoryCreation:
            return classification.createCategory(u"CONTES"_s, u"fées"_s);
        case LockedAction::CategoryRename:
            return classification.renameCategory(u"NOIRS"_s, 11);
        case LockedAction::CategoryDeletion:
            return classification.deleteCategory(11);
        case LockedAction::SubCategoryCreation:
            return classification.createSubCategory(10, u"gris"_s);
        case LockedAction::SubCategoryRename:
            return classification.renameSubCategory(u"gris"_s, 1011);
        case LockedAction::SubCategoryDeletion:
            return classification.deleteSubCategory(1011);
        case LockedAction::StorageCreation:
            return classification.createStorage(u"Grenier"_s);
        case LockedAction::StorageRename:
            return classification.renameStorage(u"Grenier"_s, 2);
        case LockedAction::StorageDeletion:
            return classification.deleteStorage(2);
        }
        // Reached only by a value outside the enum. The switch has no default, so a compiler can
        // warn when a new action lacks its case.
        return false;
    };

    // For the author the lock is only armed here and taken by the offered hook; taken now, it
    // would stop the deletion of the book and the question would never come.
    if (action == LockedAction::AuthorDeletion)
        lockAtOffer = true;
    else
        takeLock();
    const bool done = attempt();
    // Still null if the question about the author was never asked; the test then stops here
    // instead of dereferencing it on the next line.
    QVERIFY(holder);
    FaultChildren::release(*holder);
    // Disarms the hook, or the second attempt would lock the base again at the same question.
    lockAtOffer = false;
    QVERIFY(!done);
    // Fails if the expected message never came, which would leave the duration below at -1 and let
    // it pass.
    QVERIFY(waitedMs >= 0);
    // With a lock wait of 500 ms the limit is 1000 ms: one full wait fits with room to spare, two
    // in a row do not.
    QVERIFY2(waitedMs < 2 * actionLockWait, qPrintable(QString::number(waitedMs)));
    if (action == LockedAction::AuthorDeletion) {
        // Under an exclusive lock the publisher cannot be looked up either: said too.
        const QString publisherUnknown = u"ovidal tesk:info|Le livre est supprimé, mais il n'a pas été possible de "
                                         "vérifier s'il reste des livres de cet éditeur, qui est conservé : "_s +
                                         cause;
        const QStringList told = lock == static_cast<int>(Role::HoldExclusiveLock)
                                     ? QStringList{failure, publisherUnknown}
                                     : QStringList{failure};
        // The first two entries are the answered questions about the book and the author; what
        // remains must be exactly the expected messages, in this order.
        QCOMPARE(dialogs.messages().mid(2), told);
    } else {
        QCOMPARE(dialogs.messages().last(), failure);
    }
    // For the author case the hash dates from the question, so it already includes the deletion of
    // the book and covers only what came after.
    QCOMPARE(FaultChildren::sha256(path), before);
    if (lock == static_cast<int>(Role::HoldExclusiveLock) && action == LockedAction::BookDeletion) {
        // The book could not even be read: nothing was asked.
        QCOMPARE(dialogs.messages().size(), 1);
        // Drops the yes scripted by attempt() that no question used, ahead of the check of the
        // script.
        dialogs.clear();
    }
    VERIFY_SCRIPT(dialogs);

    // Also forgets the first failure message, which the author case would otherwise take for a new
    // failure.
    dialogs.clear();
    QVERIFY(attempt());
    VERIFY_SCRIPT(dialogs);
    QCOMPARE(count(path, doneQuery.toStdString()), 1);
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
    // The '!' makes the underscore literal; in a plain LIKE pattern it would match any character.
    const auto speedIndexes = [&path] {
        return count(path, "SELECT count(*) FROM sqlite_master WHERE type='index' AND name LIKE 'ovidal!_%' "
                           "ESCAPE '!'");
    };
    // The base must start without these indexes, or the checks on missing ones below would prove
    // nothing.
    QCOMPARE(speedIndexes(), 0);

    CatalogueBase base;
    base.setBusyTimeout(shortLockWait);
    QCOMPARE(base.open(previous), CatalogueBase::OpenOutcome::Opened);
    std::unique_ptr<QProcess> holder = FaultChildren::start(static_cast<Role>(lock), path);
    QElapsedTimer waited;
    // The span measured covers the opening, the reads and the attempt at the indexes together; its
    // limit is 10 × 200 = 2000 ms.
    waited.start();
    // A successful beginOpening has to be followed by endOpening or cancelOpening. A busy one
    // needs neither, as the branches below show.
    const auto result = base.beginOpening(path);
    QCOMPARE(static_cast<int>(result), outcome);
    if (result == CatalogueBase::OpenOutcome::Opened) {
        QCOMPARE(base.scalar("SELECT count(*) FROM livres"), std::optional<long long>(1));
        base.endOpening();
        QVERIFY(base.indexesMissing());
        // Building indexes is a write, and the holder still has its lock, so the step is passed
        // over without making the opening fail.
        QCOMPARE(base.buildMissingIndexes(), CatalogueBase::IndexOutcome::Skipped);
    } else {
        QCOMPARE(base.path(), previous);
        QCOMPARE(base.scalar("SELECT count(*) FROM livres"), std::optional<long long>(1));
        // Both bases hold a single book, so the count alone could not tell them apart; the title
        // shows that the earlier base is the one answering.
        QCOMPARE(base.scalar("SELECT count(*) FROM livres WHERE titre='A'"), std::optional<long long>(1));
    }
    // One lock wait at most, not one per statement.
    QVERIFY2(waited.elapsed() < 10 * shortLockWait, qPrintable(QString::number(waited.elapsed())));
    FaultChildren::release(*holder);
    // Compared before the next opening, which does write to the file when it adds the indexes.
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
    // Fires on the very insertion a save makes. Had it run, the authors would be gone and the
    // publishers renamed, which the counts after the save would reveal.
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
             QStringList{QStringLiteral("OVidal tesk:Info|L'enregistrement a échoué, rien n'a été enregistré: "
                                        "l'opération n'est pas autorisée sur cette base (not authorized)")});
    QCOMPARE(count(path, "SELECT count(*) FROM auteur WHERE nom='HUGO'"), 1);
    QCOMPARE(count(path, "SELECT count(*) FROM editeur WHERE nomediteur='HETZEL'"), 1);
    // The one book is the one the base began with: the new entry was not kept either.
    QCOMPARE(count(path, "SELECT count(*) FROM livres"), 1);
    QVERIFY(FaultChildren::problems(path).isEmpty());
}

void TestFaults::hostileSchemaStaysBounded_data()
{
    // Only the position is passed on, and the test looks the case up again, so
    // HostileBases::cases() must return the same list in the same order at each call.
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

    // Checked first, since the other results mean little if the child crashed or was cut off.
    QVERIFY2(run.finished, "the opening crashed or never ended");
    QCOMPARE(static_cast<int>(run.outcome), static_cast<int>(c.outcome));
    // Works both ways: a case marked writable must have accepted the added book, and the others
    // must not have been written to.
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
    // The recursion starts at 1 and stops adding once i reaches 20000, which gives exactly 20000
    // books.
    const QString path = catalogue.create(
        QStringLiteral("grande"), {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                   "INSERT INTO livres (titre, auteur, edition) SELECT 'LIVRE ' || i, 1, 1 FROM n"});
    const QByteArray before = FaultChildren::sha256(path);
    CatalogueBase base;
    QCOMPARE(base.open(previous), CatalogueBase::OpenOutcome::Opened);
    // Made once and used throughout: it reads whichever file the base has current, so the size of
    // its list also tells which one that is.
    const CatalogueQueries queries(base);

    // Enough for the checks, not for a list of 20000 books.
    base.setOpeningBudget({20000, 0});
    QCOMPARE(base.beginOpening(path), CatalogueBase::OpenOutcome::Opened);
    // A list cut off by the budget comes back with no value, not as a shorter list that could pass
    // for the whole catalogue.
    QVERIFY(!queries.bookList());
    base.cancelOpening();
    QCOMPARE(base.path(), previous);
    // One book means the earlier base is in use again, and that its reads no longer count against
    // the budget.
    QCOMPARE(queries.bookList()->size(), size_t(1));

    // The opening's own reads: the version row is the first of a long table.
    const QString versions = catalogue.create(
        QStringLiteral("versions"), {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                     "INSERT INTO donnees (ref, num) SELECT i, 2 FROM n"});
    // No cancelOpening follows: a refused opening leaves nothing to undo, and the earlier base is
    // still the current one.
    QCOMPARE(base.beginOpening(versions), CatalogueBase::OpenOutcome::Damaged);
    QCOMPARE(base.path(), previous);

    base.setOpeningBudget({20000, 0});
    QCOMPARE(base.beginOpening(path), CatalogueBase::OpenOutcome::Opened);
    base.endOpening();
    // The same list that was cut off during the first opening now comes whole, because endOpening
    // lifted the limit.
    QCOMPARE(queries.bookList()->size(), size_t(20000));
    // Covers both openings of this file, the cancelled one and the completed one.
    QCOMPARE(FaultChildren::sha256(path), before);
}

int main(int argc, char** argv)
{
    // Comes before the application object and the tests: a child that went on would run the whole
    // suite and start children of its own. No value means this is the parent.
    if (const std::optional<int> exitCode = FaultChildren::runIfChild())
        return *exitCode;
    // A core application is enough, since the dialogs are scripted and no window is shown.
    QCoreApplication app(argc, argv);
    TestFaults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults.moc"
