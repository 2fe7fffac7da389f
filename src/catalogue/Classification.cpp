/*
 * Creates, renames and deletes the categories, sub-categories and storage places of the catalogue,
 * from the prompt to the database. The handlers check the selection where they take one, ask for a
 * name or a confirmation, then call the operation that does the work. An operation runs its checks
 * and changes inside one call of write(), so they are committed or rolled back together. A refusal
 * throws nothing: it leaves the body in a captured variable, read once write() has returned true.
 * A change that took place ends in succeeded(), a row that is gone in vanished(); both refresh the
 * lists before showing their message.
 */
#include "catalogue/Classification.h"

#include "dialogs/Dialogs.h"
#include "store/CatalogueBase.h"
#include "store/Sql.h"
#include "store/SqlErrors.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {
// Compared with the number of rows in categories, not with the value of idc.
constexpr qint64 maxCategories = 99;
// A sub-category id is idc * 100 + number, and CatalogueQueries reads an id of 1009 or less as a
// category. Starting at 10 keeps the two apart: the lowest sub-category id is 10 * 100 + 10 =
// 1010, whereas idc 1 would give 110, which reads as a category.
constexpr qint64 firstCategoryId = 10;
// Numbers stay within two digits so that idc * 100 + number is unique: category 12 spans 1210 to
// 1299. A number of 110 would give 1310, the id of the first sub-category of category 13.
constexpr qint64 firstSubCategoryNumber = 10;
constexpr qint64 maxSubCategoryNumber = 99;

// Binds the ids in list order to consecutive parameters; SQLite numbers parameters from 1, so
// firstIndex is 1, or 2 when a name comes before them.
void bindIds(SQLite::Statement& statement, int firstIndex, std::initializer_list<qint64> ids)
{
    int index = firstIndex;
    // The cast picks the 64-bit overload of bind: where int64_t is long, a qint64 (long long)
    // matches none of the integer overloads exactly and the call would be ambiguous.
    for (const qint64 id : ids)
        statement.bind(index++, static_cast<int64_t>(id));
}

// Statements whose parameters are ids, or a name followed by ids: the number of rows changed. Throw
// SQLite::Exception on failure.
int run(SQLite::Database& db, const char* text, std::initializer_list<qint64> ids)
{
    SQLite::Statement statement(db, text);
    bindIds(statement, 1, ids);
    // The count is what tells a caller that an id matched no row: such an UPDATE or DELETE
    // succeeds and returns 0.
    return statement.exec();
}

// The name takes parameter 1 and the ids follow from 2, so the statement's text must have the
// name's placeholder first, as "SET nom=? WHERE id=?" does. Since the name is bound, an apostrophe
// in it needs no escaping.
int runNamed(SQLite::Database& db, const char* text, const QString& name, std::initializer_list<qint64> ids)
{
    SQLite::Statement statement(db, text);
    sql::bind(statement, 1, name);
    bindIds(statement, 2, ids);
    return statement.exec();
}

// First column of the first row, 0 when there is no row; throws SQLite::Exception when the query fails (a write
// that depends on it then fails too).
qint64 firstInteger(SQLite::Database& db, const char* query, std::initializer_list<qint64> ids = {})
{
    SQLite::Statement statement(db, query);
    bindIds(statement, 1, ids);
    // A count query gives a row even on an empty table, so the 0 for a missing row matters to
    // createSubCategory, where a category may have no sub-category yet.
    return statement.executeStep() ? sql::integer(statement, 0) : 0;
}

// Callers pass the ids in the order of the columns after the name: idsc, refdanscat, refmere, as
// in {1210, 10, 12}.
const char* const insertSubCategory =
    "INSERT INTO souscategorie (nomsouscat, idsc, refdanscat, refmere) VALUES (?, ?, ?, ?)";
} // namespace

// refreshAllLists may be empty: succeeded() and vanished() test it before the call, since calling
// an empty std::function throws.
Classification::Classification(CatalogueBase& base, Dialogs& dialogs, std::function<void()> refreshAllLists)
    : m_base(base), m_dialogs(dialogs), m_refreshAllLists(std::move(refreshAllLists))
{
}

