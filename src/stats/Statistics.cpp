#include "stats/Statistics.h"

#include "catalogue/Dates.h"
#include "store/CatalogueBase.h"
#include "store/Sql.h"

#include <QHash>
#include <QSet>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

QList<const StatTable*> CollectionStatistics::tables() const
{
    return {&summary,   &byCategory, &bySubCategory, &byDecade,      &byLanguage,
            &byStorage, &topAuthors, &topPublishers, &loansPerMonth, &lending};
}

namespace Statistics {
namespace {

constexpr qint64 secondsPerDay = 86400;
// Rows between two calls of the progress callback.
constexpr int progressRows = 1 << 16;
// Ids up to this bound are counted in a plain array; larger ones (written by other programs) in a hash.
constexpr qint64 arrayIdBound = qint64(1) << 23;

// Books per record id.
class CountById
{
public:
    void add(qint64 id)
    {
        if (id >= 0 && id < arrayIdBound) {
            const auto index = static_cast<size_t>(id);
            if (index >= m_counts.size())
                m_counts.resize(std::max(index + 1, m_counts.size() * 2), 0);
            ++m_counts[index];
        } else {
            ++m_large[id];
        }
    }
    qint64 count(qint64 id) const
    {
        if (id >= 0 && id < arrayIdBound)
            return static_cast<size_t>(id) < m_counts.size() ? m_counts[static_cast<size_t>(id)] : 0;
        return m_large.value(id);
    }
    template <class F> void forEach(F f) const
    {
        for (size_t id = 0; id < m_counts.size(); ++id)
            if (m_counts[id])
                f(static_cast<qint64>(id), qint64(m_counts[id]));
        for (auto it = m_large.cbegin(); it != m_large.cend(); ++it)
            f(it.key(), it.value());
    }

private:
    std::vector<quint32> m_counts;
    QHash<qint64, qint64> m_large;
};

// A set of record ids: one bit per id up to arrayIdBound, so that it stays in the processor's cache.
class IdSet
{
public:
    void insert(qint64 id)
    {
        if (id >= 0 && id < arrayIdBound) {
            const auto word = static_cast<size_t>(id >> 6);
            if (word >= m_bits.size())
                m_bits.resize(std::max(word + 1, m_bits.size() * 2), 0);
            m_bits[word] |= quint64(1) << (id & 63);
        } else {
            m_large.insert(id);
        }
    }
    bool contains(qint64 id) const
    {
        if (id >= 0 && id < arrayIdBound) {
            const auto word = static_cast<size_t>(id >> 6);
            return word < m_bits.size() && (m_bits[word] >> (id & 63)) & 1;
        }
        return m_large.contains(id);
    }

private:
    std::vector<quint64> m_bits;
    QSet<qint64> m_large;
};

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Books per stored spelling of a text column.
using CountByText = std::unordered_map<std::string, qint64, StringHash, std::equal_to<>>;

// A statement stepped through SQLite's own interface: the scans read millions of columns, and each SQLite::Column
// copies a shared pointer.
class Scan
{
public:
    Scan(SQLite::Database& db, const char* text) : m_db(db.getHandle())
    {
        const int rc = sqlite3_prepare_v2(m_db, text, -1, &m_statement, nullptr);
        if (rc != SQLITE_OK)
            throw SQLite::Exception(m_db, rc);
    }
    ~Scan() { sqlite3_finalize(m_statement); }
    Scan(const Scan&) = delete;
    Scan& operator=(const Scan&) = delete;

    bool step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw SQLite::Exception(m_db, rc);
    }
    qint64 integer(int index) const { return sqlite3_column_int64(m_statement, index); }
    bool isNull(int index) const { return sqlite3_column_type(m_statement, index) == SQLITE_NULL; }
    std::string_view text(int index) const
    {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, index));
        return data ? std::string_view(data, static_cast<size_t>(sqlite3_column_bytes(m_statement, index)))
                    : std::string_view();
    }
    // A year: integers as they are, reals cut, texts by their leading number. 0 when there is none.
    qint64 year(int index) const
    {
        switch (sqlite3_column_type(m_statement, index)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(m_statement, index);
        case SQLITE_FLOAT: {
            const double value = sqlite3_column_double(m_statement, index);
            return value >= 1 && value < 1e9 ? static_cast<qint64>(value) : 0;
        }
        case SQLITE_TEXT: {
            const std::string_view t = text(index);
            return Dates::leadingNumber(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())));
        }
        default:
            return 0;
        }
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

