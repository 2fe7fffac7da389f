// bench_lending [--dir <folder>] [--books <n>] [--runs <n>] [--dues]
//
// Times what loans with due dates add, on a synthetic catalogue of <n> books (default 100 000, with n / 10 loans,
// half of them open) made in <folder> (default ./bench-data) when missing (with --dues, a copy of it made once
// beside it where every loan has a stored due date), the whole program started on it (App
// over the main and loan windows, offscreen unless QT_QPA_PLATFORM names another platform). Each figure is the
// median of the runs of one user action, from the signal to the end of the events it posted and a paint of the
// current tab or window:
// - the "Prêts en retard" option chosen, and a keystroke in the title filter while it is set (goal 15 ms at
//   100 000 books, 20 ms at 1 000 000);
// - a keystroke in the borrower field of the loan window, its completion included (goal 5 ms);
// - a loan with its due date confirmed in the loan window, with the list and book refresh that follow (goal 20 ms);
//   the loan is deleted again, untimed, so the file ends with the rows it started with;
// - the overdue list as the command-line companion reads it (no goal of its own);
// - the floor of the lend: Loans::lend alone, its write transaction with the due date, without the window's work;
//   and the same right after another connection committed, when the sweep of due dates whose loan is gone runs;
// - the shown book read again whole after a lend, against its loan banner and lend button alone (no paint).
// Dates: the clock stands on the day after the latest loan of the catalogue, so that most open loans are late.

#include "BenchSupport.h"
#include "SyntheticCatalogue.h"
#include "catalogue/Dates.h"
#include "catalogue/Folding.h"
#include "lending/DueDates.h"
#include "lending/LoanLedger.h"
#include "loans/KeptLoans.h"
#include "loans/Loans.h"
#include "loans/LoanController.h"
#include "loans/LoanListModel.h"
#include "loans/LoanWindow.h"
#include "shell/App.h"
#include "shell/Browser.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "store/CatalogueBase.h"
#include "store/Clock.h"
#include "store/Preferences.h"
#include "store/Settings.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

class StandingClock : public Clock
{
public:
    QDateTime at;
    QDateTime now() const override { return at; }
};

// Wall-clock and processor milliseconds: on a busy machine the processor time is the steadier.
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

double middle(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

QByteArray median(const std::vector<Times>& times)
{
    std::vector<double> wall, cpu;
    for (const Times& t : times) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    return QByteArray::number(middle(wall), 'f', 2).rightJustified(9) + QByteArray::number(middle(cpu), 'f', 2).rightJustified(9);
}

// Notes whether the widget it watches was painted.
class PaintSeen : public QObject
{
public:
    bool seen = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            seen = true;
        return false;
    }
};

// Milliseconds of action, the events it posted and one paint of widget: the events' own paint when they painted
// it (as the user sees it), otherwise a repaint.
Times timed(QWidget* widget, const std::function<void()>& action)
{
    QCoreApplication::processEvents();
    PaintSeen paint;
    widget->installEventFilter(&paint);
    QElapsedTimer timer;
    const double cpuStart = threadCpuMs();
    timer.start();
    action();
    QCoreApplication::processEvents();
    if (!paint.seen)
        widget->repaint();
    const Times times{timer.nsecsElapsed() / 1e6, threadCpuMs() - cpuStart};
    widget->removeEventFilter(&paint);
    return times;
}

// A copy of the catalogue at path where every loan has a stored due date, 30 days after its loan day; made once
// beside it. Empty when it cannot be made (said on the standard error).
QString withDueDates(const QString& path)
{
    const QString copy = path.chopped(4) + QStringLiteral("_dues.ovd");
    if (QFile::exists(copy))
        return copy;
    const QString partial = copy + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(path, partial)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(path));
        return {};
    }
    std::printf("storing a due date for every loan in %s\n", qPrintable(copy));
    try {
        SQLite::Database db(partial.toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Transaction transaction(db);
        std::vector<std::pair<qint64, qint64>> loans;
        SQLite::Statement query(db, "SELECT pretref, pretdateA FROM pret");
        while (query.executeStep())
            loans.emplace_back(query.getColumn(0).getInt64(), query.getColumn(1).getInt64());
        for (const auto& [loanId, loanDate] : loans)
            DueDates::write(db, loanId, DueDates::byDefault(loanDate, 30));
        transaction.commit();
    } catch (const SQLite::Exception& error) {
        std::fprintf(stderr, "cannot store the due dates: %s\n", error.what());
        return {};
    }
    if (!QFile::rename(partial, copy)) {
        std::fprintf(stderr, "cannot name %s\n", qPrintable(copy));
        return {};
    }
    return copy;
}

