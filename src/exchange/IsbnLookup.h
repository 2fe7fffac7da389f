#pragma once

#include <QString>
#include <optional>

class CatalogueBase;

namespace Isbn {

// The title of a book of the base whose ISBN is the same number as isbn (ISBN-10 and ISBN-13 forms meet),
// the lowest id first; nullopt when there is none, when isbn has no digit, or when the base cannot be read.
std::optional<QString> bookWithSameIsbn(CatalogueBase& base, const QString& isbn);

} // namespace Isbn
