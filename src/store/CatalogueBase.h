#pragma once

#include "store/SchemaGuard.h"

#include <QString>
#include <SQLiteCpp/Database.h>
#include <functional>
#include <memory>
#include <optional>

// The single connection to the current catalogue base, with its name and schema version.
// It never shows a message: callers report what they need through Dialogs.
class CatalogueBase
{
public:
    CatalogueBase();
    ~CatalogueBase();
    CatalogueBase(const CatalogueBase&) = delete;
    CatalogueBase& operator=(const CatalogueBase&) = delete;

    // Makes a catalogue base at path: an empty file first when none exists (an existing file is kept),
    // then the nine creation statements, each skipped when it fails. False when the file cannot be
    // created or opened. Does not touch the open connection.
    static bool create(const QString& path);

    enum class OpenOutcome {
        Opened,
        Missing,      // empty path, no such file, or a folder
        Busy,         // another program kept the base locked for the whole lock wait
        Damaged,      // unreadable, not a database, corrupt, or an I/O error
        NotCatalogue, // a database without the catalogue tables (a zero-byte file too), or whose catalogue tables
                      // are views, virtual tables, or run functions when written (SchemaGuard)
    };

    // Opens path read-write without creating it and checks it is a catalogue base: the tables, then the
    // version, read in one read transaction that waits for a lock once (busyTimeout()). Nothing is written.
    // Every read until endOpening() or cancelOpening() runs under the opening budget (setOpeningBudget()).
    // On success the read transaction stays open, so that the caller fills its views under the same lock,
    // until endOpening(); the previous connection is kept until then. On failure the previous connection,
    // path, name and version stay as they were.
    OpenOutcome beginOpening(const QString& path);
    // Ends the read transaction of a successful beginOpening() and closes the previous connection.
    void endOpening();
    // Closes the connection of a successful beginOpening() and puts the previous one back.
    void cancelOpening();

    // beginOpening(), endOpening() and buildMissingIndexes() in one call. A failure leaves no connection.
    OpenOutcome open(const QString& path);
    void close();

    static constexpr int defaultBusyTimeout = 20000;
    // Lock wait of the connection, defaultBusyTimeout ms unless changed; the next opening uses it.
    int busyTimeout() const { return m_busyTimeoutMs; }
    void setBusyTimeout(int milliseconds) { m_busyTimeoutMs = milliseconds; }

    // What the reads of an opening (the checks, the version and the caller's lists, until endOpening()) may
    // cost in SQLite's virtual-machine steps: a fixed part and a part per page of the file. A read that would
    // go beyond ends, and the opening with it as Damaged.
    // The opening of a 100 000-book catalogue (22 000 pages) takes about 600 000 steps, 27 a page: the default
    // leaves a margin of 70 times and ends a small file's reads within about a second.
    struct OpeningBudget {
        long long fixedSteps = 100'000'000;
        long long stepsPerPage = 2'000;
    };
    void setOpeningBudget(OpeningBudget budget) { m_openingBudget = budget; }

    enum class IndexOutcome { Present, Built, Skipped, Cancelled };
    // Called while the indexes are built with the number of indexes done and their total; false cancels.
    using IndexProgress = std::function<bool(int done, int total)>;
    // True when an index of SpeedIndexes is missing on the open catalogue base (read at the last opening).
    bool indexesMissing() const { return m_indexesMissing; }
    // Told by work that dropped speed indexes of the open base.
    void markIndexesMissing() { m_indexesMissing = true; }
    // Builds the missing speed indexes of an open catalogue base in one transaction that waits at most
    // 100 ms for the lock. Busy, read-only or failing: Skipped, nothing written, tried again at the next
    // opening. A cancel rolls everything back. Never writes to a file that failed the opening checks.
    IndexOutcome buildMissingIndexes(const IndexProgress& progress = {});

    bool isOpen() const { return m_db != nullptr; }
    // Names the open connection: each opening gets a number of its own (never reused while the program runs); 0
    // when none is open.
    quint64 connectionNumber() const { return m_db ? m_connectionNumber : 0; }
    // The connection, or nullptr when none is open.
    SQLite::Database* db() { return m_db.get(); }

