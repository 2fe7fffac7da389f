#pragma once

#include <QString>
#include <SQLiteCpp/Database.h>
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

    // Closes the open connection, then opens path read-write without creating it (busy timeout 20 000 ms).
    // A missing file or empty path leaves no connection. Reads the base name and the schema version.
    void open(const QString& path);
    void close();

    bool isOpen() const { return m_db != nullptr; }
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

    // Runs one statement; false when there is no connection or it fails.
    bool exec(const std::string& statement);
    // First column of the first row as an integer, or nullopt when the query fails.
    std::optional<long long> scalar(const std::string& query);

    static QString baseNameOf(const QString& path);

    static const char* const creationStatements[9];
    static const char* const createPretWithSchema;

private:
    void readVersion();
    void ensureIndexes();

    std::unique_ptr<SQLite::Database> m_db;
    QString m_path;
    QString m_name;
    int m_version = 0;
    bool m_versionKnown = false;
};
