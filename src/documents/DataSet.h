#pragma once

#include <QDate>
#include <QStringList>
#include <string>

// The sets of records a document can be made from: four read by a statement of their own, and the overdue loans
// with their reminder letter, read through the loan ledger (SelectionQuery::fillOverdue).
enum class DataSet { Books, Authors, Publishers, Categories, Overdue };

// What a data set that depends on the day needs: today, and the loan period of the loans without a due date.
struct DataSetContext {
    QDate today;
    int loanPeriodDays = 30;
};

// A data set's statement: its column names (the placeholder names) are the aliases of its select list.
namespace DataSets {

// The data sets read by a statement.
inline constexpr DataSet all[] = {DataSet::Books, DataSet::Authors, DataSet::Publishers, DataSet::Categories};

// Column names in select-list order.
const QStringList& columns(DataSet set);

// The statement keeping the rows whose value in searchColumn begins with the bound pattern (parameter 1), in the
// data set's order. searchColumn must be one of columns(set); any other name falls back to the first column. Empty
// for the overdue loans, which no statement reads.
std::string statement(DataSet set, const QString& searchColumn);

// The bound pattern for a search text: the text followed by "%".
std::string pattern(const QString& searchText);

} // namespace DataSets
