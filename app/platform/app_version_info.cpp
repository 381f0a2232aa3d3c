/*
 * Turns the build's version macros into strings, empty when they are undefined.
 */
#include "app/platform/app_version_info.h"

#ifndef VEXILO_VERSION
#define VEXILO_VERSION ""
#endif
#ifndef VEXILO_BUILD_NUMBER
#define VEXILO_BUILD_NUMBER ""
#endif

AppVersionInfo platformVersionInfo()
{
    return {QStringLiteral(VEXILO_VERSION), QStringLiteral(VEXILO_BUILD_NUMBER)};
}
