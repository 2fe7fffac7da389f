/*
 * Makes, lists, rotates, renames and restores dated copies of a SQLite base, page by page through
 * SQLite's backup calls. makePartial writes a copy under a hidden name, checks and syncs it; keep
 * then renames it to its dated name. copy runs the two in a row, while a caller that runs them
 * apart asks unchangedSince in between. The file name holds base, time and number, and a side file
 * in the same folder holds the kind, so list rebuilds its answer from the disk, and rotate,
 * hasAutomaticCopyOn and followRename work from list. restore copies the other way, after a copy
 * of the current state.
 */
#include "backup/Backups.h"

#include "backup/BaseCheck.h"
#include "store/CatalogueBase.h"
#include "store/Clock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;

// Pages copied between two progress reports: 4 MB of 4 KB pages.
constexpr int pagesPerStep = 1024;
const QString sideFileName = u"copies.ini"_s;
const QString partSuffix = u".partiel"_s;
// nameFor writes this format and list reads it back. It has to keep fitting the digit groups of
// copyName, or copies drop out of the list and are no longer rotated.
const QString stampFormat = u"yyyy-MM-dd HH-mm-ss"_s;

// Captures the base name, the stamp and the optional number. The first group is greedy, so a base
// name may contain spaces or even a stamp of its own: the last stamp before the extension is the
// one taken.
const QRegularExpression copyName(u"^(.+) (\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2})(?: \\((\\d+)\\))?\\.ovd$"_s);

QString kindKey(Backups::Kind kind)
{
    // These keys are stored on disk: changing one makes the existing copies of that kind read as
    // Unknown, which rotate does not delete. The wording of kindText can change without that
    // effect.
    switch (kind) {
    case Backups::Kind::BeforeUpgrade:
        return u"avant-mise-a-jour"_s;
    case Backups::Kind::Automatic:
        return u"automatique"_s;
    case Backups::Kind::OnDemand:
        return u"a-la-demande"_s;
    case Backups::Kind::BeforeRestore:
        return u"avant-restauration"_s;
    case Backups::Kind::Unknown:
        break;
    }
    return QString();
}

Backups::Kind kindOfKey(const QString& key)
{
    // Searches through kindKey, so the two directions cannot disagree. A new kind must be added to
    // this list too. A file without an entry gives an empty key, which matches none of these and
    // ends as Unknown.
    for (Backups::Kind kind : {Backups::Kind::BeforeUpgrade, Backups::Kind::Automatic, Backups::Kind::OnDemand,
                               Backups::Kind::BeforeRestore})
        if (kindKey(kind) == key)
            return kind;
    return Backups::Kind::Unknown;
}

// The side file of a folder: file name of a copy -> its kind.
class SideFile
{
public:
    explicit SideFile(const QString& folder) : m_settings(QDir(folder).filePath(sideFileName), QSettings::IniFormat) {}
    Backups::Kind kind(const QString& fileName) const
    {
        return kindOfKey(m_settings.value(u"copies/"_s + fileName).toString());
    }
    bool set(const QString& fileName, Backups::Kind kind)
    {
        m_settings.setValue(u"copies/"_s + fileName, kindKey(kind));
        // Writes now, so that status() tells about the file itself and another SideFile opened on
        // the folder afterwards reads the new entry.
        m_settings.sync();
        return m_settings.status() == QSettings::NoError;
    }
    void remove(const QString& fileName)
    {
        m_settings.remove(u"copies/"_s + fileName);
        m_settings.sync();
    }

private:
    QSettings m_settings;
};

QString failureCause(int code)
{
    // An extended code keeps its primary code in the low byte: SQLITE_IOERR_WRITE is 778, and 778
    // & 0xff is 10, SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_FULL:
        return u"le disque est plein"_s;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return u"le dossier des copies ne peut pas être écrit"_s;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return u"la base est occupée par un autre programme"_s;
    case SQLITE_NOTADB:
        return u"le fichier n'est pas une base SQLite"_s;
    case SQLITE_CORRUPT:
        return u"la base est endommagée"_s;
    case SQLITE_IOERR:
        return u"erreur de lecture ou d'écriture sur le disque"_s;
    default:
        return QString::fromUtf8(sqlite3_errstr(code));
    }
}

