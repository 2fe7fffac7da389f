/*
 * Runs a function in a forked child and reports its two values with memory growth, elapsed and CPU
 * time. The child sends five numbers through a pipe; the parent waits for them up to the limit,
 * kills the child if they do not come, and reaps it either way.
 */
#include "support/ChildMeasure.h"

#include <QElapsedTimer>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ChildMeasure {

Report run(const std::function<std::array<qint64, 2>()>& work, int timeLimitMs)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        QElapsedTimer timer;
        timer.start();
        const std::array<qint64, 2> values = work();
        const qint64 elapsed = timer.elapsed();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        // User and system time are added before the division: 1.25 s and 0.9 s give 1000 + 1150 =
        // 2150 ms.
        const auto cpuMs = [](const rusage& r) {
            return (qint64(r.ru_utime.tv_sec) + r.ru_stime.tv_sec) * 1000 +
                   (qint64(r.ru_utime.tv_usec) + r.ru_stime.tv_usec) / 1000;
        };
        const qint64 report[5] = {values[0], values[1], qint64(after.ru_maxrss - before.ru_maxrss), elapsed,
                                  cpuMs(after) - cpuMs(before)};
        const bool written = write(fds[1], report, sizeof report) == ssize_t(sizeof report);
        _exit(written ? 0 : 1);
    }
    // With the parent's write end closed, a child that dies early wakes poll() by hang-up, and the
    // short read leaves finished false.
    close(fds[1]);
    Report result;
    if (pid < 0) {
        close(fds[0]);
        return result;
    }
    pollfd ready{fds[0], POLLIN, 0};
    qint64 report[5] = {};
    if (poll(&ready, 1, timeLimitMs) == 1 && read(fds[0], report, sizeof report) == ssize_t(sizeof report)) {
        result.finished = true;
        result.values = {report[0], report[1]};
        result.peakGrowthKb = report[2];
        result.elapsedMs = report[3];
        result.cpuMs = report[4];
    } else {
        kill(pid, SIGKILL);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.finished = result.finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

} // namespace ChildMeasure
