#pragma once

#include <QString>

// The folders the operating system gives this application.
class PlatformFolders {
public:
    virtual ~PlatformFolders() = default;

    // Where the application keeps its data (settings, secrets, log, downloads).
    virtual QString applicationSupport() const = 0;
    // Where the application keeps caches it can lose.
    virtual QString applicationCache() const = 0;
    // The user's configuration folder for this application; outside the data folder.
    virtual QString userConfig() const = 0;
};

// The desktop's folders (XDG base directories through QStandardPaths).
const PlatformFolders& systemFolders();
