/*
 * Prepares memory that is about to be filled, either by asking for huge pages or by faulting pages
 * in from another thread. Both shrink the range to whole pages and ignore what madvise returns,
 * since filling works without it.
 */
#include "core/util/huge_pages.h"

#include <algorithm>
#include <cstdint>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

void adviseHugePages(const void* data, size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    const auto start = reinterpret_cast<uintptr_t>(data);
    // The start rounds up and the end down: a range from 3 MiB to 9 MiB becomes 4 MiB to 8 MiB.
    const uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (start + bytes) & ~(kHugePage - 1);
    if (data == nullptr || end <= first) return;
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

std::jthread populateAhead(const void* data, size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    constexpr size_t kWorthAThread = size_t(1) << 20;
    constexpr uintptr_t kPage = 4096;
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (start + bytes) & ~(kPage - 1);
    if (data == nullptr || end <= first || end - first < kWorthAThread) return {};
    // A piece at a time from the front, where the filling starts.
    return std::jthread([first, end](std::stop_token stop) {
        // Stop requests are seen between pieces, so destroying the jthread waits for one piece at
        // most. Populating leaves the contents alone, so the caller may write meanwhile.
        constexpr uintptr_t kStep = uintptr_t(2) << 20;
        for (uintptr_t at = first; at < end && !stop.stop_requested(); at += kStep)
            ::madvise(reinterpret_cast<void*>(at), std::min(kStep, end - at), MADV_POPULATE_WRITE);
    });
#else
    (void)data;
    (void)bytes;
    return {};
#endif
}
