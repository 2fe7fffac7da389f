#pragma once

#include "catalogue/RecordListModel.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

class CatalogueBase;
namespace SQLite {
class Database;
}

// The statements of the read side. Each reads only the columns that its list or view shows; rows and
// order are those of the main window's statements (ORDER BY in BINARY collation, rows of the same name in
// the order of their ids, over the covering indexes that CatalogueBase creates; the prefix searches use its
// NOCASE indexes). Parameters are bound, never spliced.
namespace CatalogueSql {
inline constexpr char bookList[] = "SELECT id, titre FROM livres ORDER BY titre, id";
inline constexpr char authorList[] = "SELECT id, nom, prenom FROM auteur ORDER BY nom, id";
inline constexpr char publisherList[] = "SELECT id, nomediteur FROM editeur ORDER BY nomediteur, id";
inline constexpr char storageList[] = "SELECT id, nom FROM rangement ORDER BY nom";
inline constexpr char categories[] = "SELECT idc, nomcate FROM categories ORDER BY idc";
// The sub-categories of every category at once; ties of refdanscat keep the order of the ids.
inline constexpr char categorySubCategories[] =
    "SELECT c.idc, s.idsc, s.refdanscat, s.nomsouscat FROM souscategorie s JOIN categories c ON c.idc = s.refmere "
    "ORDER BY c.idc, s.refdanscat, s.idsc";
inline constexpr char subCategories[] =
    "SELECT idsc, refdanscat, nomsouscat FROM souscategorie WHERE refmere = ? ORDER BY refdanscat";
inline constexpr char countBooks[] = "Select count(*) from livres";
inline constexpr char countAuthors[] = "Select count(*) from auteur";
inline constexpr char countPublishers[] = "Select count(*) from editeur";
inline constexpr char countCategories[] = "Select count(*) from categories";
// One entry of the book, author or publisher list, by id; column 1 is the column the list is ordered by.
inline constexpr char bookEntry[] = "SELECT id, titre FROM livres WHERE id = ?";
inline constexpr char authorEntry[] = "SELECT id, nom, prenom FROM auteur WHERE id = ?";
inline constexpr char publisherEntry[] = "SELECT id, nomediteur FROM editeur WHERE id = ?";

// ?1 is the typed text followed by "%".
inline constexpr char titleSearch[] = "SELECT id, titre FROM livres WHERE titre LIKE ?1 ORDER BY titre, id";
inline constexpr char authorSearch[] = "SELECT id, nom, prenom FROM auteur WHERE nom LIKE ?1 ORDER BY nom, id";
inline constexpr char publisherSearch[] =
    "SELECT id, nomediteur FROM editeur WHERE nomediteur LIKE ?1 ORDER BY nomediteur, id";

// The book's own ids, read even when the join below finds nothing.
inline constexpr char bookIds[] = "SELECT auteur, edition, coauteur, rangement FROM livres WHERE id = ?";
// The book with its category and sub-category: not found when either row is missing.
inline constexpr char book[] =
    "SELECT l.titre, l.sortie, l.resume, l.note, l.isbn, l.type, l.langue, l.souscategorie, l.classement, "
    "l.auteur, l.edition, l.coauteur, l.rangement, c.nomcate, s.nomsouscat, l.image "
    "FROM livres l JOIN categories c ON c.idc = l.categorie JOIN souscategorie s ON s.idsc = l.souscategorie "
    "WHERE l.id = ?";
inline constexpr char personName[] = "SELECT prenom, nom FROM auteur WHERE id = ?";
inline constexpr char publisherName[] = "SELECT nomediteur FROM editeur WHERE id = ?";
inline constexpr char storageName[] = "SELECT nom FROM rangement WHERE id = ?";
inline constexpr char openLoan[] = "SELECT pretref FROM pret WHERE pretidlivre = ? AND pretdateB IS NULL "
                                   "ORDER BY pretref LIMIT 1";
inline constexpr char loan[] = "SELECT pretnom, pretdateA FROM pret WHERE pretref = ?";

inline constexpr char author[] = "SELECT prenom, nom, naissance, mort, notes, biographie, lieudenaissance, "
                                 "nationalite, image FROM auteur WHERE id = ?";
inline constexpr char authorBooks[] = "SELECT id, titre FROM livres WHERE auteur = ?1 OR coauteur = ?1 ORDER BY titre";

inline constexpr char publisher[] = "SELECT nomediteur, adresse1, adresse2, codepostal, ville, annefondation, "
                                    "fondateur, pays, editeurnotes FROM editeur WHERE id = ?";
inline constexpr char publisherBooks[] = "SELECT id, titre FROM livres WHERE edition = ? ORDER BY titre";
// Each person once; people of the same name in the order of their ids.
inline constexpr char publisherAuthors[] =
    "SELECT a.id, a.prenom, a.nom FROM auteur a JOIN livres l ON a.id = l.auteur OR a.id = l.coauteur "
    "WHERE l.edition = ? GROUP BY a.id ORDER BY a.nom, a.id";

inline constexpr char categoryHeading[] = "SELECT nomcate FROM categories WHERE idc = ?";
inline constexpr char categoryBooks[] = "SELECT id, titre FROM livres WHERE categorie = ? ORDER BY titre, id";
// The people who wrote or co-wrote a book of the category, each once, read over the category's covering index.
inline constexpr char categoryAuthors[] =
    "SELECT a.id, a.nom, a.prenom FROM auteur a WHERE a.id IN (SELECT auteur FROM livres WHERE categorie = ?1 "
    "UNION SELECT coauteur FROM livres WHERE categorie = ?1) ORDER BY a.nom, a.id";
inline constexpr char categoryPublishers[] =
    "SELECT e.id, e.nomediteur FROM editeur e WHERE e.id IN (SELECT edition FROM livres WHERE categorie = ?1) "
    "ORDER BY e.nomediteur, e.id";
// The books of a category with the ids of their people and publisher, read over the same covering index.
inline constexpr char categoryBookLinks[] =
    "SELECT id, titre, auteur, coauteur, edition FROM livres WHERE categorie = ? ORDER BY titre, id";
inline constexpr char subCategoryBookLinks[] =
    "SELECT id, titre, auteur, coauteur, edition FROM livres WHERE souscategorie = ? ORDER BY titre, id";
inline constexpr char subCategoryHeading[] = "SELECT c.nomcate, s.nomsouscat FROM souscategorie s "
                                             "JOIN categories c ON c.idc = s.refmere WHERE s.idsc = ?";
inline constexpr char subCategoryBooks[] = "SELECT id, titre FROM livres WHERE souscategorie = ? ORDER BY titre, id";
inline constexpr char subCategoryAuthors[] =
    "SELECT a.id, a.nom, a.prenom FROM auteur a WHERE a.id IN (SELECT auteur FROM livres WHERE souscategorie = ?1 "
    "UNION SELECT coauteur FROM livres WHERE souscategorie = ?1) ORDER BY a.nom, a.id";
inline constexpr char subCategoryPublishers[] =
    "SELECT e.id, e.nomediteur FROM editeur e WHERE e.id IN (SELECT edition FROM livres WHERE souscategorie = ?1) "
    "ORDER BY e.nomediteur, e.id";
} // namespace CatalogueSql

