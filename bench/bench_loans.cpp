// bench_loans [--dir <folder>] [--books <n>] [--covers] [--runs <n>]
//
// Times the loan operations through the real windows (App over the main and loan windows, shown on the offscreen
// platform unless QT_QPA_PLATFORM names another) on a synthetic catalogue of <n> books (default 100 000, with
// n / 10 loans, half of them open), made in <folder> (default ./bench-data) when missing. Each figure is the median
// of the runs of one user action, from the signal to the end of the events it posted and a paint of the current
// tab: a keystroke in the title or the borrower filter, a change of option, and a loan confirmed, its return
// confirmed and its deletion confirmed (each including the loan list refresh and show book that follow it).

#include "SyntheticCatalogue.h"
#include "dialogs/Dialogs.h"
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
#include <vector>

namespace {

// Says yes to every question and shows nothing.
class YesDialogs : public Dialogs
{
public:
    void information(const QString& caption, const QString& text) override
    {
        std::fprintf(stderr, "message: %s | %s\n", qPrintable(caption), qPrintable(text));
    }
    bool question(const QString&, const QString&) override { return true; }
    QString textInput(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    int exec(QDialog&) override { return 0; }
};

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

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QString dir = QStringLiteral("bench-data");
    int books = 100000;
    bool covers = false;
    int runs = 15;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--dir") && i + 1 < args.size())
            dir = args[++i];
        else if (args[i] == QLatin1String("--books") && i + 1 < args.size())
            books = args[++i].toInt();
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--covers"))
            covers = true;
    }
    const QString path = SyntheticCatalogue::ensure(dir, books, covers);
    if (path.isEmpty())
        return 1;

    QTemporaryDir settingsDir;
    Settings settings(settingsDir.filePath(QStringLiteral("config.txt")));
    settings.basePath = path;
    settings.basesFolder = settingsDir.path() + QLatin1Char('/');
    settings.write();

    YesDialogs dialogs;
    Clock clock;
    App app(dialogs, clock, settings.filePath());
    if (Startup::run(app, QSize(1280, 1024)).has_value()) {
        std::fprintf(stderr, "start-up ended\n");
        return 1;
    }
    MainWindow& main = app.mainWindow();
    LoanWindow& loanWindow = app.loanWindow();
    Timer timer(main);
    const int loans = main.loanModel->rowCount();
    std::printf("%d books, %d loans%s; median ms of %d runs\n", books, loans, covers ? ", covers on a fifth" : "",
                runs);

    // Keystrokes: one more letter typed, then the field emptied again (untimed).
    main.tabs->setCurrentIndex(MainWindow::Loans);
    const auto keystrokes = [&](QLineEdit* field, const QStringList& texts) {
        std::vector<Times> times;
        for (int run = 0; run < runs; ++run) {
            for (const QString& text : texts)
                times.push_back(timer.time([&] { field->setText(text); }));
            field->clear();
        }
        return median(times);
    };
    const Times titleKey = keystrokes(main.titleFilterField, {QStringLiteral("e"), QStringLiteral("es")});
    const Times borrowerKey = keystrokes(main.borrowerFilterField, {QStringLiteral("a"), QStringLiteral("an")});

    std::vector<Times> optionTimes;
    for (int run = 0; run < runs; ++run) {
        for (QRadioButton* option : {main.openLoansOption, main.dateRangeOption, main.allLoansOption})
            optionTimes.push_back(timer.time([&] { option->click(); }));
    }

    // Lend a book without an open loan, return it, delete that loan.
    std::vector<Times> lendTimes, returnTimes, deleteTimes;
    for (int run = 0; run < runs; ++run) {
        main.tabs->setCurrentIndex(MainWindow::Books);
        int row = run * 7;
        for (;; ++row) {
            main.bookList->selectionModel()->setCurrentIndex(main.bookList->model()->index(row, 0),
                                                             QItemSelectionModel::ClearAndSelect);
            if (!main.loanBanner->isVisibleTo(main.booksPage))
                break;
        }
        main.lendButton->click();
        loanWindow.borrowerField->setText(QStringLiteral("Banc d'essai"));
        lendTimes.push_back(timer.time([&] { loanWindow.confirmButton->click(); }));
        main.lendButton->click();
        returnTimes.push_back(timer.time([&] { loanWindow.confirmButton->click(); }));

        main.tabs->setCurrentIndex(MainWindow::Loans);
        const auto& rows = main.loanModel->rows();
        const auto newest = std::max_element(rows.begin(), rows.end(),
                                             [](const LoanRow& a, const LoanRow& b) { return a.loanId < b.loanId; });
        main.loanList->selectionModel()->select(main.loanModel->index(static_cast<int>(newest - rows.begin()), 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        deleteTimes.push_back(timer.time([&] { main.deleteLoanButton->click(); }));
    }

    // Floors: the list statement alone, and one write of a loan row (the disk's own sync included).
    Loans logic(app.base(), dialogs, clock);
    const auto statement = [&](const LoanFilter& filter) {
        std::vector<Times> times;
        for (int run = 0; run < runs; ++run)
            times.push_back(timer.time([&] { logic.list(filter); }));
        return median(times);
    };
    LoanFilter titleFilter;
    titleFilter.title = QStringLiteral("es");
    LoanFilter openFilter;
    openFilter.option = LoanFilter::Option::Open;
    std::vector<Times> writeTimes;
    for (int run = 0; run < runs; ++run)
        writeTimes.push_back(
            timer.time([&] { app.base().exec("UPDATE pret SET pretnom = pretnom WHERE pretref = 1"); }));

    std::printf("%-40s%10s%10s   goal (wall)\n", "", "wall", "cpu");
    const auto floorLine = [](const char* what, Times ms) {
        std::printf("%-40s%10.2f%10.2f\n", what, ms.wall, ms.cpu);
    };
    floorLine("  floor: list statement, all loans", statement({}));
    floorLine("  floor: list statement, title \"es\"", statement(titleFilter));
    floorLine("  floor: list statement, open loans", statement(openFilter));
    floorLine("  floor: one write of one loan row", median(writeTimes));
    const auto line = [](const char* what, Times ms, int goal) {
        std::printf("%-40s%10.2f%10.2f   %d\n", what, ms.wall, ms.cpu, goal);
    };
    line("title filter keystroke", titleKey, 15);
    line("borrower filter keystroke", borrowerKey, 15);
    line("change of option", median(optionTimes), 15);
    line("lend confirmed (with refreshes)", median(lendTimes), 20);
    line("return confirmed (with refreshes)", median(returnTimes), 20);
    line("loan deleted (with refreshes)", median(deleteTimes), 20);
    return 0;
}
