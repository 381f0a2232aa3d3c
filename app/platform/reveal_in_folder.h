#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

// How a file is shown: a program run with an argument list (never through a shell) and waited
// for, and on Linux the desktop's file manager asked over D-Bus first.
class RevealLauncher {
public:
    virtual ~RevealLauncher() = default;
    // True once the program has run (whatever its exit code); false when it could not start.
    virtual QCoro::Task<bool> run(QString program, QStringList arguments) = 0;
    // True when a file manager took the request to show the file (a file:// URI).
    virtual QCoro::Task<bool> showItem(QString fileUri) = 0;
};

// The running system: QProcess, and org.freedesktop.FileManager1 on the session bus.
RevealLauncher& systemRevealLauncher();

// The operating system's name as revealInFolder takes it: "linux" here.
QString currentOsName();

// Shows the file in the system's file manager: "windows" runs explorer.exe with "/select,",
// "macos" runs open -R, "linux" asks the file manager over D-Bus and otherwise opens the
// file's folder with xdg-open. False for another system or when nothing could be launched.
QCoro::Task<bool> revealInFolder(QString path, QString os = currentOsName(),
                                 RevealLauncher* launcher = nullptr);
