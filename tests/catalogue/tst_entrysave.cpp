/*
 * Checks how EntrySave::save() validates an entry form, asks whether a changed author or publisher
 * is to be updated or created anew, and writes book, people and publisher to an SQLite base. A
 * test typically builds a form with newEntry() or storedEntry(), edits it, calls save(), then
 * compares the SaveOutcome, the form as save() left it, the dialog texts and the stored rows.
 * Those rows are read by rows() through a connection of its own. Dialog answers have to be queued
 * and the clock set before save(), because both are consulted during the call.
 */
#include "catalogue/EntryRecords.h"
#include "catalogue/EntrySave.h"
#include "store/CatalogueBase.h"
#include "support/ScriptedDialogs.h"
#include "support/TestCatalogue.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <functional>

using namespace Qt::StringLiterals;

using FormEdit = std::function<void(EntryForm&)>;
// QTest tables keep their cells by meta type, so a type needs this declaration before addColumn()
// and QFETCH can carry it. A std::function cell lets a row describe its change to the form as
// code.
Q_DECLARE_METATYPE(FormEdit)
Q_DECLARE_METATYPE(Verdict)

namespace {
// Opens the error list even when the list stays empty: a form that passes has check.errors equal
// to this text. Whether a form passed must therefore be read from check.ok, not from an empty
// string.
const QString start = u"Votre saisie comporte les erreurs suivantes: \r"_s;
// Written by save() into a refused title, name, year or author date. It is no valid value itself,
// so a form saved again without correction is refused again. Co-author dates keep the typed text
// instead.
const QString marker = u"#--ERREUR--#"_s;
const QString info = u"OVidal tesk:Info|"_s;
// Followed by the reason, either the message of the failing SQL statement or the name of the
// record that was not found.
const QString failure = info + u"L'enregistrement a échoué, rien n'a été enregistré: "_s;
// Every message ends in \r, so several of them can be joined without a separator. The leading
// blanks and dashes differ between messages and are compared literally.
const QString yearMessage =
    u" - Votre année d'édition est erronée, elle doit se situer entre l'an 1000 et l'année actuelle.\r"_s;
const QString birthMessage =
    u"- la date de naissance de votre auteur est fausse, veillez à respecter le format suivant: JJ/MM/AAAA\r"_s;
const QString deathMessage =
    u"- la date de mort de votre auteur est fausse, veillez à respecter le format suivant: JJ/MM/AAAA\r"_s;
const QString coBirthMessage =
    u"- La date de naissance du co-Auteur est fausse, assurez-vous qu'elle a le format suivant: JJ/MM/AAAA\r"_s;
const QString coDeathMessage =
    u"- La date de mort du co-Auteur est fausse, assurez-vous qu'elle a le format suivant: JJ/MM/AAAA\r"_s;
const QString foundationMessage = u" - l'année de fondation du l'editeur est fausse. Elle doit se situer entre "
                                  "l'an 1000 et l'année actuelle.\r"_s;

// Sub-categories 1010 and 1011 in category 10, 1110 in category 11; one storage place.
const std::string classification = "INSERT INTO categories VALUES (10, 'Romans'), (11, 'Essais');"
                                   "INSERT INTO souscategorie VALUES (1010, 'Policier', 10, 10),"
                                   " (1011, 'Aventure', 11, 10), (1110, 'Histoire', 10, 11);"
                                   "INSERT INTO rangement VALUES (1, 'Salon');";

// Author 7 and publisher 3, every column filled; the forms of storedEntry() match them.
const std::string hugoAtGallimard =
    "INSERT INTO auteur (nom, prenom, naissance, mort, notes, id, lieudenaissance, nationalite, biographie)"
    " VALUES ('Hugo', 'Victor', '26/02/1802', '22/05/1885', 'Exil', 7, 'Besançon', 'française', 'Poète');"
    "INSERT INTO editeur (nomediteur, adresse1, adresse2, codepostal, ville, notes, id, annefondation, fondateur,"
    " pays, editeurnotes) VALUES ('Gallimard', '5 rue Gallimard', '', 75007, 'Paris', 'lue', 3, 1911,"
    " 'Gaston Gallimard', 'France', '');";

// Stops an INSERT into livres but leaves UPDATE alone. Writes to auteur and editeur still succeed,
// which gives the rollback something to undo, and the word 'refus' reaches the user's message.
const std::string refuseBooks = "CREATE TRIGGER refuse BEFORE INSERT ON livres BEGIN SELECT RAISE(ABORT,'refus'); END;";

// Each row of query, its columns joined by "|", NULL written as NULL.
QStringList rows(const QString& path, const std::string& query)
{
    // A second connection sees only what the connection under test has committed. A save that
    // forgot to commit would show up here as missing rows.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement statement(db, query);
    QStringList result;
    while (statement.executeStep()) {
        QStringList values;
        for (int column = 0; column < statement.getColumnCount(); ++column) {
            const SQLite::Column value = statement.getColumn(column);
            // The NULL test comes first because NULL and the empty text would otherwise both read
            // as an empty string. Numbers are read as text too, so 75005 and '75005' look alike;
            // queries that care about the storage class also select typeof().
            values << (value.isNull() ? u"NULL"_s : QString::fromUtf8(value.getText(), value.getBytes()));
        }
        result << values.join(u'|');
    }
    return result;
}

// name, first name, birth date, death date, birthplace, nationality, biography, notes
PersonForm person(const QStringList& fields)
{
    // QStringList::value() gives an empty string past the end of the list, so person({name, first
    // name}) leaves the other six fields empty. The id and the image are not part of the list and
    // have to be set afterwards.
    PersonForm form;
    form.name = fields.value(0);
    form.firstName = fields.value(1);
    form.birthDate = fields.value(2);
    form.deathDate = fields.value(3);
    form.birthplace = fields.value(4);
    form.nationality = fields.value(5);
    form.biography = fields.value(6);
    form.notes = fields.value(7);
    return form;
}

QStringList fieldsOf(const PersonForm& form)
{
    // Same order as in person(), so that fieldsOf(person(x)) gives back an x of eight fields. A
    // change of order in one needs the same change in the other.
    return {form.name,       form.firstName,   form.birthDate, form.deathDate,
            form.birthplace, form.nationality, form.biography, form.notes};
}

// A complete new entry: Hugo at Gallimard, sub-category 1010.
EntryForm newEntry()
{
    // Holds just what a form needs to pass the check. The author and publisher ids stay empty,
    // which makes save() insert new rows instead of comparing with stored ones.
    EntryForm form;
    form.title = u"LES MISERABLES"_s;
    form.storageId = 1;
    form.categoryId = 10;
    form.subCategoryId = 1010;
    form.author.name = u"Hugo"_s;
    form.author.firstName = u"Victor"_s;
    form.publisher.name = u"Gallimard"_s;
    return form;
}

// A new book by author 7 at publisher 3, their forms as stored.
EntryForm storedEntry()
{
    // Title and classification come from newEntry(); author and publisher are replaced as a whole.
    // Each text has to equal the column in hugoAtGallimard, since a single difference makes save()
    // ask a question.
    EntryForm form = newEntry();
    form.author = person({u"Hugo"_s, u"Victor"_s, u"26/02/1802"_s, u"22/05/1885"_s, u"Besançon"_s, u"française"_s,
                          u"Poète"_s, u"Exil"_s});
    // Set after the assignment above, which replaces the whole author and with it the id.
    form.author.id = u"7"_s;
    // Positional: the ninth value is the notes and the tenth the id. The notes are compared with
    // editeurnotes, which is empty, and not with the column notes, which holds 'lue'.
    form.publisher = {u"Gallimard"_s, u"5 rue Gallimard"_s,  QString(),   u"75007"_s, u"Paris"_s,
                      u"1911"_s,      u"Gaston Gallimard"_s, u"France"_s, QString(),  u"3"_s};
    return form;
}

QString authorQuestion(const QString& opening, const QString& lines)
{
    // The name is fixed to the stored one: even when the form says "HUGO" and "victor", the
    // question names Victor Hugo. The prefix differs from info in capitals and spacing, so the two
    // are not interchangeable.
    return u"Ovidal tesk: Info|"_s + opening + u"Victor Hugo, mais vous avez modifié:\r"_s + lines +
           u"Souhaitez vous modifier cet auteur (Yes), sinon un nouvel auteur sera créé"_s;
}

QString publisherQuestion(const QString& lines)
{
    // As with the author, the question quotes the stored name, Gallimard, also when the name
    // itself was changed in the form.
    return u"Ovidal tesk: Info| Comme éditeur vous avez choisit Gallimard, mais vous avez modifié:\r"_s + lines +
           u"Souhaitez vous modifier cet editeur(Yes), sinon un nouvel editeur sera créé"_s;
}

const QString asAuthor = u" Comme auteur vous avez choisit "_s;
const QString asCoAuthor = u" Comme co-auteur vous avez choisit "_s;

std::map<EntryField, Verdict> allFields(Verdict verdict)
{
    // Relies on EntryField counting up from 0 without gaps and ending with PublisherNotes. A field
    // added behind it would be left out here, and the whole-map comparison in compareVerdicts()
    // would then fail.
    std::map<EntryField, Verdict> verdicts;
    for (int field = 0; field <= static_cast<int>(EntryField::PublisherNotes); ++field)
        verdicts[static_cast<EntryField>(field)] = verdict;
    return verdicts;
}

void compareVerdicts(const std::map<EntryField, Verdict>& actual, const std::map<EntryField, Verdict>& expected)
{
    // The loop goes first because it can name the field and both verdicts. A failing QVERIFY2
    // returns from this helper only: the failure is recorded, but the calling test carries on with
    // its next line.
    for (const auto& [field, verdict] : expected) {
        const auto found = actual.find(field);
        QVERIFY2(found != actual.end(), qPrintable(u"no verdict for field %1"_s.arg(static_cast<int>(field))));
        QVERIFY2(found->second == verdict,
                 qPrintable(u"verdict of field %1: %2 instead of %3"_s.arg(static_cast<int>(field))
                                .arg(static_cast<int>(found->second))
                                .arg(static_cast<int>(verdict))));
    }
    // Catches what the loop cannot see, a verdict for a field that was not expected.
    QVERIFY(actual == expected);
}

// A catalogue base with the classification and setup, opened.
struct Fixture {
    // The classification is inserted before setup, so that setup can refer to its categories and
    // its storage place. Without setup the base holds no author, publisher or book, and the first
    // ones inserted get id 1.
    explicit Fixture(const std::string& setup = {})
    {
        path = files.create(u"test"_s, {classification, setup});
        // entrySave already exists at this point, built on a base that was still closed; it has to
        // look at the base when saving and not when constructed.
        base.open(path);
    }

