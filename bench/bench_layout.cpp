// bench_layout [--runs <n>]
//
// Times one proportional layout pass at 1086 x 905, the size of the start-up enlargement: every registered
// control of the main, entry and print windows moved and sized, the default pictures rescaled and shown
// again, the logos placed. Before each run the controls are put back at their base geometry (untimed), so
// that every run moves every control. The main window is shown (offscreen platform unless QT_QPA_PLATFORM
// names another). Second row: the same pass followed by the events it posted and a paint of the window.
// Goal: under 16 ms, so that dragging the window border stays smooth.

#include "documents/PrintWindow.h"
#include "kit/Resources.h"
#include "shell/EntryWindow.h"
#include "shell/LayoutController.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

double medianMs(const std::function<void()>& action, const std::function<void()>& prepare, int runs)
{
    std::vector<double> times;
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        prepare();
        timer.start();
        action();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int runs = 31;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    Resources::load();
    Deferred<EntryWindow> entry{[] { return std::make_unique<EntryWindow>(); }};
    MainWindow main;
    Deferred<PrintWindow> print{[] { return std::make_unique<PrintWindow>(); }};
    LayoutController layout(main, entry, print);
    layout.registerControls();
    // Every window in the pass, as once the entry and print windows were opened.
    entry.get();
    print.get();
    main.show();
    main.resize(1086, 905);
    QApplication::processEvents();

    const QSize base = ProportionalLayout::baseSize;
    auto backToBase = [&] { layout.layout().registry().scale(base, base); };
    const double pass = medianMs([&] { layout.layOut(); }, backToBase, runs);
    const double painted = medianMs(
        [&] {
            layout.layOut();
            QApplication::processEvents();
            main.repaint();
        },
        [&] {
            backToBase();
            QApplication::processEvents();
        },
        runs);
    std::printf("layout pass at 1086 x 905, %lld registered controls, median of %d runs\n",
                static_cast<long long>(layout.registry().size()), runs);
    std::printf("%-28s%10.3f ms   goal < 16 ms\n", "pass", pass);
    std::printf("%-28s%10.3f ms\n", "pass, events and paint", painted);
    return 0;
}
