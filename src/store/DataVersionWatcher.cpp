/*
 * Polls SQLite's data version through read() and compares it with the last one kept, which means
 * something only for the connection handle stored beside it.
 */
#include "store/DataVersionWatcher.h"

#include "store/CatalogueBase.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

DataVersionWatcher::DataVersionWatcher(CatalogueBase& base) : m_base(base) {}

std::optional<long long> DataVersionWatcher::read()
{
    SQLite::Database* db = m_base.db();
    if (!db)
        return std::nullopt;
    // The pragma takes the shared lock for a moment: under another program's exclusive lock it fails at once
    // instead of waiting, and the next check looks again.
    db->setBusyTimeout(0);
    std::optional<long long> version;
    try {
        SQLite::Statement pragma(*db, "PRAGMA data_version");
        if (pragma.executeStep())
            version = pragma.getColumn(0).getInt64();
    } catch (const SQLite::Exception&) {
        version.reset();
    }
    // Reached after a caught exception too, so the zero timeout never stays.
    db->setBusyTimeout(m_base.busyTimeout());
    return version;
}

DataVersionWatcher::Check DataVersionWatcher::check()
{
    SQLite::Database* db = m_base.db();
    sqlite3* handle = db ? db->getHandle() : nullptr;
    const std::optional<long long> version = read();
    if (!version) {
        // Without a base the handle is forgotten, so a later connection at the same address still
        // counts as new; a read that fails on an open base keeps the old version to compare later.
        if (!handle)
            m_handle = nullptr;
        return Check::Failed;
    }
    if (handle != m_handle) {
        m_handle = handle;
        m_version = *version;
        return Check::Unchanged;
    }
    if (*version == m_version)
        return Check::Unchanged;
    m_version = *version;
    return Check::Changed;
}

void DataVersionWatcher::settle()
{
    SQLite::Database* db = m_base.db();
    m_handle = db ? db->getHandle() : nullptr;
    // A failed read stores 0, so the next check that reads another value on this connection
    // answers Changed.
    m_version = read().value_or(0);
}
