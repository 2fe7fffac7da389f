/*
 * Checks an entry form, settles with the user which existing records to rewrite, and writes
 * author, co-author, publisher and book to the SQLite base in one transaction. check runs Rules
 * over the form and gathers verdicts, error texts and the values to store. confirm may empty the
 * id of a person or publisher, which turns its later update into an insert. writeEntry then writes
 * through ColumnWrites, limited to the changed columns when the record was loaded. The helpers
 * report trouble by throwing small types of their own, and save turns these into dialogs or into
 * flags of its outcome.
 */
#include "catalogue/EntrySave.h"

#include "catalogue/Dates.h"
#include "catalogue/EntryRecords.h"
#include "catalogue/References.h"
#include "dialogs/Dialogs.h"
#include "store/CatalogueBase.h"
#include "store/Sql.h"
#include "store/SqlErrors.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <array>
#include <functional>
#include <vector>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// Takes the place of a refused text in the form. It does not pass the rules that place it, so a
// field still holding it is refused again at the next check.
const QString errorMarker = u"#--ERREUR--#"_s;
// Doubles as the sign of an empty error list: finish compares the gathered text with it, so a
// message handed to reject or selection must not be empty.
const QString errorStart = u"Votre saisie comporte les erreurs suivantes: \r"_s;

// A write that cannot go on; reason says why, in French.
struct WriteFailure {
    QString reason;
};

// Records that another program changed since the form loaded them: one line per record, naming its fields.
struct Conflict {
    QString lines;
};

// The loaded book is no longer stored (another program deleted it): nothing was written.
struct BookGone {};

// A read the save depends on failed: nothing was written.
struct ReadFailure {
    // The whole exception is carried because save passes it to SqlErrors::cause to word its
    // message.
    SQLite::Exception error;
};

// Step 1: the verdicts, the error list and the values taken, rule after rule.
class Rules
{
public:
    explicit Rules(int currentYear) : m_currentYear(currentYear)
    {
        m_check.errors = errorStart;
        // Gives a verdict even to fields that no rule will touch. This counts on the enumerators
        // running from 0 without gaps and on PublisherNotes staying the last one.
        for (int field = 0; field <= static_cast<int>(EntryField::PublisherNotes); ++field)
            m_check.verdicts[static_cast<EntryField>(field)] = Verdict::Unchanged;
    }

    // Not empty and not the marker; otherwise marked.
    void required(EntryField field, QString& text, QString& value, const QString& message)
    {
        // text is the form's own field, so the marker becomes visible there, while value is left
        // untouched on a refusal.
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
        // What follows the number is ignored: 1998 bis gives 1998, while 98 is below 1000 and gets
        // marked. On success the form keeps its text and only value holds the number.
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
        // An empty text fails this test as well, so it is told apart in the second branch, where
        // it leaves text, value and verdict as they were.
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
            // 75001 Paris gives 75001. A text without a leading number gives 0, the same value as
            // an empty field.
            value = Dates::leadingNumber(text);
            accept(field);
        }
    }

    // A combo selection; no colour either way.
    void selection(const std::optional<qint64>& item, qint64& value, const QString& message)
    {
        // 0 stands for no selection; writeBook uses the same convention when it compares with the
        // loaded form.
        value = item.value_or(0);
        if (!item)
            m_check.errors += message;
    }

    // Ends the use of this object: the result is moved out, and with it the content that values()
    // refers to.
    EntryCheck finish()
    {
        m_check.ok = m_check.errors == errorStart;
        return std::move(m_check);
    }

    // The reference points into m_check, so check can fill the values rule by rule until finish is
    // called.
    EntryValues& values() { return m_check.values; }

private:
    void accept(EntryField field) { m_check.verdicts[field] = Verdict::Accepted; }

    // Messages are appended in the order of the rule calls, which is the order the user reads them
    // in. They bring their own line ends.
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
    // An empty label, the sign of a new record, is no number either and gives nullopt.
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Meant for ids already known not to be empty, so a text that is no number is an error here.
// Thrown from inside the write, it rolls back what was written before it.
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
    // SQLite counts the rows an UPDATE matches even when the new values equal the old ones, so 0
    // means that no row has this id.
    if (changes == 0)
        throw WriteFailure{record + u' ' + QString::number(id) + u" n'existe plus dans la base"_s};
}

