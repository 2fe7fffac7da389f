// bench_browsing [--dir <folder>] [--sizes 1000,10000,100000] [--no-covers] [--extra-indexes] [--runs <n>]
//                [--no-plans]
//
// Times the read side on synthetic catalogues (made in <folder>, default ./bench-data, when missing): medians
// over several runs, warm file cache. The first table times each operation in these columns:
//   SELECT *    the plain SELECT * statements that read whole rows, rows stepped and columns fetched
//   floor       the statements of CatalogueSql, rows stepped and their columns fetched, nothing converted
//   queries     CatalogueQueries, returning the plain values
//   models      the values put into RecordListModel (lists only)
// The second table times the window code: Browser over the main and entry windows, the main window shown
// (offscreen platform unless QT_QPA_PLATFORM names another), each operation followed by the events it posted
// and an immediate paint of the current tab. Beside it, the floor of every statement that operation runs, timed in
// turns with it run by run.
// --extra-indexes adds BINARY indexes on the sorted name columns (not made by CatalogueBase) to weigh them.
// Each size runs in a process of its own; the query plans follow the last one unless --no-plans.

#include "BenchSupport.h"
#include "BenchTiming.h"
#include "SyntheticCatalogue.h"
#include "catalogue/CatalogueQueries.h"
#include "catalogue/MainListsReader.h"
#include "catalogue/RecordListModel.h"
#include "shell/Browser.h"
#include "shell/EntryWindow.h"
#include "shell/MainWindow.h"
#include "kit/Resources.h"
#include "store/CatalogueBase.h"
#include "store/DataVersionWatcher.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <array>
#include <future>
#include <memory>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace {

using BenchTiming::Action;
using BenchTiming::alternatedMediansMs;
using BenchTiming::medianMs;
using Binder = std::function<void(SQLite::Statement&)>;

// One timed operation; an empty Action leaves its column blank.
struct Step {
    // The runs value is the step's own count of timed runs and applies unless --runs gives a
    // positive number. The four actions are filled by position in steps(), in the order SELECT *,
    // floor, queries, models, so a new field must not go between them.
    QString name;
    int runs = 9;
    Action asWritten;
    Action floor;
    Action queries;
    Action models;
};

// Ties a heading to the Step member that fills it, through a pointer to member. The table loop
// reads the action with step.*column.action and prints a dash when it is empty.
struct Column {
    const char* title;
    Action Step::*action;
};

// Both the heading line and the cells of each row loop over this array, so an entry added here
// extends both together and they cannot drift apart.
const Column columns[] = {
    {"SELECT *", &Step::asWritten},
    {"floor", &Step::floor},
    {"queries", &Step::queries},
    {"models", &Step::models},
};

// The catalogue file outlives the process, so these indexes are still there on the next start; IF
// NOT EXISTS lets the flag be given again on the same file. This array must keep the same length
// as dropExtraIndexes: run() picks one of the two with a conditional expression inside a
// range-for, which compiles only when both have the same array type.
const char* const extraIndexes[] = {
    "CREATE INDEX IF NOT EXISTS bench_livres_titre ON livres(titre)",
    "CREATE INDEX IF NOT EXISTS bench_auteur_nom ON auteur(nom)",
    "CREATE INDEX IF NOT EXISTS bench_editeur_nom ON editeur(nomediteur)",
};
// Executed when --extra-indexes is absent, so that a plain run on a file indexed by an earlier run
// measures the plain catalogue again. An index added above needs its DROP here.
const char* const dropExtraIndexes[] = {
    "DROP INDEX IF EXISTS bench_livres_titre",
    "DROP INDEX IF EXISTS bench_auteur_nom",
    "DROP INDEX IF EXISTS bench_editeur_nom",
};

// The plain SELECT * statements that read whole rows; ids are bound.
namespace asWritten {
// The readers of these statements take columns by number, so they depend on the column order of
// the tables. checkSameRows finds the id of livres at 7, of auteur at 5 and of editeur at 6.
const char* const books = "SELECT * FROM livres Order by titre";
const char* const authors = "SELECT * FROM auteur Order by nom";
const char* const publishers = "SELECT * FROM editeur Order by nomediteur";
const char* const storage = "SELECT * FROM rangement order by nom";
const char* const categories = "SELECT * FROM categories order by idc";
// Runs once per category, with the idc values that the categories statement has just given. The
// number of statements in a refresh written this way therefore grows with the number of
// categories.
const char* const subCategories = "SELECT * FROM souscategorie WHERE refmere=? Order by refdanscat";
const char* const titleSearch = "SELECT * FROM livres WHERE titre LIKE ? Order by titre";
// Both joins are inner, so a book whose category or sub-category has no matching row gives no row
// here. The show book step then keeps its linked ids at 0.
const char* const book = "SELECT * FROM livres Inner Join Categories on categories.idc=livres.Categorie inner join "
                         "souscategorie on souscategorie.idsc=livres.souscategorie  WHERE id=?";
const char* const author = "SELECT * FROM auteur WHERE id=?";
const char* const publisher = "SELECT * FROM editeur WHERE id=?";
const char* const bookAgain = "SELECT * FROM livres WHERE id=?";
const char* const storagePlace = "Select * FROM rangement WHERE id=?";
const char* const openLoan = "SELECT * FROM pret WHERE pretidlivre=? AND pretdateB isnull";
const char* const loan = "select * from pret where pretref=?";
// ?1 stands twice for the same parameter, so the single value set by bindId covers both the author
// and the co-author.
const char* const authorBooks = "SELECT * FROM livres WHERE auteur=?1 Or coauteur=?1 order by titre";
const char* const publisherBooks = "SELECT * FROM livres WHERE edition=? order by titre";
// The join gives one row per matching book, and the grouping folds them into one row per author.
// The columns of auteur come first in the joined row, so the author's id keeps the position it has
// in a plain SELECT * FROM auteur.
const char* const publisherAuthors = "SELECT * FROM auteur INNER JOIN livres ON auteur.id = livres.auteur Or "
                                     "auteur.id = livres.coauteur WHERE livres.edition=? group by auteur.id "
                                     "Order by auteur.nom";
const char* const category = "SELECT * FROM categories WHERE idc=?";
const char* const categoryBooks = "Select * From livres Where categorie=? Order by titre";
const char* const categoryAuthors = "SELECT  * FROM auteur INNER JOIN livres  ON auteur.id = livres.auteur Or "
                                    "auteur.id = livres.coauteur WHERE livres.categorie =? group by auteur.id "
                                    "Order by auteur.nom";
const char* const categoryPublishers = "SELECT  * FROM editeur INNER JOIN livres  ON editeur.id = livres.edition "
                                       "WHERE livres.categorie =? group by editeur.id Order by editeur.nomediteur";
const char* const counts[] = {"Select count(*) from livres", "Select count(*) from auteur",
                              "Select count(*) from editeur", "Select count(*) from categories"};
} // namespace asWritten

