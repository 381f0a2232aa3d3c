#pragma once

#include <QStringList>

// What this process is: the main window, or a pop-out player window for one stream (asked for
// with "--pop-out=" and the path of its request file).
enum class ProcessRole { mainWindow, popOut };

ProcessRole processRoleOf(const QStringList& arguments);
