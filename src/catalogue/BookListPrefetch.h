#pragma once

#include "catalogue/RecordListModel.h"

#include <QFile>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <thread>

// Reads a base's book list on a helper thread, through a read-only connection of its own, while the windows are
// being built; the opening of that base then takes the rows instead of reading them.
//
// The rows are given only when they are the base the opening reads as it stands: same file, and no commit between
// the two reads. With a rollback journal a commit needs every read lock let go; the helper keeps its read lock once
// it has read, until take() (at most holdMs), so when take() finds it still held while the opening holds its own,
// nothing was committed in between. A base in write-ahead-log mode, where readers do not hold writers back, is not
// read ahead. The helper never waits for a lock (a writer is about to commit: nothing is read ahead) and never writes.
class BookListPrefetch
{
public:
    explicit BookListPrefetch(QString path, int holdMs = 3000);
    ~BookListPrefetch();
    BookListPrefetch(const BookListPrefetch&) = delete;
    BookListPrefetch& operator=(const BookListPrefetch&) = delete;

    // Called by the opening of path while its connection holds its read lock: waits for the helper's reading and
    // gives its rows when they are that base's as it stands, else nullopt (the opening reads them itself).
    std::optional<RecordRows> take(const QString& path);
    // Waits until the helper has read the list or given up.
    void waitForReading();

private:
    enum class State { Reading, Holding, Done };
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileId&) const = default;
    };
    static std::optional<FileId> fileId(const QString& path);
    void run();

    const QString m_path;
    const int m_holdMs;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Reading;
    bool m_taken = false;
    std::atomic<bool> m_stop = false;
    std::optional<FileId> m_file;
    std::optional<RecordRows> m_rows;
    std::thread m_thread;
};
