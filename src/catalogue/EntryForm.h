#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// What the entry window holds, without its widgets. Texts are the fields' texts as they stand; an id is the
// text of the form's edited-record id label (a decimal record id), empty for a new record.

// The "Auteur" or "Co-Auteur" tab.
struct PersonForm {
    QString name, firstName, birthDate, deathDate, birthplace, nationality, biography, notes;
    QString id;
    // Complete bytes of the pending portrait; empty when there is none.
    QByteArray image;
};

// The "Editeur" tab.
struct PublisherEntry {
    QString name, address1, address2, postcode, town, foundationYear, founder, country, notes;
    QString id;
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
