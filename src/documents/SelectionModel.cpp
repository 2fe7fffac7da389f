#include "documents/SelectionModel.h"

SelectionModel::SelectionModel(QObject* parent) : QAbstractTableModel(parent) {}

int SelectionModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int SelectionModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant SelectionModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole)
        return m_rows.text(index.row(), index.column());
    if (role == Qt::CheckStateRole && index.column() == 0)
        return isTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool SelectionModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != 0 ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const char ticked = value.value<Qt::CheckState>() == Qt::Checked ? 1 : 0;
    char& state = m_ticked[static_cast<size_t>(index.row())];
    if (state == ticked)
        return true;
    state = ticked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    Q_EMIT tickChanged(index.row());
    return true;
}

Qt::ItemFlags SelectionModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant SelectionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void SelectionModel::setHeaders(const QStringList& headers)
{
    beginResetModel();
    m_headers = headers;
    keepRoom(std::move(m_rows));
    m_rows = SelectionRows(static_cast<int>(headers.size()));
    m_ticked.clear();
    endResetModel();
}

void SelectionModel::setRows(SelectionRows rows)
{
    beginResetModel();
    keepRoom(std::move(m_rows));
    m_rows =
        rows.columnCount() == m_headers.size() ? std::move(rows) : SelectionRows(static_cast<int>(m_headers.size()));
    m_ticked.assign(static_cast<size_t>(m_rows.rowCount()), 0);
    endResetModel();
}

void SelectionModel::setAllTicked(bool ticked)
{
    std::fill(m_ticked.begin(), m_ticked.end(), ticked ? 1 : 0);
    if (!m_ticked.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

SelectionRows SelectionModel::reusableRows(int columns)
{
    SelectionRows rows = std::move(m_spare);
    m_spare = SelectionRows();
    rows.clear(columns);
    return rows;
}

void SelectionModel::keepRoom(SelectionRows&& rows)
{
    if (rows.capacityBytes() > m_spare.capacityBytes())
        m_spare = std::move(rows);
}

std::vector<QList<QByteArray>> SelectionModel::tickedRows() const
{
    std::vector<QList<QByteArray>> rows;
    for (int row = 0; row < m_rows.rowCount(); ++row) {
        if (isTicked(row))
            rows.push_back(m_rows.row(row));
    }
    return rows;
}