// The cast picks the int64_t overload of bind exactly. Where int64_t is long, qint64 (long long)
// is a different type of the same width and the call would be ambiguous without it.
Binder bindId(qint64 id)
{
    return [id](SQLite::Statement& query) { query.bind(1, static_cast<int64_t>(id)); };
}

Binder bindText(const std::string& text)
{
    // The lambda keeps its own copy of the text, so the Binder stays usable after the caller's
    // string is gone.
    return [text](SQLite::Statement& query) { query.bind(1, text); };
}

// Prepares the statement, binds, steps every row and fetches each column from SQLite as it stands
// (an integer, or the bytes of a text or blob), with nothing converted or kept: what the statement itself costs.
void stepRows(SQLite::Database& db, const char* statement, const Binder& bind = {})
{
    SQLite::Statement query(db, statement);
    if (bind)
        bind(query);
    // Read once, before stepping, because the number of result columns belongs to the statement
    // and not to the row.
    const int columns = query.getColumnCount();
    // Writes to a volatile must be carried out, so the compiler cannot drop the column reads whose
    // sum nobody uses.
    volatile qint64 sink = 0;
    while (query.executeStep()) {
        // The type test picks a getter that matches the stored type, so SQLite converts nothing.
        // For an empty text, byte 0 is the terminator and adds 0. NULL and floating-point values
        // match none of the branches and add nothing.
        for (int i = 0; i < columns; ++i) {
            const SQLite::Column column = query.getColumn(i);
            if (column.isInteger())
                sink = sink + column.getInt64();
            else if (column.isText())
                sink = sink + column.getText()[0] + column.getBytes();
            else if (column.isBlob())
                sink = sink + (column.getBlob() != nullptr) + column.getBytes();
        }
    }
}

// First column of the first row as an integer (0 when none): the ids the main window chains on.
qint64 firstInteger(SQLite::Database& db, const char* statement, const Binder& bind, int column)
{
    // The column is counted from 0. At most one row is stepped, and a NULL in it also comes back
    // as 0, which callers treat as no record.
    SQLite::Statement query(db, statement);
    bind(query);
    return query.executeStep() ? query.getColumn(column).getInt64() : 0;
}