// Empties id when the record differs from the stored one and the user prefers a new record.
void confirmPerson(SQLite::Database& db, Dialogs& dialogs, PersonForm& person, const QString& opening)
{
    // A new person has no stored row to differ from, so no question is asked.
    const std::optional<qint64> id = recordId(person.id);
    if (!id)
        return;
    QStringList stored;
    try {
        stored = storedRecord(db,
                              "SELECT nom, prenom, naissance, mort, notes, lieudenaissance, nationalite, biographie "
                              "FROM auteur WHERE id=?",
                              *id);
    } catch (const SQLite::Exception& error) {
        throw ReadFailure{error};
    }
    if (stored.isEmpty())
        return;
    // The entries stand in the column order of the SELECT because the loop pairs them by index:
    // entry 4 is the notes, and so is column 4. The portrait is not among them, so a new picture
    // alone raises no question.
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
    // Column 1 is the first name and column 0 the name, so the question names the person as
    // stored, not as typed.
    const QString question = opening + stored[1] + u' ' + stored[0] + u", mais vous avez modifié:\r"_s + lines +
                             u"Souhaitez vous modifier cet auteur (Yes), sinon un nouvel auteur sera créé"_s;
    // Without an id, conflicts skips this person, and writePerson finds no loaded copy and inserts
    // a row with all its columns. On Yes the id stays and the stored row is updated.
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
    } catch (const SQLite::Exception& error) {
        throw ReadFailure{error};
    }
    if (stored.isEmpty())
        return;
    QString lines;
    if (publisher.name != stored[0])
        lines += u"- le nom de l'editeur\r"_s;
    // The four address columns share one line of the question, so a new street and a new town are
    // named once, as the address.
    if (publisher.address1 != stored[1] || publisher.address2 != stored[2] || publisher.postcode != stored[3] ||
        publisher.town != stored[4])
        lines += u"- l'adresse de l'éditeur\r"_s;
    if (publisher.notes != stored[5])
        lines += u"- les notes\r"_s;
    // A stored 0 is read as empty, just as EntryRecords::publisher does on loading; compared raw,
    // a publisher without a year would seem modified although nobody touched it.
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
    // As for a person, an emptied id makes writePublisher insert a row, and the book is then
    // linked to that new publisher.
    if (!dialogs.question(u"Ovidal tesk: Info"_s, question))
        publisher.id.clear();
}

void bindInteger(SQLite::Statement& statement, int index, qint64 value)
{
    // qint64 and int64_t can be distinct types of the same width; the cast selects the 64-bit bind
    // overload without ambiguity.
    statement.bind(index, static_cast<int64_t>(value));
}

// The pending bytes as a blob, or the one-character text 0 when there are none.
void bindPicture(SQLite::Statement& statement, int index, const QByteArray& picture)
{
    // EntryRecords::pictureBytes turns this 0 back into an empty array on loading, so the two must
    // keep the same placeholder.
    if (picture.isEmpty())
        sql::bind(statement, index, u"0"_s);
    else
        sql::bindBlob(statement, index, picture);
}

// The columns an update sets, each with how its value is bound; the update sets only those.
class ColumnWrites
{
public:
    using Binder = std::function<void(SQLite::Statement&, int)>;
    // The order of these calls fixes the order of names, marks and bound indexes. The name is kept
    // as a pointer and goes into the SQL text as it stands, so it must be a constant that outlives
    // this object, as the literals passed in are.
    void add(const char* column, Binder bind) { m_columns.push_back({column, std::move(bind)}); }
    // Also when changed says so (always, when nothing was loaded to compare with).
    void addIf(bool changed, const char* column, Binder bind)
    {
        if (changed)
            add(column, std::move(bind));
    }
    bool empty() const { return m_columns.empty(); }

    qint64 insert(SQLite::Database& db, const char* table) const
    {
        // The columns nom and prenom give the lists nom,prenom and ?,? while the values travel
        // only as bound parameters.
        QString names, marks;
        for (const auto& column : m_columns) {
            names += (names.isEmpty() ? u""_s : u","_s) + QString::fromLatin1(column.first);
            marks += marks.isEmpty() ? u"?"_s : u",?"_s;
        }
        SQLite::Statement statement(db, sql::utf8(u"INSERT INTO "_s + QString::fromLatin1(table) + u" ("_s + names +
                                                  u") VALUES ("_s + marks + u')'));
        bindAll(statement);
        statement.exec();
        // Read right after the insert on the same connection, before another insert can replace
        // it.
        return db.getLastInsertRowid();
    }

