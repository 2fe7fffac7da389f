/*
 * Holds one SQLite connection and moves it through a fixed sequence: beginOpening sets the old
 * connection aside, checks the new file and reads its version in one read transaction, then
 * endOpening keeps the new one or cancelOpening brings the old one back. m_reading marks that
 * interval and m_catalogue a file that passed the checks; write and buildMissingIndexes go ahead
 * only when the first is false and the second true. SQLite's busy and progress handlers bound lock
 * waits and long reads; a connection has one of each, so whoever installs one here also removes or
 * replaces it afterwards.
 */
#include "store/CatalogueBase.h"

#include "store/SchemaGuard.h"
#include "store/SpeedIndexes.h"

#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QSet>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <algorithm>
#include <sqlite3.h>
#include <vector>

namespace {
// Kept short because indexes only add speed: building them gives way to another program instead of
// using the full lock wait.
constexpr int indexLockWaitMs = 100;
// Virtual-machine steps between two calls of the progress handler while indexes are built.
constexpr int progressSteps = 10000;

// The mask reduces an extended code to its primary one: SQLITE_BUSY_SNAPSHOT, 517, gives 5, which
// is SQLITE_BUSY. A read stopped by the opening budget arrives as SQLITE_INTERRUPT and takes the
// default branch.
CatalogueBase::OpenOutcome outcomeOf(const SQLite::Exception& error)
{
    switch (error.getErrorCode() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return CatalogueBase::OpenOutcome::Busy;
    default:
        return CatalogueBase::OpenOutcome::Damaged;
    }
}

// The speed index statements whose index is absent and whose table is present.
std::vector<std::string_view> missingIndexes(SQLite::Database& db)
{
    QSet<QString> tables;
    QSet<QString> indexes;
    // SQLite ignores ASCII case in table and index names, so both sides of the comparison are
    // lowered.
    SQLite::Statement query(db, "SELECT type, lower(name) FROM sqlite_master WHERE type IN ('table','index')");
    while (query.executeStep()) {
        const QString name = QString::fromUtf8(query.getColumn(1).getText());
        (query.getColumn(0).getString() == "table" ? tables : indexes).insert(name);
    }
    std::vector<std::string_view> missing;
    auto latin = [](std::string_view text) {
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())).toLower();
    };
    for (std::string_view statement : SpeedIndexes::statements) {
        // An index whose table is absent is not reported, since its statement would fail and end
        // the whole build.
        if (!indexes.contains(latin(SpeedIndexes::indexName(statement))) &&
            tables.contains(latin(SpeedIndexes::tableName(statement))))
            missing.push_back(statement);
    }
    return missing;
}

struct ProgressContext {
    const CatalogueBase::IndexProgress* progress;
    int done;
    int total;
    bool cancelled;
};

// A non-zero return makes SQLite interrupt the running statement, which buildMissingIndexes
// receives as an exception. The cancelled flag is what tells that interruption from a real
// failure.
int onProgress(void* data)
{
    auto* context = static_cast<ProgressContext*>(data);
    if (!(*context->progress)(context->done, context->total))
        context->cancelled = true;
    return context->cancelled ? 1 : 0;
}

// Virtual-machine steps between two calls of the opening budget's handler.
constexpr int budgetStepsPerCall = 1000;

// Ends the reads of an opening once its budget is spent.
int onOpeningSteps(void* data)
{
    // With 3 calls left, three calls bring the counter to 0 and go on; the fourth makes it -1 and
    // interrupts the read.
    auto* left = static_cast<long long*>(data);
    return --*left < 0 ? 1 : 0;
}

// SQLite's progress handler, installed for the lifetime of the object.
class ProgressHandler
{
public:
    // SQLite keeps the bare context pointer, so the context must outlive this object.
    ProgressHandler(sqlite3* handle, ProgressContext* context) : m_handle(handle)
    {
        sqlite3_progress_handler(m_handle, progressSteps, onProgress, context);
    }
    ~ProgressHandler() { sqlite3_progress_handler(m_handle, 0, nullptr, nullptr); }
    ProgressHandler(const ProgressHandler&) = delete;
    ProgressHandler& operator=(const ProgressHandler&) = delete;

private:
    sqlite3* m_handle;
};
} // namespace

