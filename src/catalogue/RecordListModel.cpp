#include "catalogue/RecordListModel.h"

RecordRows::RecordRows(std::initializer_list<RecordRow> rows)
{
    for (const RecordRow& row : rows)
        append(row.id, row.text);
}

RecordRows::RecordRows(const std::vector<RecordRow>& rows)
{
    for (const RecordRow& row : rows)
        append(row.id, row.text);
}

void RecordRows::reserve(size_t rows, qsizetype textBytes)
{
    m_ids.reserve(rows);
    m_ends.reserve(rows);
    m_text.reserve(textBytes);
}

void RecordRows::append(qint64 id, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    appendUtf8(id, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

void RecordRows::appendUtf8(qint64 id, std::string_view text)
{
    m_ids.push_back(id);
    m_text.append(text.data(), static_cast<qsizetype>(text.size()));
    m_ends.push_back(m_text.size());
}

void RecordRows::appendUtf8(qint64 id, std::string_view first, std::string_view second)
{
    m_ids.push_back(id);
    m_text.append(first.data(), static_cast<qsizetype>(first.size()));
    m_text.append(' ');
    m_text.append(second.data(), static_cast<qsizetype>(second.size()));
    m_ends.push_back(m_text.size());
}

QString RecordRows::text(size_t row) const
{
    const qsizetype start = row == 0 ? 0 : m_ends[row - 1];
    return QString::fromUtf8(m_text.constData() + start, m_ends[row] - start);
}

int RecordRows::rowOfId(qint64 id) const
{
    for (size_t i = 0; i < m_ids.size(); ++i) {
        if (m_ids[i] == id)
            return static_cast<int>(i);
    }
    return -1;
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const auto row = static_cast<size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return m_rows.text(row);
    case Qt::UserRole:
        return m_rows.id(row);
    default:
        return {};
    }
}

void RecordListModel::setRows(RecordRows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void RecordListModel::clear()
{
    setRows({});
}

qint64 RecordListModel::idAt(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows.id(static_cast<size_t>(row)) : 0;
}

int RecordListModel::rowOfId(qint64 id) const
{
    return m_rows.rowOfId(id);
}
