#pragma once

#include <QByteArray>
#include <QString>
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <string>
#include <string_view>

// UTF-8 conversion between the base and the program, in one place.
namespace sql {

inline std::string utf8(const QString& text)
{
    return text.toStdString();
}

// A column's UTF-8 bytes, valid until the statement steps again; NULL reads as empty.
inline std::string_view utf8View(SQLite::Statement& statement, int index)
{
    const SQLite::Column column = statement.getColumn(index);
    const char* text = column.getText("");
    return std::string_view(text, static_cast<size_t>(column.getBytes()));
}

// A column read as text; NULL reads as the empty text, numbers as their decimal text.
inline QString text(SQLite::Statement& statement, int index)
{
    const std::string_view view = utf8View(statement, index);
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

inline qint64 integer(SQLite::Statement& statement, int index)
{
    return statement.getColumn(index).getInt64();
}

// The stored bytes of a column, copied.
inline QByteArray bytes(SQLite::Statement& statement, int index)
{
    const SQLite::Column column = statement.getColumn(index);
    const int size = column.getBytes();
    if (size <= 0)
        return {};
    return QByteArray(static_cast<const char*>(column.getBlob()), size);
}

inline void bind(SQLite::Statement& statement, int index, const QString& value)
{
    statement.bind(index, utf8(value));
}

inline void bindBlob(SQLite::Statement& statement, int index, const QByteArray& value)
{
    statement.bind(index, value.constData(), static_cast<int>(value.size()));
}

} // namespace sql
