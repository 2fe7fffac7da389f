#pragma once

#include "backup/Backups.h"
#include "store/Progress.h"

#include <QDate>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class CatalogueBase;
class Clock;

// The automatic copy of a base at the first write of each day: a copy of the base as it was, then the rotation
// that keeps the newest automatic copies. A day that already has an automatic copy of the base (made by this
// program or another), or a copy made before an upgrade, gets none.
//
// The copy is prepared in a thread of its own as soon as the base is opened (prepare()), under a hidden temporary
// name. The first write of the day keeps it when nothing was committed to the base since its snapshot, waits for
// it when it is still being made, and makes it again when another program changed the base meanwhile.
class AutomaticCopies
{
public:
    AutomaticCopies(const Backups& backups, const Clock& clock);
    ~AutomaticCopies();
    AutomaticCopies(const AutomaticCopies&) = delete;
    AutomaticCopies& operator=(const AutomaticCopies&) = delete;

    // Starts the day's copy of the base at basePath in the background when the day has none yet. Nothing to do
    // when it was already prepared or made for that base and day. Another base's copy under way is dropped.
    void prepare(const QString& basePath);
    // Stops a copy under way and removes what it left: when the base is closed.
    void drop();

    struct Settled {
        QString failure;     // the copy was due and could not be made, in French; empty otherwise
        bool busy = false;   // another program's lock outlasted waitLeftMs: the write should not start
        qint64 waitedMs = 0; // time spent waiting for another program's lock
    };
    // Before a write to the base at basePath: keeps, waits for or makes the day's copy. Lock waits are bounded by
    // waitLeftMs in all. progress is told while waiting or copying and may cancel (the write then goes on without
    // the day's copy, and the failure says so). Cheap once the day's copy is settled.
    Settled beforeWrite(const QString& basePath, const Progress& progress, qint64 waitLeftMs);
    // The same, without progress, for a write that is being prepared inside SQLite; the failure message.
    QString beforeWrite(const QString& basePath, int busyTimeoutMs = 20000);

    // Wires both of the base's write hooks. progressFor gives the progress of one wait (it may show a window);
    // failed is told the failure message of a copy that was due. A lock that outlasts the action's wait refuses
    // the write as busy, before anything is written.
    void attach(CatalogueBase& base, std::function<Progress()> progressFor, std::function<void(const QString&)> failed);

    // True while a copy is being made in the background (for tests and the bench).
    bool preparing() const;
    // True once the background copy holds its snapshot and has copied its first pages, until it ends.
    bool copying() const;
    // While paused, the background copy stops after its first pages (for tests).
    void pause(bool paused) { m_paused = paused; }
    // Waits for the background copy to end (for tests and the bench).
    void waitForPreparation() const;

private:
    struct Job;
    void stopJob();

    const Backups& m_backups;
    const Clock& m_clock;
    QString m_path;
    QDate m_day;
    bool m_settled = false;
    std::atomic<bool> m_paused{false};
    std::unique_ptr<Job> m_job;
};
