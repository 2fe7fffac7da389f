/*
 * Presents a chosen subset of loan rows as a flat table, without copying the loans. The model
 * keeps a pointer to the caller's vector and a list of positions in it, so the vector must outlive
 * its use here. When days late are supplied, they run parallel to the shown rows and an extra
 * column appears. Each change of content is a full model reset, since rows and columns can both
 * change.
 */
#include "loans/LoanListModel.h"

#include "catalogue/Dates.h"

int LoanListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

int LoanListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_late ? ColumnCount + 1 : ColumnCount;
}

QVariant LoanListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !holds(index.row()))
        return {};
    const LoanRow& row = this->row(index.row());
    // The loan id is given for every column, so any cell of a row identifies its loan.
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
    case Late: {
        if (!m_late)
            return {};
        // Indexed by the shown row, not by the position in the source.
        const qint64 days = (*m_late)[static_cast<size_t>(index.row())];
        return QStringLiteral("%1 jour%2").arg(days).arg(days > 1 ? "s" : "");
    }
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
    case Late:
        return m_late ? QVariant(QStringLiteral("Retard")) : QVariant();
    default:
        return {};
    }
}

void LoanListModel::setRows(const std::vector<LoanRow>& source, std::vector<int> shown)
{
    beginResetModel();
    m_source = &source;
    m_shown = std::move(shown);
    m_late.reset();
    endResetModel();
}

void LoanListModel::setRows(const std::vector<LoanRow>& source, std::vector<int> shown, std::vector<qint64> late)
{
    beginResetModel();
    m_source = &source;
    m_shown = std::move(shown);
    m_late = std::move(late);
    // Keeps one entry per shown row, so data() can index without a check: with three rows and two
    // values, the third reads "0 jour".
    m_late->resize(m_shown.size());
    endResetModel();
}

void LoanListModel::clear()
{
    beginResetModel();
    // The positions are emptied along with the source, so rowCount() is 0 and holds() stops before
    // it dereferences the null pointer.
    m_source = nullptr;
    m_shown.clear();
    m_late.reset();
    endResetModel();
}

bool LoanListModel::holds(int row) const
{
    // The position is checked too: a view may ask between a change of the source and the setRows() that follows.
    return row >= 0 && row < rowCount() && static_cast<size_t>(m_shown[static_cast<size_t>(row)]) < m_source->size();
}

// Gives 0 when the row is out of range or its position no longer exists in the source.
qint64 LoanListModel::loanIdAt(int row) const
{
    return holds(row) ? this->row(row).loanId : 0;
}
