#include "store/SchemaGuard.h"

#include <SQLiteCpp/Statement.h>
#include <cstring>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <vector>

namespace SchemaGuard {
namespace {

// Operations in one compiled statement: the program's own need a few hundred.
constexpr int maxProgramSteps = 1000000;
constexpr int maxTriggerDepth = 10;

constexpr std::array<std::string_view, 8> catalogueTables = {
    "livres", "auteur", "editeur", "categories", "souscategorie", "rangement", "donnees", "pret"};
constexpr std::string_view ownPrefix = "ovidal_";

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool isCatalogueTable(const std::string& lowerName)
{
    return std::find(catalogueTables.begin(), catalogueTables.end(), lowerName) != catalogueTables.end();
}

// Refuses every change that a trigger would make, and every function or recursive query that a view or a
// trigger would run: such a statement fails to prepare. Triggers that only read plain values or refuse (RAISE)
// still run.
int authorize(void* data, int action, const char* table, const char*, const char*, const char* triggerOrView)
{
    if (!triggerOrView) {
        const bool write = action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE;
        const auto* notice = static_cast<const WriteNotice*>(data);
        if (write && notice && notice->call && table && std::strncmp(table, "sqlite_", 7) != 0)
            notice->call(notice->data);
        return SQLITE_OK;
    }
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

// The tokens of a statement as SQLite's tokenizer splits them, far enough to name the object it creates:
// comments and spaces skipped, quoted names unquoted, one character for anything else.
class Tokens
{
public:
    explicit Tokens(std::string_view text) : m_text(text) {}

    // The next token; empty at the end.
    std::string next()
    {
        skipSpaceAndComments();
        if (m_pos >= m_text.size())
            return {};
        const char c = m_text[m_pos];
        if (c == '"' || c == '\'' || c == '`')
            return quoted(c, c);
        if (c == '[')
            return quoted('[', ']');
        if (isWordChar(c)) {
            const size_t start = m_pos;
            while (m_pos < m_text.size() && isWordChar(m_text[m_pos]))
                ++m_pos;
            return std::string(m_text.substr(start, m_pos - start));
        }
        ++m_pos;
        return std::string(1, c);
    }

private:
    static bool isWordChar(char c)
    {
        const auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
    }

    void skipSpaceAndComments()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                ++m_pos;
            } else if (m_text.substr(m_pos, 2) == "--") {
                const size_t end = m_text.find('\n', m_pos);
                m_pos = end == std::string_view::npos ? m_text.size() : end + 1;
            } else if (m_text.substr(m_pos, 2) == "/*") {
                const size_t end = m_text.find("*/", m_pos + 2);
                m_pos = end == std::string_view::npos ? m_text.size() : end + 2;
            } else {
                return;
            }
        }
    }

    // A quoted name; a doubled closing quote stands for one.
    std::string quoted(char open, char close)
    {
        std::string name;
        ++m_pos;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c != close) {
                name += c;
            } else if (open != '[' && m_pos < m_text.size() && m_text[m_pos] == close) {
                name += c;
                ++m_pos;
            } else {
                return name;
            }
        }
        return name;
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

// Writing the table runs a function: a column default, a check, a computed column or an indexed expression.
// Triggers are left out (the authorizer refuses their functions); nothing is run, the statement is only compiled.
bool writeRunsFunctions(SQLite::Database& db, const std::string& table)
{
    sqlite3* handle = db.getHandle();
    int triggers = 1;
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &triggers);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    bool runs = false;
    try {
        std::string quotedName;
        for (char c : table)
            quotedName += c == '"' ? std::string("\"\"") : std::string(1, c);
        SQLite::Statement explain(db, "EXPLAIN INSERT INTO main.\"" + quotedName + "\" DEFAULT VALUES");
        while (!runs && explain.executeStep())
            runs = explain.getColumn(1).getString().find("Func") != std::string::npos;
    } catch (const SQLite::Exception&) {
        sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, triggers, nullptr);
        throw;
    }
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, triggers, nullptr);
    return runs;
}

} // namespace

void makeInert(SQLite::Database& db, const WriteNotice* notice)
{
    sqlite3* handle = db.getHandle();
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    db.exec("PRAGMA trusted_schema=OFF");
    sqlite3_set_authorizer(handle, authorize, const_cast<WriteNotice*>(notice));
    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, maxValueBytes);
    sqlite3_limit(handle, SQLITE_LIMIT_SQL_LENGTH, maxValueBytes);
    sqlite3_limit(handle, SQLITE_LIMIT_VDBE_OP, maxProgramSteps);
    sqlite3_limit(handle, SQLITE_LIMIT_TRIGGER_DEPTH, maxTriggerDepth);
}

Declared declared(const std::string& statement)
{
    Tokens tokens(statement);
    if (lowered(tokens.next()) != "create")
        return {};
    std::string word = lowered(tokens.next());
    if (word == "temp" || word == "temporary")
        return {}; // not an object of the file
    if (word == "unique")
        word = lowered(tokens.next());
    Declared result;
    if (word == "virtual") {
        if (lowered(tokens.next()) != "table")
            return {};
        result.kind = "virtual";
    } else if (word == "table" || word == "view" || word == "index" || word == "trigger") {
        result.kind = word;
    } else {
        return {};
    }
    std::string name = tokens.next();
    if (lowered(name) == "if") {
        tokens.next(); // not
        tokens.next(); // exists
        name = tokens.next();
    }
    std::string after = tokens.next();
    if (after == ".") {
        name = tokens.next();
    }
    result.name = name;
    return result;
}

bool catalogueShaped(SQLite::Database& db)
{
    // The statements, not the type and name columns: SQLite builds each object from its statement alone.
    std::vector<std::string> tables;
    bool books = false;
    SQLite::Statement schema(db, "SELECT sql FROM main.sqlite_master WHERE sql IS NOT NULL");
    while (schema.executeStep()) {
        const Declared object = declared(schema.getColumn(0).getString());
        const std::string name = lowered(object.name);
        const bool catalogue = isCatalogueTable(name);
        if (!catalogue && name.compare(0, ownPrefix.size(), ownPrefix) != 0)
            continue;
        if (object.kind == "view" || object.kind == "virtual")
            return false;
        if (object.kind == "table" && catalogue) {
            tables.push_back(object.name);
            books = books || name == "livres";
        }
    }
    if (!books)
        return false;
    for (const std::string& table : tables) {
        if (writeRunsFunctions(db, table))
            return false;
    }
    return true;
}

} // namespace SchemaGuard
