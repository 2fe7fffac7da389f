/*
 * Fills the selection rows either from a data set's own SQL statement or from the overdue loans of
 * the ledger, keeping those whose search column matches. The match is made by LIKE in SQLite or,
 * when folded is set and there is a search text, by a Folding matcher applied here. Both functions
 * empty the rows first and again on an exception, so a returned message comes with no rows.
 */
#include "documents/SelectionQuery.h"

#include "documents/ReminderLetters.h"
#include "lending/LoanLedger.h"
#include "store/CatalogueBase.h"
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
        // indexOf gives -1 for an unknown column name; raising it to 0 searches the first column
        // instead of reading outside the row.
        const int searched = std::max<int>(0, static_cast<int>(DataSets::columns(set).indexOf(searchColumn)));
        rows.reserve(hint.textBytes, hint.cells);
        while (query.executeStep()) {
            // The test comes before the first appendCell because cells are laid end to end and a
            // row once begun cannot be withdrawn.
            if (matcher && !matcher->matches(sql::utf8View(query, searched)))
                continue;
            for (int column = 0; column < columns; ++column)
                rows.appendCell(sql::utf8View(query, column));
        }
        return {};
    } catch (const std::exception& e) {
        // An exception may come after some rows were appended; the partial list is dropped.
        rows.clear(columns);
        return QStringLiteral("La liste n'a pas pu être lue dans la base: %1").arg(QString::fromUtf8(e.what()));
    }
}

QString fillOverdue(SelectionRows& rows, CatalogueBase* base, const DataSetContext& context,
                    const QString& searchColumn, const QString& searchText,
                    std::optional<Folding::Matcher::Where> folded)
{
    const QStringList& names = DataSets::columns(DataSet::Overdue);
    const int columns = static_cast<int>(names.size());
    rows.clear(columns);
    if (!base || !base->db())
        return QStringLiteral("Aucune base n'est ouverte: la liste ne peut pas être lue.");
    const LoanLedger ledger(*base, context.loanPeriodDays);
    const std::optional<std::vector<DueLoan>> loans = ledger.overdue(context.today);
    if (!loans)
        return QStringLiteral("La liste n'a pas pu être lue dans la base: %1").arg(ledger.failure());
    const int searched = std::max<int>(0, static_cast<int>(names.indexOf(searchColumn)));
    try {
        std::optional<Folding::Matcher> matcher;
        // At most one of matcher and like is set. With neither, when the search text is empty,
        // each loan is kept.
        std::optional<SQLite::Statement> like;
        const std::string pattern = DataSets::pattern(searchText);
        // The values compared are built in memory, with dates already formatted, so no stored
        // column can be filtered. The small statement lets SQLite judge each value by its own LIKE
        // rules; it is prepared once and run for each loan.
        if (folded && !searchText.isEmpty())
            matcher.emplace(searchText, *folded);
        else if (!searchText.isEmpty())
            like.emplace(*base->db(), "SELECT ?1 LIKE ?2");
        for (const QList<QByteArray>& row : ReminderLetters::rows(*loans, context.today)) {
            const QByteArray& value = row[searched];
            const std::string_view text(value.constData(), static_cast<size_t>(value.size()));
            if (matcher && !matcher->matches(text))
                continue;
            if (like) {
                // SQLite refuses new bindings on a statement that has been stepped and not reset,
                // so this must precede the two binds.
                like->reset();
                like->bind(1, value.toStdString());
                like->bind(2, pattern);
                if (!like->executeStep() || like->getColumn(0).getInt() == 0)
                    continue;
            }
            for (const QByteArray& cell : row)
                rows.appendCell(std::string_view(cell.constData(), static_cast<size_t>(cell.size())));
        }
        return {};
    } catch (const std::exception& e) {
        rows.clear(columns);
        return QStringLiteral("La liste n'a pas pu être lue dans la base: %1").arg(QString::fromUtf8(e.what()));
    }
}

} // namespace SelectionQuery