// Brings the result code of a raw sqlite3 call up to makePartial and restore, which catch it
// beside SQLite::Exception and turn both into text with failureCause.
struct Failure {
    int code;
};

void check(int rc, int failing = SQLITE_OK)
{
    if (rc != SQLITE_OK && rc != failing)
        throw Failure{rc};
}

// Counts the time a connection waits for another program's lock, within a bound.
struct LockWait {
    // The whole budget, not what remains of it: the rest is leftMs - waitedMs.
    qint64 leftMs;
    qint64 waitedMs = 0;
    // Told while waiting (0 of 0); false stops the wait.
    const Progress* progress = nullptr;
    // Tells a wait ended by progress from one that ran out of time, since SQLite reports both as
    // SQLITE_BUSY.
    bool stopped = false;
};

// SQLite calls this when a lock is refused: 1 makes it try again, 0 makes the call fail as busy.
// Time adds up in the LockWait, so several waits on a connection share one budget. With leftMs at
// 50 and exact sleeps, the steps are 20, 20 and 10 ms, and the fourth call gives up.
int countedBusyHandler(void* data, int)
{
    auto* wait = static_cast<LockWait*>(data);
    const qint64 left = wait->leftMs - wait->waitedMs;
    if (left <= 0)
        return 0;
    // Two tests, because the pointer may be null and the function it points to may be empty.
    if (wait->progress && *wait->progress && !(*wait->progress)(0, 0)) {
        wait->stopped = true;
        return 0;
    }
    const int step = static_cast<int>(std::min<qint64>(left, 20));
    QElapsedTimer slept;
    slept.start();
    sqlite3_sleep(step);
    // The measured time is charged, as a sleep may last longer than asked. At least 1 ms counts,
    // so that the budget runs out even when the clock shows 0.
    wait->waitedMs += std::max<qint64>(slept.elapsed(), 1);
    return 1;
}

// Waits for locks through wait while it lives, then puts a plain timeout back.
class CountedWait
{
public:
    CountedWait(SQLite::Database& db, LockWait& wait) : m_db(db), m_wait(wait)
    {
        // SQLite keeps the bare address of the LockWait, which must therefore outlive this object.
        sqlite3_busy_handler(m_db.getHandle(), countedBusyHandler, &m_wait);
    }
    // Setting a timeout replaces the handler, so the connection no longer points to a LockWait
    // that is about to go. The timeout is the full leftMs, not the unspent part.
    ~CountedWait() { m_db.setBusyTimeout(static_cast<int>(std::max<qint64>(m_wait.leftMs, 0))); }
    CountedWait(const CountedWait&) = delete;
    CountedWait& operator=(const CountedWait&) = delete;

private:
    SQLite::Database& m_db;
    LockWait& m_wait;
};


// The number changes when another connection commits to the base, and it can be compared only with
// one read on the same connection. That is why a Partial keeps its source open.
long long dataVersion(SQLite::Database& db)
{
    SQLite::Statement version(db, "PRAGMA data_version");
    version.executeStep();
    return version.getColumn(0).getInt64();
}

// Takes the shared lock of db's main database: a read transaction that has read the schema.
void holdReadLock(SQLite::Database& db)
{
    db.exec("BEGIN");
    // BEGIN alone locks nothing. This read takes the shared lock, so it is here that the busy
    // handler waits or the call fails as busy.
    SQLite::Statement first(db, "SELECT count(*) FROM sqlite_master");
    first.executeStep();
}

