#pragma once

#include <QStringList>
#include <string>

// The four sets of records a document can be made from.
enum class DataSet { Books, Authors, Publishers, Categories };

// A data set's statement: its column names (the placeholder names) are the aliases of its select list.
namespace DataSets {

inline constexpr DataSet all[] = {DataSet::Books, DataSet::Authors, DataSet::Publishers, DataSet::Categories};

// Column names in select-list order.
const QStringList& columns(DataSet set);

// The statement keeping the rows whose value in searchColumn begins with the bound pattern (parameter 1), in the
// data set's order. searchColumn must be one of columns(set); any other name falls back to the first column.
std::string statement(DataSet set, const QString& searchColumn);

// The bound pattern for a search text: the text followed by "%".
std::string pattern(const QString& searchText);

} // namespace DataSets