// The order matters: the INSERT at index 7 needs the donnees table made at index 6, and
// upgradeToVersion2 picks that table's statement by the same index.
const char* const CatalogueBase::creationStatements[9] = {
    "CREATE TABLE 'auteur' ('nom' TEXT,'prenom' TEXT,'naissance' datetime,'mort' datetime,'notes' TEXT,'id' INTEGER "
    "PRIMARY KEY ,'image' BLOB,'lieudenaissance' TEXT,'nationalite' TEXT,'biographie' TEXT)",
    "CREATE TABLE 'categories' ('idc' INTEGER PRIMARY KEY  NOT NULL ,'nomcate' TEXT)",
    "CREATE TABLE editeur (nomediteur TEXT, adresse1 TEXT, adresse2 TEXT, codepostal NUMERIC, ville TEXT, notes TEXT, "
    "id INTEGER PRIMARY KEY, 'annefondation' INTEGER, 'fondateur' TEXT, 'pays' TEXT, 'editeurnotes' TEXT)",
    "CREATE TABLE 'rangement' ('id' INTEGER PRIMARY KEY  NOT NULL , 'nom' TEXT)",
    "CREATE TABLE 'souscategorie' ('idsc' INTEGER PRIMARY KEY  NOT NULL ,'nomsouscat' TEXT,'refdanscat' "
    "INTEGER,'refmere' INTEGER)",
    "CREATE TABLE 'livres' ('titre' TEXT,'auteur' INTEGER,'edition' INTEGER,'sortie' NUMERIC,'isbn' TEXT,'note' "
    "TEXT,'resume' TEXT,'id' INTEGER PRIMARY KEY ,'image' BLOB,'rangement' INTEGER,'type' TEXT,'langue' "
    "TEXT,'categorie' INTEGER,'souscategorie' INTEGER,'classement' INTEGER, 'coauteur' INTEGER)",
    "CREATE  TABLE 'main'.'donnees' ('ref' INTEGER, 'texte' TEXT, 'num' INTEGER, 'info' TEXT)",
    "INSERT INTO 'main'.'donnees' ('ref','num','info') VALUES (0,2,'Version base')",
    "CREATE TABLE 'pret' ('pretref' INTEGER PRIMARY KEY  Not NULL ,'pretidlivre' INTEGER Default (null) ,'pretnom' "
    "TEXT,'pretdateA' DATETIME,'pretdateB' DATETIME,'pretdateC' DATETIME)",
};

const char* const CatalogueBase::createPretWithSchema =
    "CREATE TABLE 'main'.'pret' ('pretref' INTEGER PRIMARY KEY  Not NULL ,'pretidlivre' INTEGER Default (null) "
    ",'pretnom' TEXT,'pretdateA' DATETIME,'pretdateB' DATETIME,'pretdateC' DATETIME)";

CatalogueBase::CatalogueBase() = default;
CatalogueBase::~CatalogueBase() = default;

bool CatalogueBase::create(const QString& path)
{
    const QFileInfo info(path);
    // WriteOnly truncates, so an existing file must never reach the open call. A folder does reach
    // it, and the failed open gives false.
    if (!info.exists() || info.isDir()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.close();
    }
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE, defaultBusyTimeout);
        SchemaGuard::makeInert(db);
        // No transaction surrounds the loop: each statement stands on its own, and one that fails
        // leaves the others in place.
        for (const char* statement : creationStatements) {
            try {
                db.exec(statement);
            } catch (const SQLite::Exception&) {
                // A table that exists already: skipped.
            }
        }
    } catch (const SQLite::Exception&) {
        return false;
    }
    return true;
}

