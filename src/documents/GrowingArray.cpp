/*
 * Rounds a buffer inward to 2 MiB boundaries and gives Linux a huge page hint for what remains;
 * elsewhere it does nothing.
 */
#include "documents/GrowingArray.h"

#include <QtGlobal>
#include <cstdint>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

void adviseLargePages([[maybe_unused]] void* data, [[maybe_unused]] size_t bytes)
{
#ifdef Q_OS_LINUX
    constexpr uintptr_t largePage = 2 * 1024 * 1024;
    // With data at 3 MiB and 4 MiB of bytes, start is 4 MiB and end 6 MiB.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + largePage - 1) & ~(largePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(largePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}