    // Number of rows changed; 1 without a statement when there is nothing to set.
    int update(SQLite::Database& db, const char* table, qint64 id) const
    {
        // SQL allows no empty SET list. Answering 1 keeps the callers, who take 0 for a deleted
        // record, from misreading a record with nothing to change.
        if (m_columns.empty())
            return 1;
        QString sets;
        for (const auto& column : m_columns)
            sets += (sets.isEmpty() ? u""_s : u", "_s) + QString::fromLatin1(column.first) + u"=?"_s;
        SQLite::Statement statement(
            db, sql::utf8(u"UPDATE "_s + QString::fromLatin1(table) + u" SET "_s + sets + u" WHERE id=?"_s));
        // The id takes the parameter after the columns: with two columns bound at 1 and 2, bindAll
        // returns 3.
        const int next = bindAll(statement);
        statement.bind(next, static_cast<int64_t>(id));
        return statement.exec();
    }

private:
    int bindAll(SQLite::Statement& statement) const
    {
        // SQLite numbers its parameters from 1.
        int index = 1;
        for (const auto& column : m_columns)
            column.second(statement, index++);
        return index;
    }

    std::vector<std::pair<const char*, Binder>> m_columns;
};

// The value is captured by copy because the binder runs later, in bindAll, when the argument may
// be gone, as the temporary in text(QString()) is.
ColumnWrites::Binder text(const QString& value)
{
    return [value](SQLite::Statement& statement, int index) { sql::bind(statement, index, value); };
}

ColumnWrites::Binder integer(qint64 value)
{
    return [value](SQLite::Statement& statement, int index) { bindInteger(statement, index, value); };
}

// The choice between a blob and the 0 placeholder is left to bindPicture, so callers need not test
// for an empty picture.
ColumnWrites::Binder picture(const QByteArray& bytes)
{
    return [bytes](SQLite::Statement& statement, int index) { bindPicture(statement, index, bytes); };
}

// The record loaded for this id, if the form still edits that one.
template <class Form>
const LoadedRecord<Form>* loadedFor(const std::shared_ptr<const LoadedRecord<Form>>& loaded, const QString& id)
{
    // The id in the form can differ from the one loaded, for instance after confirm emptied it.
    // The loaded copy then says nothing about the record to be written, and the null result makes
    // the writers set all columns.
    return loaded && !id.isEmpty() && loaded->shown.id == id ? loaded.get() : nullptr;
}

// The same test as loadedFor, made on bookId because EntryForm has no field named id.
const LoadedRecord<EntryForm>* loadedBook(const EntryForm& form)
{
    return form.loaded && !form.bookId.isEmpty() && form.loaded->shown.bookId == form.bookId ? form.loaded.get()
                                                                                               : nullptr;
}

