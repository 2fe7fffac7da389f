// bench_loans [--dir <folder>] [--books <n>] [--covers] [--runs <n>]
//
// Times the loan operations through the real windows (App over the main and loan windows, shown on the offscreen
// platform unless QT_QPA_PLATFORM names another) on a synthetic catalogue of <n> books (default 100 000, with
// n / 10 loans, half of them open), made in <folder> (default ./bench-data) when missing. Each figure is the median
// of the runs of one user action, from the signal to the end of the events it posted and a paint of the current
// tab: a keystroke in the title or the borrower filter, a change of option, and a loan confirmed, its return
// confirmed and its deletion confirmed (each including the loan list refresh and show book that follow it), and the
// Pret tab shown after a change of books. Each action is timed right after its floor, run by run.

#include "BenchSupport.h"
#include "SyntheticCatalogue.h"
#include "kit/RecordListView.h"
#include "loans/LoanController.h"
#include "loans/LoanListModel.h"
#include "loans/LoanWindow.h"
#include "loans/Loans.h"
#include "shell/App.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "store/Clock.h"
#include "store/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Wall-clock and processor milliseconds of one action: on a busy machine the processor time is the steadier.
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

Times median(std::vector<Times> times)
{
    const auto middle = times.begin() + static_cast<long>(times.size() / 2);
    Times result;
    std::nth_element(times.begin(), middle, times.end(), [](Times a, Times b) { return a.wall < b.wall; });
    result.wall = middle->wall;
    std::nth_element(times.begin(), middle, times.end(), [](Times a, Times b) { return a.cpu < b.cpu; });
    result.cpu = middle->cpu;
    return result;
}

class Timer
{
public:
    explicit Timer(MainWindow& main) : m_main(main) {}

    // Milliseconds of action, the events it posted and a paint of the current tab.
    Times time(const std::function<void()>& action)
    {
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        const double cpuStart = threadCpuMs();
        timer.start();
        action();
        QCoreApplication::processEvents();
        m_main.tabs->currentWidget()->repaint();
        return {timer.nsecsElapsed() / 1e6, threadCpuMs() - cpuStart};
    }

private:
    MainWindow& m_main;
};

