/*
 * A helper thread opens the base for itself, reads the book list inside a transaction and keeps
 * that transaction open while the rows wait to be collected. m_mutex guards the state, rows and
 * file identity, and m_changed is signalled when they change. State goes from Reading to Holding
 * to Done, or straight to Done when nothing could be read. take() accepts rows only in Holding,
 * for the same path and the same file on disk.
 */
#include "catalogue/BookListPrefetch.h"

#include "catalogue/CatalogueQueries.h"
#include "store/CatalogueBase.h"
#include "store/SchemaGuard.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <chrono>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

constexpr int stepsPerCall = 1000;

struct Budget {
    long long callsLeft = 0;
    const std::atomic<bool>* stop = nullptr;
};

// Stops the reading when the owner lets it go or when it runs longer than an opening may.
int onSteps(void* data)
{
    auto* budget = static_cast<Budget*>(data);
    // A non-zero return interrupts the running statement, and readMainList then gives no rows.
    // With callsLeft at 2, two calls pass and the third stops the reading.
    return budget->stop->load() || --budget->callsLeft < 0 ? 1 : 0;
}

} // namespace

BookListPrefetch::BookListPrefetch(QString path, int holdMs) : m_path(std::move(path)), m_holdMs(holdMs)
{
    m_thread = std::thread([this] { run(); });
}

BookListPrefetch::~BookListPrefetch()
{
    {
        // Setting the flag under the mutex keeps run() from missing it between testing its wait
        // condition and going to sleep.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

std::optional<BookListPrefetch::FileId> BookListPrefetch::fileId(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

void BookListPrefetch::run()
{
    std::optional<RecordRows> rows;
    std::unique_ptr<SQLite::Database> db;
    std::optional<FileId> file = fileId(m_path);
    Budget budget{0, &m_stop};
    try {
        if (file) {
            db = std::make_unique<SQLite::Database>(m_path.toStdString(),
                                                    SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX, 0);
            SchemaGuard::makeInert(*db);
            // The file the connection reads is the one looked at before it was opened.
            if (fileId(m_path) != file)
                file.reset();
        }
        if (file && db->execAndGet("PRAGMA journal_mode").getString() != "wal") {
            const CatalogueBase::OpeningBudget limits;
            const long long pages = db->execAndGet("PRAGMA page_count").getInt64();
            budget.callsLeft = (limits.fixedSteps + pages * limits.stepsPerPage) / stepsPerCall;
            sqlite3_progress_handler(db->getHandle(), stepsPerCall, onSteps, &budget);
            // Without an explicit transaction the read lock would go as soon as the list's
            // statement ended.
            db->exec("BEGIN");
            rows = CatalogueQueries::list(*db, CatalogueQueries::MainList::Books);
        }
    } catch (const SQLite::Exception&) {
        rows.reset();
    }
    std::unique_lock lock(m_mutex);
    if (rows && !m_stop) {
        m_rows = std::move(rows);
        m_file = file;
        m_state = State::Holding;
        m_changed.notify_all();
        // The read lock stays held until the opening has taken the rows, or for holdMs at most.
        m_changed.wait_for(lock, std::chrono::milliseconds(m_holdMs), [this] { return m_taken || m_stop.load(); });
        // Rows nobody took are dropped before the lock goes, since a commit may follow.
        if (!m_taken)
            m_rows.reset();
    }
    // The state becomes Done before the connection closes, so Holding seen under the mutex means
    // the read lock is still held.
    m_state = State::Done;
    m_changed.notify_all();
    lock.unlock();
    // Closing the connection ends its transaction and lets the read lock go.
    db.reset();
}

void BookListPrefetch::waitForReading()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_state != State::Reading; });
}

std::optional<RecordRows> BookListPrefetch::take(const QString& path)
{
    std::unique_lock lock(m_mutex);
    if (path != m_path) {
        m_stop = true;
        m_changed.notify_all();
        return std::nullopt;
    }
    m_changed.wait(lock, [this] { return m_state != State::Reading; });
    // The identity is looked up again here because another file may have been put at the same path
    // since the reading.
    if (m_state != State::Holding || !m_rows || fileId(path) != m_file) {
        m_stop = true;
        m_changed.notify_all();
        return std::nullopt;
    }
    m_taken = true;
    std::optional<RecordRows> rows = std::move(m_rows);
    m_rows.reset();
    m_changed.notify_all();
    return rows;
}
