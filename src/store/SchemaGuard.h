#pragma once

#include <SQLiteCpp/Database.h>
#include <cstdint>
#include <string>

// What a base file's own schema may make the program do. Files are shared between people, so their schema is
// untrusted: it cannot write through triggers, run functions from views or triggers, or make values larger than
// a catalogue holds; a catalogue table must be a plain table whose writes run no function.
namespace SchemaGuard {

// The largest text or blob, and the largest row, a connection handles: room for a 32 MB picture and its book.
inline constexpr int maxValueBytes = 48 * 1024 * 1024;

// Told before a statement of the program's own that changes a table of the file is prepared (never for the
// program's bookkeeping in sqlite_ tables). It runs inside SQLite's preparation: it must not use the connection.
struct WriteNotice {
    void (*call)(void* data) = nullptr;
    void* data = nullptr;
};

// Defensive mode, an untrusted schema, the authorizer and the limits, on a connection just opened. The notice,
// when given, must outlive the connection.
void makeInert(SQLite::Database& db, const WriteNotice* notice = nullptr);

// The object a schema statement makes, as SQLite reads it: "table", "view", "virtual", "index", "trigger"
// (empty when the text is not a CREATE statement), and its name without quotes or schema.
struct Declared {
    std::string kind;
    std::string name;
};
Declared declared(const std::string& statement);

// True when the file is shaped as a catalogue: its books table is a table, no catalogue table (nor one of the
// program's own ovidal_ tables) is a view or a virtual table, and writing a catalogue table runs no function
// (column defaults, checks, computed columns, expression indexes). Throws SQLite::Exception when the schema
// cannot be read.
bool catalogueShaped(SQLite::Database& db);

} // namespace SchemaGuard
