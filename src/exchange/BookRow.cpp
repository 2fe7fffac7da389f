/*
 * Works out from a header what each column of a book file means, then turns each line of fields
 * into a BookRow. detect() picks the format and detectAs() builds the mapping, one ImportField per
 * column in file order, which map() walks side by side with the fields. When several columns share
 * a field, the leftmost usable value is kept, except for notes, which are joined. ISBN-13, the
 * year of a publication column and names split over two columns are settled after the loop,
 * because columns may come in any order.
 */
#include "exchange/BookRow.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace BookRows {
namespace {

using F = ImportField;

// A header compared without case, accents, blanks or punctuation: "Sous-catégorie" reads "souscategorie".
QString headerKey(const QString& header)
{
    // Form D splits "é" into "e" and a combining accent. The accent is neither letter nor number,
    // so the loop drops it.
    const QString decomposed = header.normalized(QString::NormalizationForm_D);
    QString key;
    for (const QChar c : decomposed)
        if (c.isLetterOrNumber())
            key += c.toLower();
    return key;
}

// The keys here and in the tables below must be written as headerKey() returns them, in lower case
// without accents or blanks, or they are never found. "Nom du coauteur", for example, is looked up
// as "nomducoauteur".
const QHash<QString, ImportField>& tableNames()
{
    static const QHash<QString, ImportField> names = {
        {u"titre"_s, F::Title},
        {u"title"_s, F::Title},
        {u"nom"_s, F::AuthorName},
        {u"nomauteur"_s, F::AuthorName},
        {u"nomdelauteur"_s, F::AuthorName},
        {u"lastname"_s, F::AuthorName},
        {u"prenom"_s, F::AuthorFirstName},
        {u"prenomauteur"_s, F::AuthorFirstName},
        {u"prenomdelauteur"_s, F::AuthorFirstName},
        {u"firstname"_s, F::AuthorFirstName},
        {u"auteur"_s, F::Author},
        {u"author"_s, F::Author},
        {u"coauteur"_s, F::CoAuthor},
        {u"coauthor"_s, F::CoAuthor},
        {u"nomducoauteur"_s, F::CoAuthorName},
        {u"nomcoauteur"_s, F::CoAuthorName},
        {u"prenomducoauteur"_s, F::CoAuthorFirstName},
        {u"prenomcoauteur"_s, F::CoAuthorFirstName},
        {u"editeur"_s, F::Publisher},
        {u"publisher"_s, F::Publisher},
        {u"annee"_s, F::Year},
        {u"year"_s, F::Year},
        {u"isbn"_s, F::Isbn},
        {u"langue"_s, F::Language},
        {u"language"_s, F::Language},
        {u"resume"_s, F::Summary},
        {u"summary"_s, F::Summary},
        {u"notes"_s, F::Notes},
        {u"note"_s, F::Notes},
        {u"type"_s, F::Type},
        {u"categorie"_s, F::Category},
        {u"category"_s, F::Category},
        {u"souscategorie"_s, F::SubCategory},
        {u"subcategory"_s, F::SubCategory},
        {u"rangement"_s, F::Storage},
        {u"storage"_s, F::Storage},
    };
    return names;
}

// Both year columns map to Year, so the leftmost one that holds a year decides; the review and the
// private notes are joined. A plain "author" is missing here because detectAs() adds it only when
// "authorlf" is absent.
const QHash<QString, ImportField>& goodreadsNames()
{
    static const QHash<QString, ImportField> names = {
        {u"title"_s, F::Title},
        {u"authorlf"_s, F::Author},
        {u"additionalauthors"_s, F::AdditionalAuthors},
        {u"isbn"_s, F::Isbn},
        {u"isbn13"_s, F::Isbn13},
        {u"publisher"_s, F::Publisher},
        {u"binding"_s, F::Type},
        {u"yearpublished"_s, F::Year},
        {u"originalpublicationyear"_s, F::Year},
        {u"myreview"_s, F::Notes},
        {u"privatenotes"_s, F::Notes},
    };
    return names;
}

// Either author column may fill the author. "publication" holds publisher and year in one text,
// which map() takes apart.
const QHash<QString, ImportField>& libraryThingNames()
{
    static const QHash<QString, ImportField> names = {
        {u"title"_s, F::Title},
        {u"primaryauthor"_s, F::Author},
        {u"authorlastfirst"_s, F::Author},
        {u"secondaryauthor"_s, F::SecondaryAuthors},
        {u"publication"_s, F::Publication},
        {u"publicationinfo"_s, F::Publication},
        {u"date"_s, F::Year},
        {u"isbn"_s, F::Isbn},
        {u"languages"_s, F::Language},
        {u"media"_s, F::Type},
        {u"review"_s, F::Notes},
        {u"comment"_s, F::Notes},
        {u"comments"_s, F::Notes},
    };
    return names;
}

// "comments" is the summary here, while the LibraryThing table sends it to the notes.
const QHash<QString, ImportField>& calibreNames()
{
    static const QHash<QString, ImportField> names = {
        {u"title"_s, F::Title},
        {u"authorsort"_s, F::AuthorList},
        {u"comments"_s, F::Summary},
        {u"isbn"_s, F::Isbn},
        {u"pubdate"_s, F::Year},
        {u"publisher"_s, F::Publisher},
        {u"languages"_s, F::Language},
    };
    return names;
}

const QHash<QString, ImportField>& namesOf(ImportFormat format)
{
    switch (format) {
    case ImportFormat::Goodreads: return goodreadsNames();
    case ImportFormat::LibraryThing: return libraryThingNames();
    case ImportFormat::Calibre: return calibreNames();
    // The own export shares the table names, which know its titles. Without a default case, a
    // compiler can warn when a new format is not handled.
    case ImportFormat::Table:
    case ImportFormat::Own: break;
    }
    return tableNames();
}

void setIfEmpty(QString& target, const QString& value)
{
    // Gives the leftmost filled column precedence when several columns map to one field.
    if (target.isEmpty())
        target = value;
}

void setPersonIfEmpty(PersonName& target, const QString& text)
{
    if (target.isEmpty())
        target = splitName(text);
}

QString appended(const QString& before, const QString& more)
{
    // The blank line stands only between two texts: "a" and "b" give "a\n\nb", while "a" and an
    // empty text give "a".
    if (before.isEmpty())
        return more;
    if (more.isEmpty())
        return before;
    return before + u"\n\n"_s + more;
}

} // namespace