int run(const QStringList& arguments)
{
    Bench::Options options(arguments);
    const QString dir = options.text(QStringLiteral("--dir"), QStringLiteral("bench-data"));
    const int books = options.number(QStringLiteral("--books"), 100000);
    const int runs = std::max(1, options.number(QStringLiteral("--runs"), 15));
    const bool dues = options.flag(QStringLiteral("--dues"));
    if (options.unknown())
        return 2;
    const QString synthetic = SyntheticCatalogue::ensure(dir, books, false);
    const QString path = dues && !synthetic.isEmpty() ? withDueDates(synthetic) : synthetic;
    if (path.isEmpty())
        return 1;

    QTemporaryDir settingsDir;
    Settings settings(settingsDir.filePath(QStringLiteral("config.txt")));
    settings.basePath = path;
    settings.basesFolder = settingsDir.path() + QLatin1Char('/');
    settings.write();

    Bench::SilentDialogs dialogs(true);
    StandingClock clock;
    {
        CatalogueBase probe;
        probe.open(path);
        const qint64 latest = probe.scalar("SELECT max(pretdateA) FROM pret").value_or(0);
        clock.at = QDateTime(Dates::dateOf(latest).addDays(1), QTime(10, 0));
    }
    App app(dialogs, clock, settings.filePath(), settingsDir.filePath(QStringLiteral("preferences.ini")));
    if (Startup::run(app, QSize(1280, 1024)).has_value()) {
        std::fprintf(stderr, "start-up ended\n");
        return 1;
    }
    MainWindow& main = app.mainWindow();
    LoanWindow& loanWindow = app.loanWindow();
    main.tabs->setCurrentIndex(MainWindow::Loans);
    const int loans = main.loanModel->rowCount();

    // The overdue option, then keystrokes in the title filter with it set.
    std::vector<Times> option, keystroke;
    for (int r = 0; r < runs; ++r) {
        option.push_back(timed(main.tabs, [&] { main.overdueOption->click(); }));
        for (const QString& typed : {QStringLiteral("e"), QStringLiteral("es")})
            keystroke.push_back(timed(main.tabs, [&] { main.titleFilterField->setText(typed); }));
        main.titleFilterField->clear();
        main.allLoansOption->click();
    }
    main.overdueOption->click();
    const int overdue = main.loanModel->rowCount();
    main.allLoansOption->click();

    // A book without an open loan: lend it with a due date, then delete the loan again (untimed).
    main.tabs->setCurrentIndex(MainWindow::Books);
    const qint64 freeBook = app.base().scalar("SELECT id FROM livres WHERE id NOT IN "
                                              "(SELECT pretidlivre FROM pret WHERE pretdateB IS NULL) LIMIT 1")
                                .value_or(0);
    std::vector<Times> completion, lend;
    for (int r = 0; r < runs; ++r) {
        app.browser().goToBook(freeBook);
        main.lendButton->click();
        loanWindow.borrowerField->clear();
        for (const QString& typed : {QStringLiteral("a"), QStringLiteral("an")})
            completion.push_back(timed(&loanWindow, [&] {
                loanWindow.borrowerField->setText(typed);
                Q_EMIT loanWindow.borrowerField->textEdited(typed);
            }));
        loanWindow.borrowerField->setText(QStringLiteral("Bench"));
        loanWindow.dueEdit->setDate(loanWindow.dueEdit->date().addDays(3));
        lend.push_back(timed(main.tabs, [&] { loanWindow.confirmButton->click(); }));
        app.base().exec("DELETE FROM ovidal_due_dates WHERE loan_id IN (SELECT pretref FROM pret WHERE pretnom = "
                        "'Bench')");
        app.base().exec("DELETE FROM pret WHERE pretnom = 'Bench'");
        // The kept loan list follows, as after a deletion in the program: the next lend updates it in place.
        app.loanController().bookChanged(freeBook);
    }

    std::vector<Times> ledger;
    for (int r = 0; r < runs; ++r)
        ledger.push_back(timed(main.tabs, [&] {
            LoanLedger(app.base(), Preferences::defaultLoanPeriodDays).overdue(clock.today());
        }));

    // The accent-blind title filter "es" over every kept loan, without the list and its paint: the kept folded
    // texts against folding every loan's title at each keystroke, as the filter did before it kept them.
    KeptLoans kept;
    kept.assign(Loans(app.base(), dialogs, clock).readAll().value_or(LoanRows{}));
    LoanFilter filter;
    filter.folded = true;
    filter.title = QStringLiteral("es");
    kept.select(filter); // the folded texts are made here, untimed
    std::vector<Times> keptFolded, foldedEach;
    size_t keptShown = 0, foldedShown = 0;
    const auto cpuTimed = [](const std::function<void()>& action) {
        QElapsedTimer timer;
        const double cpuStart = threadCpuMs();
        timer.start();
        action();
        return Times{timer.nsecsElapsed() / 1e6, threadCpuMs() - cpuStart};
    };
    for (int r = 0; r < runs; ++r) {
        keptFolded.push_back(cpuTimed([&] { keptShown = kept.select(filter).value_or(std::vector<int>{}).size(); }));
        foldedEach.push_back(cpuTimed([&] {
            const Folding::Matcher title(filter.title, Folding::Matcher::Where::Anywhere);
            foldedShown = 0;
            for (const LoanRow& row : kept.rows())
                foldedShown += !row.titleNull && title.matches(row.title);
        }));
    }
    if (keptShown != foldedShown)
        std::fprintf(stderr, "the kept folded texts found %zu loans, folding each title %zu\n", keptShown, foldedShown);

    // The floor: the lend's write transaction alone, as it runs now and right after another connection's commit,
    // when it sweeps the due dates whose loan is gone. Untimed, the loan goes again.
    std::vector<Times> lendWrite, lendSweeping;
    Loans logic(app.base(), dialogs, clock);
    const QDate day = clock.today();
    const auto lendAlone = [&](std::vector<Times>& into) {
        into.push_back(cpuTimed([&] { logic.lend(freeBook, QStringLiteral("Bench"), day, day.addDays(3)); }));
        app.base().exec("DELETE FROM ovidal_due_dates WHERE loan_id IN (SELECT pretref FROM pret WHERE pretnom = "
                        "'Bench')");
        app.base().exec("DELETE FROM pret WHERE pretnom = 'Bench'");
    };
    lendAlone(lendWrite); // the first due-date write of the connection sweeps: not counted
    lendWrite.clear();
    for (int r = 0; r < runs; ++r) {
        lendAlone(lendWrite);
        {
            SQLite::Database other(path.toStdString(), SQLite::OPEN_READWRITE);
            other.setBusyTimeout(5000);
            // A write that changes no byte is no commit for SQLite: the loan's record time moves by a second.
            other.exec("UPDATE pret SET pretdateC = pretdateC + 1 WHERE pretref = (SELECT min(pretref) FROM pret)");
        }
        lendAlone(lendSweeping);
    }
    const long long dueRows = app.base().scalar("SELECT count(*) FROM ovidal_due_dates").value_or(0);

    // What the window does for the shown book after a lend: its loan banner and lend button read again, against
    // the whole book shown again as the lend did before (no paint in either).
    std::vector<Times> bookWhole, bookLoanState;
    app.browser().goToBook(freeBook);
    for (int r = 0; r < runs; ++r) {
        bookWhole.push_back(cpuTimed([&] { app.browser().showBook(freeBook); }));
        bookLoanState.push_back(cpuTimed([&] { app.browser().showLoanState(freeBook); }));
    }

    std::printf("%d books, %d loans, %d overdue, %lld stored due dates; median ms of %d runs\n", books, loans,
                overdue, dueRows, runs);
    std::printf("%-48s%18s   goal\n", "", "wall / cpu");
    const auto print = [](const char* what, const std::vector<Times>& times, const char* goal) {
        std::printf("%-48s%s   %s\n", what, median(times).constData(), goal);
    };
    print("\"Prêts en retard\" chosen", option, "15 (20 at 1 000 000)");
    print("keystroke in the title filter, overdue set", keystroke, "15 (20 at 1 000 000)");
    print("keystroke in the borrower field (completion)", completion, "5");
    print("lend with a due date", lend, "20");
    print("overdue list read as the companion does", ledger, "");
    print("floor: the lend's write alone (Loans::lend)", lendWrite, "");
    print("  the same after another program's commit (sweep)", lendSweeping, "");
    print("the shown book read again whole (showBook)", bookWhole, "");
    print("  its loan banner and lend button alone", bookLoanState, "");
    print("title filter \"es\" on the kept loans, folded texts kept", keptFolded, "");
    print("  the same, folding every title each time", foldedEach, "");
    return dialogs.messages > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    return Bench::main(argc, argv, run);
}
