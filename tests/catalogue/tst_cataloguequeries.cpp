/*
 * Runs the catalogue's read queries against a small real base and compares the results with lists
 * written out by hand. The fixture is built and opened once; each case then works on its own copy,
 * through a fresh connection and query object, so it may change rows or drop tables freely. Rows
 * are flattened to texts such as "Zadig #10" before they are compared. The last tests close the
 * connection, remove tables and reopen another base under the same query object, to check what is
 * lost and what still works.
 */
#include "catalogue/CatalogueQueries.h"
#include "store/CatalogueBase.h"
#include "support/TestCatalogue.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <memory>

namespace {

// Three categories (12 without sub-categories), a sub-category whose category 13 is missing, three storage
// places, five authors (HUGO with dates, DUMAS with empty dates, MAQUET with NULLs and co-author of book 2),
// three publishers, twelve books (10: category row missing, 11: sub-category row missing) and three loans
// (book 2 once returned and now lent to Marie, book 10 lent to Jacques).
const std::initializer_list<std::string> fixture = {
    "INSERT INTO categories VALUES (10, 'ROMANS'), (11, 'HISTOIRE'), (12, 'POESIE')",
    "INSERT INTO souscategorie VALUES (1012, 'aventures', 12, 10), (1010, 'policiers', 10, 10), "
    "(1110, 'antiquité', 10, 11), (1310, 'orphelins', 10, 13)",
    "INSERT INTO rangement VALUES (1, 'Salon'), (2, 'Bureau'), (3, 'Cave')",
    "INSERT INTO auteur VALUES ('HUGO', 'Victor', '26/02/1802', '22/05/1885', 'notes hugo', 1, X'FFD8FF', "
    "'Besançon', 'française', 'bio hugo')",
    "INSERT INTO auteur VALUES ('DUMAS', 'Alexandre', '', '', '', 2, '0', 'Villers-Cotterêts', 'française', '')",
    "INSERT INTO auteur (nom, prenom, id) VALUES ('MAQUET', 'Auguste', 3)",
    "INSERT INTO auteur VALUES ('dupont', 'jean', '', '', '', 4, '0', '', '', '')",
    "INSERT INTO auteur VALUES ('D''ORMESSON', 'Jean', '', '', '', 5, '0', '', '', '')",
    "INSERT INTO editeur VALUES ('Gallimard', '5 rue Gaston', 'bis', 75007, 'Paris', 'anciennes notes', 1, 1911, "
    "'Gaston Gallimard', 'France', 'notes gallimard')",
    "INSERT INTO editeur VALUES ('Albin Michel', '', '', 75014, 'Paris', '', 2, 1900, 'Albin Michel', 'France', '')",
    "INSERT INTO editeur (nomediteur, id) VALUES ('actes sud', 3)",
    "INSERT INTO livres VALUES ('Notre-Dame de Paris', 1, 1, 1831, '978-2-07', 'note ND', 'résumé ND', 1, "
    "X'89504E470D0A', 1, 'Roman', 'français', 10, 1012, 12, 0)",
    "INSERT INTO livres VALUES ('Les Trois Mousquetaires', 2, 1, 1844, '978-2-25', '', '', 2, '0', 2, 'Roman', "
    "'français', 10, 1010, 1, 3)",
    "INSERT INTO livres VALUES ('Du contrat social', 5, 2, 1762, '', '', '', 3, '0', 1, 'Essai', 'français', 11, "
    "1110, 1, 0)",
    "INSERT INTO livres VALUES ('DUNE', 4, 3, 1965, '', '', '', 4, '0', 3, '', 'anglais', 10, 1010, 2, 0)",
    "INSERT INTO livres VALUES ('du vent dans les branches', 4, 2, 1990, '', '', '', 5, '0', 3, '', '', 11, 1110, "
    "2, 0)",
    "INSERT INTO livres VALUES ('La Mer', 5, 2, 1950, '', '', '', 6, '0', 1, '', '', 10, 1012, 1, 0)",
    "INSERT INTO livres VALUES ('Amertume', 1, 3, 1900, '', '', '', 7, '0', 1, '', '', 11, 1110, 3, 0)",
    "INSERT INTO livres VALUES ('L''Étranger', 5, 2, 1942, '', '', '', 8, '0', 1, '', '', 10, 1010, 3, 0)",
    "INSERT INTO livres VALUES ('Au bonheur des dames', 3, 1, 1883, '', '', '', 9, '0', 2, '', '', 10, 1010, 4, 0)",
    "INSERT INTO livres VALUES ('Zadig', 1, 2, 1747, 'z', 'nz', 'rz', 10, X'89504E47', 2, 'Conte', 'français', 13, "
    "1310, 1, 4)",
    "INSERT INTO livres VALUES ('Candide', 1, 2, 1759, 'c', '', '', 11, '0', 2, '', '', 10, 1099, 1, 0)",
    "INSERT INTO livres VALUES ('Été indien', 4, 3, 2001, '', '', '', 12, '0', 3, '', '', 10, 1012, 2, 0)",
    "INSERT INTO pret VALUES (1, 2, 'Paul', 1357776000, 1360000000, 1357776000)",
    "INSERT INTO pret VALUES (2, 2, 'Marie', 1393977600, NULL, 1393977600)",
    "INSERT INTO pret VALUES (3, 10, 'Jacques', 1393977600, NULL, 1393977600)",
};

// Every title in BINARY order.
const QStringList allTitles = {
    "Amertume #7", "Au bonheur des dames #9",      "Candide #11",
    "DUNE #4",     "Du contrat social #3",         "L'Étranger #8",
    "La Mer #6",   "Les Trois Mousquetaires #2",   "Notre-Dame de Paris #1",
    "Zadig #10",   "du vent dans les branches #5", "Été indien #12",
};
// Binary order again: the apostrophe sorts before letters, which puts D'ORMESSON before DUMAS, and
// capitals sort before small letters, which puts dupont last.
const QStringList allAuthors = {"D'ORMESSON Jean #5", "DUMAS Alexandre #2", "HUGO Victor #1", "MAQUET Auguste #3",
                                "dupont jean #4"};
const QStringList allPublishers = {"Albin Michel #2", "Gallimard #1", "actes sud #3"};

// Takes a plain container of rows. An optional goes to the overload below, which is preferred
// because it is not a template.
template <typename Rows> QStringList entries(const Rows& rows)
{
    QStringList list;
    for (const RecordRow& row : rows)
        list << row.text + QStringLiteral(" #") + QString::number(row.id);
    return list;
}

// Entries of a list, or the single word "failed" when its statement failed.
QStringList entries(const std::optional<RecordRows>& rows)
{
    return rows ? entries(*rows) : QStringList{QStringLiteral("failed")};
}

enum class ListKind { Books, Authors, Publishers, Storage, TitleSearch, AuthorSearch, PublisherSearch };

// The text matters to the three searches; the whole lists ignore it. An absent result means that
// the statement failed, whereas an empty one means that no row matched.
std::optional<RecordRows> fill(const CatalogueQueries& queries, ListKind kind, const QString& text = {})
{
    switch (kind) {
    case ListKind::Books:
        return queries.bookList();
    case ListKind::Authors:
        return queries.authorList();
    case ListKind::Publishers:
        return queries.publisherList();
    case ListKind::Storage:
        return queries.storageList();
    case ListKind::TitleSearch:
        return queries.titleSearch(text);
    case ListKind::AuthorSearch:
        return queries.authorSearch(text);
    case ListKind::PublisherSearch:
        return queries.publisherSearch(text);
    }
    // The switch covers every enumerator, so this return merely gives the function a value on the
    // remaining path.
    return std::nullopt;
}

// Sub-categories follow their category with two leading spaces, so one flat list shows both the
// order and the nesting.
QStringList treeEntries(const std::vector<CategoryNode>& tree)
{
    QStringList list;
    for (const CategoryNode& node : tree) {
        list << node.text + QStringLiteral(" #") + QString::number(node.idc);
        for (const RecordRow& sub : node.subCategories)
            list << QStringLiteral("  ") + sub.text + QStringLiteral(" #") + QString::number(sub.id);
    }
    return list;
}

// The order is shared with the expected lists of book_data() and with emptyBookTexts, and
// book_data() sets entries 11 and 12 by index: the borrower and the loan banner. A field added in
// the middle would shift them.
QStringList texts(const BookView& view)
{
    return {view.title,   view.release,  view.summary,   view.notes,      view.isbn,
            view.type,    view.language, view.reference, view.authorLine, view.publisherLine,
            view.storage, view.borrower, view.loanBanner};
}

// Same contract as texts(): the expected lists give author, co-author, publisher, storage place,
// loan and loan date in this order.
QList<qint64> ids(const BookView& view)
{
    return {view.authorId, view.coAuthorId, view.publisherId, view.storageId, view.loanId, view.loanDate};
}

// The texts of a book that is not found, in the order of texts().
const QStringList emptyBookTexts = {
    "", "Sortie en ", "", "", "Isbn: ", "Type: ", "langue: ", "", "par  ", "Edition: ", "", "", ""};

} // namespace