// The statements of CatalogueSql that each operation runs, rows stepped and columns fetched.
namespace floorOf {

// Ten statements, one run of each and no bound value. The sub-categories come from a single
// statement here, where the SELECT * column asks for them category by category.
void refreshAllLists(SQLite::Database& db)
{
    for (const char* statement :
         {CatalogueSql::bookList, CatalogueSql::authorList, CatalogueSql::publisherList, CatalogueSql::storageList,
          CatalogueSql::categories, CatalogueSql::categorySubCategories, CatalogueSql::countBooks,
          CatalogueSql::countAuthors, CatalogueSql::countPublishers, CatalogueSql::countCategories})
        stepRows(db, statement);
}

void titleSearch(SQLite::Database& db, const std::string& pattern)
{
    stepRows(db, CatalogueSql::titleSearch, bindText(pattern));
}

// Hands the ids found by book() to the window floor, which goes on to time the publisher and the
// author of the same book. Both stay 0 when the book has no row.
struct BookLinks {
    qint64 author = 0;
    qint64 publisher = 0;
};

// Runs the statements in a chain: the book row gives the ids for the name lookups, and the open
// loan gives the id for the loan itself. Returning two of the ids spares the caller a second read
// of the book, which would add to the floor.
BookLinks book(SQLite::Database& db, qint64 id)
{
    stepRows(db, CatalogueSql::bookIds, bindId(id));
    qint64 authorId = 0, coAuthorId = 0, publisherId = 0, storageId = 0;
    {
        SQLite::Statement query(db, CatalogueSql::book);
        query.bind(1, static_cast<int64_t>(id));
        if (query.executeStep()) {
            // These positions follow the select list of CatalogueSql::book: author 9, publisher
            // 10, co-author 11, storage 12. The co-author comes after the publisher, so a change
            // to that list must be carried over here.
            authorId = query.getColumn(9).getInt64();
            publisherId = query.getColumn(10).getInt64();
            coAuthorId = query.getColumn(11).getInt64();
            storageId = query.getColumn(12).getInt64();
        }
    }
    // The four name lookups run even for an id of 0, so a book without a co-author costs the same
    // number of statements as one that has one.
    stepRows(db, CatalogueSql::personName, bindId(authorId));
    stepRows(db, CatalogueSql::personName, bindId(coAuthorId));
    stepRows(db, CatalogueSql::publisherName, bindId(publisherId));
    stepRows(db, CatalogueSql::storageName, bindId(storageId));
    // The first open loan counts, and 0 means there is none. A book that is not lent thus costs
    // one statement less.
    const qint64 loanId = firstInteger(db, CatalogueSql::openLoan, bindId(id), 0);
    if (loanId > 0)
        stepRows(db, CatalogueSql::loan, bindId(loanId));
    return {authorId, publisherId};
}

void author(SQLite::Database& db, qint64 id)
{
    stepRows(db, CatalogueSql::author, bindId(id));
    stepRows(db, CatalogueSql::authorBooks, bindId(id));
}

void publisher(SQLite::Database& db, qint64 id)
{
    stepRows(db, CatalogueSql::publisher, bindId(id));
    stepRows(db, CatalogueSql::publisherBooks, bindId(id));
    stepRows(db, CatalogueSql::publisherAuthors, bindId(id));
}

void classification(SQLite::Database& db, qint64 id)
{
    // Categories and sub-categories share one range of ids, split at lastCategoryId, which itself
    // still counts as a category. The steps rely on the values of Picks::category (10 to 39)
    // falling on the lower side and those of Picks::subCategory (1010 and up) on the upper side.
    if (id <= CatalogueQueries::lastCategoryId) {
        stepRows(db, CatalogueSql::categoryHeading, bindId(id));
        stepRows(db, CatalogueSql::categoryBooks, bindId(id));
        stepRows(db, CatalogueSql::categoryAuthors, bindId(id));
        stepRows(db, CatalogueSql::categoryPublishers, bindId(id));
    } else {
        stepRows(db, CatalogueSql::subCategoryHeading, bindId(id));
        stepRows(db, CatalogueSql::subCategoryBooks, bindId(id));
        stepRows(db, CatalogueSql::subCategoryAuthors, bindId(id));
        stepRows(db, CatalogueSql::subCategoryPublishers, bindId(id));
    }
}

// In the window, the people and publishers are taken from the whole lists by the ids of the books.
void classificationOverLists(SQLite::Database& db, qint64 id)
{
    // The same split as in classification(), but with two statements in place of four: the
    // heading, then the links of the books.
    const bool category = id <= CatalogueQueries::lastCategoryId;
    stepRows(db, category ? CatalogueSql::categoryHeading : CatalogueSql::subCategoryHeading, bindId(id));
    stepRows(db, category ? CatalogueSql::categoryBookLinks : CatalogueSql::subCategoryBookLinks, bindId(id));
}

} // namespace floorOf

// The lists that refresh all lists fills; the category tree stays a vector until it gets a model.
struct ListModels {
    RecordListModel books;
    RecordListModel authors;
    RecordListModel publishers;
    RecordListModel storage;
    RecordListModel categories;
    std::vector<CategoryNode> tree;
};

// Each result is built in full and dropped at once, so the time covers making the plain values and
// freeing them, with no model involved.
void refreshAllLists(const CatalogueQueries& queries)
{
    (void)queries.bookList();
    (void)queries.authorList();
    (void)queries.publisherList();
    (void)queries.storageList();
    (void)queries.categoryTree();
    (void)queries.counts();
}

void refreshAllListsIntoModels(const CatalogueQueries& queries, ListModels& models)
{
    // A query that returns nothing empties the model instead of leaving the rows of the run before
    // in it. The same holds for the other lists and the tree.
    models.books.setRows(queries.bookList().value_or(RecordRows{}));
    models.authors.setRows(queries.authorList().value_or(RecordRows{}));
    models.publishers.setRows(queries.publisherList().value_or(RecordRows{}));
    models.storage.setRows(queries.storageList().value_or(RecordRows{}));
    models.tree = queries.categoryTree().value_or(std::vector<CategoryNode>{});
    // The categories model is a flat copy of the top level of the tree, made from the tree already
    // read. No second query runs, so the gap between this column and the queries column is the
    // work of filling models.
    std::vector<RecordRow> categories;
    for (const CategoryNode& node : models.tree)
        categories.push_back({node.idc, node.text});
    models.categories.setRows(std::move(categories));
    (void)queries.counts();
}

// The counts double as the highest ids: Picks draws ids from 1 up to them, and checkSameRows uses
// the author count as an id.
struct Catalogue {
    int books = 0;
    int authors = 0;
    int publishers = 0;
};

// The records shown by run number run, the same in every column.
struct Picks {
    // The seed is fixed and std::mt19937 gives the same sequence with every standard library, so
    // two program runs show the same records and their times can be compared. Taking a remainder
    // keeps that property, which uniform_int_distribution does not promise. The book count must be
    // above 0, since it is the divisor; run() skips other sizes.
    explicit Picks(const Catalogue& catalogue) : size(catalogue)
    {
        std::mt19937 random(1);
        // Counts the multiples of five in the catalogue. With 1000 books it is 200, so the covered
        // picks lie between 5 and 1000.
        const unsigned fifths = static_cast<unsigned>(std::max(1, size.books / 5));
        for (int i = 0; i < 64; ++i) {
            books.push_back(1 + static_cast<qint64>(random() % static_cast<unsigned>(size.books)));
            fifthBooks.push_back(5 * (1 + static_cast<qint64>(random() % fifths)));
        }
    }

