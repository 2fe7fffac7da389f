/*
 * Runs the catalogue's SQL statements and turns their results into lists, search results and the
 * texts shown for a book, author, publisher or category. Small templates carry the common work:
 * readRows and recordRows collect lists, lookUp reads one record, and readMainList handles the
 * large lists. Failures are caught here and come back as nullopt or as empty fields, so that
 * callers can tell a failed reading from an empty result where the return type allows it. The
 * connection is asked of the base at each call and may be null. The views are put together from
 * several independent lookups, so one that fails leaves the others' fields filled.
 */
#include "catalogue/CatalogueQueries.h"

#include "catalogue/Dates.h"
#include "catalogue/References.h"
#include "store/CatalogueBase.h"
#include "store/Sql.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>
#include <algorithm>
#include <compare>
#include <map>
#include <memory>
#include <new>
#include <string>

namespace {

// For statements without parameters, so that readRows needs no separate form for them.
void bindNothing(SQLite::Statement&) {}

auto bindId(qint64 id)
{
    return [id](SQLite::Statement& query) { query.bind(1, static_cast<int64_t>(id)); };
}

auto bindPrefix(const QString& text)
{
    // The text becomes a prefix pattern: "Mar" is bound as "Mar%", and an empty text as "%". The
    // closure owns the converted bytes, which therefore outlive the binding.
    return [pattern = sql::utf8(text + u'%')](SQLite::Statement& query) { query.bind(1, pattern); };
}

// Rows of (id, text).
void idAndText(SQLite::Statement& query, RecordRows& rows)
{
    rows.appendUtf8(sql::integer(query, 0), sql::utf8View(query, 1));
}

// Rows of (id, a, b) shown as "a b".
void idAndTwoTexts(SQLite::Statement& query, RecordRows& rows)
{
    rows.appendUtf8(sql::integer(query, 0), sql::utf8View(query, 1), sql::utf8View(query, 2));
}

// One row per result row, in result order; nullopt when there is no connection or the statement fails.
template <typename Bind, typename Read>
std::optional<RecordRows> readRows(SQLite::Database* db, const char* statement, Bind&& bind, Read&& read)
{
    if (!db)
        return std::nullopt;
    // A failure part of the way through drops the rows already read, so a shortened list is not
    // taken for the whole one.
    try {
        SQLite::Statement query(*db, statement);
        bind(query);
        RecordRows rows;
        while (query.executeStep())
            read(query, rows);
        return rows;
    } catch (const SQLite::Exception&) {
        return std::nullopt;
    }
}

// A text column's UTF-8 bytes, valid until the statement steps again; NULL reads as empty.
std::string_view textOf(sqlite3_stmt* statement, int column)
{
    // The text is asked for before its length: sqlite3_column_text may convert the value, and
    // sqlite3_column_bytes then gives the size of the converted form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string_view();
}

// While a main list is read, whose pages are each read once in order, the connection's page cache is kept small, so
// that the list's pages are not all kept in fresh memory; the cache gets its size back afterwards.
class SmallPageCache
{
public:
    explicit SmallPageCache(SQLite::Database& db) : m_db(db.getHandle())
    {
        // The old size is read first. When it cannot be read, m_pages stays empty and neither the
        // constructor nor the destructor touches the cache. A negative cache_size counts KiB, so
        // -2048 allows 2 MiB whatever the page size.
        m_pages = pragmaValue("PRAGMA cache_size");
        if (m_pages)
            sqlite3_exec(m_db, "PRAGMA cache_size = -2048", nullptr, nullptr, nullptr);
    }
    // The value goes back in the form it was read, whether a positive number of pages or a
    // negative number of KiB. It runs on each way out of readMainList, failures included.
    ~SmallPageCache()
    {
        if (m_pages)
            sqlite3_exec(m_db, ("PRAGMA cache_size = " + std::to_string(*m_pages)).c_str(), nullptr, nullptr, nullptr);
    }
    // A copy would set the cache size back a second time, possibly during another reading.
    SmallPageCache(const SmallPageCache&) = delete;
    SmallPageCache& operator=(const SmallPageCache&) = delete;

private:
    std::optional<long long> pragmaValue(const char* pragma) const
    {
        sqlite3_stmt* query = nullptr;
        std::optional<long long> value;
        if (sqlite3_prepare_v2(m_db, pragma, -1, &query, nullptr) == SQLITE_OK && query &&
            sqlite3_step(query) == SQLITE_ROW)
            value = sqlite3_column_int64(query, 0);
        // Finalizing is needed whether or not a row came back, and does nothing on a null
        // statement.
        sqlite3_finalize(query);
        return value;
    }

