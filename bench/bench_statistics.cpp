// bench_statistics [--dir <folder>] [--books <n>] [--covers] [--runs <n>]
//
// Times the statistics on a synthetic catalogue of <n> books (default 100 000), made in <folder> (default
// ./bench-data) when missing:
// - floor: the statements that Statistics::compute runs, rows stepped and every column fetched, nothing counted;
// - per chart: one GROUP BY statement per table, as the tests write them apart (for comparison);
// - numbers: Statistics::compute;
// - window: the statistics window's controller reading the numbers and filling the window, then a paint;
// - one chart drawn at the window's size and at the saved picture's size.
// Floor and numbers are timed in turns, run by run.

#include "BenchSupport.h"
#include "BenchTiming.h"
#include "SyntheticCatalogue.h"
#include "stats/Chart.h"
#include "stats/Statistics.h"
#include "store/CatalogueBase.h"
#include "store/Clock.h"
#include "store/Preferences.h"
#include "tools/StatisticsController.h"
#include "tools/StatisticsWindow.h"

#include <QApplication>
#include <QTemporaryDir>
#include <SQLiteCpp/Statement.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Steps a statement and fetches each column as its type asks; what a reader that keeps nothing costs.
qint64 stepAll(SQLite::Database& db, const char* text)
{
    SQLite::Statement query(db, text);
    qint64 sum = 0;
    const int columns = query.getColumnCount();
    while (query.executeStep()) {
        for (int i = 0; i < columns; ++i) {
            const SQLite::Column column = query.getColumn(i);
            switch (column.getType()) {
            case SQLITE_INTEGER:
                sum += column.getInt64();
                break;
            case SQLITE_TEXT:
                sum += reinterpret_cast<intptr_t>(column.getText()) & 1;
                sum += column.getBytes();
                break;
            default:
                break;
            }
        }
    }
    return sum;
}

