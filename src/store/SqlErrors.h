#pragma once

#include <QString>

namespace SQLite {
class Exception;
}

namespace SqlErrors {

// The cause of a failed statement for a message: in French for SQLite's common results, followed by SQLite's
// own text in brackets (kept for whoever has to look further), e.g. "la base est utilisée par un autre
// programme (database is locked)". Other results give SQLite's text alone.
QString cause(const SQLite::Exception& error);
QString cause(int code, const QString& raw);

// Another program held the base locked for the whole wait.
bool isBusy(const SQLite::Exception& error);

} // namespace SqlErrors
