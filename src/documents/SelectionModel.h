#pragma once

#include "documents/SelectionRows.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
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

    // New column titles; the entries are removed, their memory kept for the next ones.
    void setHeaders(const QStringList& headers);
    // Replaces the entries, none ticked, with the rows fill appends to the emptied rows of the former entries: a
    // list as long as an earlier one touches no new memory, and no more than one list is ever held. Rows with
    // another column count than the headers are refused (no entry).
    void refill(const std::function<void(SelectionRows&)>& fill);
    void setAllTicked(bool ticked);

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
    std::vector<char> m_ticked;
};
