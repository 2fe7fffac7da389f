/*
 * Searches the stored books for one whose duplicateKey() equals that of the given ISBN.
 */
#include "exchange/IsbnLookup.h"

#include "exchange/Isbn.h"
#include "store/CatalogueBase.h"
#include "store/Sql.h"

namespace Isbn {

std::optional<QString> bookWithSameIsbn(CatalogueBase& base, const QString& isbn)
{
    const QString key = duplicateKey(isbn);
    SQLite::Database* db = base.db();
    if (key.isEmpty() || !db)
        return std::nullopt;
    try {
        // Keys are compared here rather than in SQL because stored ISBNs may differ in form; the
        // id order makes the first match the lowest.
        SQLite::Statement books(*db, "SELECT isbn, titre FROM livres WHERE isbn <> '' ORDER BY id");
        while (books.executeStep())
            if (duplicateKey(sql::text(books, 0)) == key)
                return sql::text(books, 1);
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace Isbn