    // Wraps round after 64 picks, so step counts such as 101 or a large --runs need no check: run
    // 64 shows the book of run 0 again.
    qint64 book(int run) const { return books[static_cast<size_t>(run) % books.size()]; }
    // Every fifth book carries the cover, when the catalogue has covers.
    qint64 coveredBook(int run) const { return fifthBooks[static_cast<size_t>(run) % fifthBooks.size()]; }
    // A prime stride spreads the runs over the ids without a table. With 200 authors, runs 0, 1
    // and 2 give 1, 120 and 39, since 7919 % 200 is 119 and 15838 % 200 is 38. Ids repeat only
    // after the whole range, unless the count is a multiple of 7919. The cast to qint64 comes
    // before the product so that a high run number cannot overflow int.
    qint64 author(int run) const { return 1 + (qint64(run) * 7919) % size.authors; }
    // Works like author() with another prime: with 20 publishers, runs 0, 1 and 2 give 1, 10 and
    // 19.
    qint64 publisher(int run) const { return 1 + (qint64(run) * 104729) % size.publishers; }
    // Goes through 10 to 39 and starts again at run 30.
    static qint64 category(int run) { return qint64(10 + run % 30); }
    // The id is the category times 100 plus a number from 10 to 19. Run 0 gives 1010, run 29 gives
    // 3910, and run 30 returns to category 10 with 1011, so 300 runs pass before an id comes back.
    static qint64 subCategory(int run) { return qint64((10 + run % 30) * 100 + 10 + (run / 30) % 10); }

    Catalogue size;
    std::vector<qint64> books;
    std::vector<qint64> fifthBooks;
};

// Builds the rows of the first table. The actions keep references to db, queries, models and
// picks, so those must outlive the list. Building it also runs the title searches once, untimed,
// to put their row counts into the names.
std::vector<Step> steps(SQLite::Database& db, const CatalogueQueries& queries, ListModels& models,
                        const Picks& picks)
{
    std::vector<Step> list;
    const auto bookAt = [&picks](int run) { return picks.book(run); };
    const auto authorAt = [&picks](int run) { return picks.author(run); };
    const auto publisherAt = [&picks](int run) { return picks.publisher(run); };
    // Both are static members, so these are plain function pointers that can be captured by value
    // and called with the run number alone.
    const auto categoryAt = &Picks::category;
    const auto subCategoryAt = &Picks::subCategory;

    list.push_back({"refresh all lists", 5,
                    [&db](int) {
                        stepRows(db, asWritten::books);
                        stepRows(db, asWritten::authors);
                        stepRows(db, asWritten::publishers);
                        stepRows(db, asWritten::storage);
                        std::vector<qint64> categories;
                        {
                            // The ids are gathered in a block of their own, so this statement is
                            // finalized before the sub-category statements run one after the
                            // other.
                            SQLite::Statement query(db, asWritten::categories);
                            while (query.executeStep())
                                categories.push_back(query.getColumn(0).getInt64());
                        }
                        for (qint64 idc : categories)
                            stepRows(db, asWritten::subCategories, bindId(idc));
                        for (const char* count : asWritten::counts)
                            stepRows(db, count);
                    },
                    [&db](int) { floorOf::refreshAllLists(db); },
                    [&queries](int) { refreshAllLists(queries); },
                    [&queries, &models](int) { refreshAllListsIntoModels(queries, models); }});

    for (const char* prefix : {"LE", "LES"}) {
        // The raw statements need the LIKE wildcard in the bound value, while
        // CatalogueQueries::titleSearch is given the bare prefix. The lambdas copy both strings
        // because they run after the loop has ended.
        const std::string pattern = std::string(prefix) + "%";
        const QString text = QString::fromLatin1(prefix);
        list.push_back({QStringLiteral("title search \"%1\" (%2 rows)")
                            .arg(text)
                            .arg(queries.titleSearch(text).value_or(RecordRows{}).size()),
                        21, [&db, pattern](int) { stepRows(db, asWritten::titleSearch, bindText(pattern)); },
                        [&db, pattern](int) { floorOf::titleSearch(db, pattern); },
                        [&queries, text](int) { (void)queries.titleSearch(text); },
                        [&queries, &models, text](int) {
                            models.books.setRows(queries.titleSearch(text).value_or(RecordRows{}));
                        }});
    }

    // The models column stays empty here and in the following steps, as those show a single record
    // and not one of the main lists.
    list.push_back({"show book",
                    31,
                    [&db, bookAt](int run) {
                        const qint64 id = bookAt(run);
                        qint64 authorId = 0, coAuthorId = 0, publisherId = 0, storageId = 0;
                        {
                            SQLite::Statement query(db, asWritten::book);
                            query.bind(1, static_cast<int64_t>(id));
                            if (query.executeStep()) {
                                // Positions in the joined SELECT * row, whose first columns are
                                // those of livres: author 1, publisher 2, storage 9, co-author 15.
                                // They differ from the positions in CatalogueSql::book, which has
                                // its own select list.
                                authorId = query.getColumn(1).getInt64();
                                publisherId = query.getColumn(2).getInt64();
                                storageId = query.getColumn(9).getInt64();
                                coAuthorId = query.getColumn(15).getInt64();
                            }
                        }
                        stepRows(db, asWritten::author, bindId(authorId));
                        stepRows(db, asWritten::author, bindId(coAuthorId));
                        stepRows(db, asWritten::publisher, bindId(publisherId));
                        // Reads the same book a second time by its id, so this column pays for two
                        // reads of the row.
                        stepRows(db, asWritten::bookAgain, bindId(id));
                        stepRows(db, asWritten::storagePlace, bindId(storageId));
                        const qint64 loanId = firstInteger(db, asWritten::openLoan, bindId(id), 0);
                        if (loanId > 0)
                            stepRows(db, asWritten::loan, bindId(loanId));
                    },
                    [&db, bookAt](int run) { (void)floorOf::book(db, bookAt(run)); },
                    [&queries, bookAt](int run) { (void)queries.book(bookAt(run)); },
                    {}});

    list.push_back({"show author",
                    31,
                    [&db, authorAt](int run) {
                        stepRows(db, asWritten::author, bindId(authorAt(run)));
                        stepRows(db, asWritten::authorBooks, bindId(authorAt(run)));
                    },
                    [&db, authorAt](int run) { floorOf::author(db, authorAt(run)); },
                    [&queries, authorAt](int run) { (void)queries.author(authorAt(run)); },
                    {}});

    list.push_back({"show publisher",
                    21,
                    [&db, publisherAt](int run) {
                        stepRows(db, asWritten::publisher, bindId(publisherAt(run)));
                        stepRows(db, asWritten::publisherBooks, bindId(publisherAt(run)));
                        stepRows(db, asWritten::publisherAuthors, bindId(publisherAt(run)));
                    },
                    [&db, publisherAt](int run) { floorOf::publisher(db, publisherAt(run)); },
                    [&queries, publisherAt](int run) { (void)queries.publisher(publisherAt(run)); },
                    {}});

    list.push_back({"show category",
                    11,
                    [&db, categoryAt](int run) {
                        stepRows(db, asWritten::category, bindId(categoryAt(run)));
                        stepRows(db, asWritten::categoryBooks, bindId(categoryAt(run)));
                        stepRows(db, asWritten::categoryAuthors, bindId(categoryAt(run)));
                        stepRows(db, asWritten::categoryPublishers, bindId(categoryAt(run)));
                    },
                    [&db, categoryAt](int run) { floorOf::classification(db, categoryAt(run)); },
                    [&queries, categoryAt](int run) { (void)queries.classification(categoryAt(run)); },
                    {}});

    // There is no SELECT * statement for sub-categories in asWritten, so the first column prints a
    // dash.
    list.push_back({"show sub-category",
                    21,
                    {},
                    [&db, subCategoryAt](int run) { floorOf::classification(db, subCategoryAt(run)); },
                    [&queries, subCategoryAt](int run) { (void)queries.classification(subCategoryAt(run)); },
                    {}});

    // The statement is neither bound nor stepped: the constructor prepares it and the destructor
    // finalizes it. The result is the fixed part of a title search, to be set against the search
    // times above. An action this short gets 101 runs to steady its median.
    list.push_back({"prepare + finalize title search",
                    101,
                    {},
                    [&db](int) { SQLite::Statement query(db, CatalogueSql::titleSearch); },
                    {},
                    {}});
    return list;
}

