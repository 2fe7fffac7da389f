// bench_browsing [--dir <folder>] [--sizes 1000,10000,100000] [--no-covers] [--extra-indexes] [--runs <n>]
//
// Times the read side of the main window on synthetic catalogues (made in <folder>, default ./bench-data, when
// missing): medians over several runs, warm file cache. Each operation is timed in these columns:
//   SELECT *    the statements as the main window's lists and views write them, rows stepped, nothing read
//   floor       the statements of CatalogueSql, rows stepped, nothing read
//   queries     CatalogueQueries, returning the plain values
//   models      the values put into RecordListModel (lists only)
// Further columns (views shown offscreen, ...) are one more Action in Step and one more entry in columns.
// --extra-indexes adds BINARY indexes on the sorted name columns (not made by CatalogueBase) to weigh them.

#include "SyntheticCatalogue.h"
#include "catalogue/CatalogueQueries.h"
#include "catalogue/RecordListModel.h"
#include "store/CatalogueBase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace {

using Action = std::function<void(int run)>;
using Binder = std::function<void(SQLite::Statement&)>;

// One timed operation; an empty Action leaves its column blank.
struct Step {
    QString name;
    int runs = 9;
    Action asWritten;
    Action floor;
    Action queries;
    Action models;
};

struct Column {
    const char* title;
    Action Step::*action;
};

const Column columns[] = {
    {"SELECT *", &Step::asWritten},
    {"floor", &Step::floor},
    {"queries", &Step::queries},
    {"models", &Step::models},
};

const char* const extraIndexes[] = {
    "CREATE INDEX IF NOT EXISTS bench_livres_titre ON livres(titre)",
    "CREATE INDEX IF NOT EXISTS bench_auteur_nom ON auteur(nom)",
    "CREATE INDEX IF NOT EXISTS bench_editeur_nom ON editeur(nomediteur)",
};
const char* const dropExtraIndexes[] = {
    "DROP INDEX IF EXISTS bench_livres_titre",
    "DROP INDEX IF EXISTS bench_auteur_nom",
    "DROP INDEX IF EXISTS bench_editeur_nom",
};