bool tableExists(SQLite::Database& db, const char* name)
{
    SQLite::Statement query(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND lower(name)=?");
    query.bind(1, name);
    return query.executeStep() && query.getColumn(0).getInt64() > 0;
}

qint64 countRows(SQLite::Database& db, const char* statement)
{
    SQLite::Statement query(db, statement);
    return query.executeStep() ? query.getColumn(0).getInt64() : 0;
}

// Largest first; equal counts by label.
void sortByCount(QList<StatRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const StatRow& a, const StatRow& b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.label.compare(b.label, Qt::CaseInsensitive) < 0;
    });
}

StatTable table(const char* key, const QString& title, const QString& labelHeader, StatTable::Shape shape,
                const QString& countHeader = QStringLiteral("Livres"))
{
    StatTable t;
    t.key = QString::fromLatin1(key);
    t.title = title;
    t.labelHeader = labelHeader;
    t.countHeader = countHeader;
    t.shape = shape;
    return t;
}

// Rows of a small named table (categories, storage places): every record with its books, then the books of no
// record under noneLabel when there are any.
QList<StatRow> namedRows(const std::vector<std::pair<qint64, QString>>& records, const CountById& counts, qint64 books,
                         const QString& noneLabel)
{
    QList<StatRow> rows;
    qint64 named = 0;
    QHash<qint64, bool> seen;
    for (const auto& [id, name] : records) {
        if (seen.contains(id))
            continue;
        seen.insert(id, true);
        const qint64 n = counts.count(id);
        named += n;
        rows.append({name, n});
    }
    sortByCount(rows);
    if (books > named)
        rows.append({noneLabel, books - named});
    return rows;
}