    sqlite3* m_db;
    std::optional<long long> m_pages;
};

// Rows and text bytes to reserve for a first reading of table's list, so that its buffers are not copied as they
// grow (on a first touch every page costs): the table's highest id bounds its rows, a generous average length its
// text; what is reserved and never filled is never touched. Bounded by the file, whose bytes hold every row.
std::pair<size_t, qsizetype> firstReadingSize(SQLite::Database& db, const char* table)
{
    // With 1000 pages of 4096 bytes the file holds 4,096,000 bytes, which caps the rows at
    // 256,000. A highest id of 50,000 gives 50,000 rows and 2,000,000 text bytes; a highest id of
    // 5,000,000 gives 256,000 rows, and the text is capped at the file's 4,096,000 bytes.
    constexpr long long averageTextBytes = 40;
    try {
        const long long fileBytes = db.execAndGet("PRAGMA page_count").getInt64() *
                                    db.execAndGet("PRAGMA page_size").getInt64();
        // On an empty table max(rowid) is NULL, which reads as 0, so nothing is reserved. The
        // clamp does the same for negative ids.
        const long long highest =
            db.execAndGet(std::string("SELECT max(rowid) FROM ") + table).getInt64();
        const long long rows = std::clamp<long long>(highest, 0, fileBytes / 16);
        return {static_cast<size_t>(rows), static_cast<qsizetype>(std::min(rows * averageTextBytes, fileBytes))};
    } catch (const SQLite::Exception&) {
        // The sizes are only a hint: without them the list is still read, and its buffers grow on
        // the way.
        return {0, 0};
    }
}

// A main list of (id, text) or (id, a, b) shown as "a b", as readRows reads it. These lists reach a million rows:
// they are stepped through SQLite's own interface, without a column object per value.
std::optional<RecordRows> readMainList(SQLite::Database& db, const char* statement, const char* table,
                                       bool twoTexts, const RecordRows* like)
{
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db.getHandle(), statement, -1, &query, nullptr) != SQLITE_OK || !query) {
        sqlite3_finalize(query);
        return std::nullopt;
    }
    // From here on the statement is finalized on every return, and also when an append throws.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalizer(query, sqlite3_finalize);
    const SmallPageCache smallCache(db);
    RecordRows rows;
    if (like && !like->empty()) {
        // An earlier reading of the same list gives better sizes than the estimate, with about
        // 1/64 to spare for records added since. 6400 rows and 256,000 text bytes reserve 6516
        // rows and 261,024 bytes.
        rows.reserve(like->size() + like->size() / 64 + 16, like->textBytes() + like->textBytes() / 64 + 1024);
    } else {
        const auto [reservedRows, reservedText] = firstReadingSize(db, table);
        try {
            rows.reserve(reservedRows, reservedText);
        } catch (const std::bad_alloc&) {
            // Too much to set aside at once: the rows grow as they are read.
        }
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(query)) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(query, 0);
        if (twoTexts)
            rows.appendUtf8(id, textOf(query, 1), textOf(query, 2));
        else
            rows.appendUtf8(id, textOf(query, 1));
    }
    // The loop ends on an error as well as at the end of the result. Only SQLITE_DONE means the
    // list is complete; an interrupted reading, such as one stopped by BookListPrefetch's progress
    // handler, gives nullopt here.
    if (step != SQLITE_DONE)
        return std::nullopt;
    return rows;
}

