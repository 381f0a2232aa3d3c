#pragma once

#include <QList>

// Moments of the program's start on the boot clock (milliseconds, shared by every process), to
// see where start-up goes: kept only when VEXILO_STARTUP_MARKS is set, and then also written to
// the console as they come. Only the first moment of each name counts.
struct StartupMark {
    const char* name; // a literal
    double bootMs;
    // The CPU time the whole process had used by then (every thread, the loader's work before
    // main included).
    double cpuMs;
};

bool startupMarksWanted();
void startupMark(const char* name);
// The marks so far, in the order they came.
QList<StartupMark> startupMarks();
// Milliseconds on the boot clock now.
double startupBootMs();
// Milliseconds of CPU time the process has used so far.
double startupCpuMs();
