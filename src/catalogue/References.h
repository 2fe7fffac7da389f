#pragma once

#include <QString>

class CatalogueBase;

// Book references: the sub-category id, a hyphen and the book's rank in the sub-category.
namespace References {

// Rank padded to four digits, as shown in the windows: 1012-0007, 1012-12345; 0 and negative ranks get "-000".
QString displayForm(qint64 subCategoryId, qint64 rank);
// Rank without padding, as in documents: 1012-7.
QString documentForm(qint64 subCategoryId, qint64 rank);

// Highest rank among the books of the sub-category plus 1 (a NULL rank counts as 0); 1 when it holds no book,
// 0 when there is no connection or the query fails.
qint64 nextRank(CatalogueBase& base, qint64 subCategoryId);

} // namespace References