// The rows of a record's list; no record has an id of 0 or less, so none is looked for.
template <typename Read>
std::optional<RecordRows> recordRows(SQLite::Database* db, const char* statement, qint64 id, Read&& read)
{
    // This is an empty list rather than nullopt, even without a connection: nothing failed, there
    // was simply nothing to look for.
    if (id <= 0)
        return RecordRows{};
    return readRows(db, statement, bindId(id), std::forward<Read>(read));
}

// Runs a lookup by id and calls read on its first row, if any.
// nullopt when there is no connection or the statement fails, else whether a row was found. An id of 0 or
// less finds nothing without running the statement.
template <typename Read> std::optional<bool> lookUp(SQLite::Database* db, const char* statement, qint64 id, Read&& read)
{
    // The connection is tested before the id, so without one even an id of 0 gives nullopt.
    // author() and publisher() rely on the difference between nullopt and false.
    if (!db)
        return std::nullopt;
    if (id <= 0)
        return false;
    try {
        SQLite::Statement query(*db, statement);
        query.bind(1, static_cast<int64_t>(id));
        if (!query.executeStep())
            return false;
        read(query);
        return true;
    } catch (const SQLite::Exception&) {
        return std::nullopt;
    }
}

// A value of the column a list is ordered by, compared as SQLite's ORDER BY does in BINARY collation:
// NULL first, then numbers by value, then texts, then blobs, each by their bytes.
struct OrderValue {
    int rank = 0; // 0 NULL, 1 number, 2 text, 3 blob
    bool isInteger = false;
    qint64 integer = 0;
    double real = 0;
    std::string bytes;

    // Copies the value out of the column, because sortedPosition resets its statement for the next
    // record while earlier values are still being compared.
    static OrderValue of(const SQLite::Column& column)
    {
        OrderValue value;
        if (column.isInteger()) {
            value.rank = 1;
            value.isInteger = true;
            value.integer = column.getInt64();
        } else if (column.isFloat()) {
            value.rank = 1;
            value.real = column.getDouble();
        } else if (column.isText() || column.isBlob()) {
            value.rank = column.isText() ? 2 : 3;
            const char* data = static_cast<const char*>(column.getBlob());
            // SQLite may give a null pointer for a value of no bytes, hence the empty literal in
            // its place.
            value.bytes.assign(data ? data : "", static_cast<size_t>(column.getBytes()));
        }
        return value;
    }

    // The ordering is partial because doubles are compared. Two NULLs both have rank 0 and no
    // bytes, so they come out equal and the caller's id comparison decides.
    std::partial_ordering operator<=>(const OrderValue& other) const
    {
        if (rank != other.rank)
            return rank <=> other.rank;
        if (rank == 1) {
            // Two integers are compared as integers, since doubles cannot tell all large ones
            // apart: 9007199254740992 and 9007199254740993 become the same double.
            if (isInteger && other.isInteger)
                return integer <=> other.integer;
            const double a = isInteger ? static_cast<double>(integer) : real;
            const double b = other.isInteger ? static_cast<double>(other.integer) : other.real;
            return a <=> b;
        }
        // The comparison is by unsigned bytes, with a prefix before the longer text: "Z" comes
        // before "a", "Ab" before "Abc", and an accented "É" after "z".
        return bytes.compare(other.bytes) <=> 0;
    }
};

// These statements give the id in column 0 and the shown text from column 1 on. sortedPosition
// also takes column 1 as the value its list is ordered by, so that column has to agree with the
// main list's ORDER BY.
const char* entryStatement(CatalogueQueries::MainList list)
{
    switch (list) {
    case CatalogueQueries::MainList::Books: return CatalogueSql::bookEntry;
    case CatalogueQueries::MainList::Authors: return CatalogueSql::authorEntry;
    case CatalogueQueries::MainList::Publishers: return CatalogueSql::publisherEntry;
    }
    return CatalogueSql::bookEntry;
}

} // namespace

CatalogueQueries::CatalogueQueries(CatalogueBase& base) : m_base(base) {}

std::optional<RecordRows> CatalogueQueries::bookList() const
{
    return list(MainList::Books);
}