// Upper-cases the runs between the three excepted letters and copies those letters unchanged.
// "straße" gives "STRA", then "ß", then "E": "STRAßE".
QString Classification::categoryCase(const QString& typed)
{
    // Windows-1252 has no capital for ß, µ and ƒ: they stay as typed (toUpper would give "SS", Greek Μ, Ƒ).
    QString result;
    result.reserve(typed.size());
    // Start of the run not yet copied to result; everything before it is already there.
    qsizetype start = 0;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed.at(i);
        if (c == u'\u00DF' || c == u'\u00B5' || c == u'\u0192') {
            result += typed.mid(start, i - start).toUpper();
            result += c;
            start = i + 1;
        }
    }
    // The run after the last excepted letter, or the whole text when there is none. It is empty
    // when the text ends with such a letter.
    result += typed.mid(start).toUpper();
    return result;
}

// Needs no exceptions like those of categoryCase: ß, µ and ƒ are lower-case letters already and
// toLower leaves them alone.
QString Classification::subCategoryCase(const QString& typed)
{
    return typed.toLower();
}

// To be called after write() has returned true, not from within its body: the refresh is meant to
// read the committed state.
void Classification::succeeded(const QString& message)
{
    if (m_refreshAllLists)
        m_refreshAllLists();
    m_dialogs.information(u"Ovidal Tesk:info"_s, message);
}

// Handlers of the "Options" tab.

void Classification::addCategory()
{
    // Both names are asked for before either is checked, because a category is created together
    // with its first sub-category; one empty answer cancels the whole operation.
    const QString name = m_dialogs.textInput(u"Categories"_s, u"Quel est le nom de votre nouvelle catégorie ?"_s, {});
    const QString subName =
        m_dialogs.textInput(u"Sous-Categories"_s, u"vous devez creéez au oins une sous-catégorie"_s, {});
    if (name.isEmpty() || subName.isEmpty()) {
        m_dialogs.information(u"Ovidal Tsk:infos"_s,
                              u"Vous n'avez pas asisie de catégorie ou de sous-catégorie, l'opération s'arrête"_s);
        return;
    }
    // The case is settled here: createCategory stores the names exactly as it receives them.
    createCategory(categoryCase(name), subCategoryCase(subName));
}

void Classification::renameCategory(std::optional<Selected> category)
{
    if (!category) {
        m_dialogs.information(u"ovidal tesk:info"_s,
                              u"choisissez dans la liste la catégorie dont vous désirez changer le nom."_s);
        return;
    }
    const QString name = m_dialogs.textInput(
        u"Categories"_s, u"Quel est lenouveau nom que vous voulez donner à cette catégorie ?"_s, {});
    if (name.isEmpty()) {
        m_dialogs.information(u"ovidal tesk:info"_s,
                              u"Aucun nouveau nom n'a été tapé, la modification est impossible"_s);
        return;
    }
    // The id selects the overload that writes. It comes from the list as last read, so the row may
    // be gone by now; that overload finds out from the number of rows changed.
    renameCategory(categoryCase(name), category->id);
}

void Classification::deleteCategory(std::optional<Selected> category)
{
    if (!category) {
        m_dialogs.information(u"ovidal tesk:info"_s,
                              u"Aucune catégorie n'est selectionné, la suppression est impossible"_s);
        return;
    }
    // The text of the selection serves the question alone; the deletion goes by id, so two
    // categories of the same name are not confused.
    if (m_dialogs.question(u"Ovidal tesk:Demande"_s,
                           u"êtes vous certain de vouloir supprimer la categorie nommée "_s + category->text))
        deleteCategory(category->id);
}

