#pragma once

#include "catalogue/Folding.h"
#include "documents/DataSet.h"
#include "documents/SelectionRows.h"

#include <optional>

class CatalogueBase;
namespace SQLite {
class Database;
}

// Runs a data set's statement with its search filter: every result column as text (SQLite's text form of the
// value, NULL as empty), rows in the data set's order.
namespace SelectionQuery {

// The size of an earlier result of the same data set, reserved before filling.
struct SizeHint {
    qsizetype textBytes = 0;
    size_t cells = 0;
};

// Empties rows (keeping their memory) and fills them with the result. Returns a French message when the statement
// failed, the rows then being empty; an empty text otherwise. db may be null (no base open). With folded, the
// search column is compared accent-blind (Folding) instead of by LIKE, in the data set's same order.
QString fill(SelectionRows& rows, SQLite::Database* db, DataSet set, const QString& searchColumn,
             const QString& searchText, SizeHint hint = {},
             std::optional<Folding::Matcher::Where> folded = std::nullopt);

// The same for the overdue loans on context.today, one row per loan in the overdue list's order (loan date,
// oldest first), its values those of the reminder letter. Without folded the search column is compared by
// LIKE with the text followed by "%", as the statements do. base may be null (no base open).
QString fillOverdue(SelectionRows& rows, CatalogueBase* base, const DataSetContext& context,
                    const QString& searchColumn, const QString& searchText,
                    std::optional<Folding::Matcher::Where> folded = std::nullopt);

} // namespace SelectionQuery