QString formatName(ImportFormat format)
{
    switch (format) {
    case ImportFormat::Table: return u"tableau"_s;
    case ImportFormat::Own: return u"export d'Ovidal Tesk"_s;
    case ImportFormat::Goodreads: return u"Goodreads"_s;
    case ImportFormat::LibraryThing: return u"LibraryThing"_s;
    case ImportFormat::Calibre: return u"Calibre"_s;
    }
    return {};
}

QString fieldName(ImportField field)
{
    switch (field) {
    case F::Ignored: return u"(ignorée)"_s;
    case F::Title: return u"Titre"_s;
    case F::Author: return u"Auteur"_s;
    case F::AuthorName: return u"Nom de l'auteur"_s;
    case F::AuthorFirstName: return u"Prénom de l'auteur"_s;
    case F::CoAuthor: return u"Co-auteur"_s;
    case F::CoAuthorName: return u"Nom du co-auteur"_s;
    case F::CoAuthorFirstName: return u"Prénom du co-auteur"_s;
    case F::AuthorList: return u"Auteurs (A & B)"_s;
    case F::AdditionalAuthors: return u"Autres auteurs (A, B)"_s;
    case F::SecondaryAuthors: return u"Auteurs secondaires (A|B)"_s;
    case F::Publisher: return u"Éditeur"_s;
    case F::Publication: return u"Éditeur (année)"_s;
    case F::Year: return u"Année"_s;
    case F::Isbn: return u"ISBN"_s;
    case F::Isbn13: return u"ISBN-13"_s;
    case F::Language: return u"Langue"_s;
    case F::Summary: return u"Résumé"_s;
    case F::Notes: return u"Notes"_s;
    case F::Type: return u"Type"_s;
    case F::Category: return u"Catégorie"_s;
    case F::SubCategory: return u"Sous-catégorie"_s;
    case F::Storage: return u"Rangement"_s;
    }
    return {};
}

QList<ImportField> allFields()
{
    QList<ImportField> fields;
    // Relies on Ignored being the first enumerator and Storage the last, with no gaps. A field
    // added after Storage would be missing from the list.
    for (int f = static_cast<int>(F::Ignored); f <= static_cast<int>(F::Storage); ++f)
        fields << static_cast<ImportField>(f);
    return fields;
}

QStringList ownHeader()
{
    // detect() compares a header with this list exactly, in spelling, accents, order and count, so
    // changing a title here stops files with the former header from being recognised as the own
    // format. "Référence" has no entry in tableNames() and is mapped to Ignored.
    return {u"Titre"_s,     u"Nom"_s,   u"Prénom"_s,   u"Nom du coauteur"_s, u"Prénom du coauteur"_s,
            u"Éditeur"_s,   u"Année"_s, u"ISBN"_s,     u"Type"_s,            u"Langue"_s,
            u"Résumé"_s,    u"Notes"_s, u"Catégorie"_s, u"Sous-catégorie"_s, u"Rangement"_s,
            u"Référence"_s};
}