// The lists' statements as the main window's Part writes them; ids are bound in place of the spliced numbers.
namespace asWritten {
const char* const books = "SELECT * FROM livres Order by titre";
const char* const authors = "SELECT * FROM auteur Order by nom";
const char* const publishers = "SELECT * FROM editeur Order by nomediteur";
const char* const storage = "SELECT * FROM rangement order by nom";
const char* const categories = "SELECT * FROM categories order by idc";
const char* const subCategories = "SELECT * FROM souscategorie WHERE refmere=? Order by refdanscat";
const char* const titleSearch = "SELECT * FROM livres WHERE titre LIKE ? Order by titre";
const char* const book = "SELECT * FROM livres Inner Join Categories on categories.idc=livres.Categorie inner join "
                         "souscategorie on souscategorie.idsc=livres.souscategorie  WHERE id=?";
const char* const author = "SELECT * FROM auteur WHERE id=?";
const char* const publisher = "SELECT * FROM editeur WHERE id=?";
const char* const bookAgain = "SELECT * FROM livres WHERE id=?";
const char* const storagePlace = "Select * FROM rangement WHERE id=?";
const char* const openLoan = "SELECT * FROM pret WHERE pretidlivre=? AND pretdateB isnull";
const char* const loan = "select * from pret where pretref=?";
const char* const authorBooks = "SELECT * FROM livres WHERE auteur=?1 Or coauteur=?1 order by titre";
const char* const publisherBooks = "SELECT * FROM livres WHERE edition=? order by titre";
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

Binder bindId(qint64 id)
{
    return [id](SQLite::Statement& query) { query.bind(1, static_cast<int64_t>(id)); };
}

Binder bindText(const std::string& text)
{
    return [text](SQLite::Statement& query) { query.bind(1, text); };
}

// Prepares the statement, binds and steps every row without reading a column.
void stepRows(SQLite::Database& db, const char* statement, const Binder& bind = {})
{
    SQLite::Statement query(db, statement);
    if (bind)
        bind(query);
    while (query.executeStep()) {
    }
}

// First column of the first row as an integer (0 when none): the ids the main window chains on.
qint64 firstInteger(SQLite::Database& db, const char* statement, const Binder& bind, int column)
{
    SQLite::Statement query(db, statement);
    bind(query);
    return query.executeStep() ? query.getColumn(column).getInt64() : 0;
}

double medianMs(const Action& action, int runs)
{
    action(0); // warm-up
    std::vector<qint64> times;
    QElapsedTimer timer;
    for (int run = 1; run <= runs; ++run) {
        timer.start();
        action(run);
        times.push_back(timer.nsecsElapsed());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[static_cast<size_t>(runs / 2)] / 1e6;
}

// The lists that refresh all lists fills; the category tree stays a vector until it gets a model.
struct ListModels {
    RecordListModel books;
    RecordListModel authors;
    RecordListModel publishers;
    RecordListModel storage;
    RecordListModel categories;
    std::vector<CategoryNode> tree;
};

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
    models.books.setRows(queries.bookList().value_or(std::vector<RecordRow>{}));
    models.authors.setRows(queries.authorList().value_or(std::vector<RecordRow>{}));
    models.publishers.setRows(queries.publisherList().value_or(std::vector<RecordRow>{}));
    models.storage.setRows(queries.storageList().value_or(std::vector<RecordRow>{}));
    models.tree = queries.categoryTree().value_or(std::vector<CategoryNode>{});
    std::vector<RecordRow> categories;
    for (const CategoryNode& node : models.tree)
        categories.push_back({node.idc, node.text});
    models.categories.setRows(std::move(categories));
    (void)queries.counts();
}

struct Catalogue {
    int books = 0;
    int authors = 0;
    int publishers = 0;
};

std::vector<Step> steps(SQLite::Database& db, const CatalogueQueries& queries, ListModels& models,
                        const Catalogue& size, const std::vector<qint64>& bookIds)
{
    std::vector<Step> list;
    const auto bookAt = [&bookIds](int run) { return bookIds[static_cast<size_t>(run) % bookIds.size()]; };
    const auto authorAt = [size](int run) { return 1 + (qint64(run) * 7919) % size.authors; };
    const auto publisherAt = [size](int run) { return 1 + (qint64(run) * 104729) % size.publishers; };
    const auto categoryAt = [](int run) { return qint64(10 + run % 30); };
    const auto subCategoryAt = [](int run) { return qint64((10 + run % 30) * 100 + 10 + (run / 30) % 10); };

    list.push_back({"refresh all lists", 5,
                    [&db](int) {
                        stepRows(db, asWritten::books);
                        stepRows(db, asWritten::authors);
                        stepRows(db, asWritten::publishers);
                        stepRows(db, asWritten::storage);
                        std::vector<qint64> categories;
                        {
                            SQLite::Statement query(db, asWritten::categories);
                            while (query.executeStep())
                                categories.push_back(query.getColumn(0).getInt64());
                        }
                        for (qint64 idc : categories)
                            stepRows(db, asWritten::subCategories, bindId(idc));
                        for (const char* count : asWritten::counts)
                            stepRows(db, count);
                    },
                    [&db](int) {
                        for (const char* statement :
                             {CatalogueSql::bookList, CatalogueSql::authorList, CatalogueSql::publisherList,
                              CatalogueSql::storageList, CatalogueSql::categories, CatalogueSql::categorySubCategories,
                              CatalogueSql::countBooks, CatalogueSql::countAuthors, CatalogueSql::countPublishers,
                              CatalogueSql::countCategories})
                            stepRows(db, statement);
                    },
                    [&queries](int) { refreshAllLists(queries); },
                    [&queries, &models](int) { refreshAllListsIntoModels(queries, models); }});

    for (const char* prefix : {"LE", "LES"}) {
        const std::string pattern = std::string(prefix) + "%";
        const QString text = QString::fromLatin1(prefix);
        list.push_back({QStringLiteral("title search \"%1\" (%2 rows)")
                            .arg(text)
                            .arg(queries.titleSearch(text).value_or(std::vector<RecordRow>{}).size()),
                        21, [&db, pattern](int) { stepRows(db, asWritten::titleSearch, bindText(pattern)); },
                        [&db, pattern](int) { stepRows(db, CatalogueSql::titleSearch, bindText(pattern)); },
                        [&queries, text](int) { (void)queries.titleSearch(text); },
                        [&queries, &models, text](int) {
                            models.books.setRows(queries.titleSearch(text).value_or(std::vector<RecordRow>{}));
                        }});
    }

    list.push_back({"show book",
                    31,
                    [&db, bookAt](int run) {
                        const qint64 id = bookAt(run);
                        qint64 authorId = 0, coAuthorId = 0, publisherId = 0, storageId = 0;
                        {
                            SQLite::Statement query(db, asWritten::book);
                            query.bind(1, static_cast<int64_t>(id));
                            if (query.executeStep()) {
                                authorId = query.getColumn(1).getInt64();
                                publisherId = query.getColumn(2).getInt64();
                                storageId = query.getColumn(9).getInt64();
                                coAuthorId = query.getColumn(15).getInt64();
                            }
                        }
                        stepRows(db, asWritten::author, bindId(authorId));
                        stepRows(db, asWritten::author, bindId(coAuthorId));
                        stepRows(db, asWritten::publisher, bindId(publisherId));
                        stepRows(db, asWritten::bookAgain, bindId(id));
                        stepRows(db, asWritten::storagePlace, bindId(storageId));
                        const qint64 loanId = firstInteger(db, asWritten::openLoan, bindId(id), 0);
                        if (loanId > 0)
                            stepRows(db, asWritten::loan, bindId(loanId));
                    },
                    [&db, bookAt](int run) {
                        const qint64 id = bookAt(run);
                        stepRows(db, CatalogueSql::bookIds, bindId(id));
                        qint64 authorId = 0, coAuthorId = 0, publisherId = 0, storageId = 0;
                        {
                            SQLite::Statement query(db, CatalogueSql::book);
                            query.bind(1, static_cast<int64_t>(id));
                            if (query.executeStep()) {
                                authorId = query.getColumn(9).getInt64();
                                publisherId = query.getColumn(10).getInt64();
                                coAuthorId = query.getColumn(11).getInt64();
                                storageId = query.getColumn(12).getInt64();
                            }
                        }
                        stepRows(db, CatalogueSql::personName, bindId(authorId));
                        stepRows(db, CatalogueSql::personName, bindId(coAuthorId));
                        stepRows(db, CatalogueSql::publisherName, bindId(publisherId));
                        stepRows(db, CatalogueSql::storageName, bindId(storageId));
                        const qint64 loanId = firstInteger(db, CatalogueSql::openLoan, bindId(id), 0);
                        if (loanId > 0)
                            stepRows(db, CatalogueSql::loan, bindId(loanId));
                    },
                    [&queries, bookAt](int run) { (void)queries.book(bookAt(run)); },
                    {}});

    list.push_back({"show author",
                    31,
                    [&db, authorAt](int run) {
                        stepRows(db, asWritten::author, bindId(authorAt(run)));
                        stepRows(db, asWritten::authorBooks, bindId(authorAt(run)));
                    },
                    [&db, authorAt](int run) {
                        stepRows(db, CatalogueSql::author, bindId(authorAt(run)));
                        stepRows(db, CatalogueSql::authorBooks, bindId(authorAt(run)));
                    },
                    [&queries, authorAt](int run) { (void)queries.author(authorAt(run)); },
                    {}});

    list.push_back({"show publisher",
                    21,
                    [&db, publisherAt](int run) {
                        stepRows(db, asWritten::publisher, bindId(publisherAt(run)));
                        stepRows(db, asWritten::publisherBooks, bindId(publisherAt(run)));
                        stepRows(db, asWritten::publisherAuthors, bindId(publisherAt(run)));
                    },
                    [&db, publisherAt](int run) {
                        stepRows(db, CatalogueSql::publisher, bindId(publisherAt(run)));
                        stepRows(db, CatalogueSql::publisherBooks, bindId(publisherAt(run)));
                        stepRows(db, CatalogueSql::publisherAuthors, bindId(publisherAt(run)));
                    },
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
                    [&db, categoryAt](int run) {
                        stepRows(db, CatalogueSql::categoryHeading, bindId(categoryAt(run)));
                        stepRows(db, CatalogueSql::categoryBooks, bindId(categoryAt(run)));
                        stepRows(db, CatalogueSql::categoryAuthors, bindId(categoryAt(run)));
                        stepRows(db, CatalogueSql::categoryPublishers, bindId(categoryAt(run)));
                    },
                    [&queries, categoryAt](int run) { (void)queries.classification(categoryAt(run)); },
                    {}});

    list.push_back({"show sub-category",
                    21,
                    {},
                    [&db, subCategoryAt](int run) {
                        stepRows(db, CatalogueSql::subCategoryHeading, bindId(subCategoryAt(run)));
                        stepRows(db, CatalogueSql::subCategoryBooks, bindId(subCategoryAt(run)));
                        stepRows(db, CatalogueSql::subCategoryAuthors, bindId(subCategoryAt(run)));
                        stepRows(db, CatalogueSql::subCategoryPublishers, bindId(subCategoryAt(run)));
                    },
                    [&queries, subCategoryAt](int run) { (void)queries.classification(subCategoryAt(run)); },
                    {}});

    list.push_back({"prepare + finalize title search",
                    101,
                    {},
                    [&db](int) { SQLite::Statement query(db, CatalogueSql::titleSearch); },
                    {},
                    {}});
    return list;
}

// Item data of every row of a Part's statement, in result order.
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

std::vector<qint64> idsOf(const std::optional<std::vector<RecordRow>>& rows)
{
    std::vector<qint64> ids;
    for (const RecordRow& row : rows.value_or(std::vector<RecordRow>{}))
        ids.push_back(row.id);
    return ids;
}

// The lists of CatalogueQueries give the rows of the statements as written, in the same order (ties included).
bool checkSameRows(SQLite::Database& db, const CatalogueQueries& queries, const Catalogue& size)
{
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
    for (const CategoryNode& node : tree) {
        categories.push_back(node.idc);
        std::vector<qint64> subs;
        for (const RecordRow& sub : node.subCategories)
            subs.push_back(sub.id);
        compare(QStringLiteral("sub-categories of %1").arg(node.idc),
                idsOf(db, asWritten::subCategories, 0, bindId(node.idc)), subs);
    }
    compare("categories", idsOf(db, asWritten::categories, 0), categories);
    for (qint64 idc : {10, 24, 39}) {
        const ClassificationView view = queries.classification(idc);
        compare(QStringLiteral("category %1 books").arg(idc), idsOf(db, asWritten::categoryBooks, 7, bindId(idc)),
                idsOf(view.books));
        compare(QStringLiteral("category %1 authors").arg(idc), idsOf(db, asWritten::categoryAuthors, 5, bindId(idc)),
                idsOf(view.authors));
        compare(QStringLiteral("category %1 publishers").arg(idc),
                idsOf(db, asWritten::categoryPublishers, 6, bindId(idc)), idsOf(view.publishers));
    }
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
        SQLite::Statement plan(db, std::string("EXPLAIN QUERY PLAN ") + statement);
        if (pattern)
            plan.bind(1, pattern);
        else if (plan.getBindParameterCount() > 0)
            plan.bind(1, 10);
        std::printf("  %s\n", statement);
        while (plan.executeStep())
            std::printf("      %s\n", plan.getColumn(3).getText());
    }
}

