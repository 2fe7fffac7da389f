#include "documents/SelectionQuery.h"

#include "store/Sql.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>

namespace SelectionQuery {

QString fill(SelectionRows& rows, SQLite::Database* db, DataSet set, const QString& searchColumn,
             const QString& searchText, SizeHint hint, std::optional<Folding::Matcher::Where> folded)
{
    const int columns = static_cast<int>(DataSets::columns(set).size());
    rows.clear(columns);
    if (!db)
        return QStringLiteral("Aucune base n'est ouverte: la liste ne peut pas être lue.");
    try {
        SQLite::Statement query(*db, DataSets::statement(set, searchColumn));
        std::optional<Folding::Matcher> matcher;
        if (folded && !searchText.isEmpty())
            matcher.emplace(searchText, *folded);
        // Folded, the statement gives every row of the data set and the search column is compared here.
        query.bind(1, DataSets::pattern(matcher ? QString() : searchText));
        const int searched = std::max<int>(0, static_cast<int>(DataSets::columns(set).indexOf(searchColumn)));
        rows.reserve(hint.textBytes, hint.cells);
        while (query.executeStep()) {
            if (matcher && !matcher->matches(sql::utf8View(query, searched)))
                continue;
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
