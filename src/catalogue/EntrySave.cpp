#include "catalogue/EntrySave.h"

#include "catalogue/Dates.h"
#include "catalogue/EntryRecords.h"
#include "catalogue/References.h"
#include "dialogs/Dialogs.h"
#include "store/CatalogueBase.h"
#include "store/Sql.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <array>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
const QString errorMarker = u"#--ERREUR--#"_s;
const QString errorStart = u"Votre saisie comporte les erreurs suivantes: \r"_s;

// A write that cannot go on; reason says why, in French.
struct WriteFailure {
    QString reason;
};

// Step 1: the verdicts, the error list and the values taken, rule after rule.
class Rules
{
public:
    explicit Rules(int currentYear) : m_currentYear(currentYear)
    {
        m_check.errors = errorStart;
        for (int field = 0; field <= static_cast<int>(EntryField::PublisherNotes); ++field)
            m_check.verdicts[static_cast<EntryField>(field)] = Verdict::Unchanged;
    }

    // Not empty and not the marker; otherwise marked.
    void required(EntryField field, QString& text, QString& value, const QString& message)
    {
        if (!text.isEmpty() && text != errorMarker) {
            value = text;
            accept(field);
        } else {
            text = errorMarker;
            reject(field, message);
        }
    }

    // Empty (0, colour unchanged) or a leading number from 1000 to the current year; otherwise marked.
    void year(EntryField field, QString& text, qint64& value, const QString& message)
    {
        value = 0;
        if (text.isEmpty())
            return;
        const qint64 number = Dates::leadingNumber(text);
        if (text != errorMarker && number >= 1000 && number <= m_currentYear) {
            value = number;
            accept(field);
        } else {
            text = errorMarker;
            reject(field, message);
        }
    }

    // A typed date; an empty one adds nothing and stays empty.
    void date(EntryField field, QString& text, QString& value, const QString& message, bool markRejected)
    {
        if (Dates::isValidTypedDate(text, m_currentYear)) {
            value = text;
            accept(field);
        } else if (!text.isEmpty()) {
            reject(field, message);
            if (markRejected)
                text = errorMarker;
        }
    }

    // Taken as typed and green, also when empty.
    void always(EntryField field, const QString& text, QString& value)
    {
        value = text;
        accept(field);
    }

    // Taken and green when not empty.
    void optional(EntryField field, const QString& text, QString& value)
    {
        if (!text.isEmpty())
            always(field, text, value);
    }

    // Leading-number value, green, when not empty; 0 otherwise.
    void number(EntryField field, const QString& text, qint64& value)
    {
        value = 0;
        if (!text.isEmpty()) {
            value = Dates::leadingNumber(text);
            accept(field);
        }
    }

    // A combo selection; no colour either way.
    void selection(const std::optional<qint64>& item, qint64& value, const QString& message)
    {
        value = item.value_or(0);
        if (!item)
            m_check.errors += message;
    }

    EntryCheck finish()
    {
        m_check.ok = m_check.errors == errorStart;
        return std::move(m_check);
    }

    EntryValues& values() { return m_check.values; }

private:
    void accept(EntryField field) { m_check.verdicts[field] = Verdict::Accepted; }

    void reject(EntryField field, const QString& message)
    {
        m_check.verdicts[field] = Verdict::Rejected;
        m_check.errors += message;
    }

    int m_currentYear;
    EntryCheck m_check;
};

