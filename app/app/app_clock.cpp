/*
 * Gives a clock that reads the local system time when called.
 */
#include "app/app/app_clock.h"

AppClock appClock()
{
    return [] { return QDateTime::currentDateTime(); };
}