std::optional<RecordRows> CatalogueQueries::authorList() const
{
    return list(MainList::Authors);
}

std::optional<RecordRows> CatalogueQueries::publisherList() const
{
    return list(MainList::Publishers);
}

std::optional<RecordRows> CatalogueQueries::list(MainList list, const RecordRows* like) const
{
    SQLite::Database* db = m_base.db();
    if (!db)
        return std::nullopt;
    // The parameter named list hides the member functions of that name, so the static one is
    // called with its class name.
    return CatalogueQueries::list(*db, list, like);
}

// Takes any connection, which lets BookListPrefetch read through its own on another thread. The
// rows in like serve only to size the buffers; nothing is copied from them.
std::optional<RecordRows> CatalogueQueries::list(SQLite::Database& db, MainList list, const RecordRows* like)
{
    switch (list) {
    case MainList::Books: return readMainList(db, CatalogueSql::bookList, "livres", false, like);
    case MainList::Authors: return readMainList(db, CatalogueSql::authorList, "auteur", true, like);
    case MainList::Publishers: return readMainList(db, CatalogueSql::publisherList, "editeur", false, like);
    }
    return std::nullopt;
}

// An id that matches nothing gives an empty list, while nullopt means the reading failed. The
// authors' statement has two text columns to join, the others one.
std::optional<RecordRows> CatalogueQueries::entry(MainList list, qint64 id) const
{
    return recordRows(m_base.db(), entryStatement(list), id,
                      list == MainList::Authors ? idAndTwoTexts : idAndText);
}

// Finds the index at which the record belongs in rows, from 0 to rows.size(). The rows must
// already be in the list's order, by value and then by id. Their shown texts are not always the
// value sorted on, so the values are read from the base. When the guess from the texts holds, that
// takes at most three lookups; a plain search of a million rows takes about twenty.
std::optional<size_t> CatalogueQueries::sortedPosition(MainList list, const RecordRows& rows, qint64 id) const
{
    SQLite::Database* db = m_base.db();
    if (!db)
        return std::nullopt;
    try {
        SQLite::Statement query(*db, entryStatement(list));
        const auto orderValue = [&query](qint64 recordId) -> std::optional<OrderValue> {
            // The statement is prepared once and used for every record; SQLite refuses a new
            // binding until a statement that has been stepped is reset.
            query.reset();
            query.bind(1, static_cast<int64_t>(recordId));
            if (!query.executeStep())
                return std::nullopt;
            return OrderValue::of(query.getColumn(1));
        };
        const std::optional<OrderValue> placed = orderValue(id);
        if (!placed)
            return std::nullopt;
        // Whether the row sorts before the record: smaller value, or the same value and a smaller id.
        const auto sortsBefore = [&](size_t row) -> std::optional<bool> {
            const std::optional<OrderValue> value = orderValue(rows.id(row));
            // A row whose record cannot be found means the list no longer matches the base, so no
            // position is given.
            if (!value)
                return std::nullopt;
            const std::partial_ordering order = *value <=> *placed;
            return order < 0 || (order == 0 && rows.id(row) < id);
        };
        // A first guess from the texts the rows show, which begin with the order value when it is a text (an
        // author's first name follows a blank); it stands when its two neighbours confirm it.
        if (placed->rank == 2) {
            const std::string_view key = placed->bytes;
            const auto textBefore = [&](size_t row) {
                std::string_view text = rows.utf8(row);
                // An author's shown text goes on after the value sorted on. For the key "Martin",
                // "Martin Anne" is cut to "Martin" so that the ids decide; uncut, it would sort
                // after the key whatever its id. "Martinez Paul" has no blank after the key's
                // length and is compared whole.
                if (list == MainList::Authors && text.size() > key.size() && text.substr(0, key.size()) == key &&
                    text[key.size()] == ' ')
                    text = text.substr(0, key.size());
                const int order = text.compare(key);
                return order < 0 || (order == 0 && rows.id(row) < id);
            };
            size_t low = 0, high = rows.size();
            while (low < high) {
                const size_t middle = low + (high - low) / 2;
                if (textBefore(middle))
                    low = middle + 1;
                else
                    high = middle;
            }
            // The guess can be wrong, for instance when a family name itself contains a blank, so
            // the values of the rows on both sides are checked in the base. At either end of the
            // list the neighbour that does not exist counts as agreeing.
            const std::optional<bool> previous = low > 0 ? sortsBefore(low - 1) : std::optional<bool>(true);
            const std::optional<bool> next = low < rows.size() ? sortsBefore(low) : std::optional<bool>(false);
            if (!previous || !next)
                return std::nullopt;
            if (*previous && !*next)
                return low;
        }
        // The full search, on values from the base. Rows before low sort before the record, and
        // rows from high on do not. Placing id 8 among ids 4, 7 and 9 of equal value tests 7, then
        // 9, and gives index 2.
        size_t low = 0, high = rows.size();
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            const std::optional<bool> before = sortsBefore(middle);
            if (!before)
                return std::nullopt;
            if (*before)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    } catch (const SQLite::Exception&) {
        return std::nullopt;
    }
}

