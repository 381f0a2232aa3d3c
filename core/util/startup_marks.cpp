/*
 * Records named moments of the start in one list guarded by one mutex. A mark reads both clocks
 * before it locks, so waiting for another thread does not count in its times, and it writes to the
 * console after unlocking.
 */
#include "core/util/startup_marks.h"

#include <QMutex>
#include <QString>

#include <cstring>
#include <ctime>

#include "core/util/console_log.h"

namespace {

QMutex& startupMarksMutex()
{
    static QMutex mutex;
    return mutex;
}

QList<StartupMark>& startupMarksList()
{
    static QList<StartupMark> marks;
    return marks;
}

} // namespace

bool startupMarksWanted()
{
    // Read once per process: setting the variable later changes nothing. Being set is enough,
    // whatever its value.
    static const bool wanted = qEnvironmentVariableIsSet("VEXILO_STARTUP_MARKS");
    return wanted;
}

double startupBootMs()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Seconds and nanoseconds both become milliseconds: 12 s and 345600000 ns give 12345.6.
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

double startupCpuMs()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) * 1000.0 + double(used.tv_nsec) / 1e6;
}

void startupMark(const char* name)
{
    if (!startupMarksWanted()) return;
    const double now = startupBootMs();
    const double cpu = startupCpuMs();
    {
        const QMutexLocker locker(&startupMarksMutex());
        QList<StartupMark>& marks = startupMarksList();
        // Names are compared by text, since equal literals may have different addresses. A
        // repeated name leaves without a console line too.
        for (const StartupMark& mark : std::as_const(marks))
            if (std::strcmp(mark.name, name) == 0) return;
        // The list keeps the pointer, not the characters, so the name must outlive it.
        marks.append({name, now, cpu});
    }
    consoleLine(QStringLiteral("Arranque: %1 %2").arg(QString::fromLatin1(name)).arg(now, 0, 'f', 1));
}

QList<StartupMark> startupMarks()
{
    const QMutexLocker locker(&startupMarksMutex());
    return startupMarksList();
}
