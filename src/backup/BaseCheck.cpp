/*
 * Reads a catalogue file through a read-only connection and gathers its problems as French
 * sentences. The full check runs SQLite's integrity check first, then reads the schema version,
 * which decides the tables and columns the file must have; the lighter entry point reads only the
 * version and the row counts. Both work inside one transaction on a connection local to the call,
 * so an early return closes it and ends the transaction. An SQLite exception becomes an unreadable
 * result with a message instead of reaching the caller.
 */
#include "backup/BaseCheck.h"

#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>
#include <array>
#include <map>
#include <set>

namespace {

using namespace Qt::StringLiterals;

// Names must be written in lower case, since they are looked up among lower-cased ones. "livres"
// fills all 16 places, so a further column there needs a larger array.
struct TableShape {
    const char* name;
    std::array<const char*, 16> columns; // unused places stay null
    int sinceVersion;                   // 0: every catalogue base has it
};

// The catalogue tables with their columns, in the order of their creation statements.
const std::array<TableShape, 8> tableShapes{{
    {"livres",
     {"titre", "auteur", "edition", "sortie", "isbn", "note", "resume", "id", "image", "rangement", "type", "langue",
      "categorie", "souscategorie", "classement", "coauteur"},
     0},
    {"auteur",
     {"nom", "prenom", "naissance", "mort", "notes", "id", "image", "lieudenaissance", "nationalite", "biographie"},
     0},
    {"editeur",
     {"nomediteur", "adresse1", "adresse2", "codepostal", "ville", "notes", "id", "annefondation", "fondateur", "pays",
      "editeurnotes"},
     0},
    {"categories", {"idc", "nomcate"}, 0},
    {"souscategorie", {"idsc", "nomsouscat", "refdanscat", "refmere"}, 0},
    {"rangement", {"id", "nom"}, 0},
    {"donnees", {"ref", "texte", "num", "info"}, 1},
    {"pret", {"pretref", "pretidlivre", "pretnom", "pretdatea", "pretdateb", "pretdatec"}, 2},
}};

// The approximate number of SQLite virtual machine instructions between two calls of onProgress. A
// smaller value notices a cancel sooner but calls back more often.
constexpr int progressSteps = 20000;

// Handed to SQLite as a bare pointer, so it must outlive the installed handler. The cancelled flag
// lets check() tell an interruption asked for by the user from a real read error.
struct ProgressContext {
    const Progress* progress;
    qint64 calls = 0;
    bool cancelled = false;
};

// A non-zero return makes SQLite abort the running statement, which SQLiteCpp then throws as an
// exception. The first argument given to progress counts calls, not rows or pages.
int onProgress(void* data)
{
    auto* context = static_cast<ProgressContext*>(data);
    ++context->calls;
    // Progress is optional, so it is tested before it is called; without one the check is not
    // cancelled.
    if (*context->progress && !(*context->progress)(context->calls, 0))
        context->cancelled = true;
    return context->cancelled ? 1 : 0;
}

QString fileText(const QString& path)
{
    return QFileInfo(path).fileName();
}

std::unique_ptr<SQLite::Database> openReadOnly(const QString& path, int busyTimeoutMs)
{
    // SQLite may open a file of another format without complaint and fail only when a statement
    // first reads it, so callers keep the opening and the reading in the same try block.
    auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READONLY, busyTimeoutMs);
    sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // Keeps views and other schema objects stored in the file from calling functions that SQLite
    // does not mark as innocuous.
    db->exec("PRAGMA trusted_schema=OFF");
    db->exec("PRAGMA query_only=1");
    return db;
}

// Lower-case table name -> lower-case column names.
std::map<std::string, std::set<std::string>> readTables(SQLite::Database& db)
{
    // Both levels hold lower-case names because SQLite ignores the case of ASCII letters in
    // identifiers while a std::string lookup does not.
    std::map<std::string, std::set<std::string>> tables;
    SQLite::Statement names(db, "SELECT lower(name) FROM sqlite_master WHERE type='table'");
    while (names.executeStep())
        tables[names.getColumn(0).getString()];
    for (auto& [name, columns] : tables) {
        SQLite::Statement info(db, "SELECT lower(name) FROM pragma_table_info(?)");
        info.bind(1, name);
        while (info.executeStep())
            columns.insert(info.getColumn(0).getString());
    }
    return tables;
}

// Gives the first column of the first row, or -1 when there is no row or the statement fails.
// Catching the error here lets one missing table leave the other counts intact.
qint64 countOf(SQLite::Database& db, const char* query)
{
    try {
        SQLite::Statement statement(db, query);
        return statement.executeStep() ? statement.getColumn(0).getInt64() : -1;
    } catch (const SQLite::Exception&) {
        return -1;
    }
}

void readCounts(SQLite::Database& db, BaseCheck& result)
{
    result.books = countOf(db, "SELECT count(*) FROM livres");
    result.authors = countOf(db, "SELECT count(*) FROM auteur");
    result.loans = countOf(db, "SELECT count(*) FROM pret");
}

QString readFailure(const QString& path, const SQLite::Exception& error)
{
    // The low byte holds the primary code of an extended one: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff
    // gives 5, SQLITE_BUSY.
    switch (error.getErrorCode() & 0xff) {
    case SQLITE_NOTADB:
        return u"Le fichier « %1 » n'est pas une base SQLite."_s.arg(fileText(path));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return u"La base « %1 » est occupée par un autre programme : réessayez plus tard."_s.arg(fileText(path));
    case SQLITE_CORRUPT:
        return u"La base « %1 » est endommagée (%2)."_s.arg(fileText(path), QString::fromUtf8(error.what()));
    default:
        return u"La base « %1 » n'a pas pu être lue (%2)."_s.arg(fileText(path), QString::fromUtf8(error.what()));
    }
}

