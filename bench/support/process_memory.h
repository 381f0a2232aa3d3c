#pragma once

#include <QtGlobal>

// A size field of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when it cannot be read.
qint64 processStatusBytes(const char* field);

// Starts a fresh peak: gives freed memory back to the system and resets the high-water mark.
// Returns the resident memory at that point.
qint64 resetPeakMemory();