// Lets the enum be a column of test data. It has to stand at global scope, after the anonymous
// namespace is closed.
Q_DECLARE_METATYPE(ListKind)

class TestCatalogueQueries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase() once before the tests, and init() and cleanup() around each
    // data row, not just around each function.
    void initTestCase();
    void init();
    void cleanup();

    void listFills_data();
    void listFills();
    void listsOfUnusualRows_data();
    void listsOfUnusualRows();
    void categoryTree();
    void counts();
    void subCategories_data();
    void subCategories();
    void searches_data();
    void searches();
    void searchesUseNocaseIndex_data();
    void searchesUseNocaseIndex();

    void book_data();
    void book();
    void author_data();
    void author();
    void publisher_data();
    void publisher();
    void classification_data();
    void classification();
    void classificationFromWholeLists_data();
    void classificationFromWholeLists();

    void noConnection();
    void missingTables();
    void followsReopenedBase();

private:
    std::unique_ptr<TestCatalogue> m_catalogue;
    QString m_fixturePath; // opened once, so that its indexes exist
    int m_cases = 0;
    QString m_path; // this test's copy of the fixture
    // Declared before the query object that is built on it, so that the queries are destroyed
    // first.
    std::unique_ptr<CatalogueBase> m_base;
    std::unique_ptr<CatalogueQueries> m_queries;
};