// Item data of every row of a statement, in result order.
std::vector<qint64> idsOf(SQLite::Database& db, const char* statement, int idColumn, const Binder& bind = {})
{
    SQLite::Statement query(db, statement);
    if (bind)
        bind(query);
    std::vector<qint64> ids;
    while (query.executeStep())
        ids.push_back(query.getColumn(idColumn).getInt64());
    return ids;
}

std::vector<qint64> idsOf(const RecordRows& rows)
{
    std::vector<qint64> ids;
    for (size_t i = 0; i < rows.size(); ++i)
        ids.push_back(rows.id(i));
    return ids;
}

std::vector<qint64> idsOf(const std::optional<RecordRows>& rows)
{
    // A failed read turns into an empty list, so checkSameRows reports it as a difference whenever
    // the statement itself gives rows.
    return rows ? idsOf(*rows) : std::vector<qint64>{};
}

// The lists of CatalogueQueries give the rows of the statements as written, in the same order (ties included).
bool checkSameRows(SQLite::Database& db, const CatalogueQueries& queries, const Catalogue& size)
{
    // Compares ids and their order, not the texts of the rows. Differences are collected, so one
    // mismatch does not hide the next, and their names are printed together at the end.
    std::vector<QString> differences;
    const auto compare = [&differences](const QString& what, const std::vector<qint64>& expected,
                                        const std::vector<qint64>& actual) {
        if (expected != actual)
            differences.push_back(what);
    };
    compare("book list", idsOf(db, asWritten::books, 7), idsOf(queries.bookList()));
    compare("author list", idsOf(db, asWritten::authors, 5), idsOf(queries.authorList()));
    compare("publisher list", idsOf(db, asWritten::publishers, 6), idsOf(queries.publisherList()));
    compare("title search LE", idsOf(db, asWritten::titleSearch, 7, bindText("LE%")),
            idsOf(queries.titleSearch(QStringLiteral("LE"))));
    const auto tree = queries.categoryTree().value_or(std::vector<CategoryNode>{});
    std::vector<qint64> categories;
    // Checks the nested lists of the tree one category at a time against the per-category
    // statement. The order of the categories themselves is compared after the loop.
    for (const CategoryNode& node : tree) {
        categories.push_back(node.idc);
        std::vector<qint64> subs;
        for (const RecordRow& sub : node.subCategories)
            subs.push_back(sub.id);
        compare(QStringLiteral("sub-categories of %1").arg(node.idc),
                idsOf(db, asWritten::subCategories, 0, bindId(node.idc)), subs);
    }
    compare("categories", idsOf(db, asWritten::categories, 0), categories);
    // The first, a middle and the last of the categories that Picks::category can give.
    for (qint64 idc : {10, 24, 39}) {
        const ClassificationView view = queries.classification(idc);
        compare(QStringLiteral("category %1 books").arg(idc), idsOf(db, asWritten::categoryBooks, 7, bindId(idc)),
                idsOf(view.books));
        compare(QStringLiteral("category %1 authors").arg(idc), idsOf(db, asWritten::categoryAuthors, 5, bindId(idc)),
                idsOf(view.authors));
        compare(QStringLiteral("category %1 publishers").arg(idc),
                idsOf(db, asWritten::categoryPublishers, 6, bindId(idc)), idsOf(view.publishers));
    }
    // The ends and the middle of the author ids: 1, 100 and 200 for a catalogue of 1000 books.
    for (qint64 id : {qint64(1), qint64(size.authors / 2), qint64(size.authors)}) {
        const auto view = queries.author(id);
        compare(QStringLiteral("books of author %1").arg(id), idsOf(db, asWritten::authorBooks, 7, bindId(id)),
                view ? idsOf(view->books) : std::vector<qint64>{});
    }
    for (const QString& what : differences)
        std::printf("  DIFFERENT: %s\n", qPrintable(what));
    return differences.empty();
}