Detection detectAs(const QStringList& header, ImportFormat forced)
{
    Detection detection;
    detection.format = forced;
    const QHash<QString, ImportField>& names = namesOf(forced);
    // Unknown columns are kept as Ignored, so that a position in the mapping stays the position in
    // the file.
    for (const QString& column : header)
        detection.mapping << names.value(headerKey(column), F::Ignored);
    // A file that names its authors twice is read by the sortable form only.
    if (forced == ImportFormat::Calibre && !detection.mapping.contains(F::AuthorList)) {
        // Searched in the header as written, not by key, so only the exact lower-case spelling
        // counts.
        const qsizetype authors = header.indexOf(u"authors"_s);
        if (authors >= 0)
            detection.mapping[authors] = F::AuthorList;
    }
    // The plain column gives names without a comma, which splitName() cuts at the last space: "A B
    // C" becomes name "C" and first name "A B".
    if (forced == ImportFormat::Goodreads && !detection.mapping.contains(F::Author)) {
        const qsizetype author = header.indexOf(u"Author"_s);
        if (author >= 0)
            detection.mapping[author] = F::Author;
    }
    return detection;
}

Detection detect(const QStringList& header)
{
    QStringList keys;
    for (const QString& column : header)
        keys << headerKey(column);
    // Compares the titles as written, unlike the tests below, which use the keys. The first test
    // that holds decides the format.
    if (header == ownHeader())
        return detectAs(header, ImportFormat::Own);
    // Both keys are needed; a file with just one of them goes on to the later tests.
    if (keys.contains(u"bookid"_s) && keys.contains(u"authorlf"_s))
        return detectAs(header, ImportFormat::Goodreads);
    if (keys.contains(u"primaryauthor"_s) || keys.contains(u"authorlastfirst"_s))
        return detectAs(header, ImportFormat::LibraryThing);
    if (keys.contains(u"authorsort"_s) && keys.contains(u"authors"_s) && keys.contains(u"title"_s))
        return detectAs(header, ImportFormat::Calibre);
    // Also reached when no column is known; the mapping then holds nothing but Ignored.
    return detectAs(header, ImportFormat::Table);
}

PersonName splitName(const QString& text)
{
    const QString simplified = text.simplified();
    if (simplified.isEmpty())
        return {};
    const qsizetype comma = simplified.indexOf(u',');
    // Text with a comma is read as name first: "Dupont, Jean" gives "Dupont" and "Jean". Only the
    // first comma cuts, so later ones stay in the first name.
    if (comma >= 0)
        return {simplified.left(comma).trimmed(), simplified.mid(comma + 1).trimmed()};
    // Without a comma the last word is the name, and a single word is a name without first name.
    // simplified() has already reduced runs of blanks to one space, so neither part can be empty.
    const qsizetype space = simplified.lastIndexOf(u' ');
    if (space < 0)
        return {simplified, {}};
    return {simplified.mid(space + 1), simplified.left(space)};
}

qint64 yearIn(const QString& text)
{
    int run = 0;
    // Runs one step past the end so that digits closing the text are judged too. In "Paris (1972)"
    // the run ends at i = 11 with four digits, and mid(7, 4) gives 1972. A run of five digits, as
    // in "19720", is no year.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // isDigit() also accepts digits of other scripts; the bound keeps to 0 to 9.
        if (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            ++run;
            continue;
        }
        // "0101-01-01" is how some programs write an unknown date.
        if (run == 4 && text.at(i - 4) != u'0')
            return text.mid(i - 4, 4).toLongLong();
        run = 0;
    }
    // 0 stands for no year, which map() takes as still unfilled.
    return 0;
}

QString unwrapIsbn(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Removes the ="..." that keeps spreadsheets from reading the digits as a number: ="123" has 6
    // characters, and mid(2, 3) gives 123. The size test keeps the two characters =" alone from
    // passing, where one quote would count as both opening and closing.
    if (trimmed.startsWith(u"=\"") && trimmed.endsWith(u'"') && trimmed.size() >= 3)
        return trimmed.mid(2, trimmed.size() - 3);
    // "[]" gives an empty text, which leaves the ISBN open for a later column.
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']'))
        return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return text;
}