    // The order of the members matters. entrySave is initialised from base, dialogs and clock and
    // so must follow them, and files, declared first, is destroyed after base. Tests set the clock
    // and queue answers after construction, so entrySave has to work with these very objects and
    // not with copies.
    TestCatalogue files;
    QString path;
    CatalogueBase base;
    ScriptedDialogs dialogs;
    FixedClock clock;
    EntrySave entrySave{base, dialogs, clock};
};
} // namespace

// QtTest pairs a slot with the slot of the same name ending in _data and runs it once per row of
// that table. Each run builds its own Fixture, so rows do not influence one another. A renamed
// test needs its _data slot renamed too.
class TestEntrySave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void verdictColours_data();
    void verdictColours();
    void emptyFormRefusedTwice();
    void everyValueStoredAsTyped();
    void yearOfPublication_data();
    void yearOfPublication();
    void authorDates_data();
    void authorDates();
    void coAuthor_data();
    void coAuthor();
    void newPublisherNumbers_data();
    void newPublisherNumbers();
    void updatedPublisherNumbers_data();
    void updatedPublisherNumbers();
    void confirmations_data();
    void confirmations();
    void reloadedEntrySavesAgainUnchanged_data();
    void reloadedEntrySavesAgainUnchanged();
    void pictures_data();
    void pictures();
    void ranks_data();
    void ranks();
    void failingStatementRollsBack_data();
    void failingStatementRollsBack();
    void withoutConnection();
};

void TestEntrySave::verdictColours_data()
{
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QColor>("colour"); // invalid: the colour is left as it was

    QTest::newRow("accepted") << Verdict::Accepted << QColor(0, 150, 0);
    QTest::newRow("rejected") << Verdict::Rejected << QColor(150, 0, 0);
    QTest::newRow("unchanged") << Verdict::Unchanged << QColor();
}

void TestEntrySave::verdictColours()
{
    QFETCH(Verdict, verdict);
    QFETCH(QColor, colour);
    // The optional is empty for Unchanged. value_or() turns that into an invalid QColor, which
    // equals the invalid colour in the table row.
    QCOMPARE(verdictColour(verdict).value_or(QColor()), colour);
}

void TestEntrySave::emptyFormRefusedTwice()
{
    // Saves the same form object twice, because the first save changes it: the title, both author
    // names and the publisher then hold the marker. The second run has to give the same seven
    // messages as the first, not accept the marker as a title or a name.
    Fixture fixture;
    EntryForm form;
    const QString errors =
        start + u" - Vous n'avez pas saisit de titre.\r"_s + u" - Vous n'avez pas saisie de lieu de rangement.\r"_s +
        u" - Vous n'avez pas saisie de catégorie.\r"_s + u" - Vous n'avez pas saisie de sous-catégorie.\r"_s +
        u" - Vous n'avez pas saisit de nom d'auteur.\r"_s + u" - Vous n'avez pas saisit de prénom d'auteur.\r"_s +
        u" - Vous n'avez pas saisit d'éditeur.\r"_s;
    // Seven messages but four rejected fields: a missing storage place, category or sub-category
    // is reported in the text while its verdict stays Unchanged.
    std::map<EntryField, Verdict> verdicts = allFields(Verdict::Unchanged);
    for (EntryField field :
         {EntryField::Title, EntryField::AuthorName, EntryField::AuthorFirstName, EntryField::PublisherName})
        verdicts[field] = Verdict::Rejected;
    // Free texts of the book and the author count as accepted even when empty. The year, the
    // dates, the co-author and the publisher's other fields stay Unchanged when empty.
    for (EntryField field : {EntryField::Isbn, EntryField::Type, EntryField::Language, EntryField::Summary,
                             EntryField::Notes, EntryField::AuthorBirthplace, EntryField::AuthorNationality,
                             EntryField::AuthorBiography, EntryField::AuthorNotes})
        verdicts[field] = Verdict::Accepted;

    // The second save finds the markers of the first, which count as empty.
    for (int save = 1; save <= 2; ++save) {
        const SaveOutcome outcome = fixture.entrySave.save(form);
        QVERIFY(!outcome.saved);
        QVERIFY(!outcome.check.ok);
        QCOMPARE(outcome.check.errors, errors);
        compareVerdicts(outcome.check.verdicts, verdicts);
        QCOMPARE(form.title, marker);
        QCOMPARE(form.author.name, marker);
        QCOMPARE(form.author.firstName, marker);
        QCOMPARE(form.publisher.name, marker);
        // An empty year is no error, so no marker is written over it.
        QCOMPARE(form.year, QString());
    }
    // One dialog per save with all errors in it, not one dialog per error.
    QCOMPARE(fixture.dialogs.messages(), QStringList({info + errors, info + errors}));
    VERIFY_SCRIPT(fixture.dialogs);
    // One query over three tables: an empty result shows that no book, author or publisher was
    // written. The first column would tell in a failure which table has a row.
    QCOMPARE(rows(fixture.path, "SELECT 'livre', id FROM livres UNION ALL SELECT 'auteur', id FROM auteur"
                                " UNION ALL SELECT 'editeur', id FROM editeur"),
             QStringList());
}

