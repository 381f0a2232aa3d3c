#pragma once

#include <QSize>
#include <QString>

class QQuickWindow;

// What the developer pages (--gallery, --player-harness, --preview-harness) share.

// The window size of --gallery-size=WxH's value; invalid unless it is two numbers joined by 'x'.
QSize harnessWindowSize(const QString& value);

// Ends the program after saving the window as a PNG at `path`: exit code 0 once saved; 1, with a
// line on the console, when it is not `ready` or the picture could not be saved.
void saveHarnessScreenshotAndQuit(QQuickWindow* window, const QString& path, bool ready = true);