void TestCatalogueQueries::initTestCase()
{
    m_catalogue = std::make_unique<TestCatalogue>();
    m_fixturePath = m_catalogue->create(QStringLiteral("fixture"), fixture);
    // This opening gives the file its indexes, which the copies inherit. The local base is gone
    // when the function returns, so no connection is left on the file when init() copies it.
    CatalogueBase base;
    base.open(m_fixturePath);
    QVERIFY(base.isOpen());
}

void TestCatalogueQueries::init()
{
    // The counter makes a new name for each row: case1.ovd, case2.ovd and so on. QFile::copy does
    // not overwrite, so a repeated name would fail if an old file were left.
    m_path = m_catalogue->file(QStringLiteral("case%1.ovd").arg(++m_cases));
    QVERIFY(QFile::copy(m_fixturePath, m_path));
    m_base = std::make_unique<CatalogueBase>();
    m_base->open(m_path);
    QVERIFY(m_base->isOpen());
    m_queries = std::make_unique<CatalogueQueries>(*m_base);
}

void TestCatalogueQueries::cleanup()
{
    // Reverse order of creation: the queries go before the base they use, and the connection is
    // closed before its file is removed, which some platforms require.
    m_queries.reset();
    m_base.reset();
    QFile::remove(m_path);
}

void TestCatalogueQueries::listFills_data()
{
    QTest::addColumn<ListKind>("kind");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("books by title, binary order") << ListKind::Books << allTitles;
    QTest::newRow("authors as nom prenom, by nom") << ListKind::Authors << allAuthors;
    QTest::newRow("publishers by name") << ListKind::Publishers << allPublishers;
    QTest::newRow("storage places by name") << ListKind::Storage << QStringList{"Bureau #2", "Cave #3", "Salon #1"};
}

void TestCatalogueQueries::listFills()
{
    QFETCH(ListKind, kind);
    QFETCH(QStringList, expected);
    QCOMPARE(entries(fill(*m_queries, kind)), expected);
}

void TestCatalogueQueries::listsOfUnusualRows_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<ListKind>("kind");
    QTest::addColumn<QStringList>("expected");

    // The expected list is the usual one with the two altered books taken out and put back at the
    // ends: the NULL title sorts first, and "Été indien" stays last as its first byte lies above
    // ASCII.
    QStringList titles = allTitles;
    titles.removeOne("Été indien #12");
    titles.removeOne("La Mer #6");
    // The large id is 807 below the 64-bit maximum, so an id passing through 32 bits or a double
    // would come back with other digits.
    QTest::newRow("books: an empty title first, an id near the largest")
        << "UPDATE livres SET titre = NULL WHERE id = 6; UPDATE livres SET id = 9223372036854775000 WHERE id = 12"
        << ListKind::Books << QStringList{" #6"} + titles + QStringList{"Été indien #9223372036854775000"};
    // In SQL, joining text with NULL gives NULL, which would lose the surname too. The row must
    // keep it: "DUMAS", the separating space and an empty first name, hence two spaces before
    // "#2".
    QTest::newRow("authors: a first name missing")
        << "UPDATE auteur SET prenom = NULL WHERE id = 2" << ListKind::Authors
        << QStringList{"D'ORMESSON Jean #5", "DUMAS  #2", "HUGO Victor #1", "MAQUET Auguste #3", "dupont jean #4"};
    // The number must come back as the text "10". It precedes the names either way, since SQLite
    // sorts numbers before text and digits before letters.
    QTest::newRow("publishers: a number for a name")
        << "UPDATE editeur SET nomediteur = 10 WHERE id = 1" << ListKind::Publishers
        << QStringList{"10 #1", "Albin Michel #2", "actes sud #3"};
}

// The main lists read every row whatever its id or its values, and leave the connection's page cache as it was.
void TestCatalogueQueries::listsOfUnusualRows()
{
    QFETCH(QString, change);
    QFETCH(ListKind, kind);
    QFETCH(QStringList, expected);
    QVERIFY(m_base->exec(change.toStdString()));
    // The cache size belongs to the connection, not to the file, so it is read before and after on
    // the same handle.
    const qint64 cacheSize = m_base->db()->execAndGet("PRAGMA cache_size").getInt64();
    QCOMPARE(entries(fill(*m_queries, kind)), expected);
    QCOMPARE(m_base->db()->execAndGet("PRAGMA cache_size").getInt64(), cacheSize);
}

void TestCatalogueQueries::categoryTree()
{
    const auto tree = m_queries->categoryTree();
    QVERIFY(tree);
    // The aventures row was inserted before policiers but is listed after it, 12 after 10. POESIE
    // appears without children, and orphelins is absent because its category 13 has no row.
    const QStringList expected = {
        "10: ROMANS #10",   "  10: policiers #1010", "  12: aventures #1012",
        "11: HISTOIRE #11", "  10: antiquité #1110", "12: POESIE #12",
    };
    QCOMPARE(treeEntries(*tree), expected);
}