    QString path() const { return m_path; }
    QString name() const { return m_name; }
    int version() const { return m_version; }
    // False when the version statement failed (the version line then reads "Inconnue").
    bool versionKnown() const { return m_versionKnown; }
    // "version de la base: 2.00" or "version de la base: Inconnue".
    QString versionLine() const;

    // Brings the base to version 2 in one transaction. On failure the base and the version stay as they were.
    bool upgradeToVersion2();

    // One user action's lock waits: while an ActionWait lives, every statement of the connection shares one budget
    // of busyTimeout() ms of waiting for another program's lock, however many statements the action runs; an
    // action that needs more fails as busy. Nested ones join the outermost.
    class ActionWait
    {
    public:
        explicit ActionWait(CatalogueBase& base);
        ~ActionWait();
        ActionWait(const ActionWait&) = delete;
        ActionWait& operator=(const ActionWait&) = delete;

    private:
        CatalogueBase& m_base;
        bool m_outermost = false;
    };

    // The one door of every write: joins (or starts) the action's wait, takes the write transaction first, runs
    // body in it and commits. Anything body throws rolls the whole transaction back and is thrown on; a failure
    // of SQLite is thrown as SQLite::Exception (SQLITE_MISUSE when no catalogue base is open).
    void write(const std::function<void(SQLite::Database&)>& body);

    // Runs one statement; false when there is no connection or it fails.
    bool exec(const std::string& statement);
    // First column of the first row as an integer, or nullopt when the query fails.
    std::optional<long long> scalar(const std::string& query);

    static QString baseNameOf(const QString& path);

    // Called with the base's path before a statement of the program that changes a table of the open catalogue
    // (insert, update, delete) is prepared. It runs inside SQLite's preparation: it must not use this connection
    // nor run an event loop.
    std::function<void(const QString& path)> beforeWrite;
    // Called at the start of every write(), before its transaction begins, with the base's path and the lock wait
    // left to the action (ms); returns the time it waited for another program's lock, which the action's wait
    // counts. It runs outside SQLite and may show a window; what it throws ends the write before anything is
    // written.
    std::function<qint64(const QString& path, qint64 waitLeftMs)> beforeWriteAction;
    // Calls beforeWrite once for the statement being prepared (the authorizer of the connection calls it).
    void noticeWrite();

    static const char* const creationStatements[9];
    static const char* const createPretWithSchema;

private:
    struct State {
        std::unique_ptr<SQLite::Database> db;
        QString path;
        QString name;
        int version = 0;
        bool versionKnown = false;
        bool catalogue = false;
        bool indexesMissing = false;
        quint64 connectionNumber = 0;
    };
    State takeState();
    void restoreState(State state);
    void readVersion();
    void startOpeningBudget();
    void stopOpeningBudget();

    std::unique_ptr<SQLite::Database> m_db;
    QString m_path;
    QString m_name;
    int m_version = 0;
    bool m_versionKnown = false;
    // Set once the open file passed the checks: only then may the program write to it.
    bool m_catalogue = false;
    bool m_indexesMissing = false;
    quint64 m_connectionNumber = 0;
    quint64 m_connectionsOpened = 0;
    bool m_reading = false;
    bool m_inBeforeWrite = false;
    bool m_inBeforeWriteAction = false;
    // Lets the connection's authorizer call noticeWrite.
    SchemaGuard::WriteNotice m_writeNotice{[](void* base) { static_cast<CatalogueBase*>(base)->noticeWrite(); }, this};
    std::optional<State> m_previous;
    int m_busyTimeoutMs = defaultBusyTimeout;
    OpeningBudget m_openingBudget;
    // Calls of the progress handler left to the opening under way.
    long long m_openingStepsLeft = 0;
    // Milliseconds the running action has waited for locks; negative when no action runs.
    long long m_actionWaitedMs = -1;
    friend int actionBusyHandler(void*, int);
};
