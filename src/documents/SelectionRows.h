#pragma once

#include "documents/GrowingArray.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <string_view>

// Rows of a data set kept compactly for 100 000 entries: every cell's UTF-8 text in one buffer, so filling
// allocates nothing per row. Texts are converted when read.
class SelectionRows
{
public:
    explicit SelectionRows(int columns = 0) : m_columns(columns) {}

    int columnCount() const { return m_columns; }

    // Room for cells cells holding textBytes bytes in all, so that filling does not move the text again.
    void reserve(qsizetype textBytes, size_t cells)
    {
        m_text.reserve(static_cast<size_t>(textBytes));
        m_ends.reserve(cells);
    }
    // Empty again, for columns columns, keeping the room taken so far: filling it again touches no new memory.
    void clear(int columns)
    {
        m_columns = columns;
        m_text.clear();
        m_ends.clear();
    }
    qsizetype textBytes() const { return static_cast<qsizetype>(m_text.size()); }
    size_t cellCount() const { return m_ends.size(); }
    int rowCount() const { return m_columns == 0 ? 0 : static_cast<int>(m_ends.size() / m_columns); }

    // Cells are appended row after row, columnCount() per row.
    void appendCell(std::string_view utf8)
    {
        m_text.append(utf8.data(), utf8.size());
        m_ends.append(static_cast<qsizetype>(m_text.size()));
    }
    void appendRow(std::initializer_list<std::string_view> cells)
    {
        for (const std::string_view cell : cells)
            appendCell(cell);
    }

    QByteArrayView utf8(int row, int column) const
    {
        const size_t cell = static_cast<size_t>(row) * m_columns + column;
        const qsizetype start = cell == 0 ? 0 : m_ends[cell - 1];
        return QByteArrayView(m_text.data() + start, m_ends[cell] - start);
    }
    QString text(int row, int column) const { return QString::fromUtf8(utf8(row, column)); }
    QList<QByteArray> row(int row) const
    {
        QList<QByteArray> values;
        values.reserve(m_columns);
        for (int column = 0; column < m_columns; ++column)
            values.append(utf8(row, column).toByteArray());
        return values;
    }

private:
    int m_columns;
    GrowingArray<qsizetype> m_ends; // end of each cell's text in m_text
    GrowingArray<char> m_text;
};
