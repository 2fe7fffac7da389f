#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <utility>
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

// Medians of floor and of action, timed in turns run by run (floor, then prepare untimed and action), so that
// both see the same state of the machine; one untimed warm-up of each first.
inline std::pair<double, double> alternatedMediansMs(const Action& floor, const Action& action, int runs,
                                                     const Action& prepare = {})
{
    floor(0);
    if (prepare)
        prepare(0);
    action(0);
    std::vector<qint64> floorTimes, actionTimes;
    QElapsedTimer timer;
    for (int run = 1; run <= runs; ++run) {
        timer.start();
        floor(run);
        floorTimes.push_back(timer.nsecsElapsed());
        if (prepare)
            prepare(run);
        timer.start();
        action(run);
        actionTimes.push_back(timer.nsecsElapsed());
    }
    const auto median = [runs](std::vector<qint64>& times) {
        std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
        return times[static_cast<size_t>(runs / 2)] / 1e6;
    };
    return {median(floorTimes), median(actionTimes)};
}

} // namespace BenchTiming
