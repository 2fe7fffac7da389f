#include "documents/SelectionQuery.h"

#include "store/Sql.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace SelectionQuery {

Result run(SQLite::Database* db, DataSet set, const QString& searchColumn, const QString& searchText, SizeHint hint,
           SelectionRows room)
{
    const int columns = static_cast<int>(DataSets::columns(set).size());
    if (!db)
        return {SelectionRows(columns), QStringLiteral("Aucune base n'est ouverte: la liste ne peut pas être lue.")};
    try {
        SQLite::Statement query(*db, DataSets::statement(set, searchColumn));
        query.bind(1, DataSets::pattern(searchText));
        SelectionRows rows = std::move(room);
        rows.clear(columns);
        rows.reserve(hint.textBytes, hint.cells);
        while (query.executeStep()) {
            for (int column = 0; column < columns; ++column)
                rows.appendCell(sql::utf8View(query, column));
        }
        return {std::move(rows), {}};
    } catch (const std::exception& e) {
        return {SelectionRows(columns),
                QStringLiteral("La liste n'a pas pu être lue dans la base: %1").arg(QString::fromUtf8(e.what()))};
    }
}

} // namespace SelectionQuery