std::optional<RecordRows> CatalogueQueries::storageList() const
{
    return readRows(m_base.db(), CatalogueSql::storageList, bindNothing, idAndText);
}

std::optional<std::vector<CategoryNode>> CatalogueQueries::categoryTree() const
{
    SQLite::Database* db = m_base.db();
    if (!db)
        return std::nullopt;
    std::vector<CategoryNode> tree;
    // Maps a category's id to its index in tree. An index stays right while the vector grows,
    // where a pointer to a node could be left dangling.
    std::map<qint64, size_t> nodeOfCategory;
    try {
        SQLite::Statement query(*db, CatalogueSql::categories);
        while (query.executeStep()) {
            const qint64 idc = sql::integer(query, 0);
            // The size is taken before the node is added, so it is that node's index: the first
            // category gets 0, the second 1.
            nodeOfCategory.emplace(idc, tree.size());
            tree.push_back({idc, QString::number(idc) + QStringLiteral(": ") + sql::text(query, 1), {}});
        }
    } catch (const SQLite::Exception&) {
        return std::nullopt;
    }
    try {
        SQLite::Statement query(*db, CatalogueSql::categorySubCategories);
        while (query.executeStep()) {
            const auto node = nodeOfCategory.find(sql::integer(query, 0));
            // A sub-category whose category was not read has no node to hang from and is left out.
            if (node == nodeOfCategory.end())
                continue;
            tree[node->second].subCategories.push_back(
                {sql::integer(query, 1), sql::text(query, 2) + QStringLiteral(": ") + sql::text(query, 3)});
        }
    } catch (const SQLite::Exception&) {
        // The categories are still worth showing without their sub-categories. What was attached
        // before the failure is removed, so that no category shows only some of its own.
        for (CategoryNode& node : tree)
            node.subCategories.clear();
    }
    return tree;
}

CatalogueCounts CatalogueQueries::counts() const
{
    // The values are given by position, so their order has to follow the members of
    // CatalogueCounts.
    return {m_base.scalar(CatalogueSql::countBooks), m_base.scalar(CatalogueSql::countAuthors),
            m_base.scalar(CatalogueSql::countPublishers), m_base.scalar(CatalogueSql::countCategories)};
}

std::optional<RecordRows> CatalogueQueries::subCategories(qint64 categoryId) const
{
    // This goes through readRows and not recordRows, so a category id of 0 or less is looked for
    // like any other.
    return readRows(m_base.db(), CatalogueSql::subCategories, bindId(categoryId),
                    [](SQLite::Statement& query, RecordRows& rows) {
                        rows.append(sql::integer(query, 0),
                                    sql::text(query, 1) + QStringLiteral(": ") + sql::text(query, 2));
                    });
}

std::optional<RecordRows> CatalogueQueries::titleSearch(const QString& text) const
{
    return readRows(m_base.db(), CatalogueSql::titleSearch, bindPrefix(text), idAndText);
}

