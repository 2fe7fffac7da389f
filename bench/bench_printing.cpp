// Timings of the print window on a synthetic catalogue: switching to the books data set and a keystroke in its
// search field, each beside its SQL floor; ticking every entry; generating and printing 1 000 cards; a tick with a
// chosen template; large print runs to an open preview, with the memory peak.
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "SyntheticCatalogue.h"

#include "documents/DataSet.h"
#include "documents/DefaultTemplates.h"
#include "documents/DocumentFiles.h"
#include "documents/DocumentPreview.h"
#include "documents/PreviewPages.h"
#include "documents/DocumentPrinting.h"
#include "documents/PrintController.h"
#include "documents/PrintWindow.h"
#include "documents/SelectionModel.h"
#include "documents/TemplateFill.h"
#include "kit/Resources.h"
#include "store/CatalogueBase.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeView>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using BenchTiming::Action;
using BenchTiming::medianMs;

// The statement itself: prepared, bound, every row stepped and every column fetched as it stands.
void stepRows(SQLite::Database& db, const std::string& statement, const std::string& pattern)
{
    // The statement is prepared anew on each call, so that cost is part of the floor. pattern
    // fills the first parameter: "%" for the whole list, "LE%" for the keystroke row.
    SQLite::Statement query(db, statement);
    query.bind(1, pattern);
    const int columns = query.getColumnCount();
    // volatile keeps the compiler from dropping reads whose result nobody uses. Each text adds its
    // length and its first byte; an empty one holds only its closing zero and adds 0.
    volatile qint64 sink = 0;
    while (query.executeStep()) {
        for (int i = 0; i < columns; ++i) {
            const SQLite::Column column = query.getColumn(i);
            sink = sink + column.getBytes() + (column.isText() ? column.getText()[0] : 0);
        }
    }
}

// Resident set size peak in MB, from /proc/self/status.
double peakMb()
{
    // VmHWM covers the whole process so far and is not reset here, so after preview-cards the
    // figure of preview-list includes both; --only can run one alone. 1500000 kB gives 1500, and
    // an unreadable file gives 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1e3;
    }
    return 0;
}

// The silent modals, with a chosen template and a preview that opens: it is shown and painted, then closed.
class PreviewDialogs : public Bench::SilentDialogs
{
public:
    PreviewDialogs() : SilentDialogs(false) {}
    QString chosen;
    // Milliseconds from the timer's start to the preview painted.
    QElapsedTimer* started = nullptr;
    double openedMs = 0;

