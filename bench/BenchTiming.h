#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace BenchTiming {

// One timed call; run counts from 1 (0 is the warm-up).
using Action = std::function<void(int run)>;

// Median of runs timed calls of action, after one untimed warm-up; prepare, when given, runs untimed before each.
inline double medianMs(const Action& action, int runs, const Action& prepare = {})
{
    if (prepare)
        prepare(0);
    action(0);
    std::vector<qint64> times;
    QElapsedTimer timer;
    for (int run = 1; run <= runs; ++run) {
        if (prepare)
            prepare(run);
        timer.start();
        action(run);
        times.push_back(timer.nsecsElapsed());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[static_cast<size_t>(runs / 2)] / 1e6;
}

} // namespace BenchTiming