std::optional<RecordRows> CatalogueQueries::authorSearch(const QString& text) const
{
    return readRows(m_base.db(), CatalogueSql::authorSearch, bindPrefix(text), idAndTwoTexts);
}

std::optional<RecordRows> CatalogueQueries::publisherSearch(const QString& text) const
{
    return readRows(m_base.db(), CatalogueSql::publisherSearch, bindPrefix(text), idAndText);
}

std::optional<BookView> CatalogueQueries::bookLinks(qint64 id) const
{
    BookView view;
    const auto found = lookUp(m_base.db(), CatalogueSql::bookIds, id, [&](SQLite::Statement& query) {
        view.authorId = sql::integer(query, 0);
        view.publisherId = sql::integer(query, 1);
        view.coAuthorId = sql::integer(query, 2);
        view.storageId = sql::integer(query, 3);
    });
    // A book that is not found and a lookup that fails both end as nullopt here; the caller cannot
    // tell them apart.
    if (!found.value_or(false))
        return std::nullopt;
    return view;
}

// Gives a view in every case. Each part comes from its own lookup, so a missing row or a failed
// statement leaves only that part empty, with its fixed label where it has one.
BookView CatalogueQueries::book(qint64 id) const
{
    SQLite::Database* db = m_base.db();
    BookView view;

    // The links are read by a statement of their own, so the view has its ids even when the joined
    // row below cannot be read.
    lookUp(db, CatalogueSql::bookIds, id, [&](SQLite::Statement& query) {
        view.authorId = sql::integer(query, 0);
        view.publisherId = sql::integer(query, 1);
        view.coAuthorId = sql::integer(query, 2);
        view.storageId = sql::integer(query, 3);
    });

    // Columns of the joined row; they stay empty or 0 when the join fails or finds nothing.
    QString sortie, isbn, type, langue, nomcate, nomsouscat;
    // The ids start at 0 so that, when the joined row is missing, the name lookups below find
    // nothing without running a statement.
    qint64 subCategory = 0, rank = 0, authorId = 0, publisherId = 0, coAuthorId = 0, storageId = 0;
    bool found = false;
    lookUp(db, CatalogueSql::book, id, [&](SQLite::Statement& query) {
        found = true;
        view.title = sql::text(query, 0);
        sortie = sql::text(query, 1);
        view.summary = sql::text(query, 2);
        view.notes = sql::text(query, 3);
        isbn = sql::text(query, 4);
        type = sql::text(query, 5);
        langue = sql::text(query, 6);
        subCategory = sql::integer(query, 7);
        rank = sql::integer(query, 8);
        authorId = sql::integer(query, 9);
        publisherId = sql::integer(query, 10);
        coAuthorId = sql::integer(query, 11);
        storageId = sql::integer(query, 12);
        nomcate = sql::text(query, 13);
        nomsouscat = sql::text(query, 14);
        view.cover = sql::bytes(query, 15);
    });
    view.release = QStringLiteral("Sortie en ") + sortie;
    view.isbn = QStringLiteral("Isbn: ") + isbn;
    view.type = QStringLiteral("Type: ") + type;
    view.language = QStringLiteral("langue: ") + langue;
    // A book that is not found has no reference to show.
    if (found)
        view.reference =
            References::displayForm(subCategory, rank) + QStringLiteral(": ") + nomcate + u'/' + nomsouscat;

    QString prenom, nom;
    const auto readName = [&](SQLite::Statement& query) {
        prenom = sql::text(query, 0);
        nom = sql::text(query, 1);
    };
    // Both people are read into the same two strings. The author's line is therefore built before
    // the co-author's lookup overwrites them, and " et " is added only when that lookup found a
    // row.
    lookUp(db, CatalogueSql::personName, authorId, readName);
    view.authorLine = QStringLiteral("par ") + prenom + u' ' + nom;
    if (lookUp(db, CatalogueSql::personName, coAuthorId, readName).value_or(false))
        view.authorLine += QStringLiteral(" et ") + prenom + u' ' + nom;

    QString nomediteur;
    lookUp(db, CatalogueSql::publisherName, publisherId,
           [&](SQLite::Statement& query) { nomediteur = sql::text(query, 0); });
    view.publisherLine = QStringLiteral("Edition: ") + nomediteur;

    lookUp(db, CatalogueSql::storageName, storageId,
           [&](SQLite::Statement& query) { view.storage = sql::text(query, 0); });

    readLoanState(id, view);
    return view;
}

