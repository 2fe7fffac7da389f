#include "backup/AutomaticCopies.h"

#include "store/CatalogueBase.h"
#include "store/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/Exception.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sqlite3.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString workFolder = u".en-cours"_s;
const QString cancelledText = u"La copie automatique du jour a été annulée."_s;

} // namespace

// A copy made in a thread of its own. Only the thread writes result until finished is set.
struct AutomaticCopies::Job {
    std::thread thread;
    std::atomic<bool> cancel{false};
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    mutable std::mutex mutex;
    mutable std::condition_variable ended;
    bool finished = false;
    Backups::Partial result;
    QString partPath;

    bool isFinished() const
    {
        const std::lock_guard lock(mutex);
        return finished;
    }
    void join()
    {
        if (thread.joinable())
            thread.join();
    }
};

AutomaticCopies::AutomaticCopies(const Backups& backups, const Clock& clock) : m_backups(backups), m_clock(clock) {}

AutomaticCopies::~AutomaticCopies()
{
    stopJob();
}

void AutomaticCopies::stopJob()
{
    if (!m_job)
        return;
    m_job->cancel = true;
    m_job->join();
    Backups::discard(m_job->result);
    QFile::remove(m_job->partPath);
    QDir().rmdir(QFileInfo(m_job->partPath).absolutePath());
    m_job.reset();
}

void AutomaticCopies::drop()
{
    stopJob();
    m_path.clear();
    m_day = QDate();
    m_settled = false;
}

void AutomaticCopies::prepare(const QString& basePath)
{
    const QDate today = m_clock.today();
    if (basePath == m_path && today == m_day)
        return;
    stopJob();
    m_path = basePath;
    m_day = today;
    m_settled = m_backups.hasAutomaticCopyOn(basePath, today);
    if (m_settled)
        return;
    const QString folder = m_backups.folderFor(basePath);
    if (folder.isEmpty())
        return; // the write tells why
    // Beside the copies (a rename keeps it), in a hidden folder of its own, under a name of this process.
    const QString work = QDir(folder).filePath(workFolder);
    if (!QDir().mkpath(work))
        return;
    auto job = std::make_unique<Job>();
    job->partPath = QDir(work).filePath(CatalogueBase::baseNameOf(basePath) + u'.' +
                                        QString::number(QCoreApplication::applicationPid()) + u".partiel"_s);
    QFile::remove(job->partPath); // left by an ended process of the same id
    Job* j = job.get();
    j->thread = std::thread([this, j, basePath, folder] {
        Backups::Partial partial = m_backups.makePartial(
            basePath, folder,
            [this, j](qint64 done, qint64 total) {
                if (total > 0) {
                    j->done = done;
                    j->total = total;
                }
                while (m_paused && total > 0 && !j->cancel)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return !j->cancel;
            },
            CatalogueBase::defaultBusyTimeout, j->partPath, true);
        const std::lock_guard lock(j->mutex);
        j->result = std::move(partial);
        j->finished = true;
        j->ended.notify_all();
    });
    m_job = std::move(job);
}

bool AutomaticCopies::preparing() const
{
    return m_job && !m_job->isFinished();
}

bool AutomaticCopies::copying() const
{
    return preparing() && m_job->total > 0;
}

void AutomaticCopies::waitForPreparation() const
{
    if (!m_job)
        return;
    std::unique_lock lock(m_job->mutex);
    m_job->ended.wait(lock, [this] { return m_job->finished; });
}

AutomaticCopies::Settled AutomaticCopies::beforeWrite(const QString& basePath, const Progress& progress,
                                                      qint64 waitLeftMs)
{
    Settled settled;
    const QDate today = m_clock.today();
    if (basePath != m_path || today != m_day) {
        // Not prepared for this base and day: made now.
        stopJob();
        m_path = basePath;
        m_day = today;
        m_settled = m_backups.hasAutomaticCopyOn(basePath, today);
    }
    if (m_settled)
        return settled;
    if (m_backups.hasAutomaticCopyOn(basePath, today)) {
        // Made since the opening, by another program or before an upgrade: the background copy is not needed.
        stopJob();
        m_settled = true;
        return settled;
    }

    if (m_job && !m_job->isFinished() && m_job->total == 0) {
        // Still waiting for another program's lock: the write's own wait takes over, within the action's budget.
        stopJob();
    }
    if (m_job) {
        // Wait for the copy under way; a cancel drops it.
        std::unique_lock lock(m_job->mutex);
        while (!m_job->finished) {
            lock.unlock();
            if (progress && !progress(m_job->done, m_job->total))
                m_job->cancel = true;
            lock.lock();
            m_job->ended.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_job->finished; });
        }
        lock.unlock();
        m_job->join();
        Backups::Partial& partial = m_job->result;
        if (m_job->cancel) {
            stopJob();
            m_settled = true;
            settled.failure = cancelledText;
            return settled;
        }
        if (partial.outcome.ok) {
            qint64 waited = 0;
            const std::optional<bool> unchanged =
                Backups::unchangedSince(partial, static_cast<int>(std::max<qint64>(waitLeftMs, 0)), &waited);
            settled.waitedMs += waited;
            waitLeftMs -= waited;
            if (!unchanged) {
                stopJob();
                settled.busy = true;
                return settled;
            }
            if (*unchanged) {
                const Backups::Outcome kept = m_backups.keep(basePath, partial, Backups::Kind::Automatic);
                stopJob();
                m_settled = true;
                if (kept.ok)
                    m_backups.rotate(basePath);
                else
                    settled.failure = kept.message;
                return settled;
            }
        }
        // Failed in the background (a lock, a full disk) or the base changed since: made again below.
        stopJob();
    }

    const Backups::Outcome made = m_backups.copy(basePath, Backups::Kind::Automatic, QString(), progress,
                                                 static_cast<int>(std::max<qint64>(waitLeftMs, 0)));
    settled.waitedMs += made.waitedMs;
    if (made.busy) {
        // Tried again at the next write: the write itself does not start.
        settled.busy = true;
        return settled;
    }
    m_settled = true;
    if (made.ok)
        m_backups.rotate(basePath);
    else
        settled.failure = made.cancelled ? cancelledText : made.message;
    return settled;
}

QString AutomaticCopies::beforeWrite(const QString& basePath, int busyTimeoutMs)
{
    const Settled settled = beforeWrite(basePath, Progress(), busyTimeoutMs);
    if (settled.busy) {
        // Inside SQLite the write cannot be stopped: it goes on, and the day's copy is not tried again.
        m_settled = true;
        return u"La copie de sécurité de « %1 » n'a pas été faite : la base est occupée par un autre programme."_s.arg(
            QFileInfo(basePath).fileName());
    }
    return settled.failure;
}

void AutomaticCopies::attach(CatalogueBase& base, std::function<Progress()> progressFor,
                             std::function<void(const QString&)> failed)
{
    base.beforeWriteAction = [this, &base, progressFor, failed](const QString& path, qint64 waitLeftMs) {
        const Settled settled = beforeWrite(path, progressFor ? progressFor() : Progress(), waitLeftMs);
        if (settled.busy)
            throw SQLite::Exception("the base is locked by another program", SQLITE_BUSY);
        if (!settled.failure.isEmpty() && failed)
            failed(settled.failure);
        return settled.waitedMs;
    };
    base.beforeWrite = [this, &base, failed](const QString& path) {
        const QString failure = beforeWrite(path, base.busyTimeout());
        if (!failure.isEmpty() && failed)
            failed(failure);
    };
}