    // Takes the place of the user picking a file, whatever the arguments say, so chosen has to be
    // set before the controller asks for a template.
    QString openFile(const QString&, const QString&, const QString&) override { return chosen; }
    // The message every default print shows before its preview is no failure.
    void information(const QString& caption, const QString& text) override
    {
        // The comparison is exact, so this text has to follow the program's wording letter for
        // letter. Any other message goes to the base class, as it does for the other benchmarks.
        if (text != QStringLiteral("Nous sommes prêt à imprimer"))
            SilentDialogs::information(caption, text);
    }
    // Replaces the modal loop of a dialog: the preview is shown, driven by the event loops below,
    // timed and hidden again without a user. Any other dialog is answered at once with 0, the
    // value of QDialog::Rejected, and the preview ends with the same answer.
    int exec(QDialog& dialog) override
    {
        auto* preview = qobject_cast<DocumentPreview*>(&dialog);
        if (!preview)
            return 0;
        dialog.show();
        // Open once its first page is on screen.
        QElapsedTimer waited;
        waited.start();
        // The pages arrive through events, so the loop has to keep processing them. It gives up
        // after 600000 ms, ten minutes; waited is not restarted, so the page count further down
        // shares that limit.
        while (preview->pages().pageCount() == 0 && waited.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // grab() renders the widget before it returns, so the time read next includes the painting
        // of the page. It relies on the preview having a child named "pageView".
        preview->findChild<QWidget*>(QStringLiteral("pageView"))->grab();
        openedMs = started ? started->nsecsElapsed() / 1e6 : 0;
        if (countEveryPage) {
            while (!preview->pages().complete() && waited.elapsed() < 600000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            // Counted from the same start as openedMs, so this figure contains the opening and is
            // not to be added to it.
            countedMs = started ? started->nsecsElapsed() / 1e6 : 0;
            pages = preview->pages().pageCount();
        }
        dialog.hide();
        return 0;
    }
    // Also waits, preview open, until every page is counted.
    bool countEveryPage = false;
    double countedMs = 0;
    int pages = 0;
};

struct Paired {
    double floorMs;
    double appMs;
};

// Floor and app timed in turn, run after run in this process (floor, app, floor, app...), so that both see the same
// load and cache; the median of each. prepare runs untimed before each app run.
Paired pairedMedians(const Action& floor, const Action& app, int runs, const Action& prepare = {})
{
    std::vector<qint64> floorTimes;
    std::vector<qint64> appTimes;
    QElapsedTimer timer;
    // Round 0 warms up both sides and is thrown away: with runs at 7, eight rounds are made and
    // seven kept. runs has to be at least 1, because the median reads an element. The timer is
    // restarted after prepare, which keeps the preparation out of both figures.
    for (int run = 0; run <= runs; ++run) {
        timer.start();
        floor(run);
        const qint64 floorNs = timer.nsecsElapsed();
        if (prepare)
            prepare(run);
        timer.start();
        app(run);
        const qint64 appNs = timer.nsecsElapsed();
        if (run == 0)
            continue; // warm-up
        floorTimes.push_back(floorNs);
        appTimes.push_back(appNs);
    }
    // Reorders the vector it is given, so it comes after the last round. The two medians are taken
    // separately and may come from different rounds.
    const auto median = [](std::vector<qint64>& times) {
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        return times[times.size() / 2] / 1e6;
    };
    return {median(floorTimes), median(appTimes)};
}

// An item view paints its rows on its viewport, so that is the widget to repaint. repaint() acts
// at once, which puts the painting inside the timed action.
void settle(PrintWindow& window)
{
    QCoreApplication::processEvents();
    window.selectionList->viewport()->repaint();
}

// A floorMs of 0 means that the row has no floor, and dashes are printed for it and for the ratio.
// With a floor of 200 and an app time of 260, the ratio shows 1.30.
void row(const char* name, double floorMs, double appMs, const char* goal)
{
    std::printf("%-34s", name);
    if (floorMs > 0)
        std::printf("%11.3f%11.3f%11.2f", floorMs, appMs, appMs / floorMs);
    else
        std::printf("%11s%11.3f%11s", "-", appMs, "-");
    std::printf("   %s\n", goal);
    std::fflush(stdout);
}

int run(const QStringList& arguments)
{
    Bench::Options options(arguments);
    const QString dir = options.text(QStringLiteral("--dir"), QStringLiteral("bench-data"));
    const int books = options.number(QStringLiteral("--books"), 100000);
    const int cards = options.number(QStringLiteral("--cards"), 1000);
    const int forcedRuns = options.number(QStringLiteral("--runs"), 0);
    // The groups are whole names separated by commas, such as "switch,cards"; part of a name
    // matches nothing. Skipping empty parts turns a missing --only into an empty list, for which
    // wanted() accepts every group.
    const QStringList only = options.text(QStringLiteral("--only"), QString()).split(u',', Qt::SkipEmptyParts);
    if (options.unknown())
        return 2;
    const auto wanted = [&](const QString& group) { return only.isEmpty() || only.contains(group); };
    const auto runs = [&](int usual) { return forcedRuns > 0 ? forcedRuns : usual; };
    const QString path = SyntheticCatalogue::ensure(dir, books, false);
    if (path.isEmpty())
        return 1;
    Resources::load();
    CatalogueBase base;
    base.open(path);
    if (!base.isOpen()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    SQLite::Database& db = *base.db();
    // Declared before the controller and therefore destroyed after it, so the folder outlives the
    // object that was given its path. The template, the filled document and the PDF below all go
    // there too.
    QTemporaryDir folder;
    Bench::SilentDialogs dialogs(false);
    QWidget main;
    main.resize(810, 675);
    PrintWindow window;
    PrintController controller(main, window, base, dialogs, folder.path());
    controller.open();
    settle(window);

    std::printf("%d books, median ms%16s%11s%11s   goal\n", books, "floor", "app", "app/floor");
    const std::string booksAll = DataSets::statement(DataSet::Books, QStringLiteral("livres_titre"));
    if (wanted(QStringLiteral("switch"))) {
        // The preparation goes back to the categories, so that each timed switch really changes
        // the data set. The floor steps through the statement of the books without any window.
        const Paired switching = pairedMedians([&](int) { stepRows(db, booksAll, "%"); },
                                               [&](int) {
                                                   controller.switchDataSet(DataSet::Books);
                                                   settle(window);
                                               },
                                               runs(7), [&](int) {
                                                   controller.switchDataSet(DataSet::Categories);
                                                   settle(window);
                                               });
        row("switch to books", switching.floorMs, switching.appMs, "<= 1.5 x floor, < 1000");
    }
    if (wanted(QStringLiteral("first"))) {
        // The same on a fresh window, whose list has no memory yet, as at the first opening.
        std::unique_ptr<PrintWindow> freshWindow;
        std::unique_ptr<PrintController> freshController;
        const Paired first = pairedMedians([&](int) { stepRows(db, booksAll, "%"); },
                                           [&](int) {
                                               freshController->switchDataSet(DataSet::Books);
                                               settle(*freshWindow);
                                           },
                                           runs(7), [&](int) {
                                               // The controller goes first because it was built on
                                               // the old window, which the next line destroys. In
                                               // the warm-up round both pointers are still null and
                                               // the reset does nothing.
                                               freshController.reset();
                                               freshWindow = std::make_unique<PrintWindow>();
                                               freshController = std::make_unique<PrintController>(
                                                   main, *freshWindow, base, dialogs, folder.path());
                                               // open() is not called on this controller, so the
                                               // window is shown by hand. A hidden widget is not
                                               // painted, and settle() would then leave the
                                               // painting out of the figure.
                                               freshWindow->show();
                                               settle(*freshWindow);
                                           });
        freshController.reset();
        freshWindow.reset();
        row("switch to books, first time", first.floorMs, first.appMs, "");
    }

    if (wanted(QStringLiteral("keystroke"))) {
        controller.switchDataSet(DataSet::Books);
        const Paired keystroke = pairedMedians([&](int) { stepRows(db, booksAll, "LE%"); },
                                               [&](int) {
                                                   window.searchField->setText(QStringLiteral("LE"));
                                                   settle(window);
                                               },
                                               runs(15), [&](int) {
                                                   // Puts back the single letter, so that the timed
                                                   // setText() is a real change and stands for typing
                                                   // the second one. Settling here keeps the work for
                                                   // "L" out of the time for "LE".
                                                   window.searchField->setText(QStringLiteral("L"));
                                                   settle(window);
                                               });
        row("print search keystroke L -> LE", keystroke.floorMs, keystroke.appMs, "<= 1.5 x floor, < 1000");
    }
    if (!wanted(QStringLiteral("cards")))
        return dialogs.messages == 0 ? 0 : 1;

    // The keystroke group leaves "LE" in the field. Emptying it makes the next rows work on the
    // whole list, whichever groups ran before.
    window.searchField->clear();
    settle(window);
    const double tickAll = medianMs(
        [&](int) {
            controller.tickAll(true);
            settle(window);
        },
        5, [&](int) { controller.tickAll(false); });
    row("tick all", 0, tickAll, "instant");

    // The first cards of the list, ticked.
    controller.tickAll(false);
    SelectionModel& model = controller.selection();
    // A catalogue shorter than --cards limits the number, and the line printed later gives the
    // cards really ticked.
    const int ticked = std::min(cards, model.rowCount());
    for (int r = 0; r < ticked; ++r)
        model.setData(model.index(r, 0), Qt::Checked, Qt::CheckStateRole);
    const DefaultTemplates::Template card = *DefaultTemplates::forPrint(DataSet::Books, DocumentKind::Card);
    const QString templatePath = QDir(folder.path()).filePath(card.fileName);
    {
        QFile file(templatePath);
        if (!file.open(QIODevice::WriteOnly) || file.write(card.content) != card.content.size())
            return 1;
    }
    QList<QByteArray> columns;
    for (const QString& column : DataSets::columns(DataSet::Books))
        columns << column.toUtf8();
    // The template is split once, outside the timing, so the row measures only the filling and the
    // writing of the file.
    const QList<QByteArray> lines = TemplateFill::splitLines(card.content);
    QByteArray document;
    const QString written = QDir(folder.path()).filePath(QStringLiteral("impprov.html"));
    const double fillMs = medianMs(
        [&](int) {
            document = TemplateFill::document(lines, columns, model.tickedRows(), DocumentKind::Card);
            // write() gives a true value when it fails. Counting that as a message makes the whole
            // run end with exit code 1 instead of reporting a time for a file that isn't there.
            if (DocumentFiles::write(written, document))
                ++dialogs.messages;
        },
        5);
    std::printf("%d cards, %.1f MB\n", ticked, document.size() / 1e6);
    row("fill, impprov.html written", 0, fillMs, "< 500");
    controller.setKind(DocumentKind::Card);
    const double generateMs = medianMs([&](int) { controller.generate(templatePath); }, 3);
    row("generate, view loaded too", 0, generateMs, "");

    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("cartes.pdf"));
    const double pdfMs = medianMs(
        [&](int) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            // Prints the text that the last generate() above loaded into the view, so this row
            // needs the one before it.
            DocumentPrinting::print(window.webView->text(), printer);
        },
        1);
    row("render to PDF", 0, pdfMs, "measured");
    std::printf("PDF: %.1f MB\n", QFileInfo(pdf).size() / 1e6);
    return dialogs.messages == 0 ? 0 : 1;
}

// A tick with a chosen template and 1 000 entries ticked; then the large print runs to an open preview.
int runLarge(const QStringList& arguments)
{
    Bench::Options options(arguments);
    const QString dir = options.text(QStringLiteral("--dir"), QStringLiteral("bench-data"));
    const int books = options.number(QStringLiteral("--books"), 100000);
    const int previewCards = options.number(QStringLiteral("--preview-cards"), 10000);
    // Also waits, the preview open, until the list's pages are all counted.
    const bool countPages = options.flag(QStringLiteral("--count-pages"));
    const QStringList only = options.text(QStringLiteral("--only"), QString()).split(u',', Qt::SkipEmptyParts);
    if (options.unknown())
        return 2;
    const auto wanted = [&](const QString& group) { return only.isEmpty() || only.contains(group); };
    const QString path = SyntheticCatalogue::ensure(dir, books, false);
    if (path.isEmpty())
        return 1;
    Resources::load();
    CatalogueBase base;
    base.open(path);
    if (!base.isOpen())
        return 1;
    QTemporaryDir folder;
    PreviewDialogs dialogs;
    QWidget main;
    main.resize(810, 675);
    PrintWindow window;
    PrintController controller(main, window, base, dialogs, folder.path());
    controller.open();
    settle(window);
    SelectionModel& model = controller.selection();
    QElapsedTimer timer;

    if (wanted(QStringLiteral("tick"))) {
        const DefaultTemplates::Template card = *DefaultTemplates::forPrint(DataSet::Books, DocumentKind::Card);
        // The path has to be stored and the file written before chooseTemplate(), which gets its
        // answer from PreviewDialogs::openFile().
        dialogs.chosen = QDir(folder.path()).filePath(QStringLiteral("choisi.html"));
        if (DocumentFiles::write(dialogs.chosen, card.content))
            return 1;
        for (int r = 0; r < 1000 && r < model.rowCount(); ++r)
            model.setData(model.index(r, 0), Qt::Checked, Qt::CheckStateRole);
        controller.chooseTemplate();
        settle(window);
        const double tickMs = medianMs(
            [&](int run) {
                // Rows 0 to 999 are already ticked, so run 0 takes row 1000 and each later run the
                // next one. Ticking the same row twice would change nothing the second time.
                model.setData(model.index(1000 + run, 0), Qt::Checked, Qt::CheckStateRole);
                settle(window);
            },
            7);
        row("tick, 1 000 ticked, template chosen", 0, tickMs, "< 100");
        timer.start();
        // The ticks above can leave a generation waiting. It is let through first so that it
        // doesn't mix with the calls timed next.
        while (controller.generationPending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double followMs = medianMs([&](int) { controller.generate(dialogs.chosen); }, 3);
        row("document following the ticks", 0, followMs, "once ticking stops");
        controller.tickAll(false);
        controller.printDefault(DocumentKind::List); // clears the chosen template
        settle(window);
    }
    if (wanted(QStringLiteral("preview-cards"))) {
        controller.tickAll(false);
        for (int r = 0; r < previewCards && r < model.rowCount(); ++r)
            model.setData(model.index(r, 0), Qt::Checked, Qt::CheckStateRole);
        // Uses up the events caused by the ticking before the timer starts, so that the figure
        // covers only the way from the print command to the painted preview.
        settle(window);
        timer.start();
        dialogs.started = &timer;
        controller.printDefault(DocumentKind::Card);
        std::printf("%d default cards to an open preview: %.0f ms, memory peak %.0f MB (goal < 20 000 ms, < 1 500 "
                    "MB)\n",
                    previewCards, dialogs.openedMs, peakMb());
        std::fflush(stdout);
    }
    if (wanted(QStringLiteral("preview-list"))) {
        controller.tickAll(true);
        settle(window);
        timer.start();
        dialogs.started = &timer;
        dialogs.countEveryPage = countPages;
        controller.printDefault(DocumentKind::List);
        std::printf("list of all %d books to an open preview: %.0f ms, memory peak %.0f MB (goal < 20 000 ms)\n",
                    model.rowCount(), dialogs.openedMs, peakMb());
        if (countPages)
            std::printf("  its %d pages all counted, the preview open: %.0f ms\n", dialogs.pages, dialogs.countedMs);
        std::fflush(stdout);
    }
    return dialogs.messages == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // "--large" runs the tick and the large print runs instead of the usual rows.
    bool large = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--large")
            large = true;
    }
    return Bench::main(argc, argv, [large](QStringList arguments) {
        // Neither function reads this option, so it is taken out before the arguments are checked
        // for unknown ones.
        arguments.removeAll(QStringLiteral("--large"));
        return large ? runLarge(arguments) : run(arguments);
    });
}
