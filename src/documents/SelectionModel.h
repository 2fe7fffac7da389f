#pragma once

#include "documents/SelectionRows.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

// The print window's selection list: one column per header, one checkable entry per row (the check box in the
// first column). data() only reads the rows, so 100 000 entries stay fast.
class SelectionModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SelectionModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // New column titles; the entries are removed.
    void setHeaders(const QStringList& headers);
    // New entries, none ticked. Rows with another column count than the headers are refused (no entry).
    void setRows(SelectionRows rows);
    void setAllTicked(bool ticked);

    // Empty rows of columns columns to fill for the next setRows. They hold the room of the largest entries
    // replaced since releaseRoom(), so that filling a list as long as an earlier one reuses its memory: fresh
    // memory costs a page fault every 4 KiB, more than the copy itself.
    SelectionRows reusableRows(int columns);
    // Frees the room kept for reusableRows().
    void releaseRoom() { m_spare = SelectionRows(); }

    bool isTicked(int row) const { return m_ticked[static_cast<size_t>(row)] != 0; }
    const SelectionRows& rows() const { return m_rows; }
    // The UTF-8 values of the ticked entries, in list order.
    std::vector<QList<QByteArray>> tickedRows() const;

Q_SIGNALS:
    // One entry was ticked or unticked through setData (a click or the space bar).
    void tickChanged(int row);

private:
    QStringList m_headers;
    SelectionRows m_rows;
    SelectionRows m_spare;
    std::vector<char> m_ticked;

    void keepRoom(SelectionRows&& rows);
};