int run(const QStringList& arguments)
{
    Bench::Options options(arguments);
    const QString dir = options.text(QStringLiteral("--dir"), QStringLiteral("bench-data"));
    const int books = options.number(QStringLiteral("--books"), 100000);
    const bool covers = options.flag(QStringLiteral("--covers"));
    const int runs = std::max(1, options.number(QStringLiteral("--runs"), 15));
    if (options.unknown())
        return 2;
    const QString path = SyntheticCatalogue::ensure(dir, books, covers);
    if (path.isEmpty())
        return 1;

    QTemporaryDir settingsDir;
    Settings settings(settingsDir.filePath(QStringLiteral("config.txt")));
    settings.basePath = path;
    settings.basesFolder = settingsDir.path() + QLatin1Char('/');
    settings.write();

    Bench::SilentDialogs dialogs(true);
    Clock clock;
    App app(dialogs, clock, settings.filePath());
    if (Startup::run(app, QSize(1280, 1024)).has_value()) {
        std::fprintf(stderr, "start-up ended\n");
        return 1;
    }
    MainWindow& main = app.mainWindow();
    LoanWindow& loanWindow = app.loanWindow();
    Timer timer(main);
    main.tabs->setCurrentIndex(MainWindow::Loans);
    const int loans = main.loanModel->rowCount();
    std::printf("%d books, %d loans%s; median ms of %d runs\n", books, loans, covers ? ", covers on a fifth" : "",
                runs);

    // Each row: the floor (the statement or the write that the action cannot do without, or that it ran before
    // the loans were kept in memory) and the action itself, timed one after the other in every run.
    Loans logic(app.base(), dialogs, clock);
    struct Row {
        std::vector<Times> floor;
        std::vector<Times> app;
    };
    const auto listFloor = [&](const LoanFilter& filter) { return timer.time([&] { logic.list(filter); }); };
    const auto writeFloor = [&] {
        return timer.time([&] { app.base().exec("UPDATE pret SET pretnom = pretnom WHERE pretref = 1"); });
    };

    // Keystrokes: one more letter typed, then the field emptied again (untimed).
    const auto keystrokes = [&](QLineEdit* field, const QStringList& texts, QString LoanFilter::*text) {
        Row row;
        for (int run = 0; run < runs; ++run) {
            for (const QString& typed : texts) {
                LoanFilter filter;
                filter.*text = typed;
                row.floor.push_back(listFloor(filter));
                row.app.push_back(timer.time([&] { field->setText(typed); }));
            }
            field->clear();
        }
        return row;
    };
    const Row titleKey =
        keystrokes(main.titleFilterField, {QStringLiteral("e"), QStringLiteral("es")}, &LoanFilter::title);
    const Row borrowerKey =
        keystrokes(main.borrowerFilterField, {QStringLiteral("a"), QStringLiteral("an")}, &LoanFilter::borrower);

    Row option;
    for (int run = 0; run < runs; ++run) {
        using Option = LoanFilter::Option;
        for (const auto& [button, chosen] :
             {std::pair{main.openLoansOption, Option::Open}, std::pair{main.dateRangeOption, Option::DateRange},
              std::pair{main.allLoansOption, Option::All}}) {
            LoanFilter filter;
            filter.option = chosen;
            filter.start = filter.end = clock.today();
            option.floor.push_back(listFloor(filter));
            option.app.push_back(timer.time([&] { button->click(); }));
        }
    }

    // Lend a book without an open loan, return it, delete that loan.
    Row lend, giveBack, remove;
    for (int run = 0; run < runs; ++run) {
        main.tabs->setCurrentIndex(MainWindow::Books);
        int bookRow = run * 7;
        for (;; ++bookRow) {
            main.bookList->selectionModel()->setCurrentIndex(main.bookList->model()->index(bookRow, 0),
                                                             QItemSelectionModel::ClearAndSelect);
            if (!main.loanBanner->isVisibleTo(main.booksPage))
                break;
        }
        main.lendButton->click();
        loanWindow.borrowerField->setText(QStringLiteral("Banc d'essai"));
        lend.floor.push_back(writeFloor());
        lend.app.push_back(timer.time([&] { loanWindow.confirmButton->click(); }));
        main.lendButton->click();
        giveBack.floor.push_back(writeFloor());
        giveBack.app.push_back(timer.time([&] { loanWindow.confirmButton->click(); }));

        main.tabs->setCurrentIndex(MainWindow::Loans);
        int newest = 0;
        for (int shown = 1; shown < main.loanModel->rowCount(); ++shown) {
            if (main.loanModel->loanIdAt(shown) > main.loanModel->loanIdAt(newest))
                newest = shown;
        }
        main.loanList->selectionModel()->select(main.loanModel->index(newest, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        remove.floor.push_back(writeFloor());
        remove.app.push_back(timer.time([&] { main.deleteLoanButton->click(); }));
    }

    // Books changed on another tab (a save or a deletion): the loans are read again when the Pret tab is shown.
    Row tabShown;
    for (int run = 0; run < runs; ++run) {
        main.tabs->setCurrentIndex(MainWindow::Books);
        app.refreshLoans();
        tabShown.floor.push_back(timer.time([&] { logic.readAll(); }));
        tabShown.app.push_back(timer.time([&] { main.tabs->setCurrentIndex(MainWindow::Loans); }));
    }

    std::printf("%-44s%18s%18s   goal\n", "", "floor wall / cpu", "app wall / cpu");
    const auto line = [](const char* what, const Row& row, const char* goal) {
        const Times floor = median(row.floor);
        const Times ms = median(row.app);
        std::printf("%-44s%9.2f%9.2f%9.2f%9.2f   %s\n", what, floor.wall, floor.cpu, ms.wall, ms.cpu, goal);
    };
    line("title filter keystroke (floor: statement)", titleKey, "< 15");
    line("borrower filter keystroke (floor: statement)", borrowerKey, "< 15");
    line("change of option (floor: statement)", option, "< 15");
    line("lend confirmed (floor: one write)", lend, "< 20");
    line("return confirmed (floor: one write)", giveBack, "< 20");
    line("loan deleted (floor: one write)", remove, "< 20");
    line("Pret shown after a book change (floor: read)", tabShown, "");
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    return Bench::main(argc, argv, run);
}
