// bench_opening [--dir <folder>] [--books <n>] [--no-covers] [--runs <n>]
//
// Times the opening of a synthetic catalogue as the program opens it: the file checks and the version, the
// lists filled under the same read lock, then the look for missing indexes (all present after the first
// opening). Also times PRAGMA quick_check on the same file, which reads all of it.
#include "BenchSupport.h"
#include "SyntheticCatalogue.h"

#include "kit/Resources.h"
#include "shell/BaseOpener.h"
#include "shell/Browser.h"
#include "shell/EntryWindow.h"
#include "shell/MainWindow.h"
#include "catalogue/CatalogueQueries.h"
#include "store/CatalogueBase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double medianMs(const std::function<void()>& action, int runs)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        action();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int run(const QStringList& arguments)
{
    Bench::Options options(arguments);
    const QString dir = options.text(QStringLiteral("--dir"), QStringLiteral("bench-data"));
    const int books = options.number(QStringLiteral("--books"), 100000);
    const bool covers = !options.flag(QStringLiteral("--no-covers"));
    const int runs = std::max(1, options.number(QStringLiteral("--runs"), 7));
    if (options.unknown())
        return 2;
    const QString path = SyntheticCatalogue::ensure(dir, books, covers);
    if (path.isEmpty())
        return 1;
    Resources::load();
    CatalogueBase base;
    // Any message is a failure of the benchmark itself.
    Bench::SilentDialogs dialogs(false);
    CatalogueQueries queries(base);
    // Built when first opened, as in the program.
    Deferred<EntryWindow> entry{[] { return std::make_unique<EntryWindow>(); }};
    MainWindow main;
    Browser browser(main, entry, queries);
    BaseOpener opener(base, dialogs);
    opener.fillLists = [&browser] { return browser.refreshAllLists(); };
    // The first opening builds the missing indexes; the timed ones find them present.
    if (!opener.open(path))
        return 1;

    std::printf("%d books%s, %.1f MB; median ms of %d runs, warm file cache\n", books,
                covers ? ", covers on a fifth" : "", QFileInfo(path).size() / 1e6, runs);
    const double checks = medianMs(
        [&] {
            if (base.beginOpening(path) != CatalogueBase::OpenOutcome::Opened)
                std::exit(1);
            base.endOpening();
        },
        runs);
    std::printf("%-44s %10.3f\n", "checks and version (one read transaction)", checks);
    const double lists = medianMs([&] { browser.refreshAllLists(); }, runs);
    std::printf("%-44s %10.3f\n", "refresh all lists", lists);
    const double opening = medianMs([&] { opener.open(path); }, runs);
    std::printf("%-44s %10.3f   goal < 500\n", "opening: checks, version, lists, indexes", opening);
    const double quickCheck = medianMs(
        [&] {
            if (base.db()->execAndGet("PRAGMA quick_check").getString() != "ok")
                std::exit(1);
        },
        std::min(runs, 3));
    std::printf("%-44s %10.3f   (would be added to the opening; limit 300)\n", "PRAGMA quick_check", quickCheck);
    return dialogs.messages == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    return Bench::main(argc, argv, run);
}
