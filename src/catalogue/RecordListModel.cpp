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

std::string_view RecordRows::utf8(size_t row) const
{
    const qsizetype start = row == 0 ? 0 : m_ends[row - 1];
    return std::string_view(m_text.constData() + start, static_cast<size_t>(m_ends[row] - start));
}

void RecordRows::insertUtf8(size_t row, qint64 id, std::string_view text)
{
    const qsizetype start = row == 0 ? 0 : m_ends[row - 1];
    const auto length = static_cast<qsizetype>(text.size());
    m_text.insert(start, text.data(), length);
    m_ids.insert(m_ids.begin() + static_cast<std::ptrdiff_t>(row), id);
    m_ends.insert(m_ends.begin() + static_cast<std::ptrdiff_t>(row), start + length);
    for (size_t i = row + 1; i < m_ends.size(); ++i)
        m_ends[i] += length;
}

void RecordRows::remove(size_t row)
{
    const qsizetype start = row == 0 ? 0 : m_ends[row - 1];
    const qsizetype length = m_ends[row] - start;
    m_text.remove(start, length);
    m_ids.erase(m_ids.begin() + static_cast<std::ptrdiff_t>(row));
    m_ends.erase(m_ends.begin() + static_cast<std::ptrdiff_t>(row));
    for (size_t i = row; i < m_ends.size(); ++i)
        m_ends[i] -= length;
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

RecordRows RecordListModel::replaceRows(RecordRows rows)
{
    beginResetModel();
    std::swap(m_rows, rows);
    endResetModel();
    return rows;
}

void RecordListModel::clear()
{
    setRows({});
}

void RecordListModel::insertRow(int row, qint64 id, std::string_view utf8Text)
{
    beginInsertRows({}, row, row);
    m_rows.insertUtf8(static_cast<size_t>(row), id, utf8Text);
    endInsertRows();
}

void RecordListModel::removeRowAt(int row)
{
    beginRemoveRows({}, row, row);
    m_rows.remove(static_cast<size_t>(row));
    endRemoveRows();
}

qint64 RecordListModel::idAt(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows.id(static_cast<size_t>(row)) : 0;
}

int RecordListModel::rowOfId(qint64 id) const
{
    return m_rows.rowOfId(id);
}