// A record id label's text; nullopt when it is not a decimal number.
std::optional<qint64> recordId(const QString& text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

qint64 existingId(const QString& text)
{
    if (const std::optional<qint64> id = recordId(text))
        return *id;
    throw WriteFailure{u"l'identifiant "_s + text + u" n'est pas valide"_s};
}

// The columns of the record with that id as texts; empty when there is no such record (the save then
// reports it). Throws SQLite::Exception when the query fails.
QStringList storedRecord(SQLite::Database& db, const char* query, qint64 id)
{
    SQLite::Statement statement(db, query);
    statement.bind(1, static_cast<int64_t>(id));
    QStringList columns;
    if (statement.executeStep())
        for (int column = 0; column < statement.getColumnCount(); ++column)
            columns << sql::text(statement, column);
    return columns;
}

// An update that touched no row: the record was deleted meanwhile (by another program).
void requireChange(int changes, const QString& record, qint64 id)
{
    if (changes == 0)
        throw WriteFailure{record + u' ' + QString::number(id) + u" n'existe plus dans la base"_s};
}

// Empties id when the record differs from the stored one and the user prefers a new record.
void confirmPerson(SQLite::Database& db, Dialogs& dialogs, PersonForm& person, const QString& opening)
{
    const std::optional<qint64> id = recordId(person.id);
    if (!id)
        return;
    QStringList stored;
    try {
        stored = storedRecord(db,
                              "SELECT nom, prenom, naissance, mort, notes, lieudenaissance, nationalite, biographie "
                              "FROM auteur WHERE id=?",
                              *id);
    } catch (const SQLite::Exception&) {
        return;
    }
    if (stored.isEmpty())
        return;
    const std::array<std::pair<const QString*, QString>, 8> fields{{
        {&person.name, u"- Son nom\r"_s},
        {&person.firstName, u"- Son prénom\r"_s},
        {&person.birthDate, u"- Sa date de naissance\r"_s},
        {&person.deathDate, u"- Sa date de mort\r"_s},
        {&person.notes, u"- les notes le concernant\r"_s},
        {&person.birthplace, u"- Son lieu de naissance\r"_s},
        {&person.nationality, u"- Sa nationalité\r"_s},
        {&person.biography, u"- Sa Biographie\r"_s},
    }};
    QString lines;
    for (std::size_t index = 0; index < fields.size(); ++index)
        if (*fields[index].first != stored[static_cast<int>(index)])
            lines += fields[index].second;
    if (lines.isEmpty())
        return;
    const QString question = opening + stored[1] + u' ' + stored[0] + u", mais vous avez modifié:\r"_s + lines +
                             u"Souhaitez vous modifier cet auteur (Yes), sinon un nouvel auteur sera créé"_s;
    if (!dialogs.question(u"Ovidal tesk: Info"_s, question))
        person.id.clear();
}

void confirmPublisher(SQLite::Database& db, Dialogs& dialogs, PublisherEntry& publisher)
{
    const std::optional<qint64> id = recordId(publisher.id);
    if (!id)
        return;
    QStringList stored;
    try {
        stored = storedRecord(db,
                              "SELECT nomediteur, adresse1, adresse2, codepostal, ville, editeurnotes, annefondation, "
                              "fondateur, pays FROM editeur WHERE id=?",
                              *id);
    } catch (const SQLite::Exception&) {
        return;
    }
    if (stored.isEmpty())
        return;
    QString lines;
    if (publisher.name != stored[0])
        lines += u"- le nom de l'editeur\r"_s;
    if (publisher.address1 != stored[1] || publisher.address2 != stored[2] || publisher.postcode != stored[3] ||
        publisher.town != stored[4])
        lines += u"- l'adresse de l'éditeur\r"_s;
    if (publisher.notes != stored[5])
        lines += u"- les notes\r"_s;
    if (publisher.foundationYear != EntryRecords::yearText(stored[6]))
        lines += u"- l'année de fondation de l'editeur\r"_s;
    if (publisher.founder != stored[7])
        lines += u"- le nom du fondateur\r"_s;
    if (publisher.country != stored[8])
        lines += u"-le pays\r"_s;
    if (lines.isEmpty())
        return;
    const QString question = u" Comme éditeur vous avez choisit "_s + stored[0] + u", mais vous avez modifié:\r"_s +
                             lines + u"Souhaitez vous modifier cet editeur(Yes), sinon un nouvel editeur sera créé"_s;
    if (!dialogs.question(u"Ovidal tesk: Info"_s, question))
        publisher.id.clear();
}

void bindInteger(SQLite::Statement& statement, int index, qint64 value)
{
    statement.bind(index, static_cast<int64_t>(value));
}

// The pending bytes as a blob, or the one-character text 0 when there are none.
void bindPicture(SQLite::Statement& statement, int index, const QByteArray& picture)
{
    if (picture.isEmpty())
        sql::bind(statement, index, u"0"_s);
    else
        sql::bindBlob(statement, index, picture);
}

// Inserts the person when id is empty, updates it otherwise; gives the person's id. record names the person
// in a failure ("l'auteur", "le co-auteur").
qint64 writePerson(SQLite::Database& db, const PersonValues& values, const QString& id, const QByteArray& picture,
                   const QString& record)
{
    const bool isNew = id.isEmpty();
    SQLite::Statement statement(
        db, isNew ? "INSERT INTO auteur (nom,prenom,naissance,mort,notes,lieudenaissance,nationalite,biographie,image) "
                    "VALUES (?,?,?,?,?,?,?,?,?)"
                  : "UPDATE auteur SET nom=?, prenom=?, naissance=?, mort=?, notes=?, lieudenaissance=?, "
                    "nationalite=?, biographie=?, image=? WHERE id=?");
    int index = 1;
    for (const QString* text : {&values.name, &values.firstName, &values.birthDate, &values.deathDate, &values.notes,
                                &values.birthplace, &values.nationality, &values.biography})
        sql::bind(statement, index++, *text);
    bindPicture(statement, index++, picture);
    if (isNew) {
        statement.exec();
        return db.getLastInsertRowid();
    }
    const qint64 existing = existingId(id);
    bindInteger(statement, index, existing);
    requireChange(statement.exec(), record, existing);
    return existing;
}

// Postcode and foundation year: integers on insert (0 for none); on update 0 is stored as the empty text.
qint64 writePublisher(SQLite::Database& db, const PublisherValues& values, const QString& id)
{
    const bool isNew = id.isEmpty();
    SQLite::Statement statement(
        db, isNew ? "INSERT INTO editeur (nomediteur,adresse1,adresse2,codepostal,ville,annefondation,editeurnotes,"
                    "fondateur,pays) VALUES (?,?,?,?,?,?,?,?,?)"
                  : "UPDATE editeur SET nomediteur=?, adresse1=?, adresse2=?, codepostal=?, ville=?, annefondation=?, "
                    "editeurnotes=?, fondateur=?, pays=? WHERE id=?");
    auto bindNumber = [&](int index, qint64 number) {
        if (number == 0 && !isNew)
            sql::bind(statement, index, QString());
        else
            bindInteger(statement, index, number);
    };
    sql::bind(statement, 1, values.name);
    sql::bind(statement, 2, values.address1);
    sql::bind(statement, 3, values.address2);
    bindNumber(4, values.postcode);
    sql::bind(statement, 5, values.town);
    bindNumber(6, values.foundationYear);
    sql::bind(statement, 7, values.notes);
    sql::bind(statement, 8, values.founder);
    sql::bind(statement, 9, values.country);
    if (isNew) {
        statement.exec();
        return db.getLastInsertRowid();
    }
    const qint64 existing = existingId(id);
    bindInteger(statement, 10, existing);
    requireChange(statement.exec(), u"l'éditeur"_s, existing);
    return existing;
}

// A changed book that stays in its sub-category keeps its rank; a new or moved one takes the next rank there.
qint64 rankOf(CatalogueBase& base, SQLite::Database& db, std::optional<qint64> bookId, qint64 subCategoryId)
{
    if (bookId) {
        SQLite::Statement stored(db, "SELECT souscategorie, classement FROM livres WHERE id=?");
        bindInteger(stored, 1, *bookId);
        if (stored.executeStep() && !stored.getColumn(0).isNull() && !stored.getColumn(1).isNull() &&
            sql::integer(stored, 0) == subCategoryId)
            return sql::integer(stored, 1);
    }
    return References::nextRank(base, subCategoryId);
}

struct BookLinks {
    qint64 author = 0, coAuthor = 0, publisher = 0;
};

qint64 writeBook(CatalogueBase& base, SQLite::Database& db, const EntryForm& form, const EntryValues& values,
                 const BookLinks& links)
{
    const bool isNew = form.bookId.isEmpty();
    const std::optional<qint64> bookId = isNew ? std::nullopt : std::optional<qint64>(existingId(form.bookId));
    const qint64 rank = rankOf(base, db, bookId, values.subCategoryId);
    SQLite::Statement statement(
        db, isNew ? "INSERT INTO livres (titre,auteur,edition,sortie,isbn,note,resume,rangement,type,langue,categorie,"
                    "souscategorie,classement,coauteur,image) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"
                  : "UPDATE livres SET titre=?, auteur=?, edition=?, sortie=?, isbn=?, note=?, resume=?, rangement=?, "
                    "type=?, langue=?, categorie=?, souscategorie=?, classement=?, coauteur=?, image=? WHERE id=?");
    sql::bind(statement, 1, values.title);
    bindInteger(statement, 2, links.author);
    bindInteger(statement, 3, links.publisher);
    if (values.year == 0)
        sql::bind(statement, 4, QString());
    else
        bindInteger(statement, 4, values.year);
    sql::bind(statement, 5, values.isbn);
    sql::bind(statement, 6, values.notes);
    sql::bind(statement, 7, values.summary);
    bindInteger(statement, 8, values.storageId);
    sql::bind(statement, 9, values.type);
    sql::bind(statement, 10, values.language);
    bindInteger(statement, 11, values.categoryId);
    bindInteger(statement, 12, values.subCategoryId);
    bindInteger(statement, 13, rank);
    bindInteger(statement, 14, links.coAuthor);
    bindPicture(statement, 15, form.cover);
    if (bookId)
        bindInteger(statement, 16, *bookId);
    const int changes = statement.exec();
    if (!bookId)
        return db.getLastInsertRowid();
    requireChange(changes, u"le livre"_s, *bookId);
    return *bookId;
}

// Author, co-author, publisher, then the book, in one transaction; throws on the first failure, which
// rolls everything back. Gives the book id.
qint64 writeEntry(CatalogueBase& base, const EntryForm& form, const EntryValues& values)
{
    SQLite::Database* db = base.db();
    if (!db)
        throw WriteFailure{u"aucune base n'est ouverte"_s};
    SQLite::Transaction transaction(*db, SQLite::TransactionBehavior::IMMEDIATE);
    BookLinks links;
    links.author = writePerson(*db, values.author, form.author.id, form.author.image, u"l'auteur"_s);
    if (!values.coAuthor.name.isEmpty())
        links.coAuthor = writePerson(*db, values.coAuthor, form.coAuthor.id, form.coAuthor.image, u"le co-auteur"_s);
    links.publisher = writePublisher(*db, values.publisher, form.publisher.id);
    const qint64 bookId = writeBook(base, *db, form, values, links);
    transaction.commit();
    return bookId;
}
} // namespace

