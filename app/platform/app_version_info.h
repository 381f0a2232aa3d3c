#pragma once

#include <QString>

// The running program's version and build number, as the build recorded them.
struct AppVersionInfo {
    QString version;     // "1.4.0"
    QString buildNumber; // "12", or empty
};

AppVersionInfo platformVersionInfo();
