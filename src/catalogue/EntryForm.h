#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QtGlobal>
#include <memory>
#include <optional>

// What the entry window holds, without its widgets. Texts are the fields' texts as they stand; an id is the
// text of the form's edited-record id label (a decimal record id), empty for a new record.

// Every column of a stored row, exactly as stored: NULL (an invalid QVariant), integer, real, text or bytes.
using StoredRow = QVariantList;

// A stored record as the form loaded it: what the form showed right after loading, and its row as stored then.
// A save rewrites only the fields changed since, and only while the row is still as loaded.
template <class Form>
struct LoadedRecord {
    Form shown;
    StoredRow row;
};

// The "Auteur" or "Co-Auteur" tab.
struct PersonForm {
    QString name, firstName, birthDate, deathDate, birthplace, nationality, biography, notes;
    QString id;
    // Complete bytes of the pending portrait; empty when there is none.
    QByteArray image;
    // The author loaded into the tab, when it is the one of id; none for a record typed in.
    std::shared_ptr<const LoadedRecord<PersonForm>> loaded;
};

// The "Editeur" tab.
struct PublisherEntry {
    QString name, address1, address2, postcode, town, foundationYear, founder, country, notes;
    QString id;
    std::shared_ptr<const LoadedRecord<PublisherEntry>> loaded = nullptr;
};

struct EntryForm {
    QString title, year, isbn, type, language, summary, notes;
    // Item data of the selected combo items; nullopt when no item is selected.
    std::optional<qint64> storageId, categoryId, subCategoryId;
    QString bookId;
    // Complete bytes of the pending cover; empty when there is none.
    QByteArray cover;
    PersonForm author, coAuthor;
    PublisherEntry publisher;
    // The book loaded for modification, when it is the one of bookId.
    std::shared_ptr<const LoadedRecord<EntryForm>> loaded;
};

// Every field of the form, for the verdicts of a check.
enum class EntryField {
    Title,
    Year,
    Isbn,
    Type,
    Language,
    Summary,
    Notes,
    StoragePlace,
    Category,
    SubCategory,
    AuthorName,
    AuthorFirstName,
    AuthorBirthDate,
    AuthorDeathDate,
    AuthorBirthplace,
    AuthorNationality,
    AuthorBiography,
    AuthorNotes,
    CoAuthorName,
    CoAuthorFirstName,
    CoAuthorBirthDate,
    CoAuthorDeathDate,
    CoAuthorBirthplace,
    CoAuthorNationality,
    CoAuthorBiography,
    CoAuthorNotes,
    PublisherName,
    PublisherAddress1,
    PublisherAddress2,
    PublisherPostcode,
    PublisherTown,
    PublisherFoundationYear,
    PublisherFounder,
    PublisherCountry,
    PublisherNotes,
};
