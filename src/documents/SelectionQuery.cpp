#include "documents/SelectionQuery.h"

#include "store/Sql.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace SelectionQuery {

QString fill(SelectionRows& rows, SQLite::Database* db, DataSet set, const QString& searchColumn,
             const QString& searchText, SizeHint hint)
{
    const int columns = static_cast<int>(DataSets::columns(set).size());
    rows.clear(columns);
    if (!db)
        return QStringLiteral("Aucune base n'est ouverte: la liste ne peut pas être lue.");
    try {
        SQLite::Statement query(*db, DataSets::statement(set, searchColumn));
        query.bind(1, DataSets::pattern(searchText));
        rows.reserve(hint.textBytes, hint.cells);
        while (query.executeStep()) {
            for (int column = 0; column < columns; ++column)
                rows.appendCell(sql::utf8View(query, column));
        }
        return {};
    } catch (const std::exception& e) {
        rows.clear(columns);
        return QStringLiteral("La liste n'a pas pu être lue dans la base: %1").arg(QString::fromUtf8(e.what()));
    }
}

} // namespace SelectionQuery