// A category of the tree: "10: ROMANS" with its sub-categories "10: policiers" (item data idsc) in refdanscat order.
struct CategoryNode {
    qint64 idc = 0;
    QString text;
    std::vector<RecordRow> subCategories;
};

// The four count numbers of the main window; each is nullopt when its statement failed.
struct CatalogueCounts {
    std::optional<qint64> books;
    std::optional<qint64> authors;
    std::optional<qint64> publishers;
    std::optional<qint64> categories;
};

struct LoanRecord {
    QString borrower;
    qint64 loanDate = 0; // date value of the start of the loan
};

// What the "Livres" tab shows of one book. A book that the join with its category and sub-category does not
// find reads as empty columns: only the fixed prefixes remain ("Sortie en ", "par  ", "0-0000: /", ...).
struct BookView {
    QString title; // label text and tooltip
    QString release;
    QString summary;
    QString notes;
    QString isbn;
    QString type;
    QString language;
    QString reference; // "1012-0012: ROMANS/policiers"
    QByteArray cover;  // stored bytes; empty shows the default cover
    QString authorLine;
    QString publisherLine;
    QString storage;

    // The book's own row, read without the join (0 when there is no such book).
    qint64 authorId = 0;
    qint64 coAuthorId = 0;
    qint64 publisherId = 0;
    qint64 storageId = 0;

    // Shown-book loan state.
    qint64 loanId = 0; // open loan, 0 when none
    bool lent = false;
    QString borrower;
    qint64 loanDate = 0;
    QString loanBanner; // empty when not lent
};

struct AuthorView {
    QString name;      // "prenom nom"
    QString lifeDates; // "(" long form of naissance "-" long form of mort ")"
    QString notes;
    QString biography;
    QString birthplace;
    QString nationality;
    QByteArray portrait;
    RecordRows books; // written or co-written; empty when its statement fails
};

