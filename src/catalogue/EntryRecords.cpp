/*
 * Reads stored books, people and publishers from the SQLite base for the entry window. book,
 * person and publisher go through firstRow, which turns a closed base, a failing statement and an
 * absent row into the same nullopt, and they convert stored 0 placeholders into empty values.
 * storedRow takes a row raw instead, keeping the storage type of its values, and sameRow compares
 * two such snapshots. EntrySave relies on that pair to notice that a record changed after it was
 * loaded.
 */
#include "catalogue/EntryRecords.h"

#include "store/CatalogueBase.h"
#include "store/Sql.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace EntryRecords {
namespace {

// Runs query with id bound and reads its first row; nullopt when it fails or finds none.
template <typename Read>
auto firstRow(CatalogueBase& base, const char* query, qint64 id, Read read) -> std::optional<decltype(read(
    std::declval<SQLite::Statement&>()))>
{
    SQLite::Database* db = base.db();
    if (!db)
        return std::nullopt;
    try {
        SQLite::Statement statement(*db, query);
        statement.bind(1, static_cast<int64_t>(id));
        if (!statement.executeStep())
            return std::nullopt;
        // Runs inside the try while the statement is still on its row, so an SQLite exception
        // raised by reading a column also ends as nullopt.
        return read(statement);
    } catch (const SQLite::Exception&) {
        return std::nullopt;
    }
}

} // namespace

QString yearText(const QString& stored)
{
    // Only the exact text 0 is dropped; 1998 passes through as it is.
    return stored == QLatin1String("0") ? QString() : stored;
}

QByteArray pictureBytes(const QByteArray& stored)
{
    // Compares the whole content with the single character that bindPicture in EntrySave.cpp
    // writes, so a picture that merely starts with that byte is kept.
    return stored == QByteArrayLiteral("0") ? QByteArray() : stored;
}

std::optional<BookRecord> book(CatalogueBase& base, qint64 id)
{
    return firstRow(base,
                    "SELECT id, titre, sortie, isbn, note, resume, type, langue, auteur, coauteur, edition, "
                    "rangement, categorie, souscategorie, classement, image FROM livres WHERE id=?",
                    id, [](SQLite::Statement& q) {
                        // The indexes follow the column order of the SELECT, so a column inserted
                        // there shifts those after it.
                        BookRecord book;
                        book.id = sql::integer(q, 0);
                        book.title = sql::text(q, 1);
                        book.year = yearText(sql::text(q, 2));
                        book.isbn = sql::text(q, 3);
                        book.notes = sql::text(q, 4);
                        book.summary = sql::text(q, 5);
                        book.type = sql::text(q, 6);
                        book.language = sql::text(q, 7);
                        book.authorId = sql::integer(q, 8);
                        book.coAuthorId = sql::integer(q, 9);
                        book.publisherId = sql::integer(q, 10);
                        book.storageId = sql::integer(q, 11);
                        book.categoryId = sql::integer(q, 12);
                        book.subCategoryId = sql::integer(q, 13);
                        book.rank = sql::integer(q, 14);
                        book.cover = pictureBytes(sql::bytes(q, 15));
                        return book;
                    });
}

std::optional<PersonForm> person(CatalogueBase& base, qint64 id)
{
    return firstRow(base,
                    "SELECT nom, prenom, naissance, mort, lieudenaissance, nationalite, biographie, notes, id, image "
                    "FROM auteur WHERE id=?",
                    id, [](SQLite::Statement& q) {
                        PersonForm person;
                        person.name = sql::text(q, 0);
                        person.firstName = sql::text(q, 1);
                        person.birthDate = sql::text(q, 2);
                        person.deathDate = sql::text(q, 3);
                        person.birthplace = sql::text(q, 4);
                        person.nationality = sql::text(q, 5);
                        person.biography = sql::text(q, 6);
                        person.notes = sql::text(q, 7);
                        // Kept as text because the form holds ids as text, and the save compares
                        // them in that form with the loaded copy's id.
                        person.id = sql::text(q, 8);
                        person.image = pictureBytes(sql::bytes(q, 9));
                        return person;
                    });
}

std::optional<PublisherEntry> publisher(CatalogueBase& base, qint64 id)
{
    return firstRow(base,
                    "SELECT nomediteur, adresse1, adresse2, codepostal, ville, annefondation, fondateur, pays, "
                    "editeurnotes, id FROM editeur WHERE id=?",
                    id, [](SQLite::Statement& q) {
                        PublisherEntry publisher;
                        publisher.name = sql::text(q, 0);
                        publisher.address1 = sql::text(q, 1);
                        publisher.address2 = sql::text(q, 2);
                        publisher.postcode = sql::text(q, 3);
                        publisher.town = sql::text(q, 4);
                        // Only the year hides a stored 0; the postcode above is passed on as read.
                        publisher.foundationYear = yearText(sql::text(q, 5));
                        publisher.founder = sql::text(q, 6);
                        publisher.country = sql::text(q, 7);
                        publisher.notes = sql::text(q, 8);
                        publisher.id = sql::text(q, 9);
                        return publisher;
                    });
}

std::optional<NamedRow> storedRow(SQLite::Database& db, Table table, qint64 id)
{
    // SELECT * also takes in columns the form does not show, so a change to one of them counts as
    // a change of the record.
    const char* query = table == Table::Book     ? "SELECT * FROM livres WHERE id=?"
                        : table == Table::Person ? "SELECT * FROM auteur WHERE id=?"
                                                 : "SELECT * FROM editeur WHERE id=?";
    SQLite::Statement statement(db, query);
    statement.bind(1, static_cast<int64_t>(id));
    if (!statement.executeStep())
        return std::nullopt;
    NamedRow row;
    for (int column = 0; column < statement.getColumnCount(); ++column) {
        const SQLite::Column value = statement.getColumn(column);
        row.names << QString::fromUtf8(statement.getColumnName(column));
        // In SQLite the type belongs to the value, not to the column, so it is asked for value by
        // value. It is asked before the value is read, because reading it as another type may
        // convert it.
        switch (value.getType()) {
        case SQLITE_INTEGER:
            row.values << QVariant(static_cast<qint64>(value.getInt64()));
            break;
        case SQLITE_FLOAT:
            row.values << QVariant(value.getDouble());
            break;
        case SQLITE_TEXT:
            row.values << QVariant(sql::text(statement, column));
            break;
        case SQLITE_BLOB:
            row.values << QVariant(sql::bytes(statement, column));
            break;
        default:
            // NULL becomes an invalid QVariant, which stays distinct from an empty text and from
            // 0.
            row.values << QVariant();
            break;
        }
    }
    return row;
}

std::optional<StoredRow> storedRow(CatalogueBase& base, Table table, qint64 id)
{
    SQLite::Database* db = base.db();
    if (!db)
        return std::nullopt;
    try {
        // Calls the overload that works on the connection; an SQLite exception from it is
        // swallowed, and the flow falls through to nullopt.
        if (std::optional<NamedRow> row = storedRow(*db, table, id))
            return row->values;
    } catch (const SQLite::Exception&) {
    }
    return std::nullopt;
}

bool sameRow(const StoredRow& a, const StoredRow& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // The type is compared too because QVariant equates numbers of different types: integer 1
        // and real 1.0 would pass as equal. Two NULLs count as the same.
        if (a[i].typeId() != b[i].typeId() || a[i] != b[i])
            return false;
    }
    return true;
}

} // namespace EntryRecords
