#pragma once

#include "catalogue/EntryForm.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class CatalogueBase;
namespace SQLite {
class Database;
}

// A stored book as the entry window loads it for modification.
struct BookRecord
{
    qint64 id = 0;
    QString title, year, isbn, notes, summary, type, language;
    qint64 authorId = 0, coAuthorId = 0, publisherId = 0;
    qint64 storageId = 0, categoryId = 0, subCategoryId = 0, rank = 0;
    QByteArray cover; // stored bytes, exactly; empty when there is no cover
};

// The stored records the entry window loads; nullopt when the statement fails or finds no row.
namespace EntryRecords {

// The text a year field shows for a stored year: the 0 stored for an empty field reads as empty, so that the
// record can be saved again unchanged.
QString yearText(const QString& stored);

// The pending picture for a stored image column: its bytes exactly, whether they decode or not; the
// one-character text 0 stored for no picture gives nothing.
QByteArray pictureBytes(const QByteArray& stored);

std::optional<BookRecord> book(CatalogueBase& base, qint64 id);
// The author's texts, id and stored portrait bytes (exactly as stored; empty when there is none).
std::optional<PersonForm> person(CatalogueBase& base, qint64 id);
std::optional<PublisherEntry> publisher(CatalogueBase& base, qint64 id);

// The stored tables of the entry window's records.
enum class Table { Book, Person, Publisher };
// Every column of the record's row, exactly as stored, with the columns' names; nullopt when there is no such
// record. Throws SQLite::Exception when the statement fails.
struct NamedRow {
    QStringList names;
    StoredRow values;
};
std::optional<NamedRow> storedRow(SQLite::Database& db, Table table, qint64 id);
// The same on the open base; nullopt also when the statement fails.
std::optional<StoredRow> storedRow(CatalogueBase& base, Table table, qint64 id);
// Two rows hold the same values of the same kinds.
bool sameRow(const StoredRow& a, const StoredRow& b);

} // namespace EntryRecords