struct PublisherDetails {
    QString name;
    QString address1;
    QString address2;
    QString postcode;
    QString town;
    QString founded;
    QString founder;
    QString country;
    QString notes;
};

struct PublisherView {
    std::optional<PublisherDetails> details; // nullopt when its statement failed: the labels keep their texts
    RecordRows books;                        // the two lists are emptied even when their statements fail
    RecordRows authors;                      // "prenom nom", each person once, by nom
};

struct ClassificationHeading {
    QString title;
    QString subtitle;
};

// Each part is nullopt when its statement failed: its controls keep what they show.
struct ClassificationView {
    std::optional<ClassificationHeading> heading;
    std::optional<RecordRows> books;
    std::optional<RecordRows> authors; // "nom prenom"
    std::optional<RecordRows> publishers;
};

// The read side of the catalogue on the open connection of a CatalogueBase, as plain values.
// A list is nullopt when there is no connection or its statement fails, so the caller keeps what it shows.
// Statements are prepared per call and finished before the next one runs, so at most one is active and none
// outlives a call: the connection can be closed or switched at any time between calls.
class CatalogueQueries
{
public:
    explicit CatalogueQueries(CatalogueBase& base);

    enum class MainList { Books, Authors, Publishers };

    std::optional<RecordRows> bookList() const;      // titre
    std::optional<RecordRows> authorList() const;    // "nom prenom"
    std::optional<RecordRows> publisherList() const; // nomediteur
    // One of the three lists above; the rows are reserved after like (the list read last time), when given.
    std::optional<RecordRows> list(MainList list, const RecordRows* like = nullptr) const;
    // The same on any connection to a catalogue, as a helper thread's own.
    static std::optional<RecordRows> list(SQLite::Database& db, MainList list, const RecordRows* like = nullptr);

    // The list's entry of record id: nullopt when the statement fails, an empty RecordRows when no record has
    // that id.
    std::optional<RecordRows> entry(MainList list, qint64 id) const;
    // Where record id (which must be stored) goes in rows, which hold the list in its statement's order without
    // that record: the number of rows that come before it. Reads the order column of about log2(rows) records;
    // nullopt when a statement fails or a record of rows is no longer stored.
    std::optional<size_t> sortedPosition(MainList list, const RecordRows& rows, qint64 id) const;
    std::optional<RecordRows> storageList() const;   // nom
    // Categories in idc order; a category keeps no sub-category when their statement fails.
    std::optional<std::vector<CategoryNode>> categoryTree() const;
    CatalogueCounts counts() const;
    // "refdanscat: nomsouscat" with item data idsc, in refdanscat order.
    std::optional<RecordRows> subCategories(qint64 categoryId) const;

    // Prefix searches: the rows whose name is LIKE text + "%" ("%" and "_" in text are wildcards too).
    std::optional<RecordRows> titleSearch(const QString& text) const;
    std::optional<RecordRows> authorSearch(const QString& text) const; // "nom prenom"
    std::optional<RecordRows> publisherSearch(const QString& text) const;

    // Always a view: statements that fail or find nothing read as empty text or 0. Here and in the views
    // below, an id of 0 or less runs no statement and gives the empty view.
    BookView book(qint64 id) const;
    // The book's author, publisher, co-author and storage place ids; nullopt when the book cannot be read.
    std::optional<BookView> bookLinks(qint64 id) const;
    // The loan state of the book alone, as book() gives it (loanId, lent, borrower, loanDate, loanBanner); the
    // other fields stay empty.
    BookView bookLoan(qint64 id) const;
    // Loan id of the book's open loan; 0 when none, when the base has no pret table or without connection.
    qint64 openLoan(qint64 bookId) const;
    std::optional<LoanRecord> loan(qint64 loanId) const;

    // nullopt when the author statement fails; an author that is not found reads as empty texts.
    std::optional<AuthorView> author(qint64 id) const;
    PublisherView publisher(qint64 id) const;
    // A category when id is 1009 or less, else a sub-category. Given the whole author and publisher lists (as
    // their list statements read them), the classification's people and publishers are taken from them by the
    // ids of its books, in the same rows and order as their own statements give, without sorting them again.
    ClassificationView classification(qint64 id, const RecordRows* allAuthors = nullptr,
                                      const RecordRows* allPublishers = nullptr) const;

    static constexpr qint64 lastCategoryId = 1009;

private:
    // Sets the loan fields of view as bookLoan gives them.
    void readLoanState(qint64 id, BookView& view) const;

    CatalogueBase& m_base;
};
