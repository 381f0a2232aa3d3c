/*
 * Supplies a clock that reads the system time on each call.
 */
#include "app/platform/app_clock.h"

AppClock appClock()
{
    return [] { return QDateTime::currentDateTime(); };
}
