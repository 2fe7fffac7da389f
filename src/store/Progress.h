#pragma once

#include <QtGlobal>
#include <functional>

// Progress of long work done in steps: called with the work done and its total (same unit, total 0 when
// unknown); returning false asks the work to stop and leave everything as it was.
using Progress = std::function<bool(qint64 done, qint64 total)>;