// Returns true when the sub-category was stored; a missing selection, an empty name, a full
// category and a failed write all give false, after a message.
bool Classification::addSubCategory(std::optional<Selected> category)
{
    if (!category) {
        m_dialogs.information(u"ovidal tesk:info"_s,
                              u"Vous n'avez choisit aucune catégorie mère, impossible de créer une sous-categorie"_s);
        return false;
    }
    const QString name =
        m_dialogs.textInput(u"Sous-Categorie"_s, u"Quel est le nom de votre nouvelle sous-catégorie ?"_s, {});
    if (name.isEmpty()) {
        m_dialogs.information(u"Ovidal Tsk:infos"_s,
                              u"Vous n'avez pas saisie de sous-catégorie, l'opération s'arrête"_s);
        return false;
    }
    return createSubCategory(category->id, subCategoryCase(name));
}

void Classification::renameSubCategory(std::optional<Selected> subCategory)
{
    if (!subCategory) {
        m_dialogs.information(u"ovidal tesk:info"_s,
                              u"choisissez dans la liste la sous-catégorie dont vous désirez changer le nom."_s);
        return;
    }
    const QString name = m_dialogs.textInput(
        u"Sous-Categories"_s, u"Quel est lenouveau nom que vous voulez donner à cette Sous-catégorie ?"_s, {});
    if (name.isEmpty()) {
        m_dialogs.information(u"ovidal tesk:info"_s,
                              u"Aucun nouveau nom n'a été tapé, la modification est impossible"_s);
        return;
    }
    renameSubCategory(subCategoryCase(name), subCategory->id);
}

void Classification::deleteSubCategory(std::optional<Selected> subCategory)
{
    if (!subCategory) {
        m_dialogs.information(u"ovidal tesk:info"_s,
                              u"Aucune sous-catégorie n'est selectionné, la suppression est impossible"_s);
        return;
    }
    if (m_dialogs.question(u"Ovidal tesk:Demande"_s,
                           u"êtes vous certain de vouloir supprimer la sous-categorie nommée "_s + subCategory->text))
        deleteSubCategory(subCategory->id);
}

// An empty name ends this without a message, unlike the other prompts. Storage names keep the case
// in which they were typed.
void Classification::addStorage()
{
    const QString name = m_dialogs.textInput(u"Rangement"_s, u"Quel est le nom de votre nouveau rangement?"_s, {});
    if (!name.isEmpty())
        createStorage(name);
}

void Classification::renameStorage(std::optional<Selected> storage)
{
    if (!storage) {
        m_dialogs.information(u"ovidal tesk:info"_s,
                              u"choisissez dans la liste le rangement dont vous désirez changer le nom."_s);
        return;
    }
    const QString name = m_dialogs.textInput(u"Rangement"_s, u"Quel est le nouveau nom de ce rangement ?"_s, {});
    if (name.isEmpty()) {
        m_dialogs.information(u"ovidal tesk:info"_s, u"Aucun nom n'a été tapé, la modification est impossible"_s);
        return;
    }
    renameStorage(name, storage->id);
}

void Classification::deleteStorage(std::optional<Selected> storage)
{
    if (!storage) {
        m_dialogs.information(u"ovidal tesk:info"_s,
                              u"Aucun rangement n'est selectionné, la suppression est impossible"_s);
        return;
    }
    if (m_dialogs.question(u"Ovidal tesk:Demande"_s,
                           u"êtes vous certain de vouloir supprimer le rangement nommé "_s + storage->text))
        deleteStorage(storage->id);
}

// Operations.

bool Classification::write(const std::function<void(SQLite::Database&)>& body, const QString& notDone,
                           const std::function<QString()>& failedText)
{
    // True means that the body ran to its end and was committed, not that a row changed: a body
    // that returns early also gives true, so callers must look at their captured outcome or count
    // as well. Exceptions other than SQLite::Exception pass through to the caller.
    try {
        m_base.write(body);
        return true;
    } catch (const SQLite::Exception& error) {
        // The transaction has rolled back. A base held by another program is no error in the input: it is said as
        // such, with what was not done.
        if (SqlErrors::isBusy(error))
            m_dialogs.information(u"Ovidal Tesk:info"_s,
                                  notDone + u", rien n'a été modifié: "_s + SqlErrors::cause(error));
        else
            m_dialogs.information(u"Ovidal Tesk:info"_s, failedText());
        // The user has already been told why, so callers return false without a message of their
        // own.
        return false;
    }
}

