#pragma once

#include "store/Progress.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class CatalogueBase;

// One labelled number of a statistics table.
struct StatRow {
    QString label;
    qint64 count = 0;

    bool operator==(const StatRow&) const = default;
};

// A table of numbers and how it is drawn: the same rows serve the chart, the table view and the CLI.
struct StatTable {
    enum class Shape {
        Bars,    // horizontal bars, largest first; long tables are cut to the largest ones in the chart
        Columns, // vertical columns in the rows' order (decades)
        Line,    // a line over the rows' order (months)
    };
    QString key;         // name of the table in the CLI's output
    QString title;       // "Livres par catégorie"
    QString labelHeader; // "Catégorie"
    QString countHeader; // "Livres"
    Shape shape = Shape::Bars;
    QList<StatRow> rows;
};

// The numbers of the statistics window.
struct CollectionStatistics {
    qint64 books = 0;
    qint64 authors = 0;
    qint64 publishers = 0;
    qint64 loansInProgress = 0;
    qint64 loansOverdue = 0;
    qint64 booksNeverLent = 0;
    // False for a base without loans (schema version below 2): the loan numbers are then 0.
    bool loansKept = false;

    StatTable summary;
    StatTable byCategory;
    StatTable bySubCategory;
    StatTable byDecade;
    StatTable byLanguage;
    StatTable byStorage;
    StatTable topAuthors;
    StatTable topPublishers;
    StatTable loansPerMonth;
    StatTable lending;

    // Every table in the order of the window and of the CLI, the summary first.
    QList<const StatTable*> tables() const;
};

// The aggregates of a catalogue base, read in one pass over the books and one over the loans.
//
// A book without category, sub-category or storage place, or whose link names a vanished record, counts in
// "Sans catégorie", "Sans sous-catégorie", "Sans rangement". A year of 0, empty or not a number counts in
// "Année inconnue". Languages are grouped with case and surrounding spaces ignored, under their most frequent
// spelling. A book counts for its author and for its co-author. Loans whose book vanished are ignored; a loan
// is overdue when it is still open after its due day: the day recorded in ovidal_due_dates for that loan (its
// id, book and start), else loanPeriodDays days after its start.
namespace Statistics {

struct Options {
    QDate today;
    int loanPeriodDays = 30;
    int topCount = 15;
    int months = 24;
};

struct Result {
    std::optional<CollectionStatistics> statistics; // empty on failure or when cancelled
    bool cancelled = false;
    QString error; // French, for the user, when the base could not be read
};

Result compute(CatalogueBase& base, const Options& options, const Progress& progress = {});

// Changes whenever the base may hold other numbers: another base, a write of this program or of another one.
struct Stamp {
    const void* connection = nullptr;
    QString path;
    qint64 dataVersion = -1;
    qint64 totalChanges = -1;
    bool operator==(const Stamp&) const = default;
};
Stamp stamp(CatalogueBase& base);

// Labels of the rows that stand for no record.
QString noCategoryLabel();
QString noSubCategoryLabel();
QString noStorageLabel();
QString unknownYearLabel();
QString noLanguageLabel();

} // namespace Statistics