void TestCatalogueQueries::counts()
{
    const CatalogueCounts counts = m_queries->counts();
    // Comparing with a filled optional also checks that the count succeeded. The twelve books
    // include 10 and 11, whose category or sub-category row is missing.
    QCOMPARE(counts.books, std::optional<qint64>(12));
    QCOMPARE(counts.authors, std::optional<qint64>(5));
    QCOMPARE(counts.publishers, std::optional<qint64>(3));
    QCOMPARE(counts.categories, std::optional<qint64>(3));
}

void TestCatalogueQueries::subCategories_data()
{
    QTest::addColumn<qint64>("categoryId");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("by refdanscat") << qint64(10) << QStringList{"10: policiers #1010", "12: aventures #1012"};
    // The sub-category is found by the category number it carries, although category 13 has no
    // row. The tree leaves the same row out.
    QTest::newRow("category row missing") << qint64(13) << QStringList{"10: orphelins #1310"};
    // An empty list, not "failed": POESIE exists and the statement runs, but finds nothing.
    QTest::newRow("no sub-category") << qint64(12) << QStringList{};
}

void TestCatalogueQueries::subCategories()
{
    QFETCH(qint64, categoryId);
    QFETCH(QStringList, expected);
    QCOMPARE(entries(m_queries->subCategories(categoryId)), expected);
}

void TestCatalogueQueries::searches_data()
{
    QTest::addColumn<ListKind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    const QStringList du = {"DUNE #4", "Du contrat social #3", "du vent dans les branches #5"};
    // The match ignores case but the order does not: DUNE, then Du, then du, since capitals have
    // the lower codes.
    QTest::newRow("DU: both cases, title order") << ListKind::TitleSearch << "DU" << du;
    QTest::newRow("du: both cases, title order") << ListKind::TitleSearch << "du" << du;
    // The user's own wildcards keep their meaning. With % in front, "mer" is found inside Amertume
    // and as the second word of La Mer.
    QTest::newRow("%MER: anywhere") << ListKind::TitleSearch << "%MER" << QStringList{"Amertume #7", "La Mer #6"};
    // One character of any kind, then a U in either case: Au, DUNE, Du and du.
    QTest::newRow("_ matches one character")
        << ListKind::TitleSearch << "_U"
        << QStringList{"Au bonheur des dames #9", "DUNE #4", "Du contrat social #3", "du vent dans les branches #5"};
    QTest::newRow("apostrophe") << ListKind::TitleSearch << "L'É" << QStringList{"L'Étranger #8"};
    // SQLite's LIKE folds the case of ASCII letters alone. The l would match L, but é does not
    // match É, so the title is not found.
    QTest::newRow("accented letters keep their case") << ListKind::TitleSearch << "l'é" << QStringList{};
    QTest::newRow("accented first letter") << ListKind::TitleSearch << "Été" << QStringList{"Été indien #12"};
    QTest::newRow("no title") << ListKind::TitleSearch << "ZZ" << QStringList{};
    // An empty search matches every row, and the order must be that of the whole list.
    QTest::newRow("empty text: every title") << ListKind::TitleSearch << "" << allTitles;

    // The surname is what is searched, in either case; HUGO and MAQUET are out, and D'ORMESSON
    // fails on its second character.
    QTest::newRow("authors by nom") << ListKind::AuthorSearch << "du"
                                    << QStringList{"DUMAS Alexandre #2", "dupont jean #4"};
    QTest::newRow("author with apostrophe") << ListKind::AuthorSearch << "D'" << QStringList{"D'ORMESSON Jean #5"};
    QTest::newRow("empty text: every author") << ListKind::AuthorSearch << "" << allAuthors;

    // Albin comes before actes, so the results are sorted in binary order even though the match
    // ignores case.
    QTest::newRow("publishers by name") << ListKind::PublisherSearch << "A"
                                        << QStringList{"Albin Michel #2", "actes sud #3"};
    QTest::newRow("empty text: every publisher") << ListKind::PublisherSearch << "" << allPublishers;
}

void TestCatalogueQueries::searches()
{
    QFETCH(ListKind, kind);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(entries(fill(*m_queries, kind, text)), expected);
}

void TestCatalogueQueries::searchesUseNocaseIndex_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("pattern");

    // These patterns go straight into the statement, so they already carry the closing %. The
    // other search tests pass the typed text and leave that to the query object.
    QTest::newRow("title") << QString::fromUtf8(CatalogueSql::titleSearch) << "DU%";
    QTest::newRow("title with apostrophe") << QString::fromUtf8(CatalogueSql::titleSearch) << "L'É%";
    QTest::newRow("author") << QString::fromUtf8(CatalogueSql::authorSearch) << "du%";
    QTest::newRow("publisher") << QString::fromUtf8(CatalogueSql::publisherSearch) << "Ga%";
}