void printPlans(SQLite::Database& db)
{
    const std::pair<const char*, const char*> statements[] = {
        {CatalogueSql::bookList, nullptr},        {CatalogueSql::titleSearch, "LE%"},
        {CatalogueSql::authorSearch, "MA%"},      {CatalogueSql::authorList, nullptr},
        {CatalogueSql::categoryAuthors, nullptr},
    };
    for (const auto& [statement, pattern] : statements) {
        // With this prefix SQLite describes how it would run the statement and does not run it, so
        // the cost does not depend on the size of the catalogue.
        SQLite::Statement plan(db, std::string("EXPLAIN QUERY PLAN ") + statement);
        // A search is given its pattern before the first step, because SQLite can take the bound
        // value into account when it plans a LIKE. Other statements with a parameter get 10, the
        // first id of Picks::category, and those without one are left unbound.
        if (pattern)
            plan.bind(1, pattern);
        else if (plan.getBindParameterCount() > 0)
            plan.bind(1, 10);
        std::printf("  %s\n", statement);
        while (plan.executeStep())
            std::printf("      %s\n", plan.getColumn(3).getText());
    }
}

// The browsing windows of the program over the catalogue, wired as App wires them; the main window is shown.
struct Windows {
    // Members are built in the order they are declared, whatever the initializer says: entry and
    // main exist before browser receives them, and browser is destroyed first. Keep browser last.
    explicit Windows(CatalogueQueries& queries) : browser(main, entry, queries)
    {
        // The events of the first showing are handled here, so they do not count in the first
        // timed step.
        main.show();
        QCoreApplication::processEvents();
    }

    // Built when first opened, as in the program.
    Deferred<EntryWindow> entry{[] { return std::make_unique<EntryWindow>(); }};
    MainWindow main;
    Browser browser;
};

// What the user waits for after an operation: the events it posted handled, then the current tab painted at
// once. The paint lays out the list views too: their layout after a model reset waits for a timer.
void settle(MainWindow& main)
{
    QCoreApplication::processEvents();
    // repaint() paints before it returns, so the paint falls inside the measured time; update()
    // would merely post a request for later.
    main.tabs->currentWidget()->repaint();
}

// One operation of the window code, with the floor of the statements it runs and its goal, if any.
struct AppStep {
    // As in Step, runs gives way to a positive --runs. The floor and the app action receive the
    // same run number, so both work on the same records.
    QString name;
    int runs = 9;
    Action floor;
    Action app;
    // Untimed, before each run of app.
    Action prepare;
    // The text is what the table prints and met is what decides, and nothing ties the two
    // together: change them as a pair. With no met function the row ends after the ratio.
    const char* goal = "";
    std::function<bool(double floorMs, double appMs)> met;
};

// Used mainly as the untimed preparation of a step, so the cost of changing tab and of its first
// paint stays out of the measurement. The run number is ignored.
Action onTab(MainWindow& main, MainWindow::Tab tab)
{
    return [&main, tab](int) {
        main.tabs->setCurrentIndex(tab);
        settle(main);
    };
}

// Another program's commit: a second connection rewrites one book's title as it is.
struct OtherProgram {
    explicit OtherProgram(const std::string& path) : db(path, SQLite::OPEN_READWRITE) {}
    void write(qint64 book) { db.exec("UPDATE livres SET titre = titre WHERE id = " + std::to_string(book)); }
    SQLite::Database db;
};