// The values hold apostrophes, question marks, a semicolon and accents. They have to reach the
// base as bound values or correctly quoted: pasted as they are into a statement, "L'AVARE" would
// end the SQL text after the L.
void TestEntrySave::everyValueStoredAsTyped()
{
    Fixture fixture;
    // The author's death date lies in 2017. With the fixture's default clock, which other tests
    // take to be in 2014, that would be a future year and the form would be refused.
    fixture.clock.set(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    EntryForm form;
    form.title = u"L'AVARE"_s;
    form.year = u"1982"_s;
    form.isbn = u"978-2'07"_s;
    form.type = u"THÉÂTRE"_s;
    form.language = u"FRANÇAIS"_s;
    form.summary = u"Qui ?"_s;
    form.notes = u"l'an '98; DROP TABLE livres"_s;
    form.storageId = 1;
    form.categoryId = 10;
    form.subCategoryId = 1011;
    form.author = person({u"d'Ormesson"_s, u"Jean"_s, u"16/06/1925"_s, u"05/12/2017"_s, u"Paris"_s, u"française"_s,
                          u"C'est une chose étrange"_s, u"Académie ?"_s});
    form.coAuthor = person({u"O'Neil"_s, u"Eugene"_s, u"16/10/1888"_s, u"27/11/1953"_s, u"New York"_s, u"américaine"_s,
                            u"Dramaturge"_s, u"Nobel"_s});
    form.publisher = {u"L'Harmattan"_s, u"5 rue de l'École"_s, u"BP 1"_s,   u"75005"_s,           u"Paris"_s,
                      u"1975"_s,        u"Denis Pryen"_s,      u"France"_s, u"Édite l'Afrique"_s, QString()};

    const SaveOutcome outcome = fixture.entrySave.save(form);

    QVERIFY(outcome.saved);
    QCOMPARE(fixture.dialogs.messages(), QStringList());
    VERIFY_SCRIPT(fixture.dialogs);
    // With everything filled in, three fields still get no colour: storage place, category and
    // sub-category remain Unchanged whether they are chosen or not.
    std::map<EntryField, Verdict> verdicts = allFields(Verdict::Accepted);
    for (EntryField field : {EntryField::StoragePlace, EntryField::Category, EntryField::SubCategory})
        verdicts[field] = Verdict::Unchanged;
    compareVerdicts(outcome.check.verdicts, verdicts);
    // The ids show the order of the inserts: the author gets 1 and the co-author 2, both in
    // auteur, while the publisher gets 1 in editeur. The year is typed as text but stored as an
    // integer. The rank is 1 because sub-category 1011 was empty.
    QCOMPARE(rows(fixture.path, "SELECT id, titre, auteur, edition, typeof(sortie), sortie, isbn, note, resume,"
                                " rangement, type, langue, categorie, souscategorie, classement, coauteur FROM livres"),
             QStringList{QString::number(outcome.bookId) +
                         u"|L'AVARE|1|1|integer|1982|978-2'07|l'an '98; DROP TABLE livres|Qui ?|1|THÉÂTRE|FRANÇAIS|"
                         "10|1011|1|2"_s});
    QCOMPARE(rows(fixture.path, "SELECT id, nom, prenom, naissance, mort, notes, lieudenaissance, nationalite,"
                                " biographie FROM auteur ORDER BY id"),
             QStringList({u"1|d'Ormesson|Jean|16/06/1925|05/12/2017|Académie ?|Paris|française|"
                          "C'est une chose étrange"_s,
                          u"2|O'Neil|Eugene|16/10/1888|27/11/1953|Nobel|New York|américaine|Dramaturge"_s}));
    // The form's publisher notes go to editeurnotes. The column notes is not filled by the save
    // and stays NULL.
    QCOMPARE(rows(fixture.path, "SELECT id, nomediteur, adresse1, adresse2, typeof(codepostal), codepostal, ville,"
                                " notes, annefondation, fondateur, pays, editeurnotes FROM editeur"),
             QStringList{u"1|L'Harmattan|5 rue de l'École|BP 1|integer|75005|Paris|NULL|1975|Denis Pryen|France|"
                         "Édite l'Afrique"_s});
}

void TestEntrySave::yearOfPublication_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QString>("stored"); // typeof and value of sortie; empty when refused

    // The accepted range runs from 1000 to the year of the clock, both included. The number is
    // what counts, not the length: "0999" has four characters but means 999. Digits at the start
    // are enough, so "2014abc" counts as 2014.
    const QDate march2014(2014, 3, 5);
    QTest::newRow("999 refused") << u"999"_s << march2014 << Verdict::Rejected << QString();
    QTest::newRow("0999 refused") << u"0999"_s << march2014 << Verdict::Rejected << QString();
    QTest::newRow("abc refused") << u"abc"_s << march2014 << Verdict::Rejected << QString();
    QTest::newRow("marker refused") << marker << march2014 << Verdict::Rejected << QString();
    QTest::newRow("1000 accepted") << u"1000"_s << march2014 << Verdict::Accepted << u"integer|1000"_s;
    QTest::newRow("2014abc stored as 2014") << u"2014abc"_s << march2014 << Verdict::Accepted << u"integer|2014"_s;
    // "text|" means an empty text in an untyped sense, not a refusal: the cell itself is not
    // empty, so the test expects the book to be saved.
    QTest::newRow("empty stored as the empty text") << QString() << march2014 << Verdict::Unchanged << u"text|"_s;
    // These two rows are one day apart and type the same year. The limit has to come from the
    // clock at the time of the save.
    QTest::newRow("next year refused on 31 December")
        << u"2015"_s << QDate(2014, 12, 31) << Verdict::Rejected << QString();
    QTest::newRow("next year accepted on 1 January")
        << u"2015"_s << QDate(2015, 1, 1) << Verdict::Accepted << u"integer|2015"_s;
}

void TestEntrySave::yearOfPublication()
{
    QFETCH(QString, year);
    QFETCH(QDate, today);
    QFETCH(Verdict, verdict);
    QFETCH(QString, stored);
    Fixture fixture;
    // One minute before midnight, so that on 31 December 2014 the year must still count as 2014,
    // the tightest case for the upper limit.
    fixture.clock.set(QDateTime(today, QTime(23, 59)));
    EntryForm form = newEntry();
    form.year = year;

    const SaveOutcome outcome = fixture.entrySave.save(form);

    QCOMPARE(outcome.check.verdicts.at(EntryField::Year), verdict);
    // Refusal is derived from the stored cell, so a row states its result once and saved, the
    // marker, the dialog and the book row follow from it.
    const bool refused = stored.isEmpty();
    QCOMPARE(outcome.saved, !refused);
    // An accepted year stays in the form as typed: "2014abc" is still there although 2014 was
    // stored.
    QCOMPARE(form.year, refused ? marker : year);
    QCOMPARE(fixture.dialogs.messages(), refused ? QStringList{info + start + yearMessage} : QStringList());
    QCOMPARE(rows(fixture.path, "SELECT typeof(sortie), sortie FROM livres"),
             refused ? QStringList() : QStringList{stored});
}