// A prefix keystroke on a large catalogue stays fast only while SQLite searches the index instead of scanning.
void TestCatalogueQueries::searchesUseNocaseIndex()
{
    QFETCH(QString, statement);
    QFETCH(QString, pattern);
    SQLite::Statement plan(*m_base->db(), "EXPLAIN QUERY PLAN " + statement.toStdString());
    // For a LIKE with a parameter, SQLite looks at the bound value to see whether it starts with a
    // fixed prefix. Without this binding the plan could show a scan.
    plan.bind(1, pattern.toStdString());
    QStringList details;
    while (plan.executeStep())
        details << QString::fromStdString(plan.getColumn(3).getString());
    // Column 3 of the plan holds its description, one line per step. One line starting with SEARCH
    // and naming an index is enough; a full read would say SCAN. On failure the whole plan is
    // printed.
    QVERIFY2(!details.filter(QRegularExpression("^SEARCH \\w+ USING (COVERING )?INDEX")).isEmpty(),
             qPrintable(details.join(" | ")));
}

void TestCatalogueQueries::book_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<QByteArray>("cover");
    QTest::addColumn<bool>("lent");

    // The reference joins the sub-category's id with the book's number in it, padded to four
    // digits: 1012 and 12 give "1012-0012". Book 1 has no loan, so the borrower and banner are
    // empty.
    QTest::newRow("without co-author") << qint64(1)
                                       << QStringList{"Notre-Dame de Paris",
                                                      "Sortie en 1831",
                                                      "résumé ND",
                                                      "note ND",
                                                      "Isbn: 978-2-07",
                                                      "Type: Roman",
                                                      "langue: français",
                                                      "1012-0012: ROMANS/aventures",
                                                      "par Victor HUGO",
                                                      "Edition: Gallimard",
                                                      "Salon",
                                                      "",
                                                      ""}
                                       << QList<qint64>{1, 0, 1, 1, 0, 0} << QByteArray::fromHex("89504E470D0A")
                                       << false;
    // Loan 1 of this book has a return date and loan 2 has NULL, so Marie is the borrower and Paul
    // is not. 1393977600 seconds are 16134 whole days after 1 January 1970, which is Wednesday 5
    // March 2014 in UTC.
    QTest::newRow("with co-author, lent")
        << qint64(2)
        << QStringList{"Les Trois Mousquetaires",
                       "Sortie en 1844",
                       "",
                       "",
                       "Isbn: 978-2-25",
                       "Type: Roman",
                       "langue: français",
                       "1010-0001: ROMANS/policiers",
                       "par Alexandre DUMAS et Auguste MAQUET",
                       "Edition: Gallimard",
                       "Bureau",
                       "Marie",
                       "Ce livre est actuellement prêté à Marie depuis le Mercredi 5 Mars 2014"}
        << QList<qint64>{2, 3, 1, 2, 2, 1393977600} << QByteArray("0") << true;

    QStringList lentEmpty = emptyBookTexts;
    lentEmpty[11] = "Jacques";
    lentEmpty[12] = "Ce livre est actuellement prêté à Jacques depuis le Mercredi 5 Mars 2014";
    // Book 10 has a title, a cover and texts, but they come back empty because category 13 has no
    // row. Its ids and its loan do not depend on that row: author 1, co-author 4, publisher 2,
    // storage 2 and loan 3.
    QTest::newRow("category row missing: own ids and loan kept")
        << qint64(10) << lentEmpty << QList<qint64>{1, 4, 2, 2, 3, 1393977600} << QByteArray() << true;
    // Here category 10 exists and sub-category 1099 does not; one missing row is enough to empty
    // the texts. The ids are still those stored with the book.
    QTest::newRow("sub-category row missing")
        << qint64(11) << emptyBookTexts << QList<qint64>{1, 0, 2, 2, 0, 0} << QByteArray() << false;
    // No book has the id 0, so the ids are zero as well, unlike in the two cases above.
    QTest::newRow("book 0") << qint64(0) << emptyBookTexts << QList<qint64>{0, 0, 0, 0, 0, 0} << QByteArray() << false;
}

void TestCatalogueQueries::book()
{
    QFETCH(qint64, id);
    QFETCH(QStringList, texts);
    QFETCH(QList<qint64>, ids);
    QFETCH(QByteArray, cover);
    QFETCH(bool, lent);

    const BookView view = m_queries->book(id);
    // The leading colons reach the helper functions, because the variables made by QFETCH have the
    // same names and hide them.
    QCOMPARE(::texts(view), texts);
    QCOMPARE(::ids(view), ids);
    QCOMPARE(view.cover, cover);
    QCOMPARE(view.lent, lent);
}

