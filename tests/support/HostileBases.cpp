/*
 * Makes catalogue bases whose schema or contents are costly or out of place, and opens them in a
 * child process to see what the opening gives and what it costs. Each case is a list of SQL
 * statements with the expected outcome; make() runs them on a newly created base through a plain
 * SQLite connection. openInChild() then goes through the opening, the reading of the lists and one
 * insert, and brings the outcome back as two numbers beside the measures. make() has to come
 * first, and its connection is closed when it returns.
 */
#include "support/HostileBases.h"

#include "catalogue/CatalogueQueries.h"
#include "support/ChildMeasure.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>


namespace HostileBases {
namespace {

using Outcome = CatalogueBase::OpenOutcome;

// The books table as the catalogue makes it, with one column more.
QString booksWith(const QString& column)
{
    // Relies on statement 5 being the one for livres and on its last character being the closing
    // bracket: "CREATE TABLE x(a)" would become "CREATE TABLE x(a, column)". Reordering the
    // creation statements would make these cases build another table.
    QString statement = QString::fromLatin1(CatalogueBase::creationStatements[5]);
    statement.chop(1);
    return statement + QStringLiteral(", ") + column + QLatin1Char(')');
}

// Has no limit, so a query that must read all of n does not end by itself. The trailing space lets
// a SELECT follow directly.
const QString endless = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) ");

} // namespace

// The statements of a case run in order, and a table is dropped before a view or virtual table
// takes its name, as they share one set of names. The large blobs are the cost: hex() of
// 400,000,000 random bytes makes a text of 800,000,000 characters for one title. The two costly
// triggers cost nothing until a row is inserted, so there the base is expected to open and the
// insert to fail.
QList<Case> cases()
{
    return {
        {QStringLiteral("view in place of the books"),
         {QStringLiteral("DROP TABLE livres"),
          QStringLiteral("CREATE VIEW livres(titre, id) AS SELECT hex(randomblob(400000000)), 1")},
         Outcome::NotCatalogue},
        {QStringLiteral("view in place of the loans"),
         {QStringLiteral("DROP TABLE pret"),
          QStringLiteral("CREATE VIEW pret(pretref, pretidlivre) AS SELECT 1, length(randomblob(400000000))")},
         Outcome::NotCatalogue},
        {QStringLiteral("virtual table in place of the authors"),
         {QStringLiteral("DROP TABLE auteur"), QStringLiteral("CREATE VIRTUAL TABLE auteur USING fts4(nom, prenom)")},
         Outcome::NotCatalogue},
        {QStringLiteral("recursive view in place of the version"),
         {QStringLiteral("DROP TABLE donnees"),
          QStringLiteral("CREATE VIEW donnees AS ") + endless +
              QStringLiteral("SELECT 0 AS ref, NULL AS texte, i AS num, 'Version base' AS info FROM n")},
         Outcome::NotCatalogue},
        // The statement, not its first words, makes the object.
        {QStringLiteral("virtual table written with a comment"),
         {QStringLiteral("DROP TABLE livres"), QStringLiteral("CREATE VIRTUAL TABLE livres USING fts4(titre)"),
          QStringLiteral("PRAGMA writable_schema=ON"),
          QStringLiteral("UPDATE sqlite_master SET sql='CREATE /* livres */ VIRTUAL TABLE livres USING fts4(titre)' "
                         "WHERE name='livres'")},
         Outcome::NotCatalogue},
        {QStringLiteral("view of the program's own name"),
         {QStringLiteral("CREATE VIEW ovidal_prets(n) AS SELECT hex(randomblob(400000000))")},
         Outcome::NotCatalogue},
        {QStringLiteral("column default running a function"),
         {QStringLiteral("DROP TABLE livres"), booksWith(QStringLiteral("'ajout' BLOB DEFAULT (randomblob(300000000))"))},
         Outcome::NotCatalogue},
        {QStringLiteral("computed column"),
         {QStringLiteral("ALTER TABLE livres ADD COLUMN taille AS (length(zeroblob(300000000)))")},
         Outcome::NotCatalogue},
        {QStringLiteral("index on a function"),
         {QStringLiteral("CREATE INDEX ovidal_livres_titre ON livres(length(zeroblob(300000000) || titre))")},
         Outcome::NotCatalogue},
        {QStringLiteral("trigger running a function on each save"),
         {QStringLiteral("CREATE TRIGGER lourd AFTER INSERT ON livres BEGIN SELECT length(randomblob(900000000)); "
                         "END")},
         Outcome::Opened, false},
        {QStringLiteral("trigger with a recursive query"),
         {QStringLiteral("CREATE TRIGGER long AFTER INSERT ON livres BEGIN ") + endless +
          QStringLiteral("SELECT i FROM n WHERE i = 0; END")},
         Outcome::Opened, false},
        {QStringLiteral("title longer than a catalogue value"),
         {QStringLiteral("INSERT INTO livres (titre) VALUES (zeroblob(52000000))")},
         Outcome::Damaged},
        // Another tool's harmless additions: a view and a trigger of their own, a constant default.
        {QStringLiteral("plain view, trigger and default of another tool"),
         {QStringLiteral("CREATE VIEW vue_auteurs AS SELECT nom, prenom FROM auteur ORDER BY nom"),
          QStringLiteral("CREATE TRIGGER garde BEFORE DELETE ON auteur BEGIN SELECT RAISE(ABORT, 'non') WHERE 0; END"),
          QStringLiteral("CREATE TRIGGER note AFTER INSERT ON livres BEGIN SELECT 1; END"),
          QStringLiteral("DROP TABLE livres"), booksWith(QStringLiteral("'ajout' TEXT DEFAULT 'neuf'"))},
         Outcome::Opened, true},
    };
}