BookView CatalogueQueries::bookLoan(qint64 id) const
{
    BookView view;
    readLoanState(id, view);
    return view;
}

// Fills only the loan fields. With no open loan, loanId is set to 0 and the rest of the view is
// left as it was. bookLoan() uses this alone, to get the loan without reading the whole book
// again.
void CatalogueQueries::readLoanState(qint64 id, BookView& view) const
{
    view.loanId = openLoan(id);
    if (view.loanId > 0) {
        // The loan's details are a second lookup. Should it fail, the book still counts as lent,
        // with an empty borrower and a default date.
        const LoanRecord record = loan(view.loanId).value_or(LoanRecord{});
        view.lent = true;
        view.borrower = record.borrower;
        view.loanDate = record.loanDate;
        // longForm works from a date's text, as it does for an author's dates, so the stored
        // integer first goes through shortForm.
        view.loanBanner = QStringLiteral("Ce livre est actuellement prêté à ") + record.borrower +
                          QStringLiteral(" depuis le ") + Dates::longForm(Dates::shortForm(record.loanDate));
    }
}

qint64 CatalogueQueries::openLoan(qint64 bookId) const
{
    qint64 loanId = 0;
    lookUp(m_base.db(), CatalogueSql::openLoan, bookId,
           [&](SQLite::Statement& query) { loanId = sql::integer(query, 0); });
    // 0 stands for no open loan, and also for a lookup that failed. Negative ids become 0 too, so
    // callers need only test for more than 0.
    return loanId > 0 ? loanId : 0;
}

std::optional<LoanRecord> CatalogueQueries::loan(qint64 loanId) const
{
    LoanRecord record;
    const auto found = lookUp(m_base.db(), CatalogueSql::loan, loanId, [&](SQLite::Statement& query) {
        record.borrower = sql::text(query, 0);
        record.loanDate = sql::integer(query, 1);
    });
    if (!found.value_or(false))
        return std::nullopt;
    return record;
}

std::optional<AuthorView> CatalogueQueries::author(qint64 id) const
{
    SQLite::Database* db = m_base.db();
    QString prenom, nom, naissance, mort, lieu, nationalite;
    AuthorView view;
    const auto ran = lookUp(db, CatalogueSql::author, id, [&](SQLite::Statement& query) {
        prenom = sql::text(query, 0);
        nom = sql::text(query, 1);
        naissance = sql::text(query, 2);
        mort = sql::text(query, 3);
        view.notes = sql::text(query, 4);
        view.biography = sql::text(query, 5);
        lieu = sql::text(query, 6);
        nationalite = sql::text(query, 7);
        view.portrait = sql::bytes(query, 8);
    });
    // This tests whether the lookup could run, not whether it found a row. An unknown id still
    // gives a view, with labels and empty texts; only a missing connection or a failed statement
    // gives nullopt.
    if (!ran)
        return std::nullopt;
    view.name = prenom + u' ' + nom;
    view.lifeDates = u'(' + Dates::longForm(naissance) + u'-' + Dates::longForm(mort) + u')';
    view.birthplace = QStringLiteral("Né(e) à ") + lieu;
    view.nationality = QStringLiteral("Nationalité: ") + nationalite;
    // A failed reading of the books shows as an empty list and does not discard the author's
    // details.
    view.books = recordRows(db, CatalogueSql::authorBooks, id, idAndText).value_or(RecordRows{});
    return view;
}

