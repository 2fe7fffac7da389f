#include "loans/LoanListModel.h"

#include "catalogue/Dates.h"

int LoanListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int LoanListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LoanListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const LoanRow& row = m_rows[static_cast<size_t>(index.row())];
    if (role == Qt::UserRole)
        return row.loanId;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Start:
        return Dates::shortForm(row.start);
    case End:
        return row.end ? Dates::shortForm(*row.end) : QStringLiteral("En cours");
    case Title:
        return row.title;
    case Borrower:
        return row.borrower;
    default:
        return {};
    }
}

QVariant LoanListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Start:
        return QStringLiteral("Début");
    case End:
        return QStringLiteral("Fin");
    case Title:
        return QStringLiteral("Titre");
    case Borrower:
        return QStringLiteral("Preté à:");
    default:
        return {};
    }
}

void LoanListModel::setRows(std::vector<LoanRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void LoanListModel::clear()
{
    setRows({});
}

qint64 LoanListModel::loanIdAt(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[static_cast<size_t>(row)].loanId : 0;
}