bool missingFile(const QString& path, BaseCheck& result)
{
    // A folder at that path also counts as missing, since isFile() is false for it.
    if (QFileInfo(path).isFile())
        return false;
    result.unreadable = true;
    result.problems << u"Le fichier « %1 » n'existe pas."_s.arg(path);
    return true;
}

} // namespace

namespace BaseChecks {

BaseCheck check(const QString& path, const Progress& progress, int busyTimeoutMs, int maxProblems)
{
    BaseCheck result;
    if (missingFile(path, result))
        return result;
    try {
        const std::unique_ptr<SQLite::Database> db = openReadOnly(path, busyTimeoutMs);
        // One read transaction: every statement sees the same state of the file.
        db->exec("BEGIN");
        {
            ProgressContext context{&progress};
            sqlite3_progress_handler(db->getHandle(), progressSteps, onProgress, &context);
            try {
                SQLite::Statement integrity(*db, "PRAGMA integrity_check(" + std::to_string(maxProblems) + ")");
                QStringList found;
                while (integrity.executeStep()) {
                    const QString line = QString::fromUtf8(integrity.getColumn(0).getText());
                    if (line != QLatin1String("ok"))
                        found << line;
                }
                // All the integrity lines are joined into one problem, so they take a single place
                // of maxProblems.
                if (!found.isEmpty())
                    result.problems << u"Le contrôle d'intégrité de SQLite a trouvé des erreurs dans « %1 » : %2"_s
                                           .arg(fileText(path), found.join(u"; "_s));
            } catch (const SQLite::Exception&) {
                // The handler points at context, which is about to go out of scope, so it is
                // removed on this path as well as on the normal one.
                sqlite3_progress_handler(db->getHandle(), 0, nullptr, nullptr);
                if (context.cancelled) {
                    result.cancelled = true;
                    result.unreadable = true;
                    result.problems << u"Le contrôle a été annulé."_s;
                    return result;
                }
                // Not a cancel: the outer catch words the error through readFailure.
                throw;
            }
            sqlite3_progress_handler(db->getHandle(), 0, nullptr, nullptr);
        }

        const auto tables = readTables(*db);
        // Without this table the version and the other shapes mean nothing, so the result leaves
        // with version and counts still at -1.
        if (!tables.count("livres")) {
            result.problems << u"Le fichier « %1 » est une base SQLite mais pas une base de catalogue : la table "
                               u"« livres » manque."_s.arg(fileText(path));
            return result;
        }
        // Stays 0 when "donnees" is absent or has no row; otherwise the row with the lowest ref
        // gives the version.
        result.version = 0;
        if (tables.count("donnees")) {
            SQLite::Statement version(*db, "SELECT num FROM donnees ORDER BY ref");
            if (version.executeStep())
                result.version = version.getColumn(0).getInt();
        }
        if (result.version > newestVersion)
            result.problems << u"La base est en version %1, plus récente que ce programme (version %2 au plus)."_s
                                   .arg(result.version)
                                   .arg(newestVersion);
        for (const TableShape& shape : tableShapes) {
            // In a version 1 base, "donnees" (1) is required and "pret" (2) is skipped.
            if (shape.sinceVersion > result.version)
                continue;
            const auto table = tables.find(shape.name);
            if (table == tables.end()) {
                result.problems << u"La table « %1 » manque."_s.arg(QLatin1String(shape.name));
                continue;
            }
            for (const char* column : shape.columns) {
                // Null places are padding: "auteur" names 10 columns and leaves 6 null. Columns
                // beyond the expected ones are not reported.
                if (column && !table->second.count(column))
                    result.problems << u"La colonne « %1 » manque dans la table « %2 »."_s.arg(
                        QLatin1String(column), QLatin1String(shape.name));
            }
        }
        readCounts(*db, result);
        db->exec("COMMIT");
    } catch (const SQLite::Exception& error) {
        result.unreadable = true;
        result.problems << readFailure(path, error);
    }
    // Cuts from the end, so the integrity errors, added first, are the last to go.
    if (result.problems.size() > maxProblems)
        result.problems = result.problems.mid(0, maxProblems);
    return result;
}

BaseCheck counts(const QString& path)
{
    BaseCheck result;
    if (missingFile(path, result))
        return result;
    try {
        // Waits 2 seconds at most for a lock, against the 20 seconds check() allows by default.
        const std::unique_ptr<SQLite::Database> db = openReadOnly(path, 2000);
        db->exec("BEGIN");
        // countOf returns whatever number the first row holds, so it serves here to read the
        // version itself.
        result.version = countOf(*db, "SELECT num FROM donnees ORDER BY ref");
        // No version could be read: a readable "livres" makes it a version 0 base, otherwise it
        // stays unknown at -1.
        if (result.version < 0)
            result.version = countOf(*db, "SELECT count(*) FROM livres") >= 0 ? 0 : -1;
        readCounts(*db, result);
        db->exec("COMMIT");
    } catch (const SQLite::Exception& error) {
        result.unreadable = true;
        result.problems << readFailure(path, error);
    }
    return result;
}

} // namespace BaseChecks