PublisherView CatalogueQueries::publisher(qint64 id) const
{
    SQLite::Database* db = m_base.db();
    PublisherView view;
    PublisherDetails details;
    QString annefondation, fondateur, pays;
    const auto ran = lookUp(db, CatalogueSql::publisher, id, [&](SQLite::Statement& query) {
        details.name = sql::text(query, 0);
        details.address1 = sql::text(query, 1);
        details.address2 = sql::text(query, 2);
        details.postcode = sql::text(query, 3);
        details.town = sql::text(query, 4);
        annefondation = sql::text(query, 5);
        fondateur = sql::text(query, 6);
        pays = sql::text(query, 7);
        details.notes = sql::text(query, 8);
    });
    // As in author(), a lookup that ran without finding a row still sets the details. When it
    // could not run they stay unset, and the two lists below are read all the same.
    if (ran) {
        details.founded = QStringLiteral("fondée en:") + annefondation;
        details.founder = QStringLiteral("par:") + fondateur;
        details.country = QStringLiteral("Pays: ") + pays;
        view.details = details;
    }
    view.books = recordRows(db, CatalogueSql::publisherBooks, id, idAndText).value_or(RecordRows{});
    view.authors = recordRows(db, CatalogueSql::publisherAuthors, id, idAndTwoTexts).value_or(RecordRows{});
    return view;
}

// Categories and sub-categories share one id range, split at lastCategoryId, which itself is still
// a category. When the caller has both full lists, one statement reads the books with their links,
// and the authors and publishers are picked out of those lists. Otherwise three statements read
// the three lists.
ClassificationView CatalogueQueries::classification(qint64 id, const RecordRows* allAuthors,
                                                     const RecordRows* allPublishers) const
{
    SQLite::Database* db = m_base.db();
    const bool isCategory = id <= lastCategoryId;
    ClassificationView view;
    ClassificationHeading heading;
    std::optional<bool> ran;
    if (isCategory) {
        ran = lookUp(db, CatalogueSql::categoryHeading, id,
                     [&](SQLite::Statement& query) { heading.title = sql::text(query, 0); });
        heading.subtitle = QStringLiteral("Toutes les sous-catégories");
    } else {
        ran = lookUp(db, CatalogueSql::subCategoryHeading, id, [&](SQLite::Statement& query) {
            heading.title = sql::text(query, 0);
            heading.subtitle = sql::text(query, 1);
        });
    }
    // The heading is set once the lookup ran, even without a row: an unknown category has an empty
    // title but keeps its fixed subtitle.
    if (ran)
        view.heading = heading;
    if (allAuthors && allPublishers) {
        std::vector<qint64> people, publishers;
        // Each row holds the book's id and title, then two links to people in columns 2 and 3, and
        // the publisher in column 4. An id is added once for each book that names it, so repeats
        // reach only() as they are.
        const auto readBook = [&](SQLite::Statement& query, RecordRows& rows) {
            idAndText(query, rows);
            for (int column : {2, 3}) {
                // A NULL link names nobody, and must not be collected as if it were an id.
                if (!query.getColumn(column).isNull())
                    people.push_back(sql::integer(query, column));
            }
            if (!query.getColumn(4).isNull())
                publishers.push_back(sql::integer(query, 4));
        };
        view.books = recordRows(db, isCategory ? CatalogueSql::categoryBookLinks : CatalogueSql::subCategoryBookLinks,
                                id, readBook);
        // Without the books the collected ids may be incomplete, so no authors or publishers are
        // derived from them.
        if (view.books) {
            view.authors = allAuthors->only(std::move(people));
            view.publishers = allPublishers->only(std::move(publishers));
        }
        return view;
    }
    // Here each list is read by its own statement and can fail without the other two.
    view.books =
        recordRows(db, isCategory ? CatalogueSql::categoryBooks : CatalogueSql::subCategoryBooks, id, idAndText);
    view.authors = recordRows(db, isCategory ? CatalogueSql::categoryAuthors : CatalogueSql::subCategoryAuthors, id,
                              idAndTwoTexts);
    view.publishers = recordRows(db, isCategory ? CatalogueSql::categoryPublishers : CatalogueSql::subCategoryPublishers,
                                 id, idAndText);
    return view;
}
