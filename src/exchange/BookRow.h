#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The files a book list can come from.
enum class ImportFormat {
    Table,        // any table whose headers name the fields in French or English
    Own,          // this program's exports
    Goodreads,    // "Export Library" of the reading site
    LibraryThing, // tab-separated export
    Calibre,      // CSV catalogue
};

// What a column of the file holds.
enum class ImportField {
    Ignored,
    Title,
    Author,            // "Last, First" or "First Last"
    AuthorName,        // family name alone
    AuthorFirstName,   // first name alone
    CoAuthor,          // "Last, First" or "First Last"
    CoAuthorName,
    CoAuthorFirstName,
    AuthorList,        // "A & B": author, then co-author
    AdditionalAuthors, // "First Last, First Last": the first is the co-author
    SecondaryAuthors,  // "Last, First|Last, First": the first is the co-author
    Publisher,
    Publication,       // "Publisher (1972), collection"
    Year,              // a year, or a date holding one
    Isbn,
    Isbn13,            // preferred over Isbn when both are filled
    Language,
    Summary,
    Notes,
    Type,
    Category,
    SubCategory,
    Storage,
};

struct PersonName {
    QString name, firstName;
    bool isEmpty() const { return name.isEmpty() && firstName.isEmpty(); }
    bool operator==(const PersonName&) const = default;
};

// One row of the file as it will be stored.
struct BookRow {
    QString title;
    PersonName author, coAuthor;
    QString publisher;
    qint64 year = 0; // 0 = none
    QString isbn, language, summary, notes, type, category, subCategory, storage;
    bool operator==(const BookRow&) const = default;
};

namespace BookRows {

QString formatName(ImportFormat format);
// French name of a field, for the mapping choices of the import window.
QString fieldName(ImportField field);
QList<ImportField> allFields();

struct Detection {
    ImportFormat format = ImportFormat::Table;
    QList<ImportField> mapping; // one field per header column
    bool hasTitle() const { return mapping.contains(ImportField::Title); }
};
// The format told by the header row, and its mapping; forced reads the header with that format's names.
Detection detect(const QStringList& header);
Detection detectAs(const QStringList& header, ImportFormat forced);

// "Last, First", or the last word of "First Last" as the family name; a single word is the family name.
PersonName splitName(const QString& text);
// The first 4-digit number of text not starting with 0 ("1972", "1972-03-01T00:00:00+01:00",
// "Gallimard (1972)"), 0 for none.
qint64 yearIn(const QString& text);
// ="…" and […] unwrapped; anything else as given.
QString unwrapIsbn(const QString& text);
// <br>, <br/>, <br /> (any case) become line breaks.
QString htmlBreaks(const QString& text);

// fields read with mapping (a missing field reads as empty). Markup is turned into line breaks only for the
// formats written in HTML.
BookRow map(ImportFormat format, const QList<ImportField>& mapping, const QStringList& fields);

// The header of the program's own exports, and a book in the same order ("Référence" last, ignored on import).
QStringList ownHeader();

} // namespace BookRows