// The most counted ids that name a record, at most count of them, largest first and equal counts by id.
// name returns nullopt for an id without record.
template <class Name> QList<StatRow> topRows(const CountById& counts, int count, Name name)
{
    std::vector<std::pair<qint64, qint64>> candidates; // count, id
    counts.forEach([&](qint64 id, qint64 n) {
        if (id > 0)
            candidates.emplace_back(n, id);
    });
    const auto before = [](const std::pair<qint64, qint64>& a, const std::pair<qint64, qint64>& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    QList<StatRow> rows;
    size_t sorted = 0;
    size_t next = 0;
    while (rows.size() < count && next < candidates.size()) {
        if (next == sorted) {
            const size_t want = std::min(candidates.size(), std::max<size_t>(sorted * 4, size_t(count) * 2));
            std::partial_sort(candidates.begin() + static_cast<qsizetype>(sorted),
                              candidates.begin() + static_cast<qsizetype>(want), candidates.end(), before);
            sorted = want;
        }
        const auto& [n, id] = candidates[next++];
        if (const std::optional<QString> label = name(id))
            rows.append({*label, n});
    }
    return rows;
}

QString decadeLabel(qint64 decade)
{
    return QString::number(decade) + QLatin1Char('-') + QString::number(decade + 9);
}

QString readFailure(const CatalogueBase& base, const SQLite::Exception& error)
{
    const int code = error.getErrorCode() & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return QStringLiteral("La base ") + base.path() +
               QStringLiteral(" est utilisée par un autre programme : les statistiques n'ont pas pu être lues. "
                              "Réessayez plus tard.");
    return QStringLiteral("Les statistiques n'ont pas pu être lues dans la base ") + base.path() +
           QStringLiteral(" (") + QString::fromUtf8(error.what()) + QStringLiteral(").");
}

// One read transaction over every statement, so that the numbers agree with each other.
class ReadTransaction
{
public:
    explicit ReadTransaction(SQLite::Database& db) : m_db(db)
    {
        if (sqlite3_get_autocommit(db.getHandle())) {
            db.exec("BEGIN");
            m_began = true;
        }
    }
    ~ReadTransaction()
    {
        if (m_began && !sqlite3_get_autocommit(m_db.getHandle()))
            sqlite3_exec(m_db.getHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    SQLite::Database& m_db;
    bool m_began = false;
};

struct Loan {
    qint64 book;
    qint64 start; // 0 when not given
    qint64 due;   // 0 when unknown
    bool open;
};

class Computation
{
public:
    Computation(SQLite::Database& db, const Options& options, const Progress& progress)
        : m_db(db), m_options(options), m_progress(progress)
    {
    }

    // False when cancelled.
    bool run(CollectionStatistics& s)
    {
        s.loansKept = tableExists(m_db, "pret");
        if (s.loansKept)
            readLoans();
        if (!readBooks(s))
            return false;
        s.authors = countRows(m_db, "SELECT count(*) FROM auteur");
        s.publishers = countRows(m_db, "SELECT count(*) FROM editeur");
        fillClassification(s);
        fillDecades(s);
        fillLanguages(s);
        fillPeople(s);
        fillLoans(s);
        fillSummary(s);
        return true;
    }

private:
    void readLoans()
    {
        // A due date recorded for the loan (a row of ovidal_due_dates that matches its id, book and start) replaces
        // the default one; a base without that table has only default due dates.
        const bool dueDates = tableExists(m_db, "ovidal_due_dates");
        Scan query(m_db, dueDates ? "SELECT p.pretidlivre, p.pretdateA, p.pretdateB IS NULL, d.due FROM pret p "
                                    "LEFT JOIN ovidal_due_dates d ON d.loan_id = p.pretref "
                                    "AND d.book_id = p.pretidlivre AND d.loan_date = p.pretdateA"
                                  : "SELECT pretidlivre, pretdateA, pretdateB IS NULL, NULL FROM pret");
        while (query.step()) {
            const qint64 book = query.integer(0);
            const qint64 start = query.isNull(1) ? 0 : query.integer(1);
            const qint64 due = !query.isNull(3) ? query.integer(3)
                               : start          ? start + qint64(m_options.loanPeriodDays) * secondsPerDay
                                                : 0;
            m_loans.push_back({book, start, due, query.integer(2) != 0});
            m_loanedBooks.insert(book);
        }
    }

    bool readBooks(CollectionStatistics& s)
    {
        Scan query(m_db, "SELECT id, categorie, souscategorie, rangement, sortie, langue, auteur, coauteur, edition "
                         "FROM livres");
        std::string lastLanguage;
        qint64* lastLanguageCount = nullptr;
        qint64 rows = 0;
        while (query.step()) {
            const qint64 id = query.integer(0);
            m_categories.add(query.integer(1));
            m_subCategories.add(query.integer(2));
            m_storage.add(query.integer(3));
            const qint64 year = query.year(4);
            if (year > 0)
                m_decades.add(year / 10);
            else
                ++m_unknownYears;
            // The statistics index gives the books in language order: the same language as the row before is
            // the rule.
            const std::string_view language = query.text(5);
            if (!lastLanguageCount || language != lastLanguage) {
                auto found = m_languages.find(language);
                if (found == m_languages.end())
                    found = m_languages.emplace(std::string(language), 0).first;
                lastLanguage.assign(language);
                lastLanguageCount = &found->second;
            }
            ++*lastLanguageCount;
            const qint64 author = query.integer(6);
            const qint64 coAuthor = query.integer(7);
            m_authors.add(author);
            if (coAuthor != author)
                m_authors.add(coAuthor);
            m_publishers.add(query.integer(8));
            if (m_loanedBooks.contains(id)) {
                m_presentBooks.insert(id);
                ++m_lentBooks;
            }
            if (++rows % progressRows == 0 && m_progress && !m_progress(rows, 0))
                return false;
        }
        s.books = rows;
        return true;
    }

    void fillClassification(CollectionStatistics& s)
    {
        std::vector<std::pair<qint64, QString>> records;
        {
            SQLite::Statement query(m_db, "SELECT idc, nomcate FROM categories ORDER BY idc");
            while (query.executeStep())
                records.emplace_back(query.getColumn(0).getInt64(), sql::text(query, 1));
        }
        s.byCategory = table("categories", QStringLiteral("Livres par catégorie"), QStringLiteral("Catégorie"),
                             StatTable::Shape::Bars);
        s.byCategory.rows = namedRows(records, m_categories, s.books, noCategoryLabel());

        records.clear();
        {
            SQLite::Statement query(m_db, "SELECT s.idsc, s.nomsouscat, c.nomcate FROM souscategorie s "
                                          "LEFT JOIN categories c ON c.idc = s.refmere ORDER BY s.idsc");
            while (query.executeStep()) {
                const QString parent = sql::text(query, 2);
                const QString name = sql::text(query, 1);
                records.emplace_back(query.getColumn(0).getInt64(),
                                     parent.isEmpty() ? name : parent + QStringLiteral(" / ") + name);
            }
        }
        s.bySubCategory = table("sous-categories", QStringLiteral("Livres par sous-catégorie"),
                                QStringLiteral("Sous-catégorie"), StatTable::Shape::Bars);
        s.bySubCategory.rows = namedRows(records, m_subCategories, s.books, noSubCategoryLabel());

        records.clear();
        {
            SQLite::Statement query(m_db, "SELECT id, nom FROM rangement ORDER BY id");
            while (query.executeStep())
                records.emplace_back(query.getColumn(0).getInt64(), sql::text(query, 1));
        }
        s.byStorage = table("rangements", QStringLiteral("Livres par lieu de rangement"),
                            QStringLiteral("Lieu de rangement"), StatTable::Shape::Bars);
        s.byStorage.rows = namedRows(records, m_storage, s.books, noStorageLabel());
    }

    void fillDecades(CollectionStatistics& s)
    {
        s.byDecade = table("decennies", QStringLiteral("Livres par décennie de parution"), QStringLiteral("Décennie"),
                           StatTable::Shape::Columns);
        std::vector<std::pair<qint64, qint64>> decades;
        m_decades.forEach([&decades](qint64 decade, qint64 n) { decades.emplace_back(decade, n); });
        std::sort(decades.begin(), decades.end());
        for (const auto& [decade, n] : decades)
            s.byDecade.rows.append({decadeLabel(decade * 10), n});
        if (m_unknownYears)
            s.byDecade.rows.append({unknownYearLabel(), m_unknownYears});
    }

    void fillLanguages(CollectionStatistics& s)
    {
        s.byLanguage =
            table("langues", QStringLiteral("Livres par langue"), QStringLiteral("Langue"), StatTable::Shape::Bars);
        struct Group {
            qint64 count = 0;
            QString label;
            qint64 labelCount = 0;
        };
        QHash<QString, Group> groups;
        for (const auto& [spelling, n] : m_languages) {
            const QString text = QString::fromUtf8(spelling.data(), static_cast<qsizetype>(spelling.size())).trimmed();
            Group& group = groups[text.toCaseFolded()];
            group.count += n;
            // The most frequent spelling names the group; equal ones by text order, so the label is stable.
            if (n > group.labelCount || (n == group.labelCount && text < group.label)) {
                group.label = text;
                group.labelCount = n;
            }
        }
        qint64 none = 0;
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            if (it.key().isEmpty())
                none += it->count;
            else
                s.byLanguage.rows.append({it->label, it->count});
        }
        sortByCount(s.byLanguage.rows);
        if (none)
            s.byLanguage.rows.append({noLanguageLabel(), none});
    }

    void fillPeople(CollectionStatistics& s)
    {
        const int top = m_options.topCount;
        s.topAuthors = table("auteurs", QStringLiteral("Les %1 auteurs aux plus de livres").arg(top),
                             QStringLiteral("Auteur"), StatTable::Shape::Bars);
        SQLite::Statement author(m_db, "SELECT nom, prenom FROM auteur WHERE id=?");
        s.topAuthors.rows = topRows(m_authors, top, [&author](qint64 id) -> std::optional<QString> {
            author.reset();
            author.bind(1, static_cast<int64_t>(id));
            if (!author.executeStep())
                return std::nullopt;
            return (sql::text(author, 0) + QLatin1Char(' ') + sql::text(author, 1)).trimmed();
        });

        s.topPublishers = table("editeurs", QStringLiteral("Les %1 éditeurs aux plus de livres").arg(top),
                                QStringLiteral("Editeur"), StatTable::Shape::Bars);
        SQLite::Statement publisher(m_db, "SELECT nomediteur FROM editeur WHERE id=?");
        s.topPublishers.rows = topRows(m_publishers, top, [&publisher](qint64 id) -> std::optional<QString> {
            publisher.reset();
            publisher.bind(1, static_cast<int64_t>(id));
            if (!publisher.executeStep())
                return std::nullopt;
            return sql::text(publisher, 0).trimmed();
        });
    }

    void fillLoans(CollectionStatistics& s)
    {
        s.loansPerMonth =
            table("prets-par-mois", QStringLiteral("Prêts commencés par mois, sur %1 mois").arg(m_options.months),
                  QStringLiteral("Mois"), StatTable::Shape::Line, QStringLiteral("Prêts"));
        const QDate today = m_options.today;
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(1 - m_options.months);
        const int firstMonth = first.year() * 12 + first.month() - 1;
        std::vector<qint64> months(static_cast<size_t>(std::max(0, m_options.months)), 0);
        const qint64 todayValue = Dates::dateValue(today);
        for (const Loan& loan : m_loans) {
            if (!m_presentBooks.contains(loan.book))
                continue;
            if (loan.open) {
                ++s.loansInProgress;
                if (loan.due && loan.due < todayValue)
                    ++s.loansOverdue;
            }
            if (!loan.start)
                continue;
            const QDate day = Dates::dateOf(loan.start);
            const int index = day.year() * 12 + day.month() - 1 - firstMonth;
            if (day.isValid() && index >= 0 && index < static_cast<int>(months.size()))
                ++months[static_cast<size_t>(index)];
        }
        for (size_t i = 0; i < months.size(); ++i)
            s.loansPerMonth.rows.append(
                {first.addMonths(static_cast<int>(i)).toString(QStringLiteral("MM/yyyy")), months[i]});

        s.booksNeverLent = s.books - m_lentBooks;
        s.lending = table("livres-pretes", QStringLiteral("Livres prêtés et jamais prêtés"), QStringLiteral("Livres"),
                          StatTable::Shape::Bars);
        s.lending.rows = {{QStringLiteral("Prêtés au moins une fois"), m_lentBooks},
                          {QStringLiteral("Jamais prêtés"), s.booksNeverLent}};
    }

    void fillSummary(CollectionStatistics& s)
    {
        s.summary = table("resume", QStringLiteral("La collection en nombres"), QStringLiteral("Nombre de"),
                          StatTable::Shape::Bars, QStringLiteral("Nombre"));
        s.summary.rows = {{QStringLiteral("Livres"), s.books},
                          {QStringLiteral("Auteurs"), s.authors},
                          {QStringLiteral("Editeurs"), s.publishers},
                          {QStringLiteral("Prêts en cours"), s.loansInProgress},
                          {QStringLiteral("Prêts en retard"), s.loansOverdue},
                          {QStringLiteral("Livres jamais prêtés"), s.booksNeverLent}};
    }

    SQLite::Database& m_db;
    const Options& m_options;
    const Progress& m_progress;
    std::vector<Loan> m_loans;
    IdSet m_loanedBooks;  // lent books, vanished books included
    IdSet m_presentBooks; // lent books that are in livres
    qint64 m_lentBooks = 0;
    CountById m_categories;
    CountById m_subCategories;
    CountById m_storage;
    CountById m_authors;
    CountById m_publishers;
    CountById m_decades; // books per year / 10
    qint64 m_unknownYears = 0;
    CountByText m_languages;
};

} // namespace

QString noCategoryLabel()
{
    return QStringLiteral("Sans catégorie");
}

QString noSubCategoryLabel()
{
    return QStringLiteral("Sans sous-catégorie");
}

QString noStorageLabel()
{
    return QStringLiteral("Sans rangement");
}

QString unknownYearLabel()
{
    return QStringLiteral("Année inconnue");
}

QString noLanguageLabel()
{
    return QStringLiteral("Langue non indiquée");
}

Result compute(CatalogueBase& base, const Options& options, const Progress& progress)
{
    Result result;
    SQLite::Database* db = base.db();
    if (!db) {
        result.error = QStringLiteral("Aucune base n'est ouverte : il n'y a pas de statistiques à montrer.");
        return result;
    }
    try {
        ReadTransaction transaction(*db);
        CollectionStatistics statistics;
        if (!Computation(*db, options, progress).run(statistics)) {
            result.cancelled = true;
            return result;
        }
        result.statistics = std::move(statistics);
    } catch (const SQLite::Exception& error) {
        result.error = readFailure(base, error);
    }
    return result;
}

Stamp stamp(CatalogueBase& base)
{
    Stamp s;
    SQLite::Database* db = base.db();
    if (!db)
        return s;
    s.connection = db->getHandle();
    s.path = base.path();
    s.totalChanges = sqlite3_total_changes64(db->getHandle());
    try {
        SQLite::Statement query(*db, "PRAGMA data_version");
        if (query.executeStep())
            s.dataVersion = query.getColumn(0).getInt64();
    } catch (const SQLite::Exception&) {
        // Unknown: the stamp then differs from every stamp read while the base answered.
        s.dataVersion = -2;
    }
    return s;
}

} // namespace Statistics