void TestCatalogueQueries::author_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QByteArray>("portrait");
    QTest::addColumn<QStringList>("books");

    // The stored date 26/02/1802 is shown as "26 Février 1802". The books are in title order, not
    // in id order: 7, 11, 1, 10.
    QTest::newRow("with dates") << qint64(1) << QStringList{"Victor HUGO",      "(26 Février 1802-22 Mai 1885)",
                                                            "notes hugo",       "bio hugo",
                                                            "Né(e) à Besançon", "Nationalité: française"}
                                << QByteArray::fromHex("FFD8FF")
                                << QStringList{"Amertume #7", "Candide #11", "Notre-Dame de Paris #1", "Zadig #10"};
    // Empty dates leave the brackets and the dash. The portrait comes back as stored, here the one
    // character "0", whereas the NULL portrait of the next case gives no bytes.
    QTest::newRow("empty dates") << qint64(2)
                                 << QStringList{"Alexandre DUMAS",       "(-)", "", "", "Né(e) à Villers-Cotterêts",
                                                "Nationalité: française"}
                                 << QByteArray("0") << QStringList{"Les Trois Mousquetaires #2"};
    // Maquet wrote book 9 and is the co-author of book 2; both are listed, without a distinction.
    QTest::newRow("NULL columns, co-author")
        << qint64(3) << QStringList{"Auguste MAQUET", "(-)", "", "", "Né(e) à ", "Nationalité: "} << QByteArray()
        << QStringList{"Au bonheur des dames #9", "Les Trois Mousquetaires #2"};
    // An unknown id still gives a view: the labels remain, and the name is the single space that
    // separates its two empty parts.
    QTest::newRow("not found") << qint64(99) << QStringList{" ", "(-)", "", "", "Né(e) à ", "Nationalité: "}
                               << QByteArray() << QStringList{};
}

void TestCatalogueQueries::author()
{
    QFETCH(qint64, id);
    QFETCH(QStringList, texts);
    QFETCH(QByteArray, portrait);
    QFETCH(QStringList, books);

    const auto view = m_queries->author(id);
    // A missing author is not a failure, so the view is there even for id 99; noConnection()
    // checks the case where it is absent.
    QVERIFY(view);
    QCOMPARE(
        (QStringList{view->name, view->lifeDates, view->notes, view->biography, view->birthplace, view->nationality}),
        texts);
    QCOMPARE(view->portrait, portrait);
    QCOMPARE(entries(view->books), books);
}

void TestCatalogueQueries::publisher_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("books");
    QTest::addColumn<QStringList>("authors");

    // Maquet is co-author of book 2 and author of book 9, both published here, and appears once.
    // The order is by surname although the first name is shown first. The postcode is stored as a
    // number and read as text.
    QTest::newRow("author and co-author listed once")
        << qint64(1) << QStringList{"Gallimard",      "5 rue Gaston",         "bis",          "75007",          "Paris",
                                    "fondée en:1911", "par:Gaston Gallimard", "Pays: France", "notes gallimard"}
        << QStringList{"Au bonheur des dames #9", "Les Trois Mousquetaires #2", "Notre-Dame de Paris #1"}
        << QStringList{"Alexandre DUMAS #2", "Victor HUGO #1", "Auguste MAQUET #3"};
    // Books 4 and 12 have the same author, jean dupont, who appears once. He follows HUGO because
    // small letters sort after capitals.
    QTest::newRow("NULL columns") << qint64(3)
                                  << QStringList{"actes sud", "", "", "", "", "fondée en:", "par:", "Pays: ", ""}
                                  << QStringList{"Amertume #7", "DUNE #4", "Été indien #12"}
                                  << QStringList{"Victor HUGO #1", "jean dupont #4"};
    QTest::newRow("not found") << qint64(99) << QStringList{"", "", "", "", "", "fondée en:", "par:", "Pays: ", ""}
                               << QStringList{} << QStringList{};
}

void TestCatalogueQueries::publisher()
{
    QFETCH(qint64, id);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, books);
    QFETCH(QStringList, authors);

    const PublisherView view = m_queries->publisher(id);
    // A publisher that is not found still has details, made of bare labels; they are absent when
    // their statement fails.
    QVERIFY(view.details);
    const PublisherDetails& d = *view.details;
    QCOMPARE(
        (QStringList{d.name, d.address1, d.address2, d.postcode, d.town, d.founded, d.founder, d.country, d.notes}),
        texts);
    QCOMPARE(entries(view.books), books);
    QCOMPARE(entries(view.authors), authors);
}

void TestCatalogueQueries::classification_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QStringList>("heading");
    QTest::addColumn<QStringList>("books");
    QTest::addColumn<QStringList>("authors");
    QTest::addColumn<QStringList>("publishers");

    const QString allSubs = QStringLiteral("Toutes les sous-catégories");
    // Book 11 is listed although its sub-category 1099 has no row, as belonging to category 10 is
    // enough. Zadig, the one book of category 13, is left out.
    QTest::newRow("category") << qint64(10) << QStringList{"ROMANS", allSubs}
                              << QStringList{"Au bonheur des dames #9", "Candide #11",   "DUNE #4",
                                             "L'Étranger #8",           "La Mer #6",     "Les Trois Mousquetaires #2",
                                             "Notre-Dame de Paris #1",  "Été indien #12"}
                              << allAuthors << allPublishers;
    // One id serves for both kinds: 1009 is still read as a category and 1010 is the first to be
    // read as a sub-category. The decoy rows added by the test make a shifted limit show in the
    // heading.
    QTest::newRow("1009 is a category") << qint64(1009) << QStringList{"BORNE", allSubs} << QStringList{}
                                        << QStringList{} << QStringList{};
    // The books 2, 4, 8 and 9 bring authors 2, 4, 5 and 3 and the co-author 3, each kept once, and
    // the three publishers.
    QTest::newRow("1010 is a sub-category")
        << qint64(1010) << QStringList{"ROMANS", "policiers"}
        << QStringList{"Au bonheur des dames #9", "DUNE #4", "L'Étranger #8", "Les Trois Mousquetaires #2"}
        << QStringList{"D'ORMESSON Jean #5", "DUMAS Alexandre #2", "MAQUET Auguste #3", "dupont jean #4"}
        << allPublishers;
    // The heading is present with an empty title, so an unknown category differs from a failed
    // statement. The subtitle does not depend on a row.
    QTest::newRow("category not found") << qint64(50) << QStringList{"", allSubs} << QStringList{} << QStringList{}
                                        << QStringList{};
    // Sub-category 1310 has a name, but the heading needs its category too, so both texts are
    // empty. The book, its author 1, its co-author 4 and its publisher are still found.
    QTest::newRow("sub-category of a missing category")
        << qint64(1310) << QStringList{"", ""} << QStringList{"Zadig #10"}
        << QStringList{"HUGO Victor #1", "dupont jean #4"} << QStringList{"Albin Michel #2"};
}

