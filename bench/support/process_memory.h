#pragma once

#include <QtGlobal>

#include <algorithm>

// A size field of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when it cannot be read.
qint64 processStatusBytes(const char* field);

// Minor page faults of the process so far (pages touched for the first time). Timed iterations
// on a held heap should take almost none: many per iteration mean the iteration runs on fresh
// pages, and its time then depends on the machine more than on the code.
qint64 minorPageFaults();

// Processor time of the calling thread in milliseconds. The fastest of a benchmark's iterations
// by this clock (see MinThreadCpu) moves little on a loaded machine, where the mean moves a lot.
double threadCpuMs();

// The fastest of the timed stretches it is told about.
class MinThreadCpu {
public:
    void start() { m_start = threadCpuMs(); }
    void stop() { m_min = std::min(m_min, threadCpuMs() - m_start); }
    double ms() const { return m_min == kNone ? 0 : m_min; }

private:
    static constexpr double kNone = 1e300;
    double m_start = 0;
    double m_min = kNone;
};

// Starts a fresh peak: gives freed memory back to the system and resets the high-water mark.
// Returns the resident memory at that point.
qint64 resetPeakMemory();

// While it lives, memory the process frees stays in the process and is handed out again:
// blocks up to 32 MiB come from the heap instead of fresh mappings, and the heap is never given
// back. Timed iterations then run on pages the process already holds, each one like the last.
// On some virtual machines a fresh page costs 25 to 180 microseconds to fault in, and whether a
// block lands on fresh pages (or on huge pages) otherwise depends on what ran before: the same
// build then measures two figures far apart. Run one untimed iteration first, so that the heap
// holds what an iteration needs. Puts glibc's defaults back at the end.
class HeldHeap {
public:
    HeldHeap();
    ~HeldHeap();
    HeldHeap(const HeldHeap&) = delete;
    HeldHeap& operator=(const HeldHeap&) = delete;

    // Whether the allocator took every setting (a benchmark should stop with an error if not).
    bool held() const { return m_held; }

private:
    bool m_held = false;
};
