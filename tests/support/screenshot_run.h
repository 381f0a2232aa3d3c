#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>

class QmlWindow;

// A screenshot test, for a person to look at. It is skipped unless `folderVariable` names an
// output folder; then it runs itself again under xvfb-run, so that the pictures come from a real X
// server with OpenGL rather than the offscreen platform, and only that child takes them.
class ScreenshotRun {
public:
    // `screen` is the X server's screen; `limit` how long the child may take.
    ScreenshotRun(const char* folderVariable, QSize screen, std::chrono::milliseconds limit);

    // True in the process that takes the pictures, once the folder exists. False when the test
    // is skipped, or has just run in the child here: the test then returns.
    bool here();
    const QString& folder() const { return folder_; }

    // Saves `name`.png of the window at `size` in the folder and prints its path, after `wait`
    // for pictures to load and a few frames.
    using Shoot = std::function<void(const QString& name, QSize size)>;
    Shoot camera(QmlWindow& view, std::chrono::milliseconds wait) const;

private:
    void skip() const;
    void runChild() const;

    QByteArray folderVariable_;
    QByteArray childVariable_;
    QSize screen_;
    std::chrono::milliseconds limit_;
    QString folder_;
};
