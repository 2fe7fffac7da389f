#pragma once

#include <QByteArray>
#include <QString>

// A synthetic catalogue base for the benchmarks: made with CatalogueBase::create, then filled in one
// transaction with books, authors (books / 5), publishers (books / 50), 30 categories of 10 sub-categories,
// 20 storage places and loans (books / 10, half of them open). With covers, every fifth book gets the
// same JPEG cover of about 50 KB. The same arguments always give the same rows. An existing file at path is replaced.
namespace SyntheticCatalogue {

// Raised whenever the generated rows change, so that catalogues made by an older generator are made again.
inline constexpr int formatVersion = 2;

// "bench_<books>[_covers]_v<formatVersion>.ovd".
QString fileName(int books, bool covers);

// The cover bytes: a 400 x 600 JPEG encoded once, at the quality whose size is nearest 50 KB.
QByteArray cover();

bool make(const QString& path, int books, bool covers);

// The catalogue of that size in folder (made there first when missing, saying so on the standard output), as an
// absolute path; empty when it could not be made (said on the standard error).
QString ensure(const QString& folder, int books, bool covers);

} // namespace SyntheticCatalogue
