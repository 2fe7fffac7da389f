// bench_statistics [--dir <folder>] [--books <n>] [--covers] [--runs <n>]
//
// Times the statistics on a synthetic catalogue of <n> books (default 100 000), made in <folder> (default
// ./bench-data) when missing:
// - floor: the statements that Statistics::compute runs, rows stepped and every column fetched, nothing counted;
// - per chart: one GROUP BY statement per table, as the tests write them apart (for comparison);
// - numbers: Statistics::compute;
// - window: the statistics window's controller reading the numbers and filling the window, then a paint;
// - one chart drawn at the window's size and at the saved picture's size.
// Floor, numbers and window are timed in turns, run by run; wall-clock and processor time of the thread.

#include "BenchSupport.h"
#include "SyntheticCatalogue.h"
#include "stats/Chart.h"
#include "stats/Statistics.h"
#include "store/CatalogueBase.h"
#include "store/Clock.h"
#include "store/Preferences.h"
#include "tools/StatisticsController.h"
#include "tools/StatisticsWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

// Wall-clock and processor milliseconds: on a shared machine the processor time is the steadier.
struct Times {
    double wall = 0;
    double cpu = 0;
};

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Medians of each action, timed in turns run by run after one untimed warm-up of each.
std::vector<Times> alternated(const std::vector<std::function<void()>>& actions, int runs)
{
    for (const auto& action : actions)
        action();
    std::vector<std::vector<Times>> times(actions.size());
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < actions.size(); ++i) {
            const double cpu = threadCpuMs();
            timer.start();
            actions[i]();
            times[i].push_back({timer.nsecsElapsed() / 1e6, threadCpuMs() - cpu});
        }
    }
    std::vector<Times> medians;
    for (std::vector<Times>& row : times) {
        const auto middle = row.begin() + static_cast<long>(row.size() / 2);
        Times m;
        std::nth_element(row.begin(), middle, row.end(), [](Times a, Times b) { return a.wall < b.wall; });
        m.wall = middle->wall;
        std::nth_element(row.begin(), middle, row.end(), [](Times a, Times b) { return a.cpu < b.cpu; });
        m.cpu = middle->cpu;
        medians.push_back(m);
    }
    return medians;
}

// Steps a statement and fetches each column as its type asks, through SQLite's own interface: what a reader that
// keeps nothing costs.
qint64 stepAll(SQLite::Database& db, const char* text)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.getHandle(), text, -1, &statement, nullptr) != SQLITE_OK)
        throw SQLite::Exception(db.getHandle(), sqlite3_errcode(db.getHandle()));
    qint64 sum = 0;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(statement, i);
                break;
            case SQLITE_TEXT:
                sum += reinterpret_cast<intptr_t>(sqlite3_column_text(statement, i)) & 1;
                sum += sqlite3_column_bytes(statement, i);
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(statement);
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

    // The window: its controller over the same connection, shown offscreen.
    QTemporaryDir settings;
    Preferences preferences(settings.filePath(QStringLiteral("preferences.ini")));
    Bench::SilentDialogs dialogs(true);
    Clock clock;
    StatisticsController controller(base, preferences, dialogs, clock, nullptr);
    controller.open();
    QCoreApplication::processEvents();

    const std::vector<Times> t = alternated({[&] { floorStatements(db); }, [&] { Statistics::compute(base, numbers); },
                                             [&] {
                                                 controller.reload();
                                                 controller.window()->repaint();
                                             }},
                                            runs);
    const std::vector<Times> groupBy = alternated({[&] { groupByStatements(db); }}, std::max(1, runs / 3));

    std::printf("%-48s%18s%18s   goal\n", "", "wall / cpu ms", "x floor (w / c)");
    const auto line = [&](const char* what, const Times& times, const char* goal) {
        std::printf("%-48s%9.1f%9.1f%9.2f%9.2f   %s\n", what, times.wall, times.cpu, times.wall / t[0].wall,
                    times.cpu / t[0].cpu, goal);
    };
    line("floor: the statements of the numbers", t[0], "");
    line("one GROUP BY per table (for comparison)", groupBy[0], "");
    line("numbers (Statistics::compute)", t[1], "< 300, < 1.3 x floor");
    line("window: numbers read and shown, painted", t[2], "< 300");

    const std::optional<CollectionStatistics>& s = controller.statistics();
    if (!s)
        return 1;
    const QFont font = QApplication::font();
    for (const StatTable* table : {&s->bySubCategory, &s->byDecade, &s->loansPerMonth}) {
        for (const QSize size : {QSize(550, 340), QSize(1200, 800)}) {
            const Times ms = alternated({[&] { Chart::image(*table, size, font); }}, 31)[0];
            std::printf("chart %-22s %4d x %-4d %11.2f%9.2f%18s   < 16\n", qPrintable(table->key), size.width(),
                        size.height(), ms.wall, ms.cpu, "");
        }
    }
    return dialogs.messages == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    return Bench::main(argc, argv, run);
}