void TestEntrySave::authorDates_data()
{
    QTest::addColumn<QString>("birth");
    QTest::addColumn<QString>("death");
    QTest::addColumn<QString>("errors"); // after the start text; empty when saved
    QTest::addColumn<QString>("birthAfter");
    QTest::addColumn<QString>("deathAfter");
    QTest::addColumn<Verdict>("birthVerdict");
    QTest::addColumn<Verdict>("deathVerdict");

    // Each date is judged alone. A refused one is replaced by the marker, while the other keeps
    // its text and its own verdict. An empty date is allowed and gets no colour.
    QTest::newRow("empty dates accepted, colour unchanged")
        << QString() << QString() << QString() << QString() << QString() << Verdict::Unchanged << Verdict::Unchanged;
    QTest::newRow("valid dates taken") << u"26/02/1802"_s << u"22/05/1885"_s << QString() << u"26/02/1802"_s
                                       << u"22/05/1885"_s << Verdict::Accepted << Verdict::Accepted;
    // Well-formed but no day of the calendar: April has 30 days. Checking day and month against
    // fixed limits of 31 and 12 would let it through.
    QTest::newRow("31 April refused and marked") << u"31/04/1950"_s << QString() << birthMessage << marker << QString()
                                                 << Verdict::Rejected << Verdict::Unchanged;
    // 2001 is not divisible by 4, so its February ends on the 28th.
    QTest::newRow("29 February of a common year refused") << u"29/02/2001"_s << QString() << birthMessage << marker
                                                          << QString() << Verdict::Rejected << Verdict::Unchanged;
    QTest::newRow("day 0 refused") << u"00/05/1990"_s << QString() << birthMessage << marker << QString()
                                   << Verdict::Rejected << Verdict::Unchanged;
    // "-1/05/1990" has the ten characters of JJ/MM/AAAA with slashes in the right places, so a
    // check of length and slashes is not enough.
    QTest::newRow("negative day refused") << QString() << u"-1/05/1990"_s << deathMessage << QString() << marker
                                          << Verdict::Unchanged << Verdict::Rejected;
    QTest::newRow("wrong death date refused and marked") << QString() << u"31/04/1950"_s << deathMessage << QString()
                                                         << marker << Verdict::Unchanged << Verdict::Rejected;
    // This is the form a user sends again without correcting it. Both messages come back, birth
    // before death.
    QTest::newRow("markers refused again") << marker << marker << birthMessage + deathMessage << marker << marker
                                           << Verdict::Rejected << Verdict::Rejected;
    // The test sets no clock, so this row depends on the default clock being in 2014: a date in
    // 2015 is refused and 31/12/2014 is accepted.
    QTest::newRow("date of next year refused") << u"01/01/2015"_s << u"31/12/2014"_s << birthMessage << marker
                                               << u"31/12/2014"_s << Verdict::Rejected << Verdict::Accepted;
}

void TestEntrySave::authorDates()
{
    QFETCH(QString, birth);
    QFETCH(QString, death);
    QFETCH(QString, errors);
    QFETCH(QString, birthAfter);
    QFETCH(QString, deathAfter);
    QFETCH(Verdict, birthVerdict);
    QFETCH(Verdict, deathVerdict);
    Fixture fixture;
    EntryForm form = newEntry();
    form.author.birthDate = birth;
    form.author.deathDate = death;

    const SaveOutcome outcome = fixture.entrySave.save(form);

    // Holds for saved forms as well, where errors is empty and the text is just the opening line.
    QCOMPARE(outcome.check.errors, start + errors);
    QCOMPARE(form.author.birthDate, birthAfter);
    QCOMPARE(form.author.deathDate, deathAfter);
    QCOMPARE(outcome.check.verdicts.at(EntryField::AuthorBirthDate), birthVerdict);
    QCOMPARE(outcome.check.verdicts.at(EntryField::AuthorDeathDate), deathVerdict);
    const bool refused = !errors.isEmpty();
    QCOMPARE(outcome.saved, !refused);
    QCOMPARE(fixture.dialogs.messages(), refused ? QStringList{info + start + errors} : QStringList());
    // Dates are stored as typed text, without conversion. Two empty dates give "|", which means
    // empty texts; NULL would read "NULL|NULL".
    QCOMPARE(rows(fixture.path, "SELECT naissance, mort FROM auteur"),
             refused ? QStringList() : QStringList{birth + u'|' + death});
}

void TestEntrySave::coAuthor_data()
{
    QTest::addColumn<QStringList>("typed"); // the eight co-author fields
    QTest::addColumn<QString>("errors");    // after the start text; empty when saved
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<Verdict>("nameVerdict");
    QTest::addColumn<Verdict>("birthVerdict");
    QTest::addColumn<Verdict>("deathVerdict");
    QTest::addColumn<QStringList>("book"); // coauteur of the saved book with the co-author's row

    // A co-author counts only with both name and first name. If one is missing, save() empties the
    // eight fields without a message and stores 0 as coauteur.
    const QStringList emptied(8, QString());
    // No author has id 0, so the LEFT JOIN in the test fills the four author columns with NULL.
    const QStringList noCoAuthor{u"0|NULL|NULL|NULL|NULL"_s};
    const QStringList firstNameOnly{QString(),  u"Auguste"_s,   u"25/09/1813"_s, QString(),
                                    u"Paris"_s, u"française"_s, u"Historien"_s,  u"Nègre"_s};
    const QStringList nameOnly{u"Maquet"_s, QString(),      u"25/09/1813"_s, u"08/01/1888"_s,
                               u"Paris"_s,  u"française"_s, u"Historien"_s,  u"Nègre"_s};
    // The lists build on one another, so each differs from a valid co-author just in the fields
    // its row is about.
    QStringList valid = nameOnly;
    valid[1] = u"Auguste"_s;
    QStringList wrongDeath = valid;
    wrongDeath[3] = u"31/04/1888"_s;
    QStringList wrongBirth = valid;
    // A year alone is not a date in the expected format.
    wrongBirth[2] = u"1813"_s;
    QStringList bothWrong = wrongDeath;
    // The marker as typed text is refused like any other wrong date. Since co-author fields keep
    // their text, it is also what remains afterwards.
    bothWrong[2] = marker;
    QStringList noDates = valid;
    noDates[2] = noDates[3] = QString();

    QTest::newRow("first name only: no co-author, no message")
        << firstNameOnly << QString() << emptied << Verdict::Unchanged << Verdict::Unchanged << Verdict::Unchanged
        << noCoAuthor;
    QTest::newRow("name only: no co-author, no message") << nameOnly << QString() << emptied << Verdict::Unchanged
                                                         << Verdict::Unchanged << Verdict::Unchanged << noCoAuthor;
    // The co-author gets id 2 because the new main author has taken 1.
    QTest::newRow("valid co-author saved")
        << valid << QString() << valid << Verdict::Accepted << Verdict::Accepted << Verdict::Accepted
        << QStringList{u"2|Maquet|Auguste|25/09/1813|08/01/1888"_s};
    QTest::newRow("empty dates add nothing")
        << noDates << QString() << noDates << Verdict::Accepted << Verdict::Unchanged << Verdict::Unchanged
        << QStringList{u"2|Maquet|Auguste||"_s};
    // Unlike the main author's, a wrong co-author date is not replaced by the marker. The rejected
    // verdict and the message are the signs of the error; the name stays accepted although nothing
    // is saved.
    QTest::newRow("wrong death date reported, text kept")
        << wrongDeath << coDeathMessage << wrongDeath << Verdict::Accepted << Verdict::Accepted << Verdict::Rejected
        << QStringList();
    QTest::newRow("wrong birth date reported, text kept")
        << wrongBirth << coBirthMessage << wrongBirth << Verdict::Accepted << Verdict::Rejected << Verdict::Accepted
        << QStringList();
    QTest::newRow("both wrong: birth first")
        << bothWrong << coBirthMessage + coDeathMessage << bothWrong << Verdict::Accepted << Verdict::Rejected
        << Verdict::Rejected << QStringList();
}

