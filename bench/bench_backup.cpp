// bench_backup [--dir <folder>] [--books <n>] [--no-covers] [--runs <n>] [--base <file>]
//
// Times a safety copy of a synthetic catalogue (SQLite's backup interface, then the integrity check of the copy)
// against VACUUM INTO run alone by SQLite's shell (sqlite3, when installed; else the same statement in process),
// and the delay that the automatic copy adds to the first write of a day: made at the write, prepared in the
// background after an opening long enough before, and prepared but still under way at a write right after the
// opening. Copies go to a temporary folder beside the catalogue and are deleted after each run. --base times an
// existing catalogue instead of a synthetic one; the first-write rows write one unchanged title into it, so give
// it a copy.
#include "BenchSupport.h"
#include "SyntheticCatalogue.h"

#include "backup/AutomaticCopies.h"
#include "backup/Backups.h"
#include "store/CatalogueBase.h"
#include "store/Clock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

double medianMs(const std::function<void()>& action, const std::function<void()>& after, int runs)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        action();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        after();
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
    const int runs = std::max(1, options.number(QStringLiteral("--runs"), 3));
    const QString given = options.text(QStringLiteral("--base"), QString());
    if (options.unknown())
        return 2;
    const QString path = given.isEmpty() ? SyntheticCatalogue::ensure(dir, books, covers) : given;
    if (path.isEmpty())
        return 1;
    QTemporaryDir scratch(QFileInfo(path).absolutePath() + QStringLiteral("/copies-XXXXXX"));
    const QString target = scratch.filePath(QStringLiteral("vacuum.ovd"));
    const auto clear = [&] {
        for (const QString& name : QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(scratch.filePath(name));
    };
    std::printf("%s, %.0f MB, median of %d runs\n", qPrintable(QFileInfo(path).fileName()),
                QFileInfo(path).size() / 1e6, runs);

    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    const double vacuum = medianMs(
        [&] {
            if (!shell.isEmpty()) {
                QProcess::execute(shell, {path, QStringLiteral("VACUUM INTO '%1'").arg(target)});
            } else {
                SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
                db.exec("VACUUM INTO '" + target.toStdString() + "'");
            }
        },
        clear, runs);
    std::printf("VACUUM INTO alone (%s)      %9.0f ms\n", shell.isEmpty() ? "in process" : "sqlite3 shell", vacuum);

    const Clock clock;
    const Backups backups(clock, scratch.path());
    const auto clearAll = [&] {
        clear();
        for (const Backups::Copy& copy : backups.list(path))
            QFile::remove(copy.path);
    };
    qint64 steps = 0;
    bool ok = true;
    double copyOnly = 0;
    const double copy = medianMs(
        [&] {
            QElapsedTimer pages;
            pages.start();
            const Backups::Outcome outcome = backups.copy(path, Backups::Kind::OnDemand, scratch.path(),
                                                          [&](qint64 done, qint64 total) {
                                                              ++steps;
                                                              if (total > 0 && done == total)
                                                                  copyOnly = pages.nsecsElapsed() / 1e6;
                                                              return true;
                                                          });
            ok = ok && outcome.ok;
        },
        clear, runs);
    std::printf("copy and check                %9.0f ms  (pages %0.f ms, %lld progress calls)  ratio %.2f, goal <= "
                "1.50\n",
                copy, copyOnly, static_cast<long long>(steps / runs), copy / vacuum);

    const double automatic = medianMs(
        [&] {
            AutomaticCopies copies(backups, clock);
            ok = copies.beforeWrite(path).isEmpty() && ok;
        },
        clearAll, runs);
    std::printf("first write of the day delay  %9.0f ms  (copy made at the write)\n", automatic);

    // The program's way: the copy is prepared once the base is open, kept or waited for at the first write.
    CatalogueBase base;
    if (base.open(path) != CatalogueBase::OpenOutcome::Opened) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    const auto firstWrite = [&] {
        base.write([](SQLite::Database& db) { db.exec("UPDATE livres SET titre = titre WHERE id = 1"); });
    };
    std::vector<double> backgroundMs;
    std::vector<double> writeMs;
    for (int run = 0; run < runs; ++run) {
        {
            AutomaticCopies copies(backups, clock);
            copies.attach(base, {}, [&ok](const QString&) { ok = false; });
            QElapsedTimer background;
            background.start();
            copies.prepare(path);
            copies.waitForPreparation();
            backgroundMs.push_back(background.nsecsElapsed() / 1e6);
            QElapsedTimer write;
            write.start();
            firstWrite();
            writeMs.push_back(write.nsecsElapsed() / 1e6);
            base.beforeWrite = nullptr;
            base.beforeWriteAction = nullptr;
        }
        ok = ok && backups.list(path).size() == 1;
        clearAll();
    }
    std::sort(backgroundMs.begin(), backgroundMs.end());
    std::sort(writeMs.begin(), writeMs.end());
    const double prepared = backgroundMs[backgroundMs.size() / 2];
    const double afterOpening = writeMs[writeMs.size() / 2];
    QElapsedTimer plain;
    plain.start();
    firstWrite();
    const double plainWrite = plain.nsecsElapsed() / 1e6;
    std::printf("first write, opened %.1f s before %9.0f ms  (same write without copy %0.f ms)  goal < 1000 ms\n",
                prepared / 1000, afterOpening - 0, plainWrite);
    const double rightAfter = medianMs(
        [&] {
            AutomaticCopies copies(backups, clock);
            copies.attach(base, {}, [&ok](const QString&) { ok = false; });
            copies.prepare(path);
            firstWrite();
            base.beforeWrite = nullptr;
            base.beforeWriteAction = nullptr;
        },
        clearAll, runs);
    std::printf("first write right after opening %7.0f ms  (waits for the background copy)\n", rightAfter);
    if (!ok)
        std::fprintf(stderr, "a copy failed\n");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    return Bench::main(argc, argv, run);
}