int run(const QStringList& arguments)
{
    QStringList args = arguments;
    const bool covers = args.removeAll(QStringLiteral("--no-covers")) == 0;
    const bool extra = args.removeAll(QStringLiteral("--extra-indexes")) > 0;
    QString dir = QStringLiteral("bench-data");
    QList<int> sizes = {1000, 10000, 100000};
    int runsOverride = 0;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--dir")) {
            dir = args[i + 1];
        } else if (args[i] == QLatin1String("--sizes")) {
            sizes.clear();
            for (const QString& size : args[i + 1].split(u','))
                sizes << size.toInt();
        } else if (args[i] == QLatin1String("--runs")) {
            runsOverride = args[i + 1].toInt();
        } else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(args[i]));
            return 2;
        }
    }
    QDir().mkpath(dir);

    for (int books : sizes) {
        if (books <= 0)
            continue;
        const QString path = QDir(dir).filePath(
            QStringLiteral("bench_%1%2.ovd").arg(books).arg(covers ? QStringLiteral("_covers") : QString()));
        if (!QFileInfo::exists(path)) {
            std::printf("making %s ...\n", qPrintable(path));
            std::fflush(stdout);
            if (!SyntheticCatalogue::make(path, books, covers)) {
                std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
                return 1;
            }
        }
        CatalogueBase base;
        base.open(path);
        if (!base.isOpen()) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
            return 1;
        }
        for (const char* statement : extra ? extraIndexes : dropExtraIndexes)
            base.exec(statement);
        SQLite::Database& db = *base.db();
        const CatalogueQueries queries(base);
        ListModels models;

        const Catalogue size{books, std::max(1, books / 5), std::max(1, books / 50)};
        std::vector<qint64> bookIds;
        std::mt19937 random(1);
        for (int i = 0; i < 64; ++i)
            bookIds.push_back(1 + static_cast<qint64>(random() % static_cast<unsigned>(books)));

        std::printf("\n%d books%s%s, %.1f MB; median ms\n", books, covers ? ", covers on a fifth" : "",
                    extra ? ", extra BINARY indexes" : "", QFileInfo(path).size() / 1e6);
        std::printf("same rows and order as the SELECT * statements: %s\n",
                    checkSameRows(db, queries, size) ? "yes" : "NO");
        std::printf("%-36s", "operation");
        for (const Column& column : columns)
            std::printf("%11s", column.title);
        std::printf("\n");
        for (const Step& step : steps(db, queries, models, size, bookIds)) {
            std::printf("%-36s", qPrintable(step.name));
            for (const Column& column : columns) {
                const Action& action = step.*column.action;
                if (action)
                    std::printf("%11.3f", medianMs(action, runsOverride > 0 ? runsOverride : step.runs));
                else
                    std::printf("%11s", "-");
                std::fflush(stdout);
            }
            std::printf("\n");
        }
        if (books == sizes.last()) {
            std::printf("\nquery plans:\n");
            printPlans(db);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    return run(app.arguments().mid(1));
}