void TestEntrySave::coAuthor()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, errors);
    QFETCH(QStringList, after);
    QFETCH(Verdict, nameVerdict);
    QFETCH(Verdict, birthVerdict);
    QFETCH(Verdict, deathVerdict);
    QFETCH(QStringList, book);
    Fixture fixture;
    EntryForm form = newEntry();
    form.coAuthor = person(typed);

    const SaveOutcome outcome = fixture.entrySave.save(form);

    QCOMPARE(outcome.check.errors, start + errors);
    // Compares all eight fields, which shows both the silent emptying and that a refused date
    // keeps its text.
    QCOMPARE(fieldsOf(form.coAuthor), after);
    // Name and first name share one expected verdict, as they are accepted or ignored together.
    QCOMPARE(outcome.check.verdicts.at(EntryField::CoAuthorName), nameVerdict);
    QCOMPARE(outcome.check.verdicts.at(EntryField::CoAuthorFirstName), nameVerdict);
    QCOMPARE(outcome.check.verdicts.at(EntryField::CoAuthorBirthDate), birthVerdict);
    QCOMPARE(outcome.check.verdicts.at(EntryField::CoAuthorDeathDate), deathVerdict);
    const bool refused = !errors.isEmpty();
    QCOMPARE(outcome.saved, !refused);
    QCOMPARE(fixture.dialogs.messages(), refused ? QStringList{info + start + errors} : QStringList());
    // LEFT JOIN keeps the row of a book without co-author; an inner join would drop it and make it
    // look like a refused save. After a refusal there is no book, and the list is empty.
    QCOMPARE(rows(fixture.path, "SELECT coauteur, nom, prenom, naissance, mort FROM livres"
                                " LEFT JOIN auteur ON auteur.id = livres.coauteur"),
             book);
}

void TestEntrySave::newPublisherNumbers_data()
{
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QString>("foundation");
    QTest::addColumn<QString>("errors"); // after the start text; empty when saved
    QTest::addColumn<QString>("stored"); // typeof and value of codepostal, then of annefondation

    // The postcode becomes a number from its leading digits. "01000" loses its zero, and "75 000"
    // stops at the blank and gives 75. Neither is refused.
    QTest::newRow("01000 stored as 1000") << u"01000"_s << QString() << QString() << u"integer|1000|integer|0"_s;
    QTest::newRow("75 000 stored as 75") << u"75 000"_s << QString() << QString() << u"integer|75|integer|0"_s;
    // For a new publisher an empty number is stored as the integer 0. An update stores the empty
    // text instead, see updatedPublisherNumbers_data().
    QTest::newRow("empty postcode and year stored as 0")
        << QString() << QString() << QString() << u"integer|0|integer|0"_s;
    QTest::newRow("foundation year 1911") << QString() << u"1911"_s << QString() << u"integer|0|integer|1911"_s;
    // Same limits as for the year of publication. The second refused year, 2015, again relies on
    // the default clock being in 2014.
    QTest::newRow("foundation year 999 refused") << QString() << u"999"_s << foundationMessage << QString();
    QTest::newRow("foundation year of next year refused") << QString() << u"2015"_s << foundationMessage << QString();
}

void TestEntrySave::newPublisherNumbers()
{
    QFETCH(QString, postcode);
    QFETCH(QString, foundation);
    QFETCH(QString, errors);
    QFETCH(QString, stored);
    Fixture fixture;
    EntryForm form = newEntry();
    form.publisher.postcode = postcode;
    form.publisher.foundationYear = foundation;

    const SaveOutcome outcome = fixture.entrySave.save(form);

    QCOMPARE(outcome.check.errors, start + errors);
    const bool refused = !errors.isEmpty();
    QCOMPARE(outcome.saved, !refused);
    QCOMPARE(form.publisher.foundationYear, refused ? marker : foundation);
    // Three cases in this order: refused, empty and therefore without colour, accepted.
    QCOMPARE(outcome.check.verdicts.at(EntryField::PublisherFoundationYear), refused ? Verdict::Rejected
                                                                             : foundation.isEmpty()
                                                                                 ? Verdict::Unchanged
                                                                                 : Verdict::Accepted);
    // A postcode is not checked for its content: once something is typed it is accepted, even "75
    // 000".
    QCOMPARE(outcome.check.verdicts.at(EntryField::PublisherPostcode),
             postcode.isEmpty() ? Verdict::Unchanged : Verdict::Accepted);
    QCOMPARE(fixture.dialogs.messages(), refused ? QStringList{info + start + errors} : QStringList());
    QCOMPARE(
        rows(fixture.path, "SELECT typeof(codepostal), codepostal, typeof(annefondation), annefondation FROM editeur"),
        refused ? QStringList() : QStringList{stored});
}

void TestEntrySave::updatedPublisherNumbers_data()
{
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QString>("foundation");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("stored"); // typeof and value of codepostal, then of annefondation

    // The postcode belongs to the address, so emptying it gives the address line, and the emptied
    // year gives its own. "text||text|" reads as the type text with an empty value, twice.
    QTest::newRow("empty ones stored as the empty text")
        << QString() << QString()
        << publisherQuestion(u"- l'adresse de l'éditeur\r- l'année de fondation de l'editeur\r"_s) << u"text||text|"_s;
    // The stored postcode is 75007 and the typed one differs, hence the address line. The year
    // 1911 equals the stored one and adds no line.
    QTest::newRow("01000 stored as 1000, compared as typed")
        << u"01000"_s << u"1911"_s << publisherQuestion(u"- l'adresse de l'éditeur\r"_s)
        << u"integer|1000|integer|1911"_s;
}

void TestEntrySave::updatedPublisherNumbers()
{
    QFETCH(QString, postcode);
    QFETCH(QString, foundation);
    QFETCH(QString, question);
    QFETCH(QString, stored);
    Fixture fixture(hugoAtGallimard);
    EntryForm form = storedEntry();
    form.publisher.postcode = postcode;
    form.publisher.foundationYear = foundation;
    // The answer has to wait in the script before save(), since the question is asked and answered
    // within that call.
    fixture.dialogs.answerYes();

    const SaveOutcome outcome = fixture.entrySave.save(form);

    QVERIFY(outcome.saved);
    QCOMPARE(fixture.dialogs.messages(), QStringList{question});
    VERIFY_SCRIPT(fixture.dialogs);
    // Yes changes the row in place: still one publisher with id 3, to which the book refers.
    QCOMPARE(rows(fixture.path, "SELECT id, typeof(codepostal), codepostal, typeof(annefondation), annefondation"
                                " FROM editeur"),
             QStringList{u"3|"_s + stored});
    QCOMPARE(rows(fixture.path, "SELECT edition FROM livres"), QStringList{u"3"_s});
}