// Copies every page of source's main database into destination's, in steps. Without version, under the read
// transaction the caller holds on source; with it, each step takes the source's shared lock for itself only, so that
// other programs may write between two steps (the copy then starts again), and *version is set to the data version
// of the state copied. Throws Failure; returns false when progress asked to stop.
bool copyPages(SQLite::Database& source, SQLite::Database& destination, const Progress& progress,
               long long* version = nullptr)
{
    sqlite3_backup* backup = sqlite3_backup_init(destination.getHandle(), "main", source.getHandle(), "main");
    // A failed init leaves its error on the destination's handle, even when the source is the
    // cause.
    if (!backup)
        throw Failure{sqlite3_extended_errcode(destination.getHandle())};
    int rc = SQLITE_OK;
    bool stopped = false;
    try {
        while (true) {
            if (version) {
                // The version is read under the same lock as the step, so it belongs to the state
                // these pages come from. After a restart it is overwritten, and the value of the
                // last step remains for unchangedSince.
                holdReadLock(source);
                *version = dataVersion(source);
            }
            rc = sqlite3_backup_step(backup, pagesPerStep);
            if (version)
                source.exec("COMMIT");
            // SQLITE_BUSY ends the loop too: the step has already waited through the connection's
            // handler or timeout, and another try would exceed the bound.
            if (rc != SQLITE_OK && rc != SQLITE_DONE)
                break;
            const int total = sqlite3_backup_pagecount(backup);
            // A base of 2500 pages is reported as 1024, 2048, then 2500 of 2500.
            const bool goOn = !progress || progress(total - sqlite3_backup_remaining(backup), total);
            // Tested before goOn: at this point the destination is complete, so a cancel at the
            // last report comes too late. Otherwise restore would announce an unchanged base after
            // replacing it.
            if (rc == SQLITE_DONE)
                break;
            if (!goOn) {
                stopped = true;
                break;
            }
        }
    } catch (...) {
        // A throw between BEGIN and COMMIT leaves the source in its transaction, with autocommit
        // off. The raw call cannot throw, so the first exception is the one passed on.
        if (version && source.getHandle() && !sqlite3_get_autocommit(source.getHandle()))
            sqlite3_exec(source.getHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_backup_finish(backup);
        throw;
    }
    // Finishing before SQLITE_DONE rolls back what was written to the destination. A stopped or
    // failed restore relies on this to leave the base as it was.
    const int finish = sqlite3_backup_finish(backup);
    if (stopped)
        return false;
    // Tested apart from finish, which does not report a step that ended as busy or locked.
    if (rc != SQLITE_DONE)
        throw Failure{rc};
    check(finish);
    return true;
}

// A read transaction that holds the shared lock from now on (waiting wait.leftMs at most).
std::shared_ptr<SQLite::Database> readSnapshot(const QString& path, LockWait& wait)
{
    auto db = std::make_shared<SQLite::Database>(path.toStdString(), SQLite::OPEN_READONLY);
    const CountedWait counted(*db, wait);
    // The transaction is still open on return: the caller commits it or closes the connection. The
    // counted wait ends here, so later calls on this connection use the plain timeout.
    holdReadLock(*db);
    return db;
}

bool syncFile(const QString& path)
{
    QFile file(path);
    // ReadWrite opens the file without truncating it, as WriteOnly alone would.
    if (!file.open(QIODevice::ReadWrite))
        return false;
    return ::fsync(file.handle()) == 0;
}

} // namespace

const QString Backups::folderName = u"sauvegardes"_s;

QString Backups::kindText(Kind kind)
{
    switch (kind) {
    case Kind::BeforeUpgrade:
        return u"avant mise à jour"_s;
    case Kind::Automatic:
        return u"automatique"_s;
    case Kind::OnDemand:
        return u"à la demande"_s;
    case Kind::BeforeRestore:
        return u"avant restauration"_s;
    case Kind::Unknown:
        break;
    }
    return u"inconnue"_s;
}

Backups::Backups(const Clock& clock, QString fallbackFolder) : m_clock(clock), m_fallbackFolder(std::move(fallbackFolder))
{
    if (m_fallbackFolder.isEmpty())
        m_fallbackFolder =
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath(folderName);
}

QStringList Backups::folders(const QString& basePath) const
{
    QStringList result{QFileInfo(basePath).absoluteDir().filePath(folderName)};
    // The same folder listed twice would make list return each copy twice, and rotate would then
    // reach its limit too early and delete copies it should keep.
    if (QDir::cleanPath(m_fallbackFolder) != QDir::cleanPath(result.first()))
        result << m_fallbackFolder;
    return result;
}

