/*
 * Serves rows of text, each with a tick, to a Qt view. The texts sit in m_rows and the ticks in
 * m_ticked, one char per row, so the two must keep the same length. setHeaders() fixes the column
 * count that refill() then holds new rows to, and both work inside a model reset, while setData()
 * and setAllTicked() change ticks alone.
 */
#include "documents/SelectionModel.h"

SelectionModel::SelectionModel(QObject* parent) : QAbstractTableModel(parent) {}

int SelectionModel::rowCount(const QModelIndex& parent) const
{
    // Entries have no children, so a valid parent must get 0; otherwise a tree view would nest the
    // table under its own cells.
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int SelectionModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant SelectionModel::data(const QModelIndex& index, int role) const
{
    // Rejects indexes of another model or out of range, since isTicked() reads m_ticked without a
    // check.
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
    // Anything but Qt::Checked, a partial state included, counts as unticked.
    const char ticked = value.value<Qt::CheckState>() == Qt::Checked ? 1 : 0;
    char& state = m_ticked[static_cast<size_t>(index.row())];
    // Setting the state an entry already has succeeds without signals, so tickChanged reports real
    // changes only.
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
    m_rows.clear(static_cast<int>(headers.size()));
    m_ticked.clear();
    endResetModel();
}

void SelectionModel::refill(const std::function<void(SelectionRows&)>& fill)
{
    const int columns = static_cast<int>(m_headers.size());
    beginResetModel();
    m_rows.clear(columns);
    fill(m_rows);
    // Cells laid out for another width would be read in the wrong columns. The ticks are sized
    // after this test, so they match the rows that remain.
    if (m_rows.columnCount() != columns)
        m_rows.clear(columns);
    m_ticked.assign(static_cast<size_t>(m_rows.rowCount()), 0);
    endResetModel();
}

void SelectionModel::setAllTicked(bool ticked)
{
    // tickChanged is not emitted here: one dataChanged covers the whole first column. An empty
    // list has no valid corner indexes to send.
    std::fill(m_ticked.begin(), m_ticked.end(), ticked ? 1 : 0);
    if (!m_ticked.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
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
