#pragma once

#include <QString>

// The converter's platform key in the converter manifest: which build of the converter this
// machine runs.
inline QString enginePlatformKey()
{
    return QStringLiteral("linux-x64");
}
