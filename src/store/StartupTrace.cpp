/*
 * Prints one timing line per checkpoint on standard error. The environment is read once, and each
 * line is flushed as it is written.
 */
#include "store/StartupTrace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace StartupTrace {
namespace {

double milliseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace

bool enabled()
{
    static const bool on = [] {
        const char* value = std::getenv("OVIDAL_STARTUP_TRACE");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return on;
}

void mark(const char* step)
{
    if (!enabled())
        return;
    // Set by the first call that passes the test above, before now is read, so since_first starts
    // near 0.0 and never goes negative.
    static const double first = milliseconds(CLOCK_MONOTONIC);
    const double now = milliseconds(CLOCK_MONOTONIC);
    std::fprintf(stderr, "startup %-32s monotonic=%.1f since_first=%.1f cpu=%.1f\n", step, now, now - first,
                 milliseconds(CLOCK_PROCESS_CPUTIME_ID));
    std::fflush(stderr);
}

} // namespace StartupTrace
