#pragma once

#include <QString>

// A synthetic catalogue base for the benchmarks: made with CatalogueBase::create, then filled in one
// transaction with books, authors (books / 5), publishers (books / 50), 30 categories of 10 sub-categories,
// 20 storage places and loans (books / 10, half of them open). With covers, every fifth book gets a
// 50 KB cover. The same arguments always give the same rows. An existing file at path is replaced.
namespace SyntheticCatalogue {

bool make(const QString& path, int books, bool covers);

} // namespace SyntheticCatalogue
