#pragma once

// Checkpoints of the program's start, printed on the standard error when the environment variable
// OVIDAL_STARTUP_TRACE is set (to anything but 0): one line per step with the monotonic clock (milliseconds, the
// clock an outside observer of the start uses too), the milliseconds since the first checkpoint and the process's
// processor milliseconds (all threads, counted from its exec). Without the variable a checkpoint costs one test.
namespace StartupTrace {

bool enabled();
void mark(const char* step);

} // namespace StartupTrace
