#include "bench/support/process_memory.h"

#include <climits>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <time.h>

namespace {

// Older glibc versions refuse an mmap threshold above half their largest heap (32 MiB on 64-bit
// systems); every version takes this one, and no block of one iteration is larger.
constexpr int kHeldLargestHeapBlock = 32 << 20;
// Grow the heap in big steps: fewer system calls while the first iteration fills it.
constexpr int kHeldTopPad = 64 << 20;
// glibc's defaults.
constexpr int kDefaultMmapThreshold = 128 * 1024;
constexpr int kDefaultTrimThreshold = 128 * 1024;
constexpr int kDefaultTopPad = 128 * 1024;

} // namespace

qint64 processStatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::stoll(line.substr(prefix.size())) * 1024;
    return 0;
}

qint64 minorPageFaults()
{
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return qint64(usage.ru_minflt);
}

double threadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

qint64 resetPeakMemory()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return processStatusBytes("VmRSS");
}

HeldHeap::HeldHeap()
{
    // mallopt gives 1 when it takes a setting, 0 when it refuses it.
    const bool mmap = mallopt(M_MMAP_THRESHOLD, kHeldLargestHeapBlock) == 1;
    const bool trim = mallopt(M_TRIM_THRESHOLD, INT_MAX) == 1;
    const bool pad = mallopt(M_TOP_PAD, kHeldTopPad) == 1;
    m_held = mmap && trim && pad;
}

HeldHeap::~HeldHeap()
{
    mallopt(M_MMAP_THRESHOLD, kDefaultMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
    mallopt(M_TOP_PAD, kDefaultTopPad);
}