std::optional<QColor> verdictColour(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Accepted:
        return QColor(0, 150, 0);
    case Verdict::Rejected:
        return QColor(150, 0, 0);
    case Verdict::Unchanged:
        break;
    }
    return std::nullopt;
}

EntrySave::EntrySave(CatalogueBase& base, Dialogs& dialogs, const Clock& clock)
    : m_base(base), m_dialogs(dialogs), m_clock(clock)
{
}

EntryCheck EntrySave::check(EntryForm& form) const
{
    Rules rules(Dates::currentYear(m_clock));
    EntryValues& values = rules.values();

    rules.required(EntryField::Title, form.title, values.title, u" - Vous n'avez pas saisit de titre.\r"_s);
    rules.year(EntryField::Year, form.year, values.year,
               u" - Votre année d'édition est erronée, elle doit se situer entre l'an 1000 et l'année actuelle.\r"_s);
    rules.always(EntryField::Isbn, form.isbn, values.isbn);
    rules.always(EntryField::Type, form.type, values.type);
    rules.always(EntryField::Language, form.language, values.language);
    rules.always(EntryField::Summary, form.summary, values.summary);
    rules.always(EntryField::Notes, form.notes, values.notes);
    rules.selection(form.storageId, values.storageId, u" - Vous n'avez pas saisie de lieu de rangement.\r"_s);
    rules.selection(form.categoryId, values.categoryId, u" - Vous n'avez pas saisie de catégorie.\r"_s);
    rules.selection(form.subCategoryId, values.subCategoryId, u" - Vous n'avez pas saisie de sous-catégorie.\r"_s);

    PersonForm& author = form.author;
    rules.required(EntryField::AuthorName, author.name, values.author.name,
                   u" - Vous n'avez pas saisit de nom d'auteur.\r"_s);
    rules.required(EntryField::AuthorFirstName, author.firstName, values.author.firstName,
                   u" - Vous n'avez pas saisit de prénom d'auteur.\r"_s);
    rules.date(EntryField::AuthorBirthDate, author.birthDate, values.author.birthDate,
               u"- la date de naissance de votre auteur est fausse, veillez à respecter le format suivant: "
               "JJ/MM/AAAA\r"_s,
               true);
    rules.date(EntryField::AuthorDeathDate, author.deathDate, values.author.deathDate,
               u"- la date de mort de votre auteur est fausse, veillez à respecter le format suivant: JJ/MM/AAAA\r"_s,
               true);
    rules.always(EntryField::AuthorBirthplace, author.birthplace, values.author.birthplace);
    rules.always(EntryField::AuthorNationality, author.nationality, values.author.nationality);
    rules.always(EntryField::AuthorBiography, author.biography, values.author.biography);
    rules.always(EntryField::AuthorNotes, author.notes, values.author.notes);

    PublisherEntry& publisher = form.publisher;
    rules.required(EntryField::PublisherName, publisher.name, values.publisher.name,
                   u" - Vous n'avez pas saisit d'éditeur.\r"_s);
    rules.optional(EntryField::PublisherAddress1, publisher.address1, values.publisher.address1);
    rules.optional(EntryField::PublisherAddress2, publisher.address2, values.publisher.address2);
    rules.number(EntryField::PublisherPostcode, publisher.postcode, values.publisher.postcode);
    rules.optional(EntryField::PublisherTown, publisher.town, values.publisher.town);
    rules.year(EntryField::PublisherFoundationYear, publisher.foundationYear, values.publisher.foundationYear,
               u" - l'année de fondation du l'editeur est fausse. Elle doit se situer entre l'an 1000 et l'année "
               "actuelle.\r"_s);
    rules.optional(EntryField::PublisherFounder, publisher.founder, values.publisher.founder);
    rules.optional(EntryField::PublisherCountry, publisher.country, values.publisher.country);
    rules.optional(EntryField::PublisherNotes, publisher.notes, values.publisher.notes);

    PersonForm& coAuthor = form.coAuthor;
    if (!coAuthor.name.isEmpty() && !coAuthor.firstName.isEmpty()) {
        rules.always(EntryField::CoAuthorName, coAuthor.name, values.coAuthor.name);
        rules.always(EntryField::CoAuthorFirstName, coAuthor.firstName, values.coAuthor.firstName);
        rules.date(EntryField::CoAuthorBirthDate, coAuthor.birthDate, values.coAuthor.birthDate,
                   u"- La date de naissance du co-Auteur est fausse, assurez-vous qu'elle a le format suivant: "
                   "JJ/MM/AAAA\r"_s,
                   false);
        rules.always(EntryField::CoAuthorBirthplace, coAuthor.birthplace, values.coAuthor.birthplace);
        rules.always(EntryField::CoAuthorNationality, coAuthor.nationality, values.coAuthor.nationality);
        rules.date(EntryField::CoAuthorDeathDate, coAuthor.deathDate, values.coAuthor.deathDate,
                   u"- La date de mort du co-Auteur est fausse, assurez-vous qu'elle a le format suivant: "
                   "JJ/MM/AAAA\r"_s,
                   false);
        rules.always(EntryField::CoAuthorBiography, coAuthor.biography, values.coAuthor.biography);
        rules.always(EntryField::CoAuthorNotes, coAuthor.notes, values.coAuthor.notes);
    } else {
        for (QString* text : {&coAuthor.name, &coAuthor.firstName, &coAuthor.birthDate, &coAuthor.deathDate,
                              &coAuthor.birthplace, &coAuthor.nationality, &coAuthor.biography, &coAuthor.notes})
            text->clear();
    }
    return rules.finish();
}

void EntrySave::confirm(EntryForm& form)
{
    SQLite::Database* db = m_base.db();
    if (!db)
        return;
    confirmPerson(*db, m_dialogs, form.author, u" Comme auteur vous avez choisit "_s);
    confirmPerson(*db, m_dialogs, form.coAuthor, u" Comme co-auteur vous avez choisit "_s);
    confirmPublisher(*db, m_dialogs, form.publisher);
}

SaveOutcome EntrySave::save(EntryForm& form)
{
    SaveOutcome outcome;
    outcome.check = check(form);
    confirm(form);
    if (!outcome.check.ok) {
        m_dialogs.information(u"OVidal tesk:Info"_s, outcome.check.errors);
        return outcome;
    }
    QString failure;
    try {
        outcome.bookId = writeEntry(m_base, form, outcome.check.values);
        outcome.saved = true;
        return outcome;
    } catch (const SQLite::Exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (const WriteFailure& error) {
        failure = error.reason;
    }
    m_dialogs.information(u"OVidal tesk:Info"_s, u"L'enregistrement a échoué, rien n'a été enregistré: "_s + failure);
    return outcome;
}