void TestEntrySave::confirmations_data()
{
    QTest::addColumn<FormEdit>("edit");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("ids"); // author, co-author and publisher ids left in the form
    QTest::addColumn<QStringList>("authors");
    QTest::addColumn<QStringList>("publishers");
    QTest::addColumn<QStringList>("book"); // auteur, coauteur, edition; empty when not saved

    const QStringList hugo{u"7|Hugo|Victor|Poète"_s};
    // Ends in "|" because the last column read, editeurnotes, is empty.
    const QStringList gallimard{u"3|Gallimard|Paris|75007|"_s};
    const QStringList keptIds{u"7"_s, QString(), u"3"_s};
    // The order of the question's lines, not of the form: the notes come fifth here but last in
    // person().
    const QString everyAuthorLine = u"- Son nom\r- Son prénom\r- Sa date de naissance\r- Sa date de mort\r"
                                    "- les notes le concernant\r- Son lieu de naissance\r- Sa nationalité\r"
                                    "- Sa Biographie\r"_s;

    QTest::newRow("nothing changed: no question, ids kept")
        << FormEdit([](EntryForm&) {}) << QList<bool>{} << QStringList{} << keptIds << hugo << gallimard
        << QStringList{u"7|0|3"_s};
    QTest::newRow("biography changed, Yes updates the author")
        << FormEdit([](EntryForm& form) { form.author.biography = u"Romancier"_s; }) << QList<bool>{true}
        << QStringList{authorQuestion(asAuthor, u"- Sa Biographie\r"_s)} << keptIds
        << QStringList{u"7|Hugo|Victor|Romancier"_s} << gallimard << QStringList{u"7|0|3"_s};
    // No empties the id in the form, and save() then treats the author as new. Row 7 stays
    // untouched, the new row gets 8 and the book refers to it. The new id is not written back: the
    // form's author id is still empty after the save.
    QTest::newRow("biography changed, No: the book refers to the new author")
        << FormEdit([](EntryForm& form) { form.author.biography = u"Romancier"_s; }) << QList<bool>{false}
        << QStringList{authorQuestion(asAuthor, u"- Sa Biographie\r"_s)} << QStringList{QString(), QString(), u"3"_s}
        << QStringList{u"7|Hugo|Victor|Poète"_s, u"8|Hugo|Victor|Romancier"_s} << gallimard << QStringList{u"8|0|3"_s};
    // Several values differ only in capitals, such as "HUGO" for "Hugo", so the comparison has to
    // respect case. The eight lines appear in the order of everyAuthorLine.
    QTest::newRow("every author field changed, lines in order") << FormEdit([](EntryForm& form) {
        form.author = person({u"HUGO"_s, u"victor"_s, u"27/02/1802"_s, u"23/05/1885"_s, u"Paris"_s, u"Française"_s,
                              u"poète"_s, u"exil"_s});
        form.author.id = u"7"_s;
    }) << QList<bool>{true} << QStringList{authorQuestion(asAuthor, everyAuthorLine)}
                                                                << keptIds << QStringList{u"7|HUGO|victor|poète"_s}
                                                                << gallimard << QStringList{u"7|0|3"_s};
    // The check runs before the comparison: 31/04/1950 has become the marker, which differs from
    // the stored date and leads to the question. The error dialog follows it. Nothing is saved,
    // yet the answer No has already emptied the author id in the form, so a later save would
    // insert a new author.
    QTest::newRow("marked field counts as changed; No with errors keeps the id emptied")
        << FormEdit([](EntryForm& form) { form.author.birthDate = u"31/04/1950"_s; }) << QList<bool>{false}
        << QStringList{authorQuestion(asAuthor, u"- Sa date de naissance\r"_s), info + start + birthMessage}
        << QStringList{QString(), QString(), u"3"_s} << hugo << gallimard << QStringList{};
    // The copy includes the id 7, so author and co-author are the same row. Nothing differs, and
    // the book stores 7 for both.
    QTest::newRow("co-author unchanged: no question")
        << FormEdit([](EntryForm& form) { form.coAuthor = form.author; }) << QList<bool>{} << QStringList{}
        << QStringList{u"7"_s, u"7"_s, u"3"_s} << hugo << gallimard << QStringList{u"7|7|3"_s};
    // Without a name the co-author's fields are all emptied, so each of them differs from row 7
    // and is listed. Despite the answer Yes, author 7 must not be overwritten with empty texts,
    // and the book gets coauteur 0. The id 7 remains in the form.
    QTest::newRow("co-author emptied by rule 18: every line, saved without co-author")
        << FormEdit([](EntryForm& form) {
               form.coAuthor = form.author;
               form.coAuthor.name.clear();
           })
        << QList<bool>{true} << QStringList{authorQuestion(asCoAuthor, everyAuthorLine)}
        << QStringList{u"7"_s, u"7"_s, u"3"_s} << hugo << gallimard << QStringList{u"7|0|3"_s};
    // Only the publisher's id is emptied; the author keeps 7. The old publisher stays beside the
    // new one, which gets id 4.
    QTest::newRow("town changed, No: the book refers to the new publisher")
        << FormEdit([](EntryForm& form) { form.publisher.town = u"Lyon"_s; }) << QList<bool>{false}
        << QStringList{publisherQuestion(u"- l'adresse de l'éditeur\r"_s)} << QStringList{u"7"_s, QString(), QString()}
        << hugo << QStringList{u"3|Gallimard|Paris|75007|"_s, u"4|Gallimard|Lyon|75007|"_s} << QStringList{u"7|0|4"_s};
    // Second address line, postcode and town all differ, yet they share a single address line. The
    // notes come before the year of foundation, unlike in the form.
    QTest::newRow("every publisher field changed: one address line, lines in order")
        << FormEdit([](EntryForm& form) {
               form.publisher = {u"GALLIMARD"_s, u"5 rue Gallimard"_s, u"BP 7"_s,   u"75008"_s, u"PARIS"_s,
                                 u"1912"_s,      u"Gaston"_s,          u"Suisse"_s, u"notes"_s, u"3"_s};
           })
        << QList<bool>{true}
        << QStringList{publisherQuestion(u"- le nom de l'editeur\r- l'adresse de l'éditeur\r- les notes\r"
                                         "- l'année de fondation de l'editeur\r- le nom du fondateur\r-le pays\r"_s)}
        << keptIds << hugo << QStringList{u"3|GALLIMARD|PARIS|75008|notes"_s} << QStringList{u"7|0|3"_s};
    // Two questions in a fixed order, so the first answer goes to the author. The expected author
    // row looks unchanged because the query in confirmations() does not read the author's notes.
    QTest::newRow("author then publisher asked")
        << FormEdit([](EntryForm& form) {
               form.author.notes = u"Guernesey"_s;
               form.publisher.notes = u"NRF"_s;
           })
        << QList<bool>{true, true}
        << QStringList{authorQuestion(asAuthor, u"- les notes le concernant\r"_s),
                       publisherQuestion(u"- les notes\r"_s)}
        << keptIds << hugo << QStringList{u"3|Gallimard|Paris|75007|NRF"_s} << QStringList{u"7|0|3"_s};
}

void TestEntrySave::confirmations()
{
    QFETCH(FormEdit, edit);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, authors);
    QFETCH(QStringList, publishers);
    QFETCH(QStringList, book);
    Fixture fixture(hugoAtGallimard);
    EntryForm form = storedEntry();
    // Edits a form that matches the base, so each question comes from the row's own change.
    edit(form);
    for (bool answer : answers)
        answer ? fixture.dialogs.answerYes() : fixture.dialogs.answerNo();

    const SaveOutcome outcome = fixture.entrySave.save(form);

    QCOMPARE(outcome.saved, !book.isEmpty());
    QCOMPARE(fixture.dialogs.messages(), messages);
    VERIFY_SCRIPT(fixture.dialogs);
    // Read after the save: it shows whether an answer emptied an id.
    QCOMPARE(QStringList({form.author.id, form.coAuthor.id, form.publisher.id}), ids);
    QCOMPARE(rows(fixture.path, "SELECT id, nom, prenom, biographie FROM auteur ORDER BY id"), authors);
    QCOMPARE(rows(fixture.path, "SELECT id, nomediteur, ville, codepostal, editeurnotes FROM editeur ORDER BY id"),
             publishers);
    // Empty when the form was refused, which is also how the row says that nothing is to be saved.
    QCOMPARE(rows(fixture.path, "SELECT auteur, coauteur, edition FROM livres"), book);
}