void TestCatalogueQueries::classification()
{
    QFETCH(qint64, id);
    QFETCH(QStringList, heading);
    QFETCH(QStringList, books);
    QFETCH(QStringList, authors);
    QFETCH(QStringList, publishers);

    // Decoys: a sub-category 1009 and a category 1010 would show if the bound were misplaced.
    QVERIFY(m_base->exec("INSERT INTO categories VALUES (1009, 'BORNE'), (1010, 'LEURRE')"));
    QVERIFY(m_base->exec("INSERT INTO souscategorie VALUES (1009, 'leurre', 9, 10)"));

    const ClassificationView view = m_queries->classification(id);
    QVERIFY(view.heading);
    QCOMPARE((QStringList{view.heading->title, view.heading->subtitle}), heading);
    QCOMPARE(entries(view.books), books);
    QCOMPARE(entries(view.authors), authors);
    QCOMPARE(entries(view.publishers), publishers);
}

void TestCatalogueQueries::classificationFromWholeLists_data()
{
    QTest::addColumn<qint64>("id");
    // Apart from the ids of the fixture, the list has numbers without a row of their own: 13, 50,
    // 1099 and 1210. Books refer to some of them, so the lists can be filled where the heading is
    // empty.
    for (qint64 id : {10, 11, 12, 13, 50, 1010, 1012, 1099, 1110, 1210, 1310})
        QTest::newRow(qPrintable(QString::number(id))) << id;
}

// People and publishers taken from the whole lists by the books' ids are the rows their own statements give:
// namesakes in id order, co-authors only, each once, links that are NULL or name nobody left out.
void TestCatalogueQueries::classificationFromWholeLists()
{
    QFETCH(qint64, id);
    // The namesakes 7 and 6 are inserted in reverse, so that insertion order cannot pass for id
    // order. Author 9 has an empty surname and no first name.
    QVERIFY(m_base->exec("INSERT INTO auteur (nom, prenom, id) VALUES ('MARTIN', 'Paul', 7), ('MARTIN', 'Paul', 6), "
                         "('MARTIN', 'Paula', 8), ('', NULL, 9)"));
    QVERIFY(m_base->exec("INSERT INTO editeur (nomediteur, id) VALUES ('actes sud', 5), (NULL, 4)"));
    // Book 23 names author 99 and publisher 77, which do not exist; book 24 has the same person
    // twice; book 25 has no title and no author but a co-author. Book 22 is in category 12 but
    // outside 1210.
    QVERIFY(m_base->exec(
        "INSERT INTO livres (titre, id, auteur, coauteur, edition, categorie, souscategorie) VALUES "
        "('Double', 20, 7, 6, 5, 12, 1210), ('double', 21, 6, NULL, 4, 12, 1210), ('Seul', 22, 3, 0, NULL, 12, 1211), "
        "('Perdu', 23, 99, 8, 77, 12, 1210), ('Vide', 24, 9, 9, 3, 13, 1310), (NULL, 25, NULL, 7, 5, 12, 1210)"));

    // Without the two lists, the query object fetches people and publishers itself; this result is
    // the reference.
    const ClassificationView expected = m_queries->classification(id);
    const std::optional<RecordRows> authors = m_queries->authorList();
    const std::optional<RecordRows> publishers = m_queries->publisherList();
    QVERIFY(authors && publishers);
    // The lists were read after the inserts above, so they hold the added people. They are passed
    // by address and have to live until the call returns.
    const ClassificationView view = m_queries->classification(id, &*authors, &*publishers);
    QVERIFY(view.heading && expected.heading);
    QCOMPARE(view.heading->title, expected.heading->title);
    QCOMPARE(view.heading->subtitle, expected.heading->subtitle);
    QCOMPARE(entries(view.books), entries(expected.books));
    QCOMPARE(entries(view.authors), entries(expected.authors));
    QCOMPARE(entries(view.publishers), entries(expected.publishers));
    // Comparing two ways would miss an error they share, so one result is also written out. The
    // books 20, 21, 23 and 25 give the ids 7, 6, 6, 8 and 7 and the unknown 99, which leaves 6, 7
    // and 8.
    if (id == 1210)
        QCOMPARE(entries(view.authors), (QStringList{"MARTIN Paul #6", "MARTIN Paul #7", "MARTIN Paula #8"}));
}

