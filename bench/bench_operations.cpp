// bench_operations [--dir <folder>] [--sizes 100000] [--no-covers] [--runs <n>] [--only <text>]
//
// Times the writing operations and the start-up of the whole program (App with its windows, the main window shown
// on the offscreen platform unless QT_QPA_PLATFORM names another) on synthetic catalogues, made in <folder>
// (default ./bench-data) when missing: median ms, end to end (the operation, the events it posted, then an
// immediate paint of the current tab). Each write is undone by the next run's untimed preparation, so the
// catalogue ends as it started. Also prints the memory peak of a refresh of all lists above its plateau.

#include "BenchSupport.h"
#include "BenchTiming.h"
#include "kit/RecordListView.h"
#include "shell/App.h"
#include "shell/Browser.h"
#include "shell/EntryController.h"
#include "shell/EntryWindow.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "store/Clock.h"
#include "SyntheticCatalogue.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using BenchTiming::Action;
using BenchTiming::medianMs;

// The events go first because they may still change what the tab shows. repaint() then paints at
// once instead of queuing an update, so a timed action that ends here includes its painting.
void settle(MainWindow& main)
{
    QCoreApplication::processEvents();
    if (main.isVisible())
        main.tabs->currentWidget()->repaint();
}

// Resident set size and its peak, in kB, from /proc/self/status.
std::pair<long, long> residentKb()
{
    // Both tags are six characters long, hence mid(6): "VmRSS: 150000 kB" is trimmed to "150000
    // kB" and split down to 150000. If the file can't be opened, the result is {0, 0}.
    QFile status(QStringLiteral("/proc/self/status"));
    long rss = 0, peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').first().toLong();
            else if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return {rss, peak};
}

// Resets the peak so that VmHWM measures from now on.
void resetPeak()
{
    // A failed open is passed over silently. VmHWM then keeps its highest value since the process
    // began, and the peak printed by runSize() covers more than the last refresh.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

qint64 newestBook(App& app)
{
    return app.base().scalar("SELECT max(id) FROM livres").value_or(0);
}

// The entry window filled with a new book by an existing author and publisher, nothing else changed.
void fillNewBook(App& app, int run)
{
    // Only the numbers vary with run: run 0 gives the title "MMM BENCH 0", author 7 and publisher
    // 3, and run 8 gives author 15 and publisher 11. Nothing is saved here, so the caller decides
    // whether the save is timed.
    EntryController& controller = app.entryController();
    EntryWindow& entry = app.entryWindow();
    controller.openForNew();
    entry.titleField->setText(QStringLiteral("MMM BENCH %1").arg(run));
    entry.storageCombo->setCurrentIndex(0);
    entry.categoryCombo->setCurrentIndex(0);
    entry.subCategoryCombo->setCurrentIndex(0);
    controller.loadAuthor(entry.author, 7 + run);
    controller.loadPublisher(3 + run);
}

void deleteBook(App& app, qint64 id)
{
    MainWindow& main = app.mainWindow();
    main.tabs->setCurrentIndex(MainWindow::Books);
    main.bookSearchField->clear();
    app.browser().selectById(main.bookList, id);
    app.deleteSelectedBook();
}

// The ": " before the name is part of the match, so "12: BENCH" is found but "12: WORKBENCH" is
// not. The first match wins, and -1 means that there is none.
int categoryRow(QListWidget* list, const QString& name)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text().endsWith(QStringLiteral(": ") + name))
            return row;
    }
    return -1;
}

// Undoes the "add a category" row. That row types "bench" while the case-sensitive search here
// looks for "BENCH", so it counts on the list showing the name in capitals. Without such a
// category it does nothing.
void deleteBenchCategory(App& app)
{
    MainWindow& main = app.mainWindow();
    const int row = categoryRow(main.categoryList, QStringLiteral("BENCH"));
    if (row < 0)
        return;
    main.categoryList->setCurrentRow(row);
    main.categoryDeleteButton->click();
}