CatalogueBase::OpenOutcome CatalogueBase::beginOpening(const QString& path)
{
    // An opening still under way is completed first, so its connection becomes the one set aside
    // below.
    if (m_reading)
        endOpening();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return OpenOutcome::Missing;
    // Taken only after the path checks, so that Missing returns with the current connection
    // untouched.
    State previous = takeState();
    m_path = path;
    m_name = baseNameOf(path);
    OpenOutcome outcome = OpenOutcome::Opened;
    try {
        // Only the user-interface thread uses the connection: SQLite's own locking is not needed.
        m_db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX,
                                                  m_busyTimeoutMs);
        m_connectionNumber = ++m_connectionsOpened;
        SchemaGuard::makeInert(*m_db, &m_writeNotice);
        // 64 MB of page cache instead of 2 MB: lists that join a few thousand scattered rows stay in memory.
        m_db->exec("PRAGMA cache_size = -65536");
        // The first read takes the shared lock, waiting for it once; every later read of the opening,
        // the caller's included, runs under it.
        m_db->exec("BEGIN");
        // BEGIN is deferred and takes no lock by itself. From here on m_reading keeps write and
        // buildMissingIndexes from starting a second transaction on this connection.
        m_reading = true;
        startOpeningBudget();
        if (!SchemaGuard::catalogueShaped(*m_db)) {
            outcome = OpenOutcome::NotCatalogue;
        } else {
            readVersion();
            m_indexesMissing = !missingIndexes(*m_db).empty();
        }
    } catch (const SQLite::Exception& error) {
        // Covers every step above, from a refused open to an interrupted read.
        outcome = outcomeOf(error);
    }
    if (outcome != OpenOutcome::Opened) {
        m_reading = false;
        stopOpeningBudget();
        // Destroying the connection also ends its read transaction, so no COMMIT is needed before
        // the previous state returns.
        m_db.reset();
        restoreState(std::move(previous));
        return outcome;
    }
    // Set last: until now noticeWrite stays silent, because takeState cleared the flag.
    m_catalogue = true;
    m_previous = std::move(previous);
    return outcome;
}

void CatalogueBase::endOpening()
{
    if (m_reading && m_db) {
        try {
            m_db->exec("COMMIT");
        } catch (const SQLite::Exception&) {
            // A read transaction has nothing to keep; the connection ends it when it closes.
        }
    }
    stopOpeningBudget();
    m_reading = false;
    // Destroying the saved state closes the previous connection; after this cancelOpening has
    // nothing to go back to.
    m_previous.reset();
}

// Without a saved state the object ends closed, with an empty path and name and version 0.
void CatalogueBase::cancelOpening()
{
    stopOpeningBudget();
    m_reading = false;
    m_db.reset();
    if (m_previous) {
        restoreState(std::move(*m_previous));
        m_previous.reset();
    } else {
        restoreState({});
    }
}

CatalogueBase::OpenOutcome CatalogueBase::open(const QString& path)
{
    close();
    // Set before beginOpening so that a failure still leaves the requested path and name: a
    // missing file returns before they are touched, and other failures restore the copies made by
    // takeState.
    m_path = path;
    m_name = baseNameOf(path);
    const OpenOutcome outcome = beginOpening(path);
    if (outcome != OpenOutcome::Opened)
        return outcome;
    // Must come before the index build, which is skipped while m_reading is set.
    endOpening();
    buildMissingIndexes();
    return outcome;
}

// The path and name are kept, so they still tell which base was open last.
void CatalogueBase::close()
{
    if (m_reading)
        endOpening();
    m_previous.reset();
    m_db.reset();
    m_version = 0;
    m_versionKnown = false;
    m_catalogue = false;
    m_indexesMissing = false;
}

CatalogueBase::State CatalogueBase::takeState()
{
    // The values follow the field order of State. The connection is moved, which leaves m_db null,
    // while the path and name are copied.
    State state{std::move(m_db), m_path, m_name, m_version, m_versionKnown, m_catalogue, m_indexesMissing,
                m_connectionNumber};
    m_connectionNumber = 0;
    m_version = 0;
    m_versionKnown = false;
    m_catalogue = false;
    m_indexesMissing = false;
    return state;
}

void CatalogueBase::restoreState(State state)
{
    // Any connection still held is closed by this assignment.
    m_db = std::move(state.db);
    m_path = state.path;
    m_name = state.name;
    m_version = state.version;
    m_versionKnown = state.versionKnown;
    m_catalogue = state.catalogue;
    m_indexesMissing = state.indexesMissing;
    m_connectionNumber = state.connectionNumber;
}