// Goes around CatalogueBase once the file exists, so that the statements are not subject to its
// checks. They are committed together; a failing one throws to the caller and leaves the new base
// as it was created.
void make(const QString& path, const Case& c)
{
    if (!CatalogueBase::create(path))
        qFatal("cannot create a hostile base");
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Transaction transaction(db);
    for (const QString& statement : c.statements)
        db.exec(statement.toStdString());
    transaction.commit();
}

ChildOpening openInChild(const QString& path, int timeLimitMs)
{
    // The work runs in another process, so nothing it changes in memory reaches the test: only the
    // two returned numbers do.
    const ChildMeasure::Report report = ChildMeasure::run(
        [&path]() -> std::array<qint64, 2> {
            CatalogueBase base;
            // An opening that succeeds here is only half done: it must be followed by endOpening()
            // or cancelOpening(), according to how the reading below goes.
            Outcome outcome = base.beginOpening(path);
            if (outcome == Outcome::Opened) {
                const CatalogueQueries queries(base);
                // Stops at the first list that cannot be read. The base then counts as damaged,
                // even though beginOpening() had accepted it.
                const bool read = queries.bookList() && queries.authorList() && queries.publisherList() &&
                                  queries.storageList() && queries.categoryTree() && queries.counts().books;
                if (read) {
                    base.endOpening();
                } else {
                    base.cancelOpening();
                    outcome = Outcome::Damaged;
                }
            }
            // Tried only on an opened base. This insert is what fires the triggers of the cases,
            // so their cost falls here and not in the opening.
            const bool wrote = outcome == Outcome::Opened &&
                               base.exec("INSERT INTO livres (titre, auteur, edition, categorie, souscategorie, "
                                         "classement, coauteur, rangement) VALUES ('GERMINAL', 1, 1, 10, 1010, 1, "
                                         "0, 1)");
            return {qint64(outcome), wrote};
        },
        timeLimitMs);
    ChildOpening result;
    result.finished = report.finished;
    // The values start at zero, which would pass for whichever outcome has that number; without a
    // finished child the default, Damaged, stays.
    if (report.finished)
        result.outcome = static_cast<Outcome>(report.values[0]);
    result.wrote = report.values[1] != 0;
    result.peakGrowthKb = report.peakGrowthKb;
    result.elapsedMs = report.elapsedMs;
    return result;
}

} // namespace HostileBases