QString Backups::folderFor(const QString& basePath) const
{
    for (const QString& folder : folders(basePath)) {
        const QFileInfo info(folder);
        // A fresh QFileInfo is asked, since info may still hold what it saw before mkpath made the
        // folder.
        if ((info.isDir() || QDir().mkpath(folder)) && QFileInfo(folder).isWritable())
            return folder;
    }
    return QString();
}

QString Backups::nameFor(const QString& basePath, const QString& folder, const QString& ownPart) const
{
    const QString stem = CatalogueBase::baseNameOf(basePath) + u' ' + m_clock.now().toString(stampFormat);
    QString name = stem + u".ovd"_s;
    const QDir dir(folder);
    // A hidden part reserves its final name as well, so two copies begun in the same second get
    // different names. ownPart exempts the part that keep is about to rename; without it, that
    // file would block its own name and the copy would get a needless number.
    const auto taken = [&](const QString& candidate) {
        const QString part = u'.' + candidate + partSuffix;
        return dir.exists(candidate) || (part != ownPart && dir.exists(part));
    };
    for (int n = 2; taken(name); ++n)
        name = stem + u" ("_s + QString::number(n) + u").ovd"_s;
    return name;
}

Backups::Partial Backups::makePartial(const QString& basePath, const QString& folder, const Progress& progress,
                                      int busyTimeoutMs, const QString& partPathGiven, bool shortLocks) const
{
    // The steps are folder, copy, check and sync, in that order. On success the path and the open
    // source are both set; a failing return after the copy has begun deletes the part file, clears
    // the path and closes the source, so the caller has nothing to clean up.
    Partial partial;
    Outcome& outcome = partial.outcome;
    const QString baseFile = QFileInfo(basePath).fileName();
    const auto failed = [&](const QString& cause) {
        outcome.message = u"La copie de sécurité de « %1 » n'a pas été faite : %2."_s.arg(baseFile, cause);
        return partial;
    };
    const auto cancelled = [&] {
        QFile::remove(outcome.path);
        outcome.path.clear();
        partial.source.reset();
        outcome.cancelled = true;
        outcome.message = u"La copie de sécurité a été annulée ; rien n'a été gardé."_s;
        return partial;
    };
    if (!QFileInfo(basePath).isFile())
        return failed(u"le fichier n'existe pas"_s);
    const QString target = folder.isEmpty() ? folderFor(basePath) : folder;
    if (target.isEmpty() || !(QFileInfo(target).isDir() || QDir().mkpath(target)))
        return failed(u"aucun dossier ne peut recevoir les copies (%1, %2)"_s.arg(folders(basePath).join(u", "_s)));

    partial.folder = target;
    const QString partPath = partPathGiven.isEmpty() ? partPathFor(basePath, target) : partPathGiven;
    outcome.path = partPath;
    bool stopped = false;
    LockWait wait{busyTimeoutMs, 0, &progress};
    std::optional<int> errorCode; // set when the copy failed
    try {
        // With short locks other programs can write during the copy, which then starts over. The
        // other branch keeps one read transaction for the whole copy, so its pages come from a
        // single state in one pass.
        if (shortLocks) {
            partial.source = std::make_shared<SQLite::Database>(basePath.toStdString(), SQLite::OPEN_READONLY);
            const CountedWait counted(*partial.source, wait);
            SQLite::Database destination(partPath.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            destination.exec("PRAGMA journal_mode=OFF");
            destination.exec("PRAGMA synchronous=OFF");
            stopped = !copyPages(*partial.source, destination, progress, &partial.dataVersion);
        } else {
            partial.source = readSnapshot(basePath, wait);
            partial.dataVersion = dataVersion(*partial.source);
            {
                SQLite::Database destination(partPath.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                // A half-written copy is deleted, never used: no journal, and one sync of the whole file below.
                destination.exec("PRAGMA journal_mode=OFF");
                destination.exec("PRAGMA synchronous=OFF");
                stopped = !copyPages(*partial.source, destination, progress);
            }
            // The transaction ends but the connection stays: unchangedSince must ask this same
            // one, and inside an open transaction it would go on seeing the old state.
            partial.source->exec("COMMIT");
        }
    } catch (const Failure& failure) {
        errorCode = failure.code;
    } catch (const SQLite::Exception& error) {
        errorCode = error.getErrorCode();
    }
    outcome.waitedMs = wait.waitedMs;
    // A wait stopped by progress also arrives as a busy error. It is left to the next test, which
    // reports a cancel and not a failure.
    if (errorCode && !wait.stopped) {
        QFile::remove(partPath);
        outcome.path.clear();
        partial.source.reset();
        outcome.busy = (*errorCode & 0xff) == SQLITE_BUSY;
        return failed(failureCause(*errorCode));
    }
    if (stopped || errorCode)
        return cancelled();
    // The check reads the written copy, not the source. Progress gets 0 of 0 here, as during a
    // lock wait, so it can cancel but learns no page count.
    const BaseCheck checked = BaseChecks::check(partPath, [&progress](qint64, qint64) {
        return !progress || progress(0, 0);
    });
    if (checked.cancelled)
        return cancelled();
    if (!checked.sound()) {
        QFile::remove(partPath);
        outcome.path.clear();
        partial.source.reset();
        outcome.message = u"La copie de sécurité de « %1 » a échoué à son contrôle et a été supprimée : %2"_s.arg(
            baseFile, checked.problems.first());
        return partial;
    }
    // With synchronous off the pages may still be in the system's cache. They are forced to disk
    // before ok is set, since ok is what lets keep give the file its final name.
    if (!syncFile(partPath)) {
        QFile::remove(partPath);
        outcome.path.clear();
        partial.source.reset();
        return failed(u"la copie n'a pas pu être enregistrée dans %1"_s.arg(target));
    }
    outcome.ok = true;
    return partial;
}

QString Backups::partPathFor(const QString& basePath, const QString& folder) const
{
    return QDir(folder).filePath(u'.' + nameFor(basePath, folder) + partSuffix);
}

std::optional<bool> Backups::unchangedSince(const Partial& partial, int busyTimeoutMs, qint64* waitedMs)
{
    // Empty means unknown, which differs from false: either no source is open, as here, or the
    // version could not be read in time. On this return *waitedMs stays as the caller set it.
    if (!partial.source)
        return std::nullopt;
    // No progress is attached, so this wait ends by its budget and cannot be cancelled.
    LockWait wait{busyTimeoutMs};
    std::optional<bool> unchanged;
    try {
        const CountedWait counted(*partial.source, wait);
        unchanged = dataVersion(*partial.source) == partial.dataVersion;
    } catch (const SQLite::Exception&) {
    }
    if (waitedMs)
        *waitedMs = wait.waitedMs;
    return unchanged;
}

void Backups::discard(Partial& partial)
{
    // An empty path means that nothing is left to delete, so discard may follow keep or another
    // discard.
    if (!partial.outcome.path.isEmpty())
        QFile::remove(partial.outcome.path);
    partial.outcome.path.clear();
    partial.outcome.ok = false;
    partial.source.reset();
}

Backups::Outcome Backups::keep(const QString& basePath, Partial& partial, Kind kind) const
{
    // Copied first, because partial is emptied on both ways out.
    Outcome outcome = partial.outcome;
    const QString target = partial.folder;
    // The clock is read again, so the stamp is the time of keeping: a copy prepared at 9:00 and
    // kept at 10:30 is dated 10:30.
    const QString name = nameFor(basePath, target, QFileInfo(partial.outcome.path).fileName());
    const QString finalPath = QDir(target).filePath(name);
    partial.source.reset();
    // QFile::rename does not overwrite, so a name taken since nameFor looked makes this fail and
    // leaves the other copy alone.
    if (!QFile::rename(partial.outcome.path, finalPath)) {
        discard(partial);
        outcome.ok = false;
        outcome.path.clear();
        outcome.message = u"La copie de sécurité de « %1 » n'a pas été faite : la copie n'a pas pu être enregistrée "
                          u"dans %2."_s.arg(QFileInfo(basePath).fileName(), target);
        return outcome;
    }
    // The file now has its final name. With the path cleared, a later discard of this partial does
    // not touch it.
    partial.outcome.path.clear();
    partial.outcome.ok = false;
    // A kind that cannot be written leaves a copy of unknown kind, which is never deleted automatically.
    SideFile(target).set(name, kind);
    outcome.path = finalPath;
    return outcome;
}

Backups::Outcome Backups::copy(const QString& basePath, Kind kind, const QString& folder, const Progress& progress,
                               int busyTimeoutMs) const
{
    Partial partial = makePartial(basePath, folder, progress, busyTimeoutMs);
    // makePartial has already removed its part file, so the outcome is all there is to pass on.
    if (!partial.outcome.ok)
        return partial.outcome;
    return keep(basePath, partial, kind);
}

QList<Backups::Copy> Backups::list(const QString& basePath) const
{
    const QString baseName = CatalogueBase::baseNameOf(basePath);
    struct Found {
        Copy copy;
        int number;
    };
    QList<Found> found;
    for (const QString& folder : folders(basePath)) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        const SideFile side(folder);
        for (const QString& fileName : dir.entryList({u"*.ovd"_s}, QDir::Files)) {
            const QRegularExpressionMatch match = copyName.match(fileName);
            // The whole base name must match: copies of "Livres 2" are not listed for "Livres".
            if (!match.hasMatch() || match.captured(1) != baseName)
                continue;
            const QDateTime made = QDateTime::fromString(match.captured(2), stampFormat);
            // The pattern checks digits alone, so a month 13 gets this far and is dropped here.
            if (!made.isValid())
                continue;
            // A name without a number gives 0, which places it below the (2) of the same second.
            found.append({{dir.filePath(fileName), made, side.kind(fileName)}, match.captured(3).toInt()});
        }
    }
    // Newest first, which rotate depends on. Within one second the higher number is the later
    // copy: 3, 2, then the one without a number.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.copy.made != b.copy.made)
            return a.copy.made > b.copy.made;
        return a.number > b.number;
    });
    QList<Copy> copies;
    for (const Found& f : found)
        copies.append(f.copy);
    return copies;
}

