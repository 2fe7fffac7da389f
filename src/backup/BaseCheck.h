#pragma once

#include "store/Progress.h"

#include <QString>
#include <QStringList>

// What a read-only look at a catalogue file found: SQLite's integrity check, the catalogue tables and columns
// of its version, the version itself, and the numbers of books, authors and loans.
struct BaseCheck
{
    // The problems found, in French, most serious first; empty when the base is sound.
    QStringList problems;
    // True when the file could not be read at all (missing, not SQLite, locked, cancelled).
    bool unreadable = false;
    bool cancelled = false;
    // The schema version, -1 when unknown.
    int version = -1;
    // Row counts, -1 when the table is missing or unreadable.
    qint64 books = -1;
    qint64 authors = -1;
    qint64 loans = -1;

    bool sound() const { return problems.isEmpty(); }
};

namespace BaseChecks {

// The newest schema version this program knows.
inline constexpr int newestVersion = 2;

// Reads the file at path without writing anything: PRAGMA integrity_check, then the tables and columns that its
// version needs, then the version. A lock held by another program is waited for busyTimeoutMs at most. At most
// maxProblems problems are kept. progress may stop the integrity check (cancelled is then set).
BaseCheck check(const QString& path, const Progress& progress = {}, int busyTimeoutMs = 20000, int maxProblems = 10);

// The numbers of books, authors and loans only (no integrity check): what a list of copies shows.
BaseCheck counts(const QString& path);

} // namespace BaseChecks
