#pragma once

#include <optional>

class CatalogueBase;
struct sqlite3;

// Notices the commits that other connections (another copy of the program, another tool) made to the open base
// since it last looked. SQLite's data version moves only for the other connections' commits, so the program's
// own writes never count. A new connection (another base opened) starts afresh without counting as a change.
class DataVersionWatcher
{
public:
    explicit DataVersionWatcher(CatalogueBase& base);

    enum class Check {
        Unchanged,
        Changed, // another connection committed since the last check
        Failed,  // the version could not be read (no base, or the base is locked exclusively)
    };
    // One pragma on the open connection: it reads only the connection's own state, never waits for a lock.
    Check check();
    // Takes the current version as seen without reporting a change (after a reopening or a full reread).
    void settle();

private:
    std::optional<long long> read();

    CatalogueBase& m_base;
    sqlite3* m_handle = nullptr;
    long long m_version = 0;
};