// French names of the columns a message may name.
QString columnLabel(const QString& column)
{
    static const std::pair<const char*, const char*> labels[] = {
        {"titre", "titre"},         {"auteur", "auteur"},       {"edition", "éditeur"},   {"sortie", "année"},
        {"isbn", "ISBN"},           {"note", "notes"},          {"resume", "résumé"},     {"image", "image"},
        {"rangement", "rangement"}, {"type", "type"},           {"langue", "langue"},     {"categorie", "catégorie"},
        {"souscategorie", "sous-catégorie"}, {"classement", "référence"}, {"coauteur", "co-auteur"},
        {"nom", "nom"},             {"prenom", "prénom"},       {"naissance", "date de naissance"},
        {"mort", "date de mort"},   {"notes", "notes"},         {"lieudenaissance", "lieu de naissance"},
        {"nationalite", "nationalité"}, {"biographie", "biographie"}, {"nomediteur", "nom"},
        {"adresse1", "adresse"},    {"adresse2", "adresse"},    {"codepostal", "code postal"}, {"ville", "ville"},
        {"annefondation", "année de fondation"}, {"fondateur", "fondateur"}, {"pays", "pays"},
        {"editeurnotes", "notes"},
    };
    // The three tables share one list, searched without regard to case, as SQLite treats column
    // names. A column not listed is named as it stands in the table.
    for (const auto& [name, label] : labels)
        if (column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(label);
    return column;
}

// Adds a line to lines when the stored row is no longer the loaded one.
void compareStored(SQLite::Database& db, EntryRecords::Table table, qint64 id, const StoredRow& loaded,
                   const QString& record, QString& lines)
{
    const std::optional<EntryRecords::NamedRow> now = EntryRecords::storedRow(db, table, id);
    // A deleted record cannot be overwritten: the save stops, the book's deletion being offered a choice, another
    // record's named in the failure.
    if (!now && table == EntryRecords::Table::Book)
        throw BookGone{};
    if (!now)
        throw WriteFailure{record + u' ' + QString::number(id) + u" n'existe plus dans la base"_s};
    if (EntryRecords::sameRow(now->values, loaded))
        return;
    QStringList changed;
    for (qsizetype i = 0; i < now->values.size(); ++i) {
        // Value and type are both compared, as in sameRow. A position beyond the end of the loaded
        // row, such as a column added since, counts as changed.
        const bool same = i < loaded.size() && now->values[i].typeId() == loaded[i].typeId() &&
                          now->values[i] == loaded[i];
        const QString label = columnLabel(now->names.value(i));
        // adresse1 and adresse2 share one label, which is listed once even when both changed.
        if (!same && !changed.contains(label))
            changed << label;
    }
    lines += u"- "_s + record + u": "_s + changed.join(u", "_s) + u'\r';
}

// Every loaded record the save rewrites that another program changed or deleted since it was loaded.
QString conflicts(SQLite::Database& db, const EntryForm& form)
{
    // Only records still tied to their loaded copy are compared; a new record, or one whose id is
    // no longer the loaded one, has no earlier row to hold against the stored one.
    QString lines;
    if (const auto* book = loadedBook(form))
        compareStored(db, EntryRecords::Table::Book, book->shown.bookId.toLongLong(), book->row, u"le livre"_s,
                      lines);
    if (const auto* author = loadedFor(form.author.loaded, form.author.id))
        compareStored(db, EntryRecords::Table::Person, author->shown.id.toLongLong(), author->row, u"l'auteur"_s,
                      lines);
    // writeEntry does not write a co-author without a name, so a change to that stored row is no
    // conflict.
    if (const auto* coAuthor = loadedFor(form.coAuthor.loaded, form.coAuthor.id);
        coAuthor && !form.coAuthor.name.isEmpty())
        compareStored(db, EntryRecords::Table::Person, coAuthor->shown.id.toLongLong(), coAuthor->row,
                      u"le co-auteur"_s, lines);
    if (const auto* publisher = loadedFor(form.publisher.loaded, form.publisher.id))
        compareStored(db, EntryRecords::Table::Publisher, publisher->shown.id.toLongLong(), publisher->row,
                      u"l'éditeur"_s, lines);
    return lines;
}

// Inserts the person when id is empty, updates it otherwise; gives the person's id. record names the person
// in a failure ("l'auteur", "le co-auteur"). A loaded person gets only the fields typed since it was loaded.
qint64 writePerson(SQLite::Database& db, const PersonValues& values, const PersonForm& form, const QString& record)
{
    const bool isNew = form.id.isEmpty();
    const LoadedRecord<PersonForm>* loaded = isNew ? nullptr : loadedFor(form.loaded, form.id);
    // Compares with what the form showed after loading, not with the base. A field the user left
    // alone is thus not written, and another program's change to it survives even an agreed
    // overwrite. Without a loaded copy, all fields count as changed.
    const auto changed = [loaded](const QString& now, QString PersonForm::*field) {
        return !loaded || now != loaded->shown.*field;
    };
    ColumnWrites columns;
    columns.addIf(changed(form.name, &PersonForm::name), "nom", text(values.name));
    columns.addIf(changed(form.firstName, &PersonForm::firstName), "prenom", text(values.firstName));
    columns.addIf(changed(form.birthDate, &PersonForm::birthDate), "naissance", text(values.birthDate));
    columns.addIf(changed(form.deathDate, &PersonForm::deathDate), "mort", text(values.deathDate));
    columns.addIf(changed(form.notes, &PersonForm::notes), "notes", text(values.notes));
    columns.addIf(changed(form.birthplace, &PersonForm::birthplace), "lieudenaissance", text(values.birthplace));
    columns.addIf(changed(form.nationality, &PersonForm::nationality), "nationalite", text(values.nationality));
    columns.addIf(changed(form.biography, &PersonForm::biography), "biographie", text(values.biography));
    // Removing a loaded portrait is a change too: the array is then empty, and the 0 placeholder
    // is stored.
    columns.addIf(!loaded || form.image != loaded->shown.image, "image", picture(form.image));
    if (isNew)
        return columns.insert(db, "auteur");
    const qint64 existing = existingId(form.id);
    requireChange(columns.update(db, "auteur", existing), record, existing);
    return existing;
}

// Postcode and foundation year: integers on insert (0 for none); on update 0 is stored as the empty text.
qint64 writePublisher(SQLite::Database& db, const PublisherValues& values, const PublisherEntry& form)
{
    const bool isNew = form.id.isEmpty();
    const LoadedRecord<PublisherEntry>* loaded = isNew ? nullptr : loadedFor(form.loaded, form.id);
    const auto changed = [loaded](const QString& now, QString PublisherEntry::*field) {
        return !loaded || now != loaded->shown.*field;
    };
    // Both ways of storing none read back as an empty foundation year, since yearText drops the 0.
    const auto number = [isNew](qint64 value) {
        return value == 0 && !isNew ? text(QString()) : integer(value);
    };
    ColumnWrites columns;
    columns.addIf(changed(form.name, &PublisherEntry::name), "nomediteur", text(values.name));
    columns.addIf(changed(form.address1, &PublisherEntry::address1), "adresse1", text(values.address1));
    columns.addIf(changed(form.address2, &PublisherEntry::address2), "adresse2", text(values.address2));
    // Whether to write is decided on the typed text, and what to write is the number that check
    // took from it.
    columns.addIf(changed(form.postcode, &PublisherEntry::postcode), "codepostal", number(values.postcode));
    columns.addIf(changed(form.town, &PublisherEntry::town), "ville", text(values.town));
    columns.addIf(changed(form.foundationYear, &PublisherEntry::foundationYear), "annefondation",
                  number(values.foundationYear));
    columns.addIf(changed(form.notes, &PublisherEntry::notes), "editeurnotes", text(values.notes));
    columns.addIf(changed(form.founder, &PublisherEntry::founder), "fondateur", text(values.founder));
    columns.addIf(changed(form.country, &PublisherEntry::country), "pays", text(values.country));
    if (isNew)
        return columns.insert(db, "editeur");
    const qint64 existing = existingId(form.id);
    requireChange(columns.update(db, "editeur", existing), u"l'éditeur"_s, existing);
    return existing;
}

// A changed book that stays in its sub-category keeps its rank; a new or moved one takes the next rank there.
qint64 rankOf(CatalogueBase& base, SQLite::Database& db, std::optional<qint64> bookId, qint64 subCategoryId)
{
    // Looks at the row as it is stored now, not at the loaded copy, so a rank given by another
    // program in the meantime is kept. A NULL sub-category or rank is no match, and the book then
    // gets a new rank.
    if (bookId) {
        SQLite::Statement stored(db, "SELECT souscategorie, classement FROM livres WHERE id=?");
        bindInteger(stored, 1, *bookId);
        if (stored.executeStep() && !stored.getColumn(0).isNull() && !stored.getColumn(1).isNull() &&
            sql::integer(stored, 0) == subCategoryId)
            return sql::integer(stored, 1);
    }
    return References::nextRank(base, subCategoryId);
}

// Ids of the rows written before the book. The co-author stays 0 when none is given, and that 0 is
// stored in the book's column.
struct BookLinks {
    qint64 author = 0, coAuthor = 0, publisher = 0;
};

qint64 writeBook(CatalogueBase& base, SQLite::Database& db, const EntryForm& form, const EntryValues& values,
                 const BookLinks& links)
{
    const bool isNew = form.bookId.isEmpty();
    const std::optional<qint64> bookId = isNew ? std::nullopt : std::optional<qint64>(existingId(form.bookId));
    const LoadedRecord<EntryForm>* loaded = isNew ? nullptr : loadedBook(form);
    const auto changed = [loaded](const QString& now, QString EntryForm::*field) {
        return !loaded || now != loaded->shown.*field;
    };
    // An absent selection counts as 0 on the loaded side, matching what Rules::selection puts into
    // the values.
    const auto changedId = [loaded](qint64 now, std::optional<qint64> EntryForm::*field) {
        return !loaded || now != (loaded->shown.*field).value_or(0);
    };
    // An empty loaded id converts to 0, so a book that had no co-author and still has none leaves
    // its column alone. If the author was saved as a new record, its fresh id differs from the
    // loaded one and the link is rewritten.
    const auto changedLink = [loaded](qint64 now, const QString& loadedId) {
        return !loaded || now != loadedId.toLongLong();
    };
    ColumnWrites columns;
    columns.addIf(changed(form.title, &EntryForm::title), "titre", text(values.title));
    // loaded is tested here as well as inside changedLink, because the argument of that call
    // already reads through the pointer.
    columns.addIf(!loaded || changedLink(links.author, loaded->shown.author.id), "auteur", integer(links.author));
    columns.addIf(!loaded || changedLink(links.publisher, loaded->shown.publisher.id), "edition",
                  integer(links.publisher));
    // An empty year becomes an empty text for new and existing books alike, unlike the publisher's
    // foundation year, which is 0 in a new row.
    columns.addIf(changed(form.year, &EntryForm::year), "sortie",
                  values.year == 0 ? text(QString()) : integer(values.year));
    columns.addIf(changed(form.isbn, &EntryForm::isbn), "isbn", text(values.isbn));
    columns.addIf(changed(form.notes, &EntryForm::notes), "note", text(values.notes));
    columns.addIf(changed(form.summary, &EntryForm::summary), "resume", text(values.summary));
    columns.addIf(changedId(values.storageId, &EntryForm::storageId), "rangement", integer(values.storageId));
    columns.addIf(changed(form.type, &EntryForm::type), "type", text(values.type));
    columns.addIf(changed(form.language, &EntryForm::language), "langue", text(values.language));
    columns.addIf(changedId(values.categoryId, &EntryForm::categoryId), "categorie", integer(values.categoryId));
    // The rank belongs to the sub-category, so both columns are written together or not at all.
    // Without a loaded copy, moved is true even for an existing book, and rankOf then finds out
    // whether the rank can stay.
    const bool moved = changedId(values.subCategoryId, &EntryForm::subCategoryId);
    columns.addIf(moved, "souscategorie", integer(values.subCategoryId));
    if (moved)
        columns.add("classement", integer(rankOf(base, db, bookId, values.subCategoryId)));
    columns.addIf(!loaded || changedLink(links.coAuthor, loaded->shown.coAuthor.id), "coauteur",
                  integer(links.coAuthor));
    columns.addIf(!loaded || form.cover != loaded->shown.cover, "image", picture(form.cover));
    if (!bookId)
        return columns.insert(db, "livres");
    // When conflicts did not compare the book, after an agreed overwrite or without a loaded copy,
    // a deletion shows up here as an update that matches no row.
    if (columns.update(db, "livres", *bookId) == 0)
        throw BookGone{};
    return *bookId;
}

// Author, co-author, publisher, then the book, in the one write transaction; throws on the first failure, which
// rolls everything back. Unless overwrite, a loaded record that another program changed meanwhile stops the save
// before anything is written. Gives the book id.
qint64 writeEntry(CatalogueBase& base, const EntryForm& form, const EntryValues& values, bool overwrite)
{
    if (!base.db())
        throw WriteFailure{u"aucune base n'est ouverte"_s};
    qint64 bookId = 0;
    base.write([&](SQLite::Database& db) {
        // The comparison is made inside the transaction, not before it, so that no other program
        // can change a row between the comparison and the writes that depend on it.
        if (!overwrite) {
            if (const QString lines = conflicts(db, form); !lines.isEmpty())
                throw Conflict{lines};
        }
        // The book comes last because its row stores the ids that the earlier writes return.
        BookLinks links;
        links.author = writePerson(db, values.author, form.author, u"l'auteur"_s);
        // check fills this name only when the co-author has both a name and a first name;
        // otherwise nothing is written and the link stays 0.
        if (!values.coAuthor.name.isEmpty())
            links.coAuthor = writePerson(db, values.coAuthor, form.coAuthor, u"le co-auteur"_s);
        links.publisher = writePublisher(db, values.publisher, form.publisher);
        bookId = writeBook(base, db, form, values, links);
    });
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
    // No colour is given, which leaves the field's present one alone.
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
    // The year is read from the clock at each check and caps the typed dates as well as the two
    // year fields.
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
    // Empty publisher details keep their colour, unlike the author's texts above, which turn green
    // even when empty.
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
    // A co-author is optional and counts only with both names. With just one of them, no error is
    // raised: the texts of the tab are emptied, and the empty name tells writeEntry that there is
    // no co-author.
    if (!coAuthor.name.isEmpty() && !coAuthor.firstName.isEmpty()) {
        rules.always(EntryField::CoAuthorName, coAuthor.name, values.coAuthor.name);
        rules.always(EntryField::CoAuthorFirstName, coAuthor.firstName, values.coAuthor.firstName);
        // The last argument, false, keeps the marker out: a wrong co-author date adds its error
        // and turns red, but stays in the field as typed.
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
    // Without an open base there is nothing to compare with; writeEntry reports the closed base if
    // the save gets that far.
    if (!db)
        return;
    // These calls can open a dialog and empty an id in form, so they must come before writeEntry,
    // which chooses between insert and update by that id. A failing read leaves as ReadFailure and
    // skips the remaining questions.
    confirmPerson(*db, m_dialogs, form.author, u" Comme auteur vous avez choisit "_s);
    confirmPerson(*db, m_dialogs, form.coAuthor, u" Comme co-auteur vous avez choisit "_s);
    confirmPublisher(*db, m_dialogs, form.publisher);
}

SaveOutcome EntrySave::save(EntryForm& form)
{
    SaveOutcome outcome;
    // The questions' reads and the write share one wait for another program's lock.
    const CatalogueBase::ActionWait wait(m_base);
    outcome.check = check(form);
    // The claim that nothing was saved holds for both uses: confirm only reads, and a failed write
    // is rolled back as a whole.
    const QString failed = u"L'enregistrement a échoué, rien n'a été enregistré: "_s;
    try {
        confirm(form);
    } catch (const ReadFailure& failure) {
        m_dialogs.information(u"OVidal tesk:Info"_s, failed + SqlErrors::cause(failure.error));
        return outcome;
    }
    // The verdicts travel in the outcome also on a refusal, so the caller can colour the fields.
    if (!outcome.check.ok) {
        m_dialogs.information(u"OVidal tesk:Info"_s, outcome.check.errors);
        return outcome;
    }
    QString failure;
    bool overwrite = false;
    // Runs at most twice: the first pass compares with the loaded rows, and a pass with overwrite
    // set skips that comparison, so Conflict cannot be thrown again.
    for (;;) {
        try {
            outcome.bookId = writeEntry(m_base, form, outcome.check.values, overwrite);
            outcome.saved = true;
            return outcome;
        } catch (const Conflict& conflict) {
            // The exception has already left the write and rolled it back, so its transaction is
            // not held open while the user decides.
            if (m_dialogs.question(u"Ovidal tesk: Info"_s, changedElsewhereQuestion(conflict.lines))) {
                overwrite = true;
                continue;
            }
            // Asked only once the overwrite is declined. saved stays false either way; reload
            // tells the caller whether to replace the typed entry with the stored one.
            outcome.reload = m_dialogs.question(u"Ovidal tesk: Info"_s, reloadQuestion());
            return outcome;
        } catch (const BookGone&) {
            // No dialog is shown here: the caller learns of the deletion from the flag, and the
            // typed form is still intact.
            outcome.bookGone = true;
            return outcome;
        } catch (const SQLite::Exception& error) {
            failure = SqlErrors::cause(error);
        } catch (const WriteFailure& error) {
            failure = error.reason;
        }
        // Reached only from the two handlers that set failure; the other paths return or start the
        // second pass.
        break;
    }
    m_dialogs.information(u"OVidal tesk:Info"_s, failed + failure);
    return outcome;
}

QString EntrySave::changedElsewhereQuestion(const QString& lines)
{
    // lines holds one line per record, each ended by a carriage return, so the question that
    // follows starts on a line of its own.
    return u"Un autre programme a modifié cette fiche depuis que vous l'avez ouverte:\r"_s + lines +
           u"Souhaitez-vous enregistrer votre saisie par-dessus ces changements (Yes) ? Sinon rien n'est enregistré."_s;
}

QString EntrySave::bookGoneQuestion()
{
    return u"Ce livre n'existe plus dans la base : un autre programme l'a supprimé depuis que vous l'avez ouvert. "
           "Votre saisie est toujours affichée.\rSouhaitez-vous l'enregistrer comme un nouveau livre (Yes) ? Sinon "
           "la fiche est fermée sans rien enregistrer."_s;
}

QString EntrySave::reloadQuestion()
{
    return u"Souhaitez-vous recharger la fiche telle qu'elle est maintenant dans la base (Yes) ? Vos modifications "
           "seront perdues. Sinon votre saisie reste affichée."_s;
}
