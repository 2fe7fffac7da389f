/*
 * Writes book references as text, padded or plain, and works out the rank that follows the highest
 * one stored for a sub-category.
 */
#include "catalogue/References.h"

#include "store/CatalogueBase.h"
#include "store/Sql.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

namespace References {

QString displayForm(qint64 subCategoryId, qint64 rank)
{
    // The separator carries the padding zeros: rank 7 gives "-000" and "7", rank 12345 just "-"
    // before its digits.
    QLatin1StringView separator("-");
    if (rank < 10)
        separator = QLatin1StringView("-000");
    else if (rank < 100)
        separator = QLatin1StringView("-00");
    else if (rank < 1000)
        separator = QLatin1StringView("-0");
    return QString::number(subCategoryId) + separator + QString::number(rank);
}

QString documentForm(qint64 subCategoryId, qint64 rank)
{
    return QString::number(subCategoryId) + u'-' + QString::number(rank);
}

// Nothing is reserved: two calls with no insertion between them return the same rank. Callers must
// test for 0 before using it.
qint64 nextRank(CatalogueBase& base, qint64 subCategoryId)
{
    SQLite::Database* db = base.db();
    if (!db)
        return 0;
    try {
        // NULL ranks sort last, so the first row holds the highest rank when there is one.
        SQLite::Statement query(*db, "SELECT classement FROM livres WHERE souscategorie=? "
                                     "ORDER BY classement DESC LIMIT 1");
        query.bind(1, static_cast<int64_t>(subCategoryId));
        if (!query.executeStep())
            return 1;
        return sql::integer(query, 0) + 1;
    } catch (const SQLite::Exception&) {
        return 0;
    }
}

} // namespace References