// The statements of Statistics::compute in one read transaction, with 15 author and 15 publisher lookups.
qint64 floorStatements(SQLite::Database& db)
{
    db.exec("BEGIN");
    qint64 sum = 0;
    sum += stepAll(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND lower(name)='pret'");
    sum += stepAll(db, "SELECT pretidlivre, pretdateA, pretdateB IS NULL FROM pret");
    sum += stepAll(db, "SELECT id, categorie, souscategorie, rangement, sortie, langue, auteur, coauteur, edition "
                       "FROM livres");
    sum += stepAll(db, "SELECT count(*) FROM auteur");
    sum += stepAll(db, "SELECT count(*) FROM editeur");
    sum += stepAll(db, "SELECT idc, nomcate FROM categories ORDER BY idc");
    sum += stepAll(db, "SELECT s.idsc, s.nomsouscat, c.nomcate FROM souscategorie s LEFT JOIN categories c "
                       "ON c.idc = s.refmere ORDER BY s.idsc");
    sum += stepAll(db, "SELECT id, nom FROM rangement ORDER BY id");
    for (int id = 1; id <= 15; ++id) {
        sum += stepAll(db, ("SELECT nom, prenom FROM auteur WHERE id=" + std::to_string(id)).c_str());
        sum += stepAll(db, ("SELECT nomediteur FROM editeur WHERE id=" + std::to_string(id)).c_str());
    }
    db.exec("COMMIT");
    return sum;
}

// One GROUP BY per table.
qint64 groupByStatements(SQLite::Database& db)
{
    db.exec("BEGIN");
    qint64 sum = 0;
    for (const char* text : {
             "SELECT categorie, count(*) FROM livres GROUP BY categorie",
             "SELECT souscategorie, count(*) FROM livres GROUP BY souscategorie",
             "SELECT rangement, count(*) FROM livres GROUP BY rangement",
             "SELECT CAST(sortie AS INTEGER) / 10, count(*) FROM livres GROUP BY 1",
             "SELECT langue, count(*) FROM livres GROUP BY langue",
             "SELECT auteur, count(*) FROM livres GROUP BY auteur",
             "SELECT coauteur, count(*) FROM livres WHERE coauteur <> auteur GROUP BY coauteur",
             "SELECT edition, count(*) FROM livres GROUP BY edition",
             "SELECT count(*), sum(pretdateB IS NULL) FROM pret JOIN livres ON pretidlivre = livres.id",
             "SELECT pretdateA / 2592000, count(*) FROM pret GROUP BY 1",
             "SELECT count(DISTINCT pretidlivre) FROM pret",
         })
        sum += stepAll(db, text);
    db.exec("COMMIT");
    return sum;
}

void plan(SQLite::Database& db, const char* text)
{
    SQLite::Statement query(db, std::string("EXPLAIN QUERY PLAN ") + text);
    while (query.executeStep())
        std::printf("  plan: %s\n", query.getColumn(3).getText());
}

int run(const QStringList& arguments)
{
    Bench::Options options(arguments);
    const QString dir = options.text(QStringLiteral("--dir"), QStringLiteral("bench-data"));
    const int books = options.number(QStringLiteral("--books"), 100000);
    const bool covers = options.flag(QStringLiteral("--covers"));
    const int runs = options.number(QStringLiteral("--runs"), 7);
    if (options.unknown())
        return 2;
    const QString path = SyntheticCatalogue::ensure(dir, books, covers);
    if (path.isEmpty())
        return 1;

    CatalogueBase base;
    if (base.open(path) != CatalogueBase::OpenOutcome::Opened) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    SQLite::Database& db = *base.db();
    std::printf("%d books%s, %d runs\n", books, covers ? " with covers" : "", runs);
    plan(db, "SELECT id, categorie, souscategorie, rangement, sortie, langue, auteur, coauteur, edition FROM livres");

    const Statistics::Options numbers{.today = QDate(2024, 1, 15), .loanPeriodDays = 30};
    const auto [floorMs, computeMs] = BenchTiming::alternatedMediansMs(
        [&](int) { floorStatements(db); }, [&](int) { Statistics::compute(base, numbers); }, runs);
    const double groupByMs = BenchTiming::medianMs([&](int) { groupByStatements(db); }, std::max(3, runs / 2));

    // The window: its controller over the same connection, shown offscreen.
    QTemporaryDir settings;
    Preferences preferences(settings.filePath(QStringLiteral("preferences.ini")));
    Bench::SilentDialogs dialogs(true);
    Clock clock;
    StatisticsController controller(base, preferences, dialogs, clock, nullptr);
    controller.open();
    QCoreApplication::processEvents();
    const double windowMs = BenchTiming::medianMs(
        [&](int) {
            controller.reload();
            controller.window()->repaint();
        },
        runs);

    std::printf("%-52s%10s%10s   goal\n", "", "ms", "x floor");
    std::printf("%-52s%10.1f\n", "floor: the statements of the numbers", floorMs);
    std::printf("%-52s%10.1f%10.2f\n", "one GROUP BY per table (for comparison)", groupByMs, groupByMs / floorMs);
    std::printf("%-52s%10.1f%10.2f   < 300, < 1.3 x floor\n", "numbers (Statistics::compute)", computeMs,
                computeMs / floorMs);
    std::printf("%-52s%10.1f%10.2f   < 300\n", "window: numbers read and shown, painted", windowMs, windowMs / floorMs);

    const std::optional<CollectionStatistics>& s = controller.statistics();
    if (!s)
        return 1;
    const QFont font = QApplication::font();
    for (const StatTable* table : {&s->bySubCategory, &s->byDecade, &s->loansPerMonth}) {
        for (const QSize size : {QSize(550, 340), QSize(1200, 800)}) {
            const double ms = BenchTiming::medianMs([&](int) { Chart::image(*table, size, font); }, 31);
            std::printf("chart %-22s %4d x %-4d %19.2f%10s   < 16\n", qPrintable(table->key), size.width(),
                        size.height(), ms, "");
        }
    }
    return dialogs.messages == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    return Bench::main(argc, argv, run);
}
