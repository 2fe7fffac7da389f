#include "catalogue/MainListsReader.h"

#include "store/SchemaGuard.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <chrono>
#include <sqlite3.h>

namespace {

constexpr int busyStepMs = 10;
constexpr int busyLimitMs = 20000;

// Ends the reading as soon as the owner lets it go.
int onSteps(void* data)
{
    return static_cast<const std::atomic<bool>*>(data)->load() ? 1 : 0;
}

// A writer committing holds the base for a moment: waits for it, up to the program's lock wait, unless let go.
int onBusy(void* data, int attempts)
{
    if (static_cast<const std::atomic<bool>*>(data)->load() || attempts * busyStepMs >= busyLimitMs)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(busyStepMs));
    return 1;
}

} // namespace

MainListsReader::MainListsReader(QString path, std::function<void(Lists)> done)
    : m_path(std::move(path)), m_done(std::move(done))
{
    m_thread = std::thread([this] { run(); });
}

MainListsReader::~MainListsReader()
{
    m_stop = true;
    m_thread.join();
}

void MainListsReader::run()
{
    Lists lists;
    try {
        SQLite::Database db(m_path.toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX, 0);
        SchemaGuard::makeInert(db);
        sqlite3_progress_handler(db.getHandle(), 1000, onSteps, &m_stop);
        sqlite3_busy_handler(db.getHandle(), onBusy, &m_stop);
        db.exec("BEGIN");
        using L = CatalogueQueries::MainList;
        lists.books = CatalogueQueries::list(db, L::Books);
        if (lists.books)
            lists.authors = CatalogueQueries::list(db, L::Authors);
        if (lists.authors)
            lists.publishers = CatalogueQueries::list(db, L::Publishers);
    } catch (const SQLite::Exception&) {
        lists = {};
    }
    if (!lists.complete())
        lists = {};
    if (!m_stop)
        m_done(std::move(lists));
}