QStringList Backups::rotate(const QString& basePath) const
{
    QStringList deleted;
    int kept = 0;
    for (const Copy& copy : list(basePath)) {
        // kept rises for automatic copies only, as the first test skips the others. If
        // automaticKept were 3, five automatic copies would count 1 to 5 and the two oldest would
        // go.
        if (copy.kind != Kind::Automatic || ++kept <= automaticKept)
            continue;
        // A copy that cannot be deleted keeps its side entry, so it is still automatic at the next
        // rotation and is tried again.
        if (QFile::remove(copy.path)) {
            const QFileInfo info(copy.path);
            SideFile(info.absolutePath()).remove(info.fileName());
            deleted << copy.path;
        }
    }
    return deleted;
}

bool Backups::hasAutomaticCopyOn(const QString& basePath, const QDate& day) const
{
    const QList<Copy> copies = list(basePath);
    return std::any_of(copies.begin(), copies.end(),
                       [&day](const Copy& c) {
                           // The day comes from the stamp in the name, so a changed file time does
                           // not matter.
                           return (c.kind == Kind::Automatic || c.kind == Kind::BeforeUpgrade) && c.made.date() == day;
                       });
}

QStringList Backups::followRename(const QString& oldPath, const QString& newPath) const
{
    const QString newName = CatalogueBase::baseNameOf(newPath);
    QStringList kept;
    for (const Copy& copy : list(oldPath)) {
        const QFileInfo info(copy.path);
        const QDir dir = info.absoluteDir();
        const QRegularExpressionMatch match = copyName.match(info.fileName());
        const QString stem = newName + u' ' + match.captured(2);
        // Number 0, for a name without one, gives the plain name; (1) is never produced.
        const auto named = [&stem](int n) {
            return n < 2 ? stem + u".ovd"_s : stem + u" ("_s + QString::number(n) + u").ovd"_s;
        };
        const int number = match.captured(3).toInt();
        QString name = named(number);
        // The old number is kept when free, otherwise the next ones are tried: a copy (2) goes on
        // to (3), one without a number to (2).
        for (int n = std::max(2, number + 1); dir.exists(name); ++n)
            name = named(n);
        // The side entry is moved only after the file. On failure the copy keeps its old name and
        // kind, and its path is returned to the caller.
        if (!QFile::rename(copy.path, dir.filePath(name))) {
            kept << copy.path;
            continue;
        }
        SideFile side(dir.absolutePath());
        side.remove(info.fileName());
        if (copy.kind != Kind::Unknown)
            side.set(name, copy.kind);
    }
    return kept;
}