QString htmlBreaks(const QString& text)
{
    // Spares texts without any tag the regular expression. Only br tags are replaced; other markup
    // stays in the text.
    if (!text.contains(u'<'))
        return text;
    static const QRegularExpression br(u"<br\\s*/?>"_s, QRegularExpression::CaseInsensitiveOption);
    QString result = text;
    return result.replace(br, u"\n"_s);
}

BookRow map(ImportFormat format, const QList<ImportField>& mapping, const QStringList& fields)
{
    // Line break tags are converted for these two formats only; in the others a "<br>" stays as
    // typed.
    const bool html = format == ImportFormat::Goodreads || format == ImportFormat::Calibre;
    BookRow row;
    // Held apart from row: a name column standing left of a whole-name column would otherwise fill
    // the person first and shut out the whole name.
    PersonName author, coAuthor;
    QString isbn13;
    qint64 publicationYear = 0;
    // A line may have fewer or more fields than the header; what has no counterpart is left out.
    const qsizetype count = std::min(mapping.size(), fields.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString& value = fields.at(i);
        if (value.isEmpty())
            continue;
        switch (mapping.at(i)) {
        case F::Ignored: break;
        case F::Title: setIfEmpty(row.title, value); break;
        case F::Author: setPersonIfEmpty(row.author, value); break;
        case F::AuthorName: setIfEmpty(author.name, value); break;
        case F::AuthorFirstName: setIfEmpty(author.firstName, value); break;
        case F::CoAuthor: setPersonIfEmpty(row.coAuthor, value); break;
        case F::CoAuthorName: setIfEmpty(coAuthor.name, value); break;
        case F::CoAuthorFirstName: setIfEmpty(coAuthor.firstName, value); break;
        case F::AuthorList: {
            // "A & B & C" gives author A and co-author B; further people are dropped.
            const QStringList people = value.split(u" & "_s, Qt::SkipEmptyParts);
            if (!people.isEmpty())
                setPersonIfEmpty(row.author, people.at(0));
            if (people.size() > 1)
                setPersonIfEmpty(row.coAuthor, people.at(1));
            break;
        }
        case F::AdditionalAuthors: {
            // Only the first person listed is kept, and only if no earlier column gave a
            // co-author. The comma separates people here, so it must be cut away before
            // splitName() could take it for the one after a name.
            const QString first = value.section(u',', 0, 0).trimmed();
            if (!first.isEmpty() && row.coAuthor.isEmpty())
                row.coAuthor = splitName(first);
            break;
        }
        case F::SecondaryAuthors: setPersonIfEmpty(row.coAuthor, value.section(u'|', 0, 0)); break;
        case F::Publisher: setIfEmpty(row.publisher, value); break;
        case F::Publication: {
            // The comma is tried only without a parenthesis: "A, B (1972)" keeps the publisher "A,
            // B", while "A, 1972" gives "A". The year is read from the whole value in both cases.
            qsizetype end = value.indexOf(u'(');
            if (end < 0)
                end = value.indexOf(u',');
            setIfEmpty(row.publisher, (end < 0 ? value : value.left(end)).trimmed());
            if (publicationYear == 0)
                publicationYear = yearIn(value);
            break;
        }
        case F::Year:
            // A value without a year leaves 0, so a further year column can still fill it.
            if (row.year == 0)
                row.year = yearIn(value);
            break;
        case F::Isbn: setIfEmpty(row.isbn, unwrapIsbn(value)); break;
        case F::Isbn13: setIfEmpty(isbn13, unwrapIsbn(value)); break;
        case F::Language: setIfEmpty(row.language, value); break;
        case F::Summary: setIfEmpty(row.summary, html ? htmlBreaks(value) : value); break;
        case F::Notes: row.notes = appended(row.notes, html ? htmlBreaks(value) : value); break;
        case F::Type: setIfEmpty(row.type, value); break;
        case F::Category: setIfEmpty(row.category, value); break;
        case F::SubCategory: setIfEmpty(row.subCategory, value); break;
        case F::Storage: setIfEmpty(row.storage, value); break;
        }
    }
    // The ISBN-13 replaces a plain ISBN wherever its column stands, which is why the loop keeps it
    // aside.
    if (!isbn13.isEmpty())
        row.isbn = isbn13;
    // A year column wins over the year inside "Publisher (1972)".
    if (row.year == 0)
        row.year = publicationYear;
    // Separate name columns, used when no whole-name column was filled.
    if (row.author.isEmpty())
        row.author = author;
    // The person is replaced as a whole: a whole-name column that gave only a name is not
    // completed with a first name from the separate columns.
    if (row.coAuthor.isEmpty())
        row.coAuthor = coAuthor;
    return row;
}

} // namespace BookRows
