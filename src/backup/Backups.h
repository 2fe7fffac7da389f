#pragma once

#include "store/Progress.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class Clock;
namespace SQLite {
class Database;
}

// Safety copies of catalogue bases: made with SQLite's backup interface from a connection of their own (never by
// copying the file), checked, named "<base name> <YYYY-MM-DD HH-MM-SS>.ovd" in local time, never overwriting.
// They go to the folder "sauvegardes" beside the base, or to the per-user data folder when that one cannot be
// written. Each copy's kind is kept in a side file of that folder ("copies.ini"), never in a base.
class Backups
{
public:
    enum class Kind {
        BeforeUpgrade, // kept forever
        Automatic,     // the newest automaticKept of a base are kept
        OnDemand,      // kept forever
        BeforeRestore, // kept forever
        Unknown,       // a copy the side file does not name: never deleted
    };
    static QString kindText(Kind kind);

    static constexpr int automaticKept = 10;
    static const QString folderName;

    // fallbackFolder: where copies go when "sauvegardes" cannot be made beside the base (the per-user data folder
    // when empty).
    explicit Backups(const Clock& clock, QString fallbackFolder = QString());

    // The folder copies of the base at basePath go to: "sauvegardes" beside it when it exists or can be made and
    // can be written, else the fallback folder. Empty when neither can be used.
    QString folderFor(const QString& basePath) const;

    struct Copy {
        QString path;
        QDateTime made;
        Kind kind = Kind::Unknown;
    };

    struct Outcome {
        bool ok = false;
        bool cancelled = false;
        bool busy = false; // another program kept the base locked for the whole wait
        QString path;      // the copy, when ok
        QString message;   // why it failed, in French, when not ok
        qint64 waitedMs = 0; // time spent waiting for another program's lock
    };

    // Copies the base at basePath into folder (folderFor(basePath) when empty). The copy is written under a
    // temporary name, checked, then given its name; on any failure or a cancel nothing is left behind and the base
    // is untouched. A lock held by another program is waited for busyTimeoutMs at most.
    Outcome copy(const QString& basePath, Kind kind, const QString& folder = QString(), const Progress& progress = {},
                 int busyTimeoutMs = 20000) const;

    // A copy written and checked under a hidden temporary name, not yet kept. Its reading connection stays open
    // (outside any transaction) so that changes to the base since the copy's snapshot can be told.
    struct Partial {
        Outcome outcome; // ok: path is the temporary file
        QString folder;
        std::shared_ptr<SQLite::Database> source;
        long long dataVersion = 0;
    };
    // The first half of copy(): reading, writing and checking. With a folder and partPath (from partPathFor) it
    // reads neither the clock nor the folders and may run in a thread of its own. With shortLocks the base is
    // locked for each step of the copy only, not for the whole copy: other programs may write meanwhile (the copy
    // then starts again, and holds the state of its last start).
    Partial makePartial(const QString& basePath, const QString& folder = QString(), const Progress& progress = {},
                        int busyTimeoutMs = 20000, const QString& partPath = QString(),
                        bool shortLocks = false) const;
    // The temporary file of a new copy in folder.
    QString partPathFor(const QString& basePath, const QString& folder) const;
    // True when nothing was committed to the base since the partial copy's snapshot; nullopt when that cannot be
    // read (the lock wait of busyTimeoutMs ran out: waitedMs tells how long it waited).
    static std::optional<bool> unchangedSince(const Partial& partial, int busyTimeoutMs, qint64* waitedMs = nullptr);
    // The second half: gives a sound partial copy its name and kind. On failure the temporary file is removed.
    Outcome keep(const QString& basePath, Partial& partial, Kind kind) const;
    // Removes a partial copy's temporary file.
    static void discard(Partial& partial);

    // The copies of the base at basePath in both folders, newest first.
    QList<Copy> list(const QString& basePath) const;

    // Deletes the automatic copies of the base beyond the newest automaticKept; the paths deleted.
    QStringList rotate(const QString& basePath) const;

    // True when the base has a copy that serves as the automatic copy of day: an automatic copy made that day, or
    // a copy made before an upgrade that day (the state before the day's first write).
    bool hasAutomaticCopyOn(const QString& basePath, const QDate& day) const;

    // After the base at oldPath was renamed to newPath: its copies take the new name (files and kinds), with the
    // same date and kind. The copies that could not be renamed (they keep the old name); empty when all followed.
    QStringList followRename(const QString& oldPath, const QString& newPath) const;

    // Replaces the content of the base at basePath with the copy at copyPath, after checking the copy and making a
    // copy (BeforeRestore) of the base as it is. Written through SQLite in one transaction: a failure or a cancel
    // leaves the base as it was. The caller closes its connection first and opens the base again after.
    struct RestoreOutcome {
        bool ok = false;
        bool cancelled = false;
        QString undoCopy; // the copy of the state before the restore
        QString message;  // what happened, in French
    };
    RestoreOutcome restore(const QString& basePath, const QString& copyPath, const Progress& progress = {},
                           int busyTimeoutMs = 20000) const;

private:
    // A free name for a new copy; ownPart is the temporary file of the copy being named (not a taken name).
    QString nameFor(const QString& basePath, const QString& folder, const QString& ownPart = QString()) const;
    QStringList folders(const QString& basePath) const;

    const Clock& m_clock;
    QString m_fallbackFolder;
};