void Classification::vanished(const QString& what)
{
    // Another program deleted it since the lists were read: they are read again.
    if (m_refreshAllLists)
        m_refreshAllLists();
    m_dialogs.information(u"Ovidal Tesk:info"_s, what + u" n'existe plus dans la base, rien n'a été modifié."_s);
}

// Adds the category and its first sub-category in one transaction: when the second insert fails,
// the first is undone too, and no category is left without a sub-category.
bool Classification::createCategory(const QString& name, const QString& subCategoryName)
{
    enum class Outcome { Created, Full, CategoryFailed, SubCategoryFailed };
    // Holds the step under way as well as the result. It starts as CategoryFailed so that an
    // exception in the count or the first insert gets the category's error text.
    Outcome outcome = Outcome::CategoryFailed;
    const bool written = write(
        [&](SQLite::Database& db) {
            const qint64 categories = firstInteger(db, "SELECT count(*) FROM categories");
            // With 98 categories one more is accepted, with 99 it is refused. The early return
            // leaves nothing to undo, and Outcome::Full carries the refusal out.
            if (categories >= maxCategories) {
                outcome = Outcome::Full;
                return;
            }
            // An empty table gets the explicit idc 10, which keeps sub-category ids above 1009;
            // later rows leave idc to the database.
            if (categories == 0)
                runNamed(db, "INSERT INTO categories (nomcate, idc) VALUES (?, ?)", name, {firstCategoryId});
            else
                runNamed(db, "INSERT INTO categories (nomcate) VALUES (?)", name, {});
            // Set before the insert it describes: should that throw, the error text is chosen from
            // the value left here.
            outcome = Outcome::SubCategoryFailed;
            // The row just inserted, also when an older category bears the same name.
            const qint64 idc = db.getLastInsertRowid();
            // For idc 12 this stores idsc 1210, refdanscat 10 and refmere 12.
            runNamed(db, insertSubCategory, subCategoryName,
                     {idc * 100 + firstSubCategoryNumber, firstSubCategoryNumber, idc});
            outcome = Outcome::Created;
        },
        u"La catégorie n'a pas été créée"_s,
        [&] {
            // outcome names the step that failed.
            return outcome == Outcome::SubCategoryFailed ? u"erreur dans la création de la sous-catégorie"_s
                                                         : u"Erreur dans la saisie des données de categorie"_s;
        });
    if (!written)
        return false;
    // A full base comes back as a successful write, so it has to be told apart before the success
    // message.
    if (outcome == Outcome::Full) {
        m_dialogs.information(u"ovidal tesk:info"_s, u"vous avez atteint le maximum de catégories dans cette base"_s);
        return false;
    }
    succeeded(name + u" fait désormais parti des catégories et "_s + subCategoryName +
              u" est sa première sous-catégorie"_s);
    return true;
}

// Changes the name and leaves idc alone, so books and sub-categories, which refer to the category
// by id, stay attached to it.
bool Classification::renameCategory(const QString& name, qint64 idc)
{
    int changed = 0;
    if (!write(
            [&](SQLite::Database& db) {
                changed = runNamed(db, "UPDATE categories SET nomcate=? WHERE idc=?", name, {idc});
            },
            u"La catégorie n'a pas été renommée"_s, [] { return u"Erreur dans la saisie des données"_s; }))
        return false;
    // SQLite counts the rows that the WHERE matches, even when the new name equals the old one, so
    // 0 means that the category is gone and not that the name was the same.
    if (changed == 0) {
        vanished(u"Cette catégorie"_s);
        return false;
    }
    succeeded(name + u" est le nouveau nom de la categorie dont la référence est "_s + QString::number(idc));
    return true;
}