// Builds the rows of the second table. The actions refer to the windows, the watcher and the
// picks, so the list must not outlive them. Its steps share one set of windows, so each prepare
// action brings the window to its starting state before the timed part.
std::vector<AppStep> appSteps(SQLite::Database& db, const CatalogueQueries& queries, Windows& windows,
                              const Picks& picks, DataVersionWatcher& watcher, OtherProgram& other)
{
    MainWindow& main = windows.main;
    Browser& browser = windows.browser;
    std::vector<AppStep> list;

    // The check that runs on activation, tab change, before writes and every 2 s: no commit elsewhere.
    list.push_back({"check for another program's commit", 101,
                    [&db](int) { stepRows(db, "PRAGMA data_version"); },
                    [&watcher](int) {
                        // The step relies on settle(), called in prepare, making check() answer
                        // Unchanged until another connection commits. Another answer is printed
                        // inside the table row and does not stop the run.
                        if (watcher.check() != DataVersionWatcher::Check::Unchanged)
                            std::printf(" (unexpected change) ");
                    },
                    [&watcher](int) { watcher.settle(); }, "< 0.1",
                    [](double, double appMs) { return appMs < 0.1; }});

    // After another connection's commit: the check sees it, then every view is read again.
    list.push_back({"reread after another program's write", 5, [&db](int) { floorOf::refreshAllLists(db); },
                    [&main, &browser, &watcher](int) {
                        // The check is part of the timed work, as it would be in use. If it does
                        // not answer Changed, nothing is reread and the message in the row marks
                        // its figure as unusable.
                        if (watcher.check() == DataVersionWatcher::Check::Changed)
                            browser.rereadAll();
                        else
                            std::printf(" (change not seen) ");
                        settle(main);
                    },
                    [&main, &watcher, &other, &picks](int run) {
                        // The order matters: show the tab, settle the watcher, then write. The
                        // commit is then the one thing left for the timed check to find; settling
                        // after the write would take it away beforehand.
                        onTab(main, MainWindow::Books)(run);
                        watcher.settle();
                        other.write(picks.coveredBook(run));
                    },
                    "< 200", [](double, double appMs) { return appMs < 200; }});

    // The same with the main lists read by a worker on its own connection (untimed, in prepare): what the window's
    // thread still does is the check, then showing the rows and reading the rest (counts, tree, shown book).
    auto workerRows = std::make_shared<std::optional<std::array<RecordRows, 3>>>();
    // The rows pass from prepare to the timed action through a shared pointer, because each
    // std::function holds its own copy of its captures and a plain optional would be two separate
    // ones.
    list.push_back({"reread after another program's write, lists read by a worker", 5,
                    [&db](int) { floorOf::refreshAllLists(db); },
                    [&main, &browser, &watcher, workerRows](int) {
                        // Expects Unchanged where the step before expects Changed, since prepare
                        // has already made the check that saw the commit. An answer of Changed
                        // would mean the worker's rows are older than the catalogue.
                        if (watcher.check() == DataVersionWatcher::Check::Unchanged && *workerRows)
                            browser.rereadAll(std::move(*workerRows));
                        else
                            std::printf(" (rows not usable) ");
                        // Moving the rows out leaves the optional engaged around emptied lists, so
                        // it is cleared to keep a later run from taking them for fresh rows.
                        workerRows->reset();
                        settle(main);
                    },
                    [&main, &watcher, &other, &picks, &db, workerRows](int run) {
                        onTab(main, MainWindow::Books)(run);
                        watcher.settle();
                        other.write(picks.coveredBook(run));
                        if (watcher.check() != DataVersionWatcher::Check::Changed)
                            std::printf(" (change not seen) ");
                        // The promise is declared outside the block of the reader, so it is still
                        // alive when the reader is destroyed after delivering its lists.
                        std::promise<MainListsReader::Lists> read;
                        std::future<MainListsReader::Lists> lists = read.get_future();
                        {
                            const MainListsReader reader(QString::fromStdString(db.getFilename()),
                                                         [&read](MainListsReader::Lists l) { read.set_value(std::move(l)); });
                            // Waits inside the block: leaving it destroys the reader, which must
                            // not happen before the lists have arrived.
                            lists.wait();
                        }
                        MainListsReader::Lists l = lists.get();
                        // The three lists are dereferenced only when complete() confirms them.
                        // Otherwise workerRows stays empty and the timed action reports that the
                        // rows are not usable.
                        if (l.complete())
                            *workerRows = std::array<RecordRows, 3>{std::move(*l.books), std::move(*l.authors),
                                                                    std::move(*l.publishers)};
                    },
                    "< 200", [](double, double appMs) { return appMs < 200; }});

    // Both limits must hold. With a floor of 100 ms, 160 ms misses the ratio though it is under
    // 200; with a floor of 150 ms, 210 ms passes the ratio of 1.5 but misses the absolute limit.
    list.push_back({"refresh all lists", 5, [&db](int) { floorOf::refreshAllLists(db); },
                    [&main, &browser](int) {
                        browser.refreshAllLists();
                        settle(main);
                    },
                    onTab(main, MainWindow::Books), "< 1.5 x floor, < 200",
                    [](double floorMs, double appMs) { return appMs < 1.5 * floorMs && appMs < 200; }});

    // A keystroke in the book search field: from the text before, typed beforehand, to the text after.
    for (const auto& [before, after] : {std::pair{"L", "LE"}, std::pair{"LE", "LES"}}) {
        const QString from = QString::fromLatin1(before);
        const QString to = QString::fromLatin1(after);
        const std::string pattern = std::string(after) + "%";
        list.push_back({QStringLiteral("search keystroke %1 -> %2 (%3 rows)")
                            .arg(from, to)
                            .arg(queries.titleSearch(to).value_or(RecordRows{}).size()),
                        21, [&db, pattern](int) { floorOf::titleSearch(db, pattern); },
                        [&main, to](int) {
                            // QLineEdit announces a change only when the text differs. Without the
                            // earlier text put back in prepare, the second run would set the same
                            // text again and measure next to nothing.
                            main.bookSearchField->setText(to);
                            settle(main);
                        },
                        [&main, from](int) {
                            main.tabs->setCurrentIndex(MainWindow::Books);
                            main.bookSearchField->setText(from);
                            settle(main);
                        },
                        "< 15", [](double, double appMs) { return appMs < 15; }});
    }

    // On the Livres tab, showing a book also selects and shows its publisher and its author.
    list.push_back({"show book with cover", 31,
                    [&db, &picks](int run) {
                        // Follows the links of the book, so this floor covers the three records
                        // that the window shows for one call of showBook.
                        const floorOf::BookLinks links = floorOf::book(db, picks.coveredBook(run));
                        floorOf::publisher(db, links.publisher);
                        floorOf::author(db, links.author);
                    },
                    [&main, &browser, &picks](int run) {
                        browser.showBook(picks.coveredBook(run));
                        settle(main);
                    },
                    onTab(main, MainWindow::Books), "< 5", [](double, double appMs) { return appMs < 5; }});

    list.push_back({"show author", 31, [&db, &picks](int run) { floorOf::author(db, picks.author(run)); },
                    [&main, &browser, &picks](int run) {
                        browser.showAuthor(picks.author(run));
                        settle(main);
                    },
                    onTab(main, MainWindow::Authors), "", {}});

    list.push_back({"show publisher", 21, [&db, &picks](int run) { floorOf::publisher(db, picks.publisher(run)); },
                    [&main, &browser, &picks](int run) {
                        browser.showPublisher(picks.publisher(run));
                        settle(main);
                    },
                    onTab(main, MainWindow::Publishers), "", {}});

    // The floor uses classificationOverLists, which runs fewer statements than the floor of the
    // same name in the first table, so the two floors are not comparable.
    list.push_back({"show category", 11,
                    [&db](int run) { floorOf::classificationOverLists(db, Picks::category(run)); },
                    [&main, &browser](int run) {
                        browser.showClassification(Picks::category(run));
                        settle(main);
                    },
                    onTab(main, MainWindow::Categories), "", {}});

    list.push_back({"show sub-category", 21,
                    [&db](int run) { floorOf::classificationOverLists(db, Picks::subCategory(run)); },
                    [&main, &browser](int run) {
                        browser.showClassification(Picks::subCategory(run));
                        settle(main);
                    },
                    onTab(main, MainWindow::Categories), "", {}});
    return list;
}

