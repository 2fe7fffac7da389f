/*
 * Reads a delimited book file and adds its rows to the open database in one transaction, so that a
 * refusal, an error or a cancel leaves the base as it was. ImportFile::open decodes the file and
 * maps its header; readRows then walks the body and passes each record to a callback. importBooks
 * gives these records to Import::add, which finds or creates the author, publisher, category and
 * storage before inserting the book. Import works from maps loaded once from the base, and each
 * insertion must also update them, because they are not read again.
 */
#include "exchange/Importer.h"

#include "catalogue/Classification.h"
#include "exchange/Csv.h"
#include "exchange/Isbn.h"
#include "store/CatalogueBase.h"
#include "store/SpeedIndexes.h"
#include "store/Sql.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <SQLiteCpp/Transaction.h>

using namespace Qt::StringLiterals;

namespace {

// Stored as an ordinary author's family name, so the books without an author share one record, and
// that record counts among the authors created or reused.
const QString unknownAuthor = u"Auteur inconnu"_s;
const QString unknownPublisher = u"Éditeur inconnu"_s;

// Names compared without case, surrounding blanks or Unicode normal form.
QString fold(const QString& text)
{
    // Composing first makes "e" followed by a combining accent equal to "é". The result serves for
    // comparing; what is stored is the spelling of the file.
    return text.trimmed().normalized(QString::NormalizationForm_C).toCaseFolded();
}

// The control character between the parts keeps ("ab", "c") and ("a", "bc") from giving the same
// key.
QString personKey(const PersonName& person)
{
    return fold(person.name) + QChar(0x1F) + fold(person.firstName);
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// A refusal of the file's content: the transaction is rolled back and the message shown.
struct Refusal {
    // A complete sentence, shown as it stands. Refusal does not derive from std::exception, so it
    // needs its own catch and is not reported as a failed write.
    QString message;
};

// The rows' writer: what the base holds, read once, and the statements, prepared once.
class Import
{
public:
    // Keeps references to the file, the options and the summary, which must outlive it. load comes
    // before checkOptions, which looks the chosen ids up in the maps that load fills.
    Import(SQLite::Database& db, const ImportFile& file, const ImportOptions& options, ImportSummary& summary)
        : m_db(db), m_file(file), m_options(options), m_summary(summary),
          m_insertBook(db, "INSERT INTO livres (titre,auteur,edition,sortie,isbn,note,resume,rangement,type,langue,"
                           "categorie,souscategorie,classement,coauteur,image) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,'0')"),
          m_insertAuthor(db, "INSERT INTO auteur (nom,prenom,naissance,mort,notes,lieudenaissance,nationalite,"
                             "biographie,image) VALUES (?,?,'','','','','','','0')"),
          m_insertPublisher(db, "INSERT INTO editeur (nomediteur,adresse1,adresse2,codepostal,ville,annefondation,"
                                "editeurnotes,fondateur,pays) VALUES (?,'','',0,'',0,'','','')")
    {
        load();
        checkOptions();
    }

    void add(const QStringList& fields, int line);

private:
    void load();
    void checkOptions();
    // The sign of the result tells where the record comes from: positive for one the base already
    // held, negative for one created by this import. Callers take the absolute value before
    // storing it; publisherFor does the same.
    qint64 authorFor(const PersonName& person, const QString& key);
    qint64 publisherFor(const QString& name);
    // Folded keys, computed once per distinct spelling: names repeat row after row.
    QString personKeyOf(const PersonName& person);
    QString foldedName(const QString& name);
    // Sub-category and category of a row: found or created by name, or the chosen ones.
    std::pair<qint64, qint64> classify(const BookRow& row, int line);
    qint64 subCategoryIn(qint64 idc, const QString& name, int line);
    qint64 storageFor(const BookRow& row);
    [[noreturn]] void refuse(int line, const QString& message) const
    {
        throw Refusal{m_file.lineMessage(line, message)};
    }

    SQLite::Database& m_db;
    const ImportFile& m_file;
    const ImportOptions& m_options;
    ImportSummary& m_summary;
    SQLite::Statement m_insertBook, m_insertAuthor, m_insertPublisher;

    // Folded key to id, with the id negated for records created during this import.
    QHash<QString, qint64> m_authors, m_publishers;
    // Sets, so that an author met on ten rows counts once as reused.
    QSet<qint64> m_reusedAuthors, m_reusedPublishers;
    QHash<QString, qint64> m_categories;                // folded name -> idc
    // Counts the records and not the entries of m_categories, where names that fold alike share
    // one entry.
    int m_categoryCount = 0;
    QHash<qint64, QHash<QString, qint64>> m_subCategories; // idc -> folded name -> idsc
    QHash<qint64, qint64> m_parent;                     // idsc -> idc
    QHash<qint64, qint64> m_firstSubCategory;           // idc -> lowest idsc
    QHash<qint64, qint64> m_highestNumber;              // idc -> highest refdanscat
    QHash<QString, qint64> m_storages;
    QSet<qint64> m_storageIds;
    QHash<qint64, qint64> m_highestRank; // idsc -> highest classement
    QSet<QString> m_isbnKeys, m_titleKeys;
    QHash<std::pair<QString, QString>, QString> m_personKeys;
    QHash<QString, QString> m_foldedNames;
};

void Import::load()
{
    // QHash::insert keeps the last value: read downwards, so that the lowest id wins among equal names.
    SQLite::Statement authorsDown(m_db, "SELECT id, nom, prenom FROM auteur ORDER BY id DESC");
    // A person's key has to be built here as it is in add, or authors already in the base would be
    // created again.
    while (authorsDown.executeStep())
        m_authors.insert(personKey({sql::text(authorsDown, 1), sql::text(authorsDown, 2)}),
                         sql::integer(authorsDown, 0));
    SQLite::Statement publishers(m_db, "SELECT id, nomediteur FROM editeur ORDER BY id DESC");
    while (publishers.executeStep())
        m_publishers.insert(fold(sql::text(publishers, 1)), sql::integer(publishers, 0));

    SQLite::Statement categories(m_db, "SELECT idc, nomcate FROM categories ORDER BY idc DESC");
    while (categories.executeStep()) {
        m_categories.insert(fold(sql::text(categories, 1)), sql::integer(categories, 0));
        ++m_categoryCount;
    }
    SQLite::Statement subCategories(m_db,
                                    "SELECT idsc, nomsouscat, refdanscat, refmere FROM souscategorie ORDER BY idsc DESC");
    while (subCategories.executeStep()) {
        const qint64 idsc = sql::integer(subCategories, 0);
        const qint64 idc = sql::integer(subCategories, 3);
        m_subCategories[idc].insert(fold(sql::text(subCategories, 1)), idsc);
        m_parent.insert(idsc, idc);
        // Rows come with idsc going down, so the last insertion for a category leaves its lowest
        // idsc.
        m_firstSubCategory.insert(idc, idsc);
        // value() gives 0 for a category not met yet, so the first number read is compared with 0.
        m_highestNumber[idc] = std::max(m_highestNumber.value(idc), sql::integer(subCategories, 2));
    }
    SQLite::Statement storages(m_db, "SELECT id, nom FROM rangement ORDER BY id DESC");
    while (storages.executeStep()) {
        m_storages.insert(fold(sql::text(storages, 1)), sql::integer(storages, 0));
        m_storageIds.insert(sql::integer(storages, 0));
    }
    // One grouped query gives the last rank of each sub-category; add then counts on in memory
    // instead of asking the base for each book.
    SQLite::Statement ranks(m_db, "SELECT souscategorie, max(classement) FROM livres GROUP BY souscategorie");
    while (ranks.executeStep())
        m_highestRank.insert(sql::integer(ranks, 0), sql::integer(ranks, 1));
    // Room for the base's books and the file's rows at once: the sets never grow row by row.
    qint64 room = m_file.estimatedRows();
    {
        SQLite::Statement count(m_db, "SELECT count(*) FROM livres");
        if (count.executeStep())
            room += count.getColumn(0).getInt64();
    }
    m_isbnKeys.reserve(room);
    m_titleKeys.reserve(room);
    SQLite::Statement books(m_db, "SELECT l.isbn, l.titre, a.nom, a.prenom FROM livres l "
                                  "LEFT JOIN auteur a ON a.id = l.auteur");
    // A book with a usable ISBN enters both sets: a row without an ISBN can still match it by
    // title and author.
    while (books.executeStep()) {
        const QString isbnKey = Isbn::duplicateKey(sql::text(books, 0));
        if (!isbnKey.isEmpty())
            m_isbnKeys.insert(isbnKey);
        m_titleKeys.insert(fold(sql::text(books, 1)) + QChar(0x1F) +
                           personKey({sql::text(books, 2), sql::text(books, 3)}));
    }
}

// An id of 0 means that nothing was chosen and is not checked. Others are verified before the
// first row, so a stale choice is refused without a line number instead of ending up in the books.
void Import::checkOptions()
{
    const QString name = fileName(m_file.path());
    if (m_options.subCategoryId != 0 && !m_parent.contains(m_options.subCategoryId))
        throw Refusal{u"La sous-catégorie %1 n'existe pas dans cette base : rien n'a été importé de « %2 »."_s.arg(
            m_options.subCategoryId).arg(name)};
    if (m_options.storageId != 0 && !m_storageIds.contains(m_options.storageId))
        throw Refusal{u"Le rangement %1 n'existe pas dans cette base : rien n'a été importé de « %2 »."_s.arg(
            m_options.storageId).arg(name)};
}

// The cache is looked up by exact spelling: "HUGO" and "Hugo" take two entries that hold the same
// folded key. Folding costs far more than a lookup, and authors repeat.
QString Import::personKeyOf(const PersonName& person)
{
    auto found = m_personKeys.find({person.name, person.firstName});
    if (found == m_personKeys.end())
        found = m_personKeys.insert({person.name, person.firstName}, personKey(person));
    return *found;
}

QString Import::foldedName(const QString& name)
{
    auto found = m_foldedNames.find(name);
    if (found == m_foldedNames.end())
        found = m_foldedNames.insert(name, fold(name));
    return *found;
}

// Finds the person by key or inserts them. With Hugo in the base as 7, the result is 7 and he
// counts as reused; a new author who gets id 42 is kept and returned as -42, so that meeting them
// again on a later row leaves the reused count alone.
qint64 Import::authorFor(const PersonName& person, const QString& key)
{
    const auto found = m_authors.constFind(key);
    if (found != m_authors.constEnd()) {
        if (*found > 0) {
            m_reusedAuthors.insert(*found);
            m_summary.authorsReused = static_cast<int>(m_reusedAuthors.size());
        }
        return *found;
    }
    // SQLite refuses to bind values to a statement that has run and was not reset. Old bindings
    // survive a reset, so each parameter is bound again.
    m_insertAuthor.reset();
    sql::bind(m_insertAuthor, 1, person.name);
    sql::bind(m_insertAuthor, 2, person.firstName);
    m_insertAuthor.exec();
    // Has to be read before another insertion on this connection, which would replace it.
    const qint64 id = m_db.getLastInsertRowid();
    // Created by this import: not counted as reused when met again.
    m_authors.insert(key, -id);
    ++m_summary.authorsCreated;
    return -id;
}

// Works like authorFor, on one name. The first spelling met is the one stored; later rows that
// differ in case or surrounding blanks reuse it.
qint64 Import::publisherFor(const QString& name)
{
    const QString key = foldedName(name);
    const auto found = m_publishers.constFind(key);
    if (found != m_publishers.constEnd()) {
        if (*found > 0) {
            m_reusedPublishers.insert(*found);
            m_summary.publishersReused = static_cast<int>(m_reusedPublishers.size());
        }
        return *found;
    }
    m_insertPublisher.reset();
    sql::bind(m_insertPublisher, 1, name);
    m_insertPublisher.exec();
    const qint64 id = m_db.getLastInsertRowid();
    m_publishers.insert(key, -id);
    ++m_summary.publishersCreated;
    return -id;
}

// Finds a sub-category of category idc by name, or creates it with the next number. The name is
// put in its stored case before it is folded, so the lookup and the new entry use the same key.
qint64 Import::subCategoryIn(qint64 idc, const QString& name, int line)
{
    const QString stored = Classification::subCategoryCase(name);
    QHash<QString, qint64>& names = m_subCategories[idc];
    const auto found = names.constFind(fold(stored));
    if (found != names.constEnd())
        return *found;
    // One above the highest number in use; gaps lower down are not filled.
    const qint64 number = m_highestNumber.value(idc) + 1;
    // The id leaves two digits for the number. In category 10, number 100 would give 10 * 100 +
    // 100 = 1100, which falls in the range of category 11.
    if (number >= 100)
        refuse(line, u"la catégorie %1 a déjà toutes ses sous-catégories, « %2 » ne peut pas y être créée."_s.arg(idc).arg(
                         name));
    // Category 12 whose highest number is 14 gets number 15 and the id 1215.
    const qint64 idsc = idc * 100 + number;
    SQLite::Statement insert(m_db, "INSERT INTO souscategorie (idsc,nomsouscat,refdanscat,refmere) VALUES (?,?,?,?)");
    insert.bind(1, static_cast<int64_t>(idsc));
    sql::bind(insert, 2, stored);
    insert.bind(3, static_cast<int64_t>(number));
    insert.bind(4, static_cast<int64_t>(idc));
    insert.exec();
    // The maps follow the insertion at once: the next row with this name must find it, and the
    // next new name must get a higher number.
    names.insert(fold(stored), idsc);
    m_parent.insert(idsc, idc);
    m_highestNumber[idc] = number;
    if (!m_firstSubCategory.contains(idc))
        m_firstSubCategory.insert(idc, idsc);
    ++m_summary.subCategoriesCreated;
    return idsc;
}

// Chooses where a book goes, the row's own names coming before the option. A named category is
// found or created, and a sub-category named with it is looked up inside it. A sub-category named
// alone goes into the category of the chosen one. With neither name, the chosen sub-category is
// used, and without a choice the import is refused.
std::pair<qint64, qint64> Import::classify(const BookRow& row, int line)
{
    const QString category = row.category.trimmed();
    const QString subCategory = row.subCategory.trimmed();
    if (!category.isEmpty()) {
        const QString stored = Classification::categoryCase(category);
        const auto found = m_categories.constFind(fold(stored));
        if (found == m_categories.constEnd()) {
            // A new category starts with no sub-category, so there would be nowhere to file the
            // book.
            if (subCategory.isEmpty())
                refuse(line, u"la catégorie « %1 » n'existe pas et aucune sous-catégorie n'est nommée pour elle."_s.arg(
                                 category));
            if (m_categoryCount >= 99)
                refuse(line, u"la base a déjà 99 catégories, « %1 » ne peut pas être créée."_s.arg(category));
            // The first category of an empty base is given the id 10, which makes its first
            // sub-category 10 * 100 + 10 = 1010. Later ones take the id the database assigns, read
            // back just below.
            SQLite::Statement insert(m_db, m_categoryCount == 0 ? "INSERT INTO categories (idc,nomcate) VALUES (10,?)"
                                                                : "INSERT INTO categories (nomcate) VALUES (?)");
            sql::bind(insert, 1, stored);
            insert.exec();
            const qint64 idc = m_db.getLastInsertRowid();
            m_categories.insert(fold(stored), idc);
            ++m_categoryCount;
            ++m_summary.categoriesCreated;
            // A category's first sub-category has the number 10.
            m_highestNumber[idc] = 9;
            return {idc, subCategoryIn(idc, subCategory, line)};
        }
        const qint64 idc = *found;
        if (!subCategory.isEmpty())
            return {idc, subCategoryIn(idc, subCategory, line)};
        // The chosen sub-category applies here when it belongs to the named category; otherwise
        // the category's lowest one is taken, so the row's category prevails over the option.
        if (m_options.subCategoryId != 0 && m_parent.value(m_options.subCategoryId) == idc)
            return {idc, m_options.subCategoryId};
        if (m_firstSubCategory.contains(idc))
            return {idc, m_firstSubCategory.value(idc)};
        // refuse throws, so a row that names a category does not reach the rules below for rows
        // without one.
        refuse(line, u"la catégorie « %1 » n'a aucune sous-catégorie."_s.arg(category));
    }
    if (m_options.subCategoryId == 0)
        refuse(line, u"aucune sous-catégorie n'est nommée : choisissez celle où ranger les livres."_s);
    const qint64 idc = m_parent.value(m_options.subCategoryId);
    if (!subCategory.isEmpty())
        return {idc, subCategoryIn(idc, subCategory, line)};
    return {idc, m_options.subCategoryId};
}

// A blank cell takes the storage chosen for the import, whose id is 0 when none was chosen. An
// unknown name is created as written in the file and remembered under its folded form.
qint64 Import::storageFor(const BookRow& row)
{
    if (row.storage.trimmed().isEmpty())
        return m_options.storageId;
    const QString key = fold(row.storage);
    const auto found = m_storages.constFind(key);
    if (found != m_storages.constEnd())
        return *found;
    SQLite::Statement insert(m_db, "INSERT INTO rangement (nom) VALUES (?)");
    sql::bind(insert, 1, row.storage);
    insert.exec();
    const qint64 id = m_db.getLastInsertRowid();
    m_storages.insert(key, id);
    m_storageIds.insert(id);
    ++m_summary.storagesCreated;
    return id;
}

// Imports one record, or skips it. The duplicate test comes before anything is created, so a
// skipped row leaves no new author, category or storage behind. A refusal from classify ends the
// whole import, not just this row.
void Import::add(const QStringList& fields, int line)
{
    // A line of bare separators, such as ";;;", is passed over without being counted as untitled.
    if (std::all_of(fields.begin(), fields.end(), [](const QString& f) { return f.trimmed().isEmpty(); }))
        return;
    const BookRow row = BookRows::map(m_file.format(), m_file.mapping(), fields);
    if (row.title.trimmed().isEmpty()) {
        m_summary.untitled << QString::number(line);
        return;
    }
    PersonName author = row.author;
    const bool authorUnknown = author.isEmpty();
    // The placeholder has to be set before the keys are computed: two untold authors with the same
    // title then count as the same book.
    if (authorUnknown)
        author = {unknownAuthor, {}};
    const QString isbnKey = Isbn::duplicateKey(row.isbn);
    const QString authorKey = personKeyOf(author);
    const QString titleKey = fold(row.title) + QChar(0x1F) + authorKey;
    // A usable ISBN decides alone: a row with a new ISBN is added even when its title and author
    // are known, as another edition would be. Title and author are compared for rows without one.
    const bool duplicate = isbnKey.isEmpty() ? m_titleKeys.contains(titleKey) : m_isbnKeys.contains(isbnKey);
    if (duplicate && m_options.duplicates == DuplicateRule::Skip) {
        ++m_summary.duplicatesSkipped;
        return;
    }
    const auto [idc, idsc] = classify(row, line);
    const qint64 storage = storageFor(row);
    // A wrong check digit is reported with its line, and the book is still added with the ISBN as
    // given.
    if (Isbn::check(row.isbn).kind == Isbn::Check::Kind::WrongCheckDigit)
        m_summary.doubtfulIsbns << u"ligne %1 : %2"_s.arg(line).arg(row.isbn);
    if (authorUnknown)
        ++m_summary.unknownAuthors;
    const qint64 authorId = std::abs(authorFor(author, authorKey));
    // 0 stands for no co-author, the value the export leaves out of its join. A co-author shares
    // the authors' map, so a person who is author of one book and co-author of another has one
    // record.
    const qint64 coAuthorId = row.coAuthor.isEmpty() ? 0 : std::abs(authorFor(row.coAuthor, personKeyOf(row.coAuthor)));
    const bool publisherUnknown = row.publisher.trimmed().isEmpty();
    if (publisherUnknown)
        ++m_summary.unknownPublishers;
    const qint64 publisherId = std::abs(publisherFor(publisherUnknown ? unknownPublisher : row.publisher));
    // The next place in the sub-category: 13 after 12, and 1 in an empty one. The map is updated
    // at once so that the next book there gets its own rank.
    const qint64 rank = m_highestRank.value(idsc) + 1;
    m_highestRank.insert(idsc, rank);

    SQLite::Statement& insert = m_insertBook;
    insert.reset();
    sql::bind(insert, 1, row.title);
    insert.bind(2, static_cast<int64_t>(authorId));
    insert.bind(3, static_cast<int64_t>(publisherId));
    // A missing year is bound as an empty string, so that 0 is not stored as if it were a year.
    if (row.year == 0)
        sql::bind(insert, 4, QString());
    else
        insert.bind(4, static_cast<int64_t>(row.year));
    sql::bind(insert, 5, row.isbn);
    sql::bind(insert, 6, row.notes);
    sql::bind(insert, 7, row.summary);
    insert.bind(8, static_cast<int64_t>(storage));
    sql::bind(insert, 9, row.type);
    sql::bind(insert, 10, row.language);
    insert.bind(11, static_cast<int64_t>(idc));
    insert.bind(12, static_cast<int64_t>(idsc));
    insert.bind(13, static_cast<int64_t>(rank));
    insert.bind(14, static_cast<int64_t>(coAuthorId));
    insert.exec();
    // Adding the keys makes a later row of the same file a duplicate of this one, not just of the
    // books that were in the base before.
    if (!isbnKey.isEmpty())
        m_isbnKeys.insert(isbnKey);
    m_titleKeys.insert(titleKey);
    ++m_summary.booksAdded;
}

} // namespace

// Reads the whole file into memory and gets it ready for readRows. On failure the result is empty
// and error holds a sentence for the user. forced replaces the detection of the format, but the
// header still has to name a title column.
std::optional<ImportFile> ImportFile::open(const QString& path, std::optional<ImportFormat> forced, QString& error)
{
    const QString name = fileName(path);
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        error = u"Impossible de lire le fichier « %1 » : %2."_s.arg(name, input.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = input.readAll();
    if (input.error() != QFileDevice::NoError) {
        error = u"Impossible de lire le fichier « %1 » : %2."_s.arg(name, input.errorString());
        return std::nullopt;
    }
    if (bytes.trimmed().isEmpty()) {
        error = u"Le fichier « %1 » est vide."_s.arg(name);
        return std::nullopt;
    }
    // Must come before decoding, whose last resort accepts any bytes and would turn a picture into
    // text.
    if (Csv::looksBinary(bytes)) {
        error = u"Le fichier « %1 » n'est pas un tableau : ce n'est pas du texte."_s.arg(name);
        return std::nullopt;
    }
    ImportFile file;
    file.m_path = path;
    Csv::Decoded decoded = Csv::decode(bytes);
    file.m_text = std::move(decoded.text);
    file.m_encoding = decoded.encoding;
    file.m_separator = Csv::detectSeparator(file.m_text);
    Csv::Parser parser(file.m_text, file.m_separator);
    // A text made of line breaks alone gives End, not Error: the header stays empty and the title
    // check below has to deal with it.
    if (parser.next(file.m_header) == Csv::Parser::Status::Error) {
        error = file.lineMessage(parser.line(), parser.error() + u"."_s);
        return std::nullopt;
    }
    const BookRows::Detection detection =
        forced ? BookRows::detectAs(file.m_header, *forced) : BookRows::detect(file.m_header);
    if (!detection.hasTitle()) {
        error = u"Le fichier « %1 » n'est pas un tableau de livres : sa première ligne ne nomme pas de colonne "
                u"Titre (ou Title)."_s.arg(name);
        return std::nullopt;
    }
    file.m_format = detection.format;
    file.m_mapping = detection.mapping;
    file.m_bodyStart = parser.position();
    file.m_bodyLine = parser.nextLine();
    return file;
}

// Supposes rows about as long as the header: a header of 200 characters followed by 100,000
// characters gives 500 rows. Good enough for reserving room and for choosing whether to drop
// indexes, not for a count shown to the user.
qint64 ImportFile::estimatedRows() const
{
    // At least 1, against a division by zero when no header has been read.
    const qint64 header = std::max<qint64>(1, m_bodyStart);
    return (m_text.size() - m_bodyStart) / header;
}

QString ImportFile::lineMessage(int line, const QString& message) const
{
    return u"Ligne %1 du fichier « %2 » : "_s.arg(line).arg(fileName(m_path)) + message;
}

// Returns false for two kinds of reasons. A malformed record sets error; a stop asked by row or by
// progress leaves it untouched, which is how importBooks tells a cancel from a failure. Rows
// passed on before the stop are not taken back: undoing them is up to the caller.
bool ImportFile::readRows(const std::function<bool(const QStringList&, int)>& row, QString& error,
                          const Progress& progress) const
{
    const QStringView body = QStringView(m_text).mid(m_bodyStart);
    // A new parser for each call, so a preview does not use up the rows of the import. It starts
    // at m_bodyLine, which keeps its line numbers those of the file.
    Csv::Parser parser(body, m_separator, m_bodyLine);
    QStringList fields;
    int count = 0;
    for (;;) {
        const Csv::Parser::Status status = parser.next(fields);
        if (status == Csv::Parser::Status::End)
            break;
        if (status == Csv::Parser::Status::Error) {
            error = lineMessage(parser.line(), parser.error() + u"."_s);
            return false;
        }
        // Fields are matched to columns by position, so a missing or extra separator would shift
        // the values into the wrong columns; the file is refused instead.
        if (fields.size() != m_header.size()) {
            error = lineMessage(parser.line(), u"%1 champs au lieu des %2 de la ligne d'en-tête."_s.arg(fields.size())
                                                   .arg(m_header.size()));
            return false;
        }
        if (!row(fields, parser.line()))
            return false;
        // The count moves on only when there is a callback, which is asked after each 512 rows and
        // cancels by returning false.
        if (progress && ++count % 512 == 0 && !progress(parser.position(), body.size()))
            return false;
    }
    // Brings the progress to its end whatever the number of rows. The answer is ignored, as there
    // is nothing left to cancel.
    if (progress)
        progress(body.size(), body.size());
    return true;
}

// Maps the first rows without touching the base. The callback ends the reading by returning false
// once count rows are there, so the result of readRows is not a sign of failure here; error is.
// Rows read before an error are still returned.
QList<BookRow> ImportFile::preview(int count, QString& error) const
{
    QList<BookRow> rows;
    // The callback appends before it compares, so without this test a count of 0 would give one
    // row.
    if (count <= 0)
        return rows;
    readRows(
        [&](const QStringList& fields, int) {
            rows << BookRows::map(m_format, m_mapping, fields);
            return rows.size() < count;
        },
        error);
    return rows;
}

ImportOutcome importBooks(CatalogueBase& base, const ImportFile& file, const ImportOptions& options,
                          const Progress& progress)
{
    ImportOutcome outcome;
    SQLite::Database* db = base.db();
    if (!db) {
        outcome.error = u"Aucune base n'est ouverte : rien n'a été importé."_s;
        return outcome;
    }
    // A page cache that holds the books' indexes while they grow, so that the transaction never spills to the
    // file before its commit; a setting of this connection only, put back afterwards.
    const qint64 cacheSize = base.scalar("PRAGMA cache_size").value_or(-2000);
    // A negative cache_size is a number of KiB: 131072 KiB are 128 MiB.
    base.exec("PRAGMA cache_size = -131072");
    // Declared outside the try block, so it runs after the transaction has been committed or
    // rolled back, on the error paths too.
    const auto restoreCache = qScopeGuard([&] { base.exec("PRAGMA cache_size = " + std::to_string(cacheSize)); });
    try {
        // Rolls back when destroyed without a commit, which covers the early return, the
        // exceptions and the trial run alike.
        SQLite::Transaction transaction(*db);
        // A large import drops the books' speed indexes (none is needed for the import itself): growing them row by
        // row costs more than building them once. They are built again by the caller or at the base's next
        // opening, as any missing speed index; a rollback keeps them as they were.
        bool dropped = false;
        const qint64 books = base.scalar("SELECT count(*) FROM livres").value_or(0);
        // Both conditions must hold. In a base of 10,000 books the limit is 10000 / 4 = 2500, so
        // an estimate of 2500 rows keeps the indexes and 2501 drops them; below 1000 rows they
        // stay even in an empty base.
        if (file.estimatedRows() >= 1000 && file.estimatedRows() > books / 4) {
            for (const std::string_view statement : SpeedIndexes::statements) {
                if (SpeedIndexes::tableName(statement) != "livres")
                    continue;
                const std::string name(SpeedIndexes::indexName(statement));
                bool present = false;
                {
                    // The inner block ends this statement before the DROP: SQLite refuses to drop
                    // an index while a query is still open on the connection.
                    SQLite::Statement exists(*db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?");
                    exists.bind(1, name);
                    present = exists.executeStep();
                }
                if (!present)
                    continue;
                db->exec("DROP INDEX " + name);
                dropped = true;
            }
        }
        // Built inside the transaction, so that what it loads and what it writes belong to the
        // same state of the base. Being declared later, it is destroyed first, and its statements
        // are finalised before a rollback.
        Import import(*db, file, options, outcome.summary);
        QString error;
        const bool read = file.readRows(
            [&](const QStringList& fields, int line) {
                import.add(fields, line);
                return true;
            },
            error, progress);
        // The callback above returns true for each row, so a false result without a message can
        // come only from progress. The summary is emptied because the rows it counted are rolled
        // back.
        if (!read) {
            outcome.summary = {};
            if (error.isEmpty()) {
                outcome.status = ImportOutcome::Status::Cancelled;
            } else {
                outcome.error = error;
            }
            return outcome;
        }
        // A trial run has done the real work, insertions included, and its summary is therefore
        // exact; leaving out the commit undoes it. Its status is Imported as well, so the caller
        // has to look at dryRun.
        if (!options.dryRun) {
            transaction.commit();
            // Reported after the commit, since a rollback would have brought the indexes back.
            if (dropped)
                base.markIndexesMissing();
        }
        outcome.status = ImportOutcome::Status::Imported;
    } catch (const Refusal& refusal) {
        outcome.summary = {};
        outcome.error = refusal.message;
    } catch (const std::exception& failure) {
        outcome.summary = {};
        outcome.error = u"L'écriture dans la base a échoué (%1) : rien n'a été importé."_s.arg(
            QString::fromUtf8(failure.what()));
    }
    return outcome;
}

// Builds the report shown after an import or a trial run, one fact a line. Books, authors,
// publishers and duplicates are given even when they are 0; the other lines appear when there is
// something to tell.
QString summaryText(const ImportSummary& s, bool dryRun)
{
    QStringList lines;
    if (dryRun)
        lines << u"Essai : rien n'a été écrit dans la base."_s;
    lines << (dryRun ? u"Livres à ajouter : %1"_s : u"Livres ajoutés : %1"_s).arg(s.booksAdded);
    lines << u"Auteurs créés : %1, réutilisés : %2"_s.arg(s.authorsCreated).arg(s.authorsReused);
    lines << u"Éditeurs créés : %1, réutilisés : %2"_s.arg(s.publishersCreated).arg(s.publishersReused);
    if (s.categoriesCreated + s.subCategoriesCreated + s.storagesCreated > 0)
        lines << u"Catégories créées : %1, sous-catégories créées : %2, rangements créés : %3"_s
                     .arg(s.categoriesCreated)
                     .arg(s.subCategoriesCreated)
                     .arg(s.storagesCreated);
    lines << u"Doublons ignorés : %1"_s.arg(s.duplicatesSkipped);
    if (s.unknownAuthors > 0)
        lines << u"Livres sans auteur (« Auteur inconnu ») : %1"_s.arg(s.unknownAuthors);
    if (s.unknownPublishers > 0)
        lines << u"Livres sans éditeur (« Éditeur inconnu ») : %1"_s.arg(s.unknownPublishers);
    if (!s.doubtfulIsbns.isEmpty()) {
        lines << u"ISBN douteux (clé de contrôle fausse), importés tels quels : %1"_s.arg(s.doubtfulIsbns.size());
        // At most 20 are listed, followed by "…" when more remain: 25 doubtful ISBNs give the
        // total of 25, 20 lines and the ellipsis.
        const int shown = std::min<int>(s.doubtfulIsbns.size(), 20);
        for (int i = 0; i < shown; ++i)
            lines << u"  "_s + s.doubtfulIsbns.at(i);
        if (shown < s.doubtfulIsbns.size())
            lines << u"  …"_s;
    }
    // The entries are line numbers of the file, joined on one line and not shortened.
    if (!s.untitled.isEmpty())
        lines << u"Lignes sans titre, non importées : %1"_s.arg(s.untitled.join(u", "_s));
    return lines.join(u'\n');
}
