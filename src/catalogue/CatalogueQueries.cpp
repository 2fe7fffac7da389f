#include "catalogue/CatalogueQueries.h"

#include "catalogue/Dates.h"
#include "catalogue/References.h"
#include "store/CatalogueBase.h"
#include "store/Sql.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <map>

namespace {

void bindNothing(SQLite::Statement&) {}

auto bindId(qint64 id)
{
    return [id](SQLite::Statement& query) { query.bind(1, static_cast<int64_t>(id)); };
}

auto bindPrefix(const QString& text)
{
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

// Runs a lookup by id and calls read on its first row, if any.
// nullopt when there is no connection or the statement fails, else whether a row was found.
template <typename Read> std::optional<bool> lookUp(SQLite::Database* db, const char* statement, qint64 id, Read&& read)
{
    if (!db)
        return std::nullopt;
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

} // namespace

CatalogueQueries::CatalogueQueries(CatalogueBase& base) : m_base(base) {}

std::optional<RecordRows> CatalogueQueries::bookList() const
{
    return readRows(m_base.db(), CatalogueSql::bookList, bindNothing, idAndText);
}

std::optional<RecordRows> CatalogueQueries::authorList() const
{
    return readRows(m_base.db(), CatalogueSql::authorList, bindNothing, idAndTwoTexts);
}

std::optional<RecordRows> CatalogueQueries::publisherList() const
{
    return readRows(m_base.db(), CatalogueSql::publisherList, bindNothing, idAndText);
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
    std::map<qint64, size_t> nodeOfCategory;
    try {
        SQLite::Statement query(*db, CatalogueSql::categories);
        while (query.executeStep()) {
            const qint64 idc = sql::integer(query, 0);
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
            if (node == nodeOfCategory.end())
                continue;
            tree[node->second].subCategories.push_back(
                {sql::integer(query, 1), sql::text(query, 2) + QStringLiteral(": ") + sql::text(query, 3)});
        }
    } catch (const SQLite::Exception&) {
        for (CategoryNode& node : tree)
            node.subCategories.clear();
    }
    return tree;
}

CatalogueCounts CatalogueQueries::counts() const
{
    return {m_base.scalar(CatalogueSql::countBooks), m_base.scalar(CatalogueSql::countAuthors),
            m_base.scalar(CatalogueSql::countPublishers), m_base.scalar(CatalogueSql::countCategories)};
}

std::optional<RecordRows> CatalogueQueries::subCategories(qint64 categoryId) const
{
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

BookView CatalogueQueries::book(qint64 id) const
{
    SQLite::Database* db = m_base.db();
    BookView view;

    lookUp(db, CatalogueSql::bookIds, id, [&](SQLite::Statement& query) {
        view.authorId = sql::integer(query, 0);
        view.publisherId = sql::integer(query, 1);
        view.coAuthorId = sql::integer(query, 2);
        view.storageId = sql::integer(query, 3);
    });

    // Columns of the joined row; they stay empty or 0 when the join fails or finds nothing.
    QString sortie, isbn, type, langue, nomcate, nomsouscat;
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

    view.loanId = openLoan(id);
    if (view.loanId > 0) {
        const LoanRecord record = loan(view.loanId).value_or(LoanRecord{});
        view.lent = true;
        view.borrower = record.borrower;
        view.loanDate = record.loanDate;
        view.loanBanner = QStringLiteral("Ce livre est actuellement prêté à ") + record.borrower +
                          QStringLiteral(" depuis le ") + Dates::longForm(Dates::shortForm(record.loanDate));
    }
    return view;
}

qint64 CatalogueQueries::openLoan(qint64 bookId) const
{
    qint64 loanId = 0;
    lookUp(m_base.db(), CatalogueSql::openLoan, bookId,
           [&](SQLite::Statement& query) { loanId = sql::integer(query, 0); });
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
    if (!ran)
        return std::nullopt;
    view.name = prenom + u' ' + nom;
    view.lifeDates = u'(' + Dates::longForm(naissance) + u'-' + Dates::longForm(mort) + u')';
    view.birthplace = QStringLiteral("Né(e) à ") + lieu;
    view.nationality = QStringLiteral("Nationalité: ") + nationalite;
    view.books = readRows(db, CatalogueSql::authorBooks, bindId(id), idAndText).value_or(RecordRows{});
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
    if (ran) {
        details.founded = QStringLiteral("fondée en:") + annefondation;
        details.founder = QStringLiteral("par:") + fondateur;
        details.country = QStringLiteral("Pays: ") + pays;
        view.details = details;
    }
    view.books = readRows(db, CatalogueSql::publisherBooks, bindId(id), idAndText).value_or(RecordRows{});
    view.authors =
        readRows(db, CatalogueSql::publisherAuthors, bindId(id), idAndTwoTexts).value_or(RecordRows{});
    return view;
}

ClassificationView CatalogueQueries::classification(qint64 id) const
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
    if (ran)
        view.heading = heading;
    view.books =
        readRows(db, isCategory ? CatalogueSql::categoryBooks : CatalogueSql::subCategoryBooks, bindId(id), idAndText);
    view.authors = readRows(db, isCategory ? CatalogueSql::categoryAuthors : CatalogueSql::subCategoryAuthors,
                            bindId(id), idAndTwoTexts);
    view.publishers = readRows(db, isCategory ? CatalogueSql::categoryPublishers : CatalogueSql::subCategoryPublishers,
                               bindId(id), idAndText);
    return view;
}