// Deletes a category that no book uses, along with its sub-categories. The book count and both
// deletions share one transaction, so a failure in the second deletion brings the category back.
bool Classification::deleteCategory(qint64 idc)
{
    enum class Outcome { Deleted, HasBooks, Vanished, CategoryFailed, SubCategoriesFailed };
    Outcome outcome = Outcome::CategoryFailed;
    const bool written = write(
        [&](SQLite::Database& db) {
            if (firstInteger(db, "SELECT count(*) FROM livres WHERE categorie=?", {idc}) > 0) {
                outcome = Outcome::HasBooks;
                return;
            }
            // Returning here leaves the sub-category rows untouched when the category itself no
            // longer exists.
            if (run(db, "DELETE FROM categories WHERE idc=?", {idc}) == 0) {
                outcome = Outcome::Vanished;
                return;
            }
            outcome = Outcome::SubCategoriesFailed;
            // The number of rows is not looked at: a category that has no sub-categories is
            // deleted all the same.
            run(db, "DELETE FROM souscategorie WHERE refmere=?", {idc});
            outcome = Outcome::Deleted;
        },
        u"La catégorie n'a pas été supprimée"_s,
        [&] {
            // outcome names the step that failed.
            return outcome == Outcome::SubCategoriesFailed ? u"Erreur dans la saisie des données"_s
                                                           : u"Erreur dans la suppression des données "_s;
        });
    if (!written)
        return false;
    // The enumerators are listed without a default, so a compiler that warns about unhandled
    // values points here when one is added.
    switch (outcome) {
    case Outcome::HasBooks:
        m_dialogs.information(u"Ovidal Tesk:Info"_s,
                              u"Il reste des livres dans la catégorie que vous voulez supprimer. Modifier ces livres "
                              u"avant de pouvoir supprimer cette catégorie."_s);
        return false;
    case Outcome::Vanished:
        vanished(u"Cette catégorie"_s);
        return false;
    case Outcome::Deleted:
        break;
    case Outcome::CategoryFailed:
    case Outcome::SubCategoriesFailed:
        return false; // never left by a committed write
    }
    succeeded(u"la suppression a été effectuée"_s);
    return true;
}

// Gives the new sub-category the number after the highest one in its category. With 10, 11 and 15
// stored in category 12, the next is 16 and its id 1216; with none, 0 + 1 is raised to 10 and the
// id is 1210.
bool Classification::createSubCategory(qint64 idc, const QString& name)
{
    bool full = false;
    if (!write(
            [&](SQLite::Database& db) {
                // NULL numbers sort last, so the first row holds the highest number. A category without
                // sub-categories (or with numbers below 10, from another program) starts at 10: idc * 100 + 1
                // would read as a category id.
                const qint64 number = std::max(
                    firstInteger(
                        db, "SELECT refdanscat FROM souscategorie WHERE refmere=? ORDER BY refdanscat DESC LIMIT 1",
                        {idc}) +
                        1,
                    firstSubCategoryNumber);
                // The limit applies to the number, not to the count of rows: once 99 is in use the
                // next would be 100, and gaps below the highest number are not filled.
                if (number > maxSubCategoryNumber) {
                    full = true;
                    return;
                }
                runNamed(db, insertSubCategory, name, {idc * 100 + number, number, idc});
            },
            u"La sous-catégorie n'a pas été créée"_s, [] { return u"erreur dans la création de la sous-catégorie"_s; }))
        return false;
    if (full) {
        m_dialogs.information(u"Ovidal tesk:info"_s,
                              u"Vous avez atteint le maximum de sous-catégorie dans cette catégorie"_s);
        return false;
    }
    succeeded(name + u" fait désormais parti des sous-catégories de la categoire dont la ref est "_s +
              QString::number(idc));
    return true;
}

// idsc and refdanscat stay as they are, so the books of the sub-category keep their link and their
// reference number.
bool Classification::renameSubCategory(const QString& name, qint64 idsc)
{
    int changed = 0;
    if (!write(
            [&](SQLite::Database& db) {
                changed = runNamed(db, "UPDATE souscategorie SET nomsouscat=? WHERE idsc=?", name, {idsc});
            },
            u"La sous-catégorie n'a pas été renommée"_s, [] { return u"Erreur dans la saisie des données"_s; }))
        return false;
    if (changed == 0) {
        vanished(u"Cette sous-catégorie"_s);
        return false;
    }
    succeeded(name + u" est le nouveau nom de la souscategorie dont la référence est "_s + QString::number(idsc));
    return true;
}

