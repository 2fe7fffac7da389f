#pragma once

#include <QtGlobal>
#include <array>
#include <functional>

// Runs work in a forked child and measures it there, so that a test survives what the work costs or crashes.
namespace ChildMeasure {

struct Report {
    bool finished = false; // the child reported and ended well within the time limit
    std::array<qint64, 2> values{};
    qint64 peakGrowthKb = 0;
    qint64 elapsedMs = 0;
    qint64 cpuMs = 0;
};

// work gives two numbers of its own; the child is killed once timeLimitMs have passed without its report.
Report run(const std::function<std::array<qint64, 2>()>& work, int timeLimitMs);

} // namespace ChildMeasure