CatalogueBase::IndexOutcome CatalogueBase::buildMissingIndexes(const IndexProgress& progress)
{
    if (!m_db || !m_catalogue || m_reading)
        return IndexOutcome::Skipped;
    if (!m_indexesMissing)
        return IndexOutcome::Present;
    const IndexProgress noProgress = [](int, int) { return true; };
    // The context points at the callback instead of copying it; noProgress lives as long as the
    // function, so the pointer holds for the whole build.
    ProgressContext context{progress ? &progress : &noProgress, 0, 0, false};
    IndexOutcome outcome = IndexOutcome::Built;
    m_db->setBusyTimeout(indexLockWaitMs);
    try {
        // IMMEDIATE asks for the write lock at once, so a busy base is found before any index work
        // is done.
        SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
        // Listed again under the lock, because another program may have built some of them since
        // the opening. An empty list simply commits and counts as Built.
        const std::vector<std::string_view> statements = missingIndexes(*m_db);
        context.total = static_cast<int>(statements.size());
        // Removed before the transaction ends, so that its rollback is never interrupted.
        const ProgressHandler handler(m_db->getHandle(), &context);
        for (std::string_view statement : statements) {
            // Asked between indexes too, since a small index can finish in fewer steps than the
            // handler needs to be called even once.
            if (!(*context.progress)(context.done, context.total)) {
                context.cancelled = true;
                break;
            }
            m_db->exec(std::string(statement));
            ++context.done;
        }
        if (!context.cancelled) {
            transaction.commit();
            // Cleared only after a successful commit; a commit that throws leaves it true, and the
            // outcome becomes Skipped.
            m_indexesMissing = false;
        }
    } catch (const SQLite::Exception&) {
        // Busy, read-only, or interrupted by a cancel: the transaction has rolled back.
    }
    m_db->setBusyTimeout(m_busyTimeoutMs);
    // Tested before the missing flag, which a cancel leaves true as well.
    if (context.cancelled)
        outcome = IndexOutcome::Cancelled;
    else if (m_indexesMissing)
        outcome = IndexOutcome::Skipped;
    return outcome;
}

void CatalogueBase::startOpeningBudget()
{
    // The file's size bounds the rows a catalogue can hold, and so the work of reading them.
    const long long pages = std::max<long long>(0, m_db->execAndGet("PRAGMA page_count").getInt64());
    // Converts steps into handler calls. With the default budget a file of 22 000 pages gets (100
    // 000 000 + 22 000 × 2 000) / 1 000 = 144 000 calls.
    m_openingStepsLeft = (m_openingBudget.fixedSteps + pages * m_openingBudget.stepsPerPage) / budgetStepsPerCall;
    // The handler counts down the member itself, so one budget covers every read of the opening,
    // not each statement separately.
    sqlite3_progress_handler(m_db->getHandle(), budgetStepsPerCall, onOpeningSteps, &m_openingStepsLeft);
}

void CatalogueBase::stopOpeningBudget()
{
    if (m_db)
        sqlite3_progress_handler(m_db->getHandle(), 0, nullptr, nullptr);
}