void printAppTable(SQLite::Database& db, const CatalogueQueries& queries, Windows& windows, const Picks& picks,
                   int runsOverride, DataVersionWatcher& watcher, OtherProgram& other)
{
    // The heading text is 22 characters long and the padding 14, which makes the 36 of the name
    // column in the rows below; the other headings match their fields of 11.
    std::printf("\nwindow code, median ms%14s%11s%11s%11s   goal (ms)\n", "", "floor", "app", "app/floor");
    for (const AppStep& step : appSteps(db, queries, windows, picks, watcher, other)) {
        const int runs = runsOverride > 0 ? runsOverride : step.runs;
        std::printf("%-36s", qPrintable(step.name));
        // The row is written in pieces. Flushing shows the name of the step while its runs are
        // still going on.
        std::fflush(stdout);
        // Floor and app take turns run by run, so a slow spell of the machine weighs on both
        // medians and disturbs their ratio less.
        const auto [floorMs, appMs] = alternatedMediansMs(step.floor, step.app, runs, step.prepare);
        std::printf("%11.3f%11.3f%11.2f", floorMs, appMs, appMs / floorMs);
        if (step.met)
            std::printf("   %-22s %s", step.goal, step.met(floorMs, appMs) ? "met" : "MISSED");
        std::printf("\n");
    }
}

// Returns 0 on success, 1 when a catalogue cannot be made or opened and 2 for an unknown option. A
// difference in rows or a missed goal is printed but does not change the result.
int run(const QStringList& arguments)
{
    Bench::Options options(arguments);
    const bool covers = !options.flag(QStringLiteral("--no-covers"));
    const bool extra = options.flag(QStringLiteral("--extra-indexes"));
    const bool plans = !options.flag(QStringLiteral("--no-plans"));
    const QString dir = options.text(QStringLiteral("--dir"), QStringLiteral("bench-data"));
    const QList<int> sizes = options.numbers(QStringLiteral("--sizes"), {1000, 10000, 100000});
    const int runsOverride = options.number(QStringLiteral("--runs"), 0);
    if (options.unknown())
        return 2;
    QDir().mkpath(dir);

    // One process per size: in a process that has run a smaller size first, the list statements of the first
    // table came out up to 50 % slower at 100 000 books. The plans follow the last size only.
    if (sizes.size() > 1) {
        // The parent process times nothing and returns what its children give. With the three
        // default sizes, the first two children get --no-plans added. A child sees a single size,
        // so it passes this test and goes on to the loop below.
        return Bench::eachSizeApart(arguments, sizes, [&sizes](qsizetype i) {
            return i + 1 < sizes.size() ? QStringList{QStringLiteral("--no-plans")} : QStringList{};
        });
    }
    Resources::load();

    for (int books : sizes) {
        // Zero or negative sizes are left out here, because Picks divides by the number of books.
        if (books <= 0)
            continue;
        const QString path = SyntheticCatalogue::ensure(dir, books, covers);
        if (path.isEmpty())
            return 1;
        CatalogueBase base;
        base.open(path);
        if (!base.isOpen()) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
            return 1;
        }
        // Runs in both cases, so the indexes on the file match the flag whatever an earlier run
        // left behind.
        for (const char* statement : extra ? extraIndexes : dropExtraIndexes)
            base.exec(statement);
        // The reference belongs to base, which is declared before the objects that use it and so
        // is destroyed after them.
        SQLite::Database& db = *base.db();
        CatalogueQueries queries(base);
        ListModels models;
        // One author per five books and one publisher per fifty, with at least one of each: 1000
        // books give 200 and 20, and 10 books give 2 and 1.
        const Picks picks(Catalogue{books, std::max(1, books / 5), std::max(1, books / 50)});

        std::printf("\n%d books%s%s, %.1f MB; median ms\n", books, covers ? ", covers on a fifth" : "",
                    extra ? ", extra BINARY indexes" : "", QFileInfo(path).size() / 1e6);
        // The check runs while the arguments of printf are evaluated, so its DIFFERENT lines
        // appear above this line.
        std::printf("same rows and order as the SELECT * statements: %s\n",
                    checkSameRows(db, queries, picks.size) ? "yes" : "NO");
        std::printf("%-36s", "operation");
        for (const Column& column : columns)
            std::printf("%11s", column.title);
        std::printf("\n");
        for (const Step& step : steps(db, queries, models, picks)) {
            std::printf("%-36s", qPrintable(step.name));
            for (const Column& column : columns) {
                // Member access binds tighter than .*, so this reads as step.*(column.action).
                const Action& action = step.*column.action;
                if (action)
                    std::printf("%11.3f", medianMs(action, runsOverride > 0 ? runsOverride : step.runs));
                else
                    std::printf("%11s", "-");
                std::fflush(stdout);
            }
            std::printf("\n");
        }

        // Built after the first table, so the timings of plain queries are taken before there are
        // windows with events and paints of their own. Being declared after queries, the windows
        // are also destroyed before it.
        Windows windows(queries);
        DataVersionWatcher watcher(base);
        OtherProgram other(QFile::encodeName(path).toStdString());
        printAppTable(db, queries, windows, picks, runsOverride, watcher, other);

        if (plans) {
            std::printf("\nquery plans:\n");
            printPlans(db);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    return Bench::main(argc, argv, run);
}
