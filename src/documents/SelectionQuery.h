#pragma once

#include "documents/DataSet.h"
#include "documents/SelectionRows.h"

namespace SQLite {
class Database;
}

// Runs a data set's statement with its search filter: every result column as text (SQLite's text form of the
// value, NULL as empty), rows in the data set's order.
namespace SelectionQuery {

struct Result {
    SelectionRows rows;
    // French message when the statement failed; the rows are then empty.
    QString error;
};

// The size of an earlier result of the same data set, reserved before filling.
struct SizeHint {
    qsizetype textBytes = 0;
    size_t cells = 0;
};

// db may be null (no base open). The rows are filled into room (emptied first), which keeps its memory.
Result run(SQLite::Database* db, DataSet set, const QString& searchColumn, const QString& searchText,
           SizeHint hint = {}, SelectionRows room = SelectionRows());

} // namespace SelectionQuery