void TestEntrySave::reloadedEntrySavesAgainUnchanged_data()
{
    QTest::addColumn<QString>("year");       // livres.sortie as an SQL literal
    QTest::addColumn<QString>("foundation"); // editeur.annefondation as an SQL literal
    QTest::addColumn<QString>("yearField");
    QTest::addColumn<QString>("foundationField");
    QTest::addColumn<QString>("stored"); // typeof and value of sortie, then of annefondation, after the save

    // The 0 that a new publisher gets for an empty year must not come back as the typed year "0",
    // which would be refused as below 1000. It loads as an empty field, and the next save turns it
    // into the empty text, also for the publisher although nothing was asked.
    QTest::newRow("years stored as 0 load as empty fields")
        << u"0"_s << u"0"_s << QString() << QString() << u"text||text|"_s;
    QTest::newRow("empty texts") << u"''"_s << u"''"_s << QString() << QString() << u"text||text|"_s;
    QTest::newRow("real years") << u"1885"_s << u"1911"_s << u"1885"_s << u"1911"_s << u"integer|1885|integer|1911"_s;
    // Guards against a treatment of 0 that looks at the last digit or strips zeros: 1880 must not
    // become 188 or empty.
    QTest::newRow("a year ending in 0 is a year") << u"1880"_s << u"1900"_s << u"1880"_s << u"1900"_s
                                                  << u"integer|1880|integer|1900"_s;
}

void TestEntrySave::reloadedEntrySavesAgainUnchanged()
{
    QFETCH(QString, year);
    QFETCH(QString, foundation);
    QFETCH(QString, yearField);
    QFETCH(QString, foundationField);
    QFETCH(QString, stored);
    // The values go in without quotes of their own, so a row chooses the storage class: 0 is a
    // number and '' a text. %1 is the foundation year and %2 the year of publication. The UPDATE
    // needs publisher 3, which hugoAtGallimard has inserted before.
    Fixture fixture(hugoAtGallimard + u"UPDATE editeur SET annefondation = %1 WHERE id = 3;"
                                      "INSERT INTO livres (titre, auteur, edition, sortie, id, image, rangement,"
                                      " categorie, souscategorie, classement, coauteur)"
                                      " VALUES ('GERMINAL', 7, 3, %2, 5, '0', 1, 10, 1010, 1, 0);"_s
                                          .arg(foundation, year)
                                          .toStdString());
    const std::optional<BookRecord> book = EntryRecords::book(fixture.base, 5);
    const std::optional<PersonForm> author = EntryRecords::person(fixture.base, 7);
    const std::optional<PublisherEntry> publisher = EntryRecords::publisher(fixture.base, 3);
    // The optionals are dereferenced below, so a record that was not found has to end the test
    // here.
    QVERIFY(book && author && publisher);
    QCOMPARE(book->year, yearField);
    QCOMPARE(publisher->foundationYear, foundationField);
    EntryForm form;
    form.title = book->title;
    form.year = book->year;
    form.storageId = book->storageId;
    form.categoryId = book->categoryId;
    form.subCategoryId = book->subCategoryId;
    // The id makes the save an update of book 5 instead of an insert.
    form.bookId = QString::number(book->id);
    form.author = *author;
    form.publisher = *publisher;

    const SaveOutcome outcome = fixture.entrySave.save(form);

    QVERIFY(outcome.saved);
    // The central point of the test: a record loaded and saved without a change must equal its
    // stored row, otherwise the user would be asked about changes nobody made.
    QCOMPARE(fixture.dialogs.messages(), QStringList());
    VERIFY_SCRIPT(fixture.dialogs);
    QCOMPARE(rows(fixture.path, "SELECT typeof(sortie), sortie, typeof(annefondation), annefondation"
                                " FROM livres JOIN editeur ON editeur.id = livres.edition"),
             QStringList{stored});
}

void TestEntrySave::pictures_data()
{
    QTest::addColumn<QByteArray>("cover");
    QTest::addColumn<QByteArray>("portrait");

    QTest::newRow("none: the text 0") << QByteArray() << QByteArray();
    // The lengths 11 and 6 are given because the data contain zero bytes, at which a plain C
    // string would end. The apostrophes would break an SQL text put together by hand.
    QTest::newRow("bytes stored unchanged")
        << QByteArray("\x89PNG\r\n\x1a\n\0'?", 11) << QByteArray("\xff\xd8\xff\0\0'", 6);
}

void TestEntrySave::pictures()
{
    QFETCH(QByteArray, cover);
    QFETCH(QByteArray, portrait);
    Fixture fixture;
    EntryForm form = newEntry();
    form.cover = cover;
    form.author.image = portrait;
    // Name and first name are both needed; with one missing the co-author would be emptied and no
    // second row stored.
    form.coAuthor = person({u"Maquet"_s, u"Auguste"_s});
    form.coAuthor.image = portrait;

    QVERIFY(fixture.entrySave.save(form).saved);

    auto stored = [](const QByteArray& bytes) {
        // Without a picture the column holds the text "0", whose single character has the hex code
        // 30. hex() is used for pictures as well, because reading them as text could alter the
        // bytes. SQLite writes the hex digits in capitals, hence toUpper().
        return bytes.isEmpty() ? u"text|30"_s : u"blob|"_s + QString::fromLatin1(bytes.toHex().toUpper());
    };
    QCOMPARE(rows(fixture.path, "SELECT typeof(image), hex(image) FROM livres"), QStringList{stored(cover)});
    QCOMPARE(rows(fixture.path, "SELECT typeof(image), hex(image) FROM auteur ORDER BY id"),
             QStringList({stored(portrait), stored(portrait)}));
}

void TestEntrySave::ranks_data()
{
    QTest::addColumn<QString>("bookId");
    QTest::addColumn<qint64>("category");
    QTest::addColumn<qint64>("subCategory");
    QTest::addColumn<qint64>("savedId");
    QTest::addColumn<QStringList>("books"); // id, sub-category and rank of every book

    // Must match the books inserted in ranks(): three in sub-category 1010 and five in 1110.
    const QStringList before{u"1|1010|1"_s, u"2|1010|2"_s, u"3|1010|3"_s, u"4|1110|1"_s,
                             u"5|1110|2"_s, u"6|1110|3"_s, u"7|1110|4"_s, u"8|1110|5"_s};
    // A book entering a sub-category gets the highest rank there plus one, or 1 if there is none.
    // The new id is 9, after the eight books present.
    QTest::newRow("first book of an empty sub-category: 1")
        << QString() << qint64(10) << qint64(1011) << qint64(9) << before + QStringList{u"9|1011|1"_s};
    QTest::newRow("new book after ranks 1 to 3: 4")
        << QString() << qint64(10) << qint64(1010) << qint64(9) << before + QStringList{u"9|1010|4"_s};
    QTest::newRow("unchanged book keeps its rank") << u"1"_s << qint64(10) << qint64(1010) << qint64(1) << before;
    // Book 3 has the highest rank itself. Giving every saved book the highest rank plus one would
    // move it to 4 on each save.
    QTest::newRow("book of the highest rank keeps it") << u"3"_s << qint64(10) << qint64(1010) << qint64(3) << before;
    QStringList moved = before;
    // Book 2 goes behind ranks 1 to 5 of sub-category 1110 and gets 6. Books 1 and 3 keep ranks 1
    // and 3: the gap is not closed.
    moved[1] = u"2|1110|6"_s;
    QTest::newRow("moved to ranks 1 to 5: 6, leaving a gap")
        << u"2"_s << qint64(11) << qint64(1110) << qint64(2) << moved;
}