void TestCatalogueQueries::noConnection()
{
    m_base->close();
    // All seven lists must report a failure, not an empty catalogue.
    for (ListKind kind : {ListKind::Books, ListKind::Authors, ListKind::Publishers, ListKind::Storage,
                          ListKind::TitleSearch, ListKind::AuthorSearch, ListKind::PublisherSearch})
        QVERIFY(!fill(*m_queries, kind, QStringLiteral("D")));
    QVERIFY(!m_queries->categoryTree());
    QVERIFY(!m_queries->subCategories(10));
    const CatalogueCounts counts = m_queries->counts();
    QVERIFY(!counts.books && !counts.authors && !counts.publishers && !counts.categories);

    // A book has no state for failure: it comes back with the texts of a book not found. The
    // author, in contrast, is an optional and is absent.
    QCOMPARE(texts(m_queries->book(1)), emptyBookTexts);
    QCOMPARE(m_queries->openLoan(2), qint64(0));
    QVERIFY(!m_queries->loan(2));
    QVERIFY(!m_queries->author(1));

    const PublisherView publisher = m_queries->publisher(1);
    // The absent details tell of the failure; the two lists of a publisher are merely empty. A
    // classification has four separate optionals instead.
    QVERIFY(!publisher.details);
    QVERIFY(publisher.books.empty() && publisher.authors.empty());

    const ClassificationView classification = m_queries->classification(10);
    QVERIFY(!classification.heading && !classification.books && !classification.authors && !classification.publishers);
}

void TestCatalogueQueries::missingTables()
{
    QVERIFY(m_base->exec("DROP TABLE pret"));
    QVERIFY(m_base->exec("DROP TABLE editeur"));
    QVERIFY(m_base->exec("DROP TABLE souscategorie"));

    // Book 2 has an open loan in the fixture. Without its table the answer is the same as for a
    // book that is not lent.
    QCOMPARE(m_queries->openLoan(2), qint64(0));
    const BookView book = m_queries->book(2);
    QVERIFY(!book.lent);
    QCOMPARE(book.loanBanner, QString());
    QCOMPARE(book.title, QString()); // the join needs souscategorie
    // The ids are read apart from the joined texts, so they survive the missing table.
    QCOMPARE(book.authorId, qint64(2));

    QVERIFY(!m_queries->publisherList());
    QVERIFY(!m_queries->publisherSearch(QString()));
    // A dropped table affects the queries that read it and leaves the connection usable for the
    // others.
    QCOMPARE(entries(m_queries->bookList()), allTitles);

    const auto tree = m_queries->categoryTree();
    QVERIFY(tree);
    // The tree keeps its categories without children when the sub-categories cannot be read, while
    // asking for them directly fails.
    QCOMPARE(treeEntries(*tree), (QStringList{"10: ROMANS #10", "11: HISTOIRE #11", "12: POESIE #12"}));
    QVERIFY(!m_queries->subCategories(10));

    const PublisherView publisher = m_queries->publisher(1);
    QVERIFY(!publisher.details);
    // The books of publisher 1 are found through the number they carry, so they are listed even
    // without the publisher's own table.
    QCOMPARE(entries(publisher.books),
             (QStringList{"Au bonheur des dames #9", "Les Trois Mousquetaires #2", "Notre-Dame de Paris #1"}));

    const ClassificationView classification = m_queries->classification(10);
    // The parts of a classification fail one by one: a category's heading, books and authors do
    // not need the dropped tables, its publishers do. The heading of a sub-category needs
    // souscategorie.
    QVERIFY(classification.heading);
    QVERIFY(classification.books && classification.authors);
    QVERIFY(!classification.publishers);
    QVERIFY(!m_queries->classification(1010).heading);
}

void TestCatalogueQueries::followsReopenedBase()
{
    // Used once before the base changes, so that anything the query object kept from the first
    // file would show in the results that follow.
    QVERIFY(m_queries->bookList());
    const QString other =
        m_catalogue->create(QStringLiteral("other"), {"INSERT INTO livres (titre, id) VALUES ('Autre', 7)",
                                                      "INSERT INTO auteur (nom, prenom, id) VALUES ('SEUL', 'Un', 1)"});
    // The base object is the same and merely opens another file; the query object is not rebuilt.
    m_base->open(other);
    QCOMPARE(entries(m_queries->bookList()), QStringList{"Autre #7"});
    QCOMPARE(entries(m_queries->titleSearch(QStringLiteral("a"))), QStringList{"Autre #7"});
    QCOMPARE(m_queries->author(1)->name, QStringLiteral("Un SEUL"));

    // Going back checks the return journey as well: the search finds the two titles of the first
    // file and no longer "Autre".
    m_base->open(m_path);
    QCOMPARE(entries(m_queries->titleSearch(QStringLiteral("a"))),
             (QStringList{"Amertume #7", "Au bonheur des dames #9"}));
}

QTEST_GUILESS_MAIN(TestCatalogueQueries)
#include "tst_cataloguequeries.moc"
