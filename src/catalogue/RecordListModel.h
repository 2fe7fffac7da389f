#pragma once

#include <QAbstractListModel>
#include <QString>
#include <vector>

// One list entry: the record's identifier (its item data) and the text shown.
struct RecordRow
{
    qint64 id = 0;
    QString text;
};

// A list of records for a list view; data() only indexes the vector, so large lists stay fast.
// Qt::UserRole gives the identifier.
class RecordListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void setRows(std::vector<RecordRow> rows);
    void clear();
    const std::vector<RecordRow>& rows() const { return m_rows; }
    qint64 idAt(int row) const;
    // First row whose identifier is id, or -1.
    int rowOfId(qint64 id) const;

private:
    std::vector<RecordRow> m_rows;
};