// Cuts at the last dot: "livres.2.ovd" gives "livres.2", and a name without a dot is kept whole.
QString CatalogueBase::baseNameOf(const QString& path)
{
    const QString fileName = QFileInfo(path).fileName();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

void CatalogueBase::readVersion()
{
    m_version = 0;
    m_versionKnown = false;
    if (!m_db)
        return;
    try {
        SQLite::Statement query(*m_db, "SELECT * FROM Donnees Order by ref");
        // Reached once the statement has been prepared, so an empty table gives a known version 0,
        // shown as "0.00" and not "Inconnue".
        m_versionKnown = true;
        if (query.executeStep())
            m_version = query.getColumn(2).getInt();
    } catch (const SQLite::Exception& error) {
        m_version = 0;
        m_versionKnown = false;
        // A base without the table has no version; any other failure is a read error.
        if ((error.getErrorCode() & 0xff) != SQLITE_ERROR)
            throw;
    }
}

QString CatalogueBase::versionLine() const
{
    const QString prefix = QStringLiteral("version de la base: ");
    if (!m_versionKnown)
        return prefix + QStringLiteral("Inconnue");
    return prefix + QString::number(m_version) + QStringLiteral(".00");
}

bool CatalogueBase::upgradeToVersion2()
{
    bool ok = false;
    if (m_db) {
        try {
            // Lives only inside the try block: it is over before buildMissingIndexes starts its
            // own transaction, which SQLite would refuse inside this one.
            SQLite::Transaction transaction(*m_db);
            // A table that exists already (an empty donnees, a pret made by hand) is kept.
            auto createTable = [this](const char* statement) {
                try {
                    m_db->exec(statement);
                } catch (const SQLite::Exception&) {
                }
            };
            // The steps chain: version 0 records version 1 here, then the next step adds pret and
            // raises the same row to 2. Version 1 runs only the second step.
            if (m_version <= 0) {
                createTable(creationStatements[6]);
                m_db->exec("INSERT INTO 'main'.'donnees' ('ref','num','info') VALUES (0,1,'Version base')");
            }
            if (m_version <= 1) {
                createTable(createPretWithSchema);
                m_db->exec("UPDATE donnees SET num = 2 WHERE  ref= 0");
            }
            transaction.commit();
            ok = true;
        } catch (const SQLite::Exception&) {
            ok = false;
        }
    }
    if (ok) {
        m_version = 2;
        m_versionKnown = true;
        // The loan table is new: its index is built now.
        m_indexesMissing = true;
        buildMissingIndexes();
    }
    return ok;
}

bool CatalogueBase::exec(const std::string& statement)
{
    if (!m_db)
        return false;
    try {
        m_db->exec(statement);
        return true;
    } catch (const SQLite::Exception&) {
        return false;
    }
}

// No row gives 0, as does a NULL first column, so nullopt is left to mean that the query could not
// run.
std::optional<long long> CatalogueBase::scalar(const std::string& query)
{
    if (!m_db)
        return std::nullopt;
    try {
        SQLite::Statement statement(*m_db, query);
        if (!statement.executeStep())
            return 0;
        return statement.getColumn(0).getInt64();
    } catch (const SQLite::Exception&) {
        return std::nullopt;
    }
}

void CatalogueBase::noticeWrite()
{
    // The m_inBeforeWrite flag stops the hook from being entered again while it is running.
    if (!beforeWrite || m_inBeforeWrite || !m_catalogue)
        return;
    m_inBeforeWrite = true;
    beforeWrite(m_path);
    m_inBeforeWrite = false;
}

// SQLite calls this when a lock is taken: 1 tries again, 0 gives up as busy. The second argument,
// SQLite's own count of tries, is ignored because the budget spans several statements. With 20000
// ms allowed and 19990 used, it sleeps 10 ms more and then gives up.
int actionBusyHandler(void* data, int)
{
    auto* base = static_cast<CatalogueBase*>(data);
    const long long left = base->m_busyTimeoutMs - base->m_actionWaitedMs;
    if (left <= 0)
        return 0;
    // Short sleeps first, so that a lock held for a moment costs little; never past the budget.
    const int step = static_cast<int>(std::min<long long>(left, 20));
    QElapsedTimer slept;
    slept.start();
    sqlite3_sleep(step);
    // At least 1 ms is counted, so the budget runs down even when the clock shows no time passed.
    base->m_actionWaitedMs += std::max<qint64>(slept.elapsed(), 1);
    return 1;
}

CatalogueBase::ActionWait::ActionWait(CatalogueBase& base) : m_base(base)
{
    // A count of 0 or more means an outer wait is running; this one then leaves m_outermost false,
    // and its destructor changes nothing.
    if (m_base.m_actionWaitedMs >= 0 || !m_base.m_db)
        return;
    m_outermost = true;
    m_base.m_actionWaitedMs = 0;
    // Replaces the connection's plain timeout, which would start afresh for each lock wait; the
    // destructor puts it back.
    sqlite3_busy_handler(m_base.m_db->getHandle(), actionBusyHandler, &m_base);
}

CatalogueBase::ActionWait::~ActionWait()
{
    if (!m_outermost)
        return;
    m_base.m_actionWaitedMs = -1;
    if (m_base.m_db)
        m_base.m_db->setBusyTimeout(m_base.m_busyTimeoutMs);
}

void CatalogueBase::write(const std::function<void(SQLite::Database&)>& body)
{
    if (!m_db || !m_catalogue || m_reading)
        throw SQLite::Exception("no catalogue base is open", SQLITE_MISUSE);
    // Declared before the transaction, so it is destroyed after it and the commit or rollback
    // still shares the budget.
    const ActionWait wait(*this);
    // A write made by the hook itself does not call the hook again.
    if (beforeWriteAction && !m_inBeforeWriteAction) {
        m_inBeforeWriteAction = true;
        try {
            // If the hook waited 5000 of 20000 ms, the transaction below has 15000 ms left to get
            // its lock.
            m_actionWaitedMs += beforeWriteAction(m_path, m_busyTimeoutMs - m_actionWaitedMs);
        } catch (...) {
            // Reset on a throw too, otherwise later writes would skip the hook.
            m_inBeforeWriteAction = false;
            throw;
        }
        m_inBeforeWriteAction = false;
        // The hook may have let the event loop run: the base must still be the one being written.
        if (!m_db || !m_catalogue || m_reading)
            throw SQLite::Exception("no catalogue base is open", SQLITE_MISUSE);
    }
    // The write lock is asked for before body runs, so a base held by another program fails here
    // with nothing changed. If body throws, the transaction's destructor rolls back.
    SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
    body(*m_db);
    transaction.commit();
}