// sendEvent() runs the field's handlers before it returns, so their work falls inside the timed
// action. The keyboard focus itself doesn't move, and no window has to be active.
void focus(QWidget* field, QEvent::Type type)
{
    QFocusEvent event(type, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(field, &event);
}

// One printed line of the table; action and prepare both receive the run number. goal is only
// displayed, while goalMs decides between "met" and "MISSED", so the two have to be changed
// together.
struct Row {
    QString name;
    int runs;
    Action action;
    Action prepare;
    const char* goal;
    double goalMs;
};

// Times start-up on short-lived App objects, then runs the rows in order on one App that lives to
// the end, then cleans up and measures memory. A runsOverride above 0 replaces every usual number
// of runs. The result is 1 when the settings can't be written or a timed start-up ends early.
int runSize(const QString& path, int books, int runsOverride, const QString& only)
{
    QTemporaryDir settingsDir;
    const QString settingsPath = settingsDir.filePath(QStringLiteral("config.txt"));
    {
        QFile settings(settingsPath);
        if (!settings.open(QIODevice::WriteOnly))
            return 1;
        // The App finds the catalogue through this file. The path is made absolute because --dir
        // may be relative, and the enclosing block closes the file so that its contents are
        // flushed before the first App reads them.
        settings.write(QFile::encodeName(QFileInfo(path).absoluteFilePath()) + "\r\n\r\n");
    }
    const QSize screen(1920, 1080);
    Bench::SilentDialogs dialogs(true);
    Clock clock;
    const int startupRuns = runsOverride > 0 ? runsOverride : (books >= 1000000 ? 5 : 9);

    // Start-up: a new App each run, until the filled main window is painted.
    std::vector<qint64> startTimes;
    // The bound is inclusive because run 0 only warms up: a startupRuns of 9 makes ten starts and
    // nine recorded times. With --only the loop ends after run 0, startTimes stays empty and
    // startMs is 0.
    for (int run = 0; run <= (only.isEmpty() ? startupRuns : 0); ++run) {
        QElapsedTimer timer;
        timer.start();
        App app(dialogs, clock, settingsPath);
        if (Startup::run(app, screen))
            return 1;
        settle(app.mainWindow());
        const qint64 elapsed = timer.nsecsElapsed();
        if (run > 0)
            startTimes.push_back(elapsed);
    }
    std::nth_element(startTimes.begin(), startTimes.begin() + startTimes.size() / 2, startTimes.end());
    const double startMs = startTimes.empty() ? 0.0 : startTimes[startTimes.size() / 2] / 1e6;

    App app(dialogs, clock, settingsPath);
    Startup::run(app, screen);
    MainWindow& main = app.mainWindow();
    settle(main);

    std::printf("\n%d books, %.1f MB; median ms, end to end\n", books, QFileInfo(path).size() / 1e6);
    std::printf("%-36s%11s   goal (ms)\n", "operation", "app");
    std::printf("%-36s%11.3f   %-10s %s\n", "start-up to a filled window", startMs, books >= 1000000 ? "< 400" : "< 150",
                startMs < (books >= 1000000 ? 400 : 150) ? "met" : "MISSED");

    // The lambdas hold app, main, dialogs and saved by reference, so rows must not outlive them.
    // The order counts too: the deletion row begins with the book that the save row left behind.
    std::vector<Row> rows;
    const auto onBooks = [&main] {
        main.tabs->setCurrentIndex(MainWindow::Books);
        main.bookSearchField->clear();
        settle(main);
    };
    rows.push_back({"refresh all lists", 5, [&](int) {
                        app.browser().refreshAllLists();
                        settle(main);
                    },
                    [&](int) { onBooks(); }, "< 200 / < 25", books >= 1000000 ? 200.0 : 25.0});
    // Each save is undone by deleting that book before the next run.
    qint64 saved = 0;
    rows.push_back({"save a new book", 9,
                    [&](int) {
                        app.entryController().save();
                        settle(main);
                        saved = newestBook(app);
                    },
                    [&](int run) {
                        if (saved > 0)
                            deleteBook(app, saved);
                        saved = 0;
                        fillNewBook(app, run);
                    },
                    "< 15", 15});
    rows.push_back({"delete a book", 9,
                    [&](int) {
                        app.deleteSelectedBook();
                        settle(main);
                        saved = 0;
                    },
                    [&](int run) {
                        // After the save row, the first run finds that row's last book in saved
                        // and uses it up. When saved is 0, because the action has just deleted the
                        // book or --only skipped the save row, a new one is made here, untimed.
                        if (saved == 0) {
                            fillNewBook(app, run);
                            app.entryController().save();
                            saved = newestBook(app);
                        }
                        main.tabs->setCurrentIndex(MainWindow::Books);
                        app.browser().selectById(main.bookList, saved);
                        settle(main);
                    },
                    "< 15", 15});
    rows.push_back({"add a category", 9,
                    [&](int) {
                        dialogs.texts.clear();
                        dialogs.texts << QStringLiteral("bench") << QStringLiteral("essai");
                        main.categoryAddButton->click();
                        settle(main);
                    },
                    [&](int) {
                        deleteBenchCategory(app);
                        main.tabs->setCurrentIndex(MainWindow::Options);
                        settle(main);
                    },
                    "< 15", 15});
    rows.push_back({"erase search L -> empty", 21,
                    [&](int) {
                        main.bookSearchField->setText(QString());
                        settle(main);
                    },
                    [&](int) {
                        main.tabs->setCurrentIndex(MainWindow::Books);
                        // QLineEdit signals a change only when the text differs, so the "L" has to
                        // be put back before each run, or emptying the field again would trigger
                        // nothing.
                        main.bookSearchField->setText(QStringLiteral("L"));
                        settle(main);
                    },
                    "< 5", 5});
    rows.push_back({"focus in + out, empty search", 21,
                    [&](int) {
                        focus(main.bookSearchField, QEvent::FocusIn);
                        focus(main.bookSearchField, QEvent::FocusOut);
                        settle(main);
                    },
                    [&](int) { onBooks(); }, "< 5", 5});
    rows.push_back({"entry author search, first letter", 21,
                    [&](int run) {
                        app.entryWindow().author.name->setText(QString(QChar(u'A' + run % 26)));
                        QCoreApplication::processEvents();
                    },
                    [&](int) { app.entryWindow().author.name->clear(); }, "< 15", 15});
    rows.push_back({"show category", 11,
                    [&](int run) {
                        app.browser().showClassification(10 + run % 30);
                        settle(main);
                    },
                    [&](int) { main.tabs->setCurrentIndex(MainWindow::Categories); }, "< 100", 100});
    rows.push_back({"show sub-category", 21,
                    [&](int run) {
                        // Run 0 gives 10 * 100 + 10 = 1010 and run 20 gives 3010. Run 30 starts
                        // again from 10 with the last digit raised, 1011, so the numbers don't
                        // repeat before run 300.
                        app.browser().showClassification((10 + run % 30) * 100 + 10 + (run / 30) % 10);
                        settle(main);
                    },
                    [&](int) { main.tabs->setCurrentIndex(MainWindow::Categories); }, "< 100", 100});
    for (const Row& row : rows) {
        if (!only.isEmpty() && !row.name.contains(only))
            continue;
        std::printf("%-36s", qPrintable(row.name));
        std::fflush(stdout);
        const double ms = medianMs(row.action, runsOverride > 0 ? runsOverride : row.runs, row.prepare);
        std::printf("%11.3f   %-10s %s\n", ms, row.goal, ms < row.goalMs ? "met" : "MISSED");
    }
    // A book is still there when the save row ran without the deletion row after it, as --only
    // allows. The category comes from the last run of its own row, which no later preparation
    // undoes.
    if (saved > 0)
        deleteBook(app, saved);
    deleteBenchCategory(app);

    onBooks();
    // This refresh only brings the memory to its plateau. The peak is reset after it, so that the
    // second refresh is measured without the start-up and the rows before it.
    app.browser().refreshAllLists();
    settle(main);
    const long plateau = residentKb().first;
    resetPeak();
    app.browser().refreshAllLists();
    settle(main);
    const auto [after, peak] = residentKb();
    std::printf("refresh all lists, memory: plateau %.1f MB, peak %.1f MB above it, %.1f MB after\n", plateau / 1e3,
                (peak - plateau) / 1e3, after / 1e3);
    return 0;
}

int run(const QStringList& arguments)
{
    Bench::Options options(arguments);
    const bool covers = !options.flag(QStringLiteral("--no-covers"));
    const QString dir = options.text(QStringLiteral("--dir"), QStringLiteral("bench-data"));
    const QList<int> sizes = options.numbers(QStringLiteral("--sizes"), {100000});
    const int runsOverride = options.number(QStringLiteral("--runs"), 0);
    // Times only the rows whose name holds this text, after one untimed start-up.
    const QString only = options.text(QStringLiteral("--only"), QString());
    if (options.unknown())
        return 2;
    QDir().mkpath(dir);
    // One process per size, as in bench_browsing.
    if (sizes.size() > 1)
        return Bench::eachSizeApart(arguments, sizes);
    // value(0) gives 0 for an empty list, which the next check turns down. Exit code 2 stands for
    // wrong arguments, 1 for a run that failed.
    const int books = sizes.value(0);
    if (books <= 0)
        return 2;
    const QString path = SyntheticCatalogue::ensure(dir, books, covers);
    if (path.isEmpty())
        return 1;
    return runSize(path, books, runsOverride, only);
}

} // namespace

int main(int argc, char* argv[])
{
    return Bench::main(argc, argv, run);
}