void TestEntrySave::ranks()
{
    QFETCH(QString, bookId);
    QFETCH(qint64, category);
    QFETCH(qint64, subCategory);
    QFETCH(qint64, savedId);
    QFETCH(QStringList, books);
    // Author and publisher are inserted with their names alone. The columns left out have to
    // compare equal to the empty fields of newEntry(); otherwise save() would ask a question, and
    // the test expects no dialog.
    Fixture fixture("INSERT INTO auteur (nom, prenom, id) VALUES ('Hugo', 'Victor', 1);"
                    "INSERT INTO editeur (nomediteur, id) VALUES ('Gallimard', 1);"
                    "INSERT INTO livres (titre, id, souscategorie, classement) VALUES ('A', 1, 1010, 1),"
                    " ('B', 2, 1010, 2), ('C', 3, 1010, 3), ('D', 4, 1110, 1), ('E', 5, 1110, 2), ('F', 6, 1110, 3),"
                    " ('G', 7, 1110, 4), ('H', 8, 1110, 5);");
    EntryForm form = newEntry();
    form.bookId = bookId;
    form.categoryId = category;
    form.subCategoryId = subCategory;
    form.author.id = u"1"_s;
    form.publisher.id = u"1"_s;

    const SaveOutcome outcome = fixture.entrySave.save(form);

    QVERIFY(outcome.saved);
    QCOMPARE(outcome.bookId, savedId);
    QCOMPARE(fixture.dialogs.messages(), QStringList());
    QCOMPARE(rows(fixture.path, "SELECT id, souscategorie, classement FROM livres ORDER BY id"), books);
    // Shows that an existing book was really rewritten, also in the rows where rank and
    // sub-category stay as they were.
    QCOMPARE(rows(fixture.path,
                  "SELECT titre, auteur, edition, categorie FROM livres WHERE id = " + std::to_string(savedId)),
             QStringList{u"LES MISERABLES|1|1|"_s + QString::number(category)});
}

void TestEntrySave::failingStatementRollsBack_data()
{
    QTest::addColumn<FormEdit>("edit");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("authors");
    QTest::addColumn<bool>("bookGone");

    // Replaces the stored form by one without ids, so author and publisher are to be inserted
    // anew. The trigger then refuses the book, and neither of the new rows may remain.
    QTest::newRow("new author and publisher not left behind")
        << FormEdit([](EntryForm& form) { form = newEntry(); }) << QList<bool>{} << QStringList{failure + u"refus"_s}
        << QStringList{u"7|Hugo|Victor|Poète"_s} << false;
    QTest::newRow("author update undone")
        << FormEdit([](EntryForm& form) { form.author.biography = u"Romancier"_s; }) << QList<bool>{true}
        << QStringList{authorQuestion(asAuthor, u"- Sa Biographie\r"_s), failure + u"refus"_s}
        << QStringList{u"7|Hugo|Victor|Poète"_s} << false;
    // With no row 99 there is nothing to compare, so the changed biography leads to no question.
    // The save reports the id that was not found.
    QTest::newRow("author deleted meanwhile: not asked, reported")
        << FormEdit([](EntryForm& form) {
               form.author.id = u"99"_s;
               form.author.biography = u"Romancier"_s;
           })
        << QList<bool>{} << QStringList{failure + u"l'auteur 99 n'existe plus dans la base"_s}
        << QStringList{u"7|Hugo|Victor|Poète"_s} << false;
    // The author is found, asked about and answered Yes; then co-author 98 is missing. The stored
    // biography must still be 'Poète' afterwards.
    QTest::newRow("co-author deleted meanwhile: author update undone")
        << FormEdit([](EntryForm& form) {
               form.author.biography = u"Romancier"_s;
               form.coAuthor = person({u"Maquet"_s, u"Auguste"_s});
               form.coAuthor.id = u"98"_s;
           })
        << QList<bool>{true}
        << QStringList{authorQuestion(asAuthor, u"- Sa Biographie\r"_s),
                       failure + u"le co-auteur 98 n'existe plus dans la base"_s}
        << QStringList{u"7|Hugo|Victor|Poète"_s} << false;
    QTest::newRow("publisher deleted meanwhile")
        << FormEdit([](EntryForm& form) { form.publisher.id = u"97"_s; }) << QList<bool>{}
        << QStringList{failure + u"l'éditeur 97 n'existe plus dans la base"_s} << QStringList{u"7|Hugo|Victor|Poète"_s}
        << false;
    // Not said here: the entry window asks what to do with the form.
    QTest::newRow("book deleted meanwhile: the update finds no row, the author's undone")
        << FormEdit([](EntryForm& form) {
               form.bookId = u"42"_s;
               form.author.biography = u"Romancier"_s;
           })
        << QList<bool>{true} << QStringList{authorQuestion(asAuthor, u"- Sa Biographie\r"_s)}
        << QStringList{u"7|Hugo|Victor|Poète"_s} << true;
}

void TestEntrySave::failingStatementRollsBack()
{
    QFETCH(FormEdit, edit);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, authors);
    QFETCH(bool, bookGone);
    Fixture fixture(hugoAtGallimard + refuseBooks);
    EntryForm form = storedEntry();
    edit(form);
    // Taken after the edit, which may have replaced the whole form.
    const QString title = form.title;
    for (bool answer : answers)
        answer ? fixture.dialogs.answerYes() : fixture.dialogs.answerNo();

    const SaveOutcome outcome = fixture.entrySave.save(form);

    // The form itself is valid; the failure comes from the base. Check and save are reported
    // separately, so ok is true while saved is false.
    QVERIFY(outcome.check.ok);
    QVERIFY(!outcome.saved);
    QCOMPARE(outcome.bookGone, bookGone);
    // A failed write must not put markers in the form, so the user can try again with the same
    // text.
    QCOMPARE(form.title, title);
    QCOMPARE(fixture.dialogs.messages(), messages);
    VERIFY_SCRIPT(fixture.dialogs);
    QCOMPARE(rows(fixture.path, "SELECT id, nom, prenom, biographie FROM auteur ORDER BY id"), authors);
    // The first row of the table would leave a second Gallimard here if the publisher's insert
    // were not undone.
    QCOMPARE(rows(fixture.path, "SELECT id, nomediteur FROM editeur ORDER BY id"), QStringList{u"3|Gallimard"_s});
    QCOMPARE(rows(fixture.path, "SELECT id FROM livres"), QStringList());
}

void TestEntrySave::withoutConnection()
{
    // Built without Fixture, which would open the base.
    CatalogueBase base;
    ScriptedDialogs dialogs;
    FixedClock clock;
    EntrySave entrySave(base, dialogs, clock);
    EntryForm form = storedEntry();
    // A changed biography would lead to a question if author 7 could be read. Without an open base
    // the only dialog is the failure message.
    form.author.biography = u"Romancier"_s;

    const SaveOutcome outcome = entrySave.save(form);

    QVERIFY(!outcome.saved);
    QCOMPARE(dialogs.messages(), QStringList{failure + u"aucune base n'est ouverte"_s});
    VERIFY_SCRIPT(dialogs);
    // The id survives, so the form still refers to author 7 when it is saved again with a base
    // open.
    QCOMPARE(form.author.id, u"7"_s);
}

// Runs with a QCoreApplication and needs no display, which works because the dialogs are scripted.
// The moc output is included below since the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEntrySave)
#include "tst_entrysave.moc"