Backups::RestoreOutcome Backups::restore(const QString& basePath, const QString& copyPath, const Progress& progress,
                                         int busyTimeoutMs) const
{
    RestoreOutcome outcome;
    const QString copyFile = QFileInfo(copyPath).fileName();
    // The copy is checked before the base is touched, and before time is spent on the undo copy.
    const BaseCheck checked = BaseChecks::check(copyPath, [&progress](qint64, qint64) {
        return !progress || progress(0, 0);
    });
    if (checked.cancelled) {
        outcome.cancelled = true;
        outcome.message = u"La restauration a été annulée ; la base n'a pas changé."_s;
        return outcome;
    }
    if (!checked.sound()) {
        outcome.message = u"La copie « %1 » ne peut pas être restaurée : %2"_s.arg(copyFile, checked.problems.first());
        return outcome;
    }
    // Without this copy the base is not overwritten. Its kind keeps it out of rotate, so it lasts
    // until someone deletes it.
    const Outcome undo = copy(basePath, Kind::BeforeRestore, QString(), progress, busyTimeoutMs);
    if (!undo.ok) {
        outcome.cancelled = undo.cancelled;
        outcome.message = undo.cancelled ? u"La restauration a été annulée ; la base n'a pas changé."_s
                                         : u"La restauration n'a pas été faite, la base n'a pas changé : "_s +
                                               undo.message;
        return outcome;
    }
    bool stopped = false;
    QString cause;
    try {
        LockWait wait{busyTimeoutMs};
        const std::shared_ptr<SQLite::Database> source = readSnapshot(copyPath, wait);
        // Unlike the part files, the base keeps its journal settings here: turning the journal off
        // would take away the rollback that an interrupted copy needs.
        SQLite::Database destination(basePath.toStdString(), SQLite::OPEN_READWRITE, busyTimeoutMs);
        stopped = !copyPages(*source, destination, progress);
    } catch (const Failure& failure) {
        cause = failureCause(failure.code);
    } catch (const SQLite::Exception& error) {
        cause = failureCause(error.getErrorCode());
    }
    // Either way copyPages did not complete, so the undo copy is removed with its side entry.
    // cancelled is set for a stop by progress, not for an error.
    if (stopped || !cause.isEmpty()) {
        // The base is as it was: the copy of its state is not needed.
        const QFileInfo info(undo.path);
        QFile::remove(undo.path);
        SideFile(info.absolutePath()).remove(info.fileName());
        outcome.cancelled = stopped;
        outcome.message = stopped ? u"La restauration a été annulée ; la base n'a pas changé."_s
                                  : u"La restauration n'a pas été faite, la base n'a pas changé : %1."_s.arg(cause);
        return outcome;
    }
    outcome.ok = true;
    outcome.undoCopy = undo.path;
    outcome.message = u"La base « %1 » a été remplacée par la copie « %2 ».\rSon état d'avant est gardé dans la "
                      u"copie « %3 » : restaurez celle-ci pour annuler."_s.arg(
                          CatalogueBase::baseNameOf(basePath), copyFile, QFileInfo(undo.path).fileName());
    return outcome;
}