bool Classification::deleteSubCategory(qint64 idsc)
{
    enum class Outcome { Deleted, Last, HasBooks, Vanished };
    // Stays Deleted unless a branch below changes it. Unlike in deleteCategory it does not track
    // the failing step, as there is one error text for the whole body.
    Outcome outcome = Outcome::Deleted;
    if (!write(
            [&](SQLite::Database& db) {
                // The sub-categories sharing this one's category, read from its refmere (not from the digits of idsc).
                const qint64 siblings =
                    firstInteger(db,
                                 "SELECT count(*) FROM souscategorie WHERE refmere=(SELECT refmere FROM souscategorie "
                                 "WHERE idsc=?)",
                                 {idsc});
                // The count includes the sub-category itself, so 1 means that it is the last. For
                // an idsc that is gone the inner SELECT gives NULL, which equals nothing, and the
                // count is 0. The last one is refused before its books are counted, so that
                // message wins when both reasons hold.
                if (siblings == 0)
                    outcome = Outcome::Vanished;
                else if (siblings == 1)
                    outcome = Outcome::Last;
                else if (firstInteger(db, "SELECT count(*) FROM livres WHERE souscategorie=?", {idsc}) > 0)
                    outcome = Outcome::HasBooks;
                else if (run(db, "DELETE FROM souscategorie WHERE idsc=?", {idsc}) == 0)
                    outcome = Outcome::Vanished;
            },
            u"La sous-catégorie n'a pas été supprimée"_s, [] { return u"Erreur dans la suppression des données "_s; }))
        return false;
    switch (outcome) {
    case Outcome::Last:
        m_dialogs.information(
            u"Ovidal tesk:info"_s,
            u"Cette sous-categorie est la derniere de la catégorie, il n'est pas possible de la supprimer"_s);
        return false;
    case Outcome::HasBooks:
        m_dialogs.information(u"Ovidal Tesk:Info"_s,
                              u"Il reste des livres dans la sous-catégorie que vous voulez supprimer. Modifier ces "
                              u"livres avant de pouvoir supprimer cette sous-catégorie."_s);
        return false;
    case Outcome::Vanished:
        vanished(u"Cette sous-catégorie"_s);
        return false;
    case Outcome::Deleted:
        break;
    }
    succeeded(u"la suppression a été effectuée"_s);
    return true;
}

// Only the name is given; the id is left to the database.
bool Classification::createStorage(const QString& name)
{
    if (!write([&](SQLite::Database& db) { runNamed(db, "INSERT INTO rangement (nom) VALUES (?)", name, {}); },
               u"Le rangement n'a pas été créé"_s, [] { return u"Erreur dans la saisie des données"_s; }))
        return false;
    succeeded(name + u" fait désormai parti des lieu de rangement"_s);
    return true;
}

bool Classification::renameStorage(const QString& name, qint64 id)
{
    int changed = 0;
    if (!write(
            [&](SQLite::Database& db) { changed = runNamed(db, "UPDATE rangement SET nom=? WHERE id=?", name, {id}); },
            u"Le rangement n'a pas été renommé"_s, [] { return u"Erreur dans la saisie des données"_s; }))
        return false;
    if (changed == 0) {
        vanished(u"Ce rangement"_s);
        return false;
    }
    succeeded(name + u" est le nouveau nom du rangment selectionner"_s);
    return true;
}

// Does not count the books first, unlike the deletion of a category or sub-category: a storage
// place still in use can be deleted.
bool Classification::deleteStorage(qint64 id)
{
    int changed = 0;
    // Books stored there keep the id: their storage label shows empty.
    if (!write([&](SQLite::Database& db) { changed = run(db, "DELETE FROM rangement WHERE id=?", {id}); },
               u"Le rangement n'a pas été supprimé"_s, [] { return u"Erreur dans la saisie des données"_s; }))
        return false;
    // Tested after the commit: no row matched, so nothing was deleted and the lists are read again
    // through vanished().
    if (changed == 0) {
        vanished(u"Ce rangement"_s);
        return false;
    }
    succeeded(u"la suppression a été effectuée"_s);
    return true;
}
