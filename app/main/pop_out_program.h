#pragma once

#include <QPoint>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "app/player/pop_out_player.h"
#include "app/player/pop_out_request.h"

class AppL10nContext;
class QGuiApplication;
class QQmlApplicationEngine;
class QtWindowShell;
class WindowManagerFrame;

// A pop-out window's process: one small window playing one entry, in the main window's
// language, with the program's own frame, and nothing else: no data folders, stores, logs or
// other controllers.
class PopOutProgram {
public:
    struct Arguments {
        QString title;               // "--window-title=", else the entry's name
        std::optional<QPoint> position; // "--window-pos=x,y", logical pixels
    };
    static Arguments parseArguments(const QStringList& arguments, const PopOutRequest& request);

    PopOutProgram(QQmlApplicationEngine& engine, AppL10nContext& l10n, PopOutRequest request,
                  std::optional<QString> presenceFile, Arguments arguments,
                  PopOutPlayer::ControllerFactory factory = {});
    // The page goes before the window's frame: the beacon deletes the presence file.
    ~PopOutProgram();

    // Resolves the language, shows the window and starts playing; false when the window could
    // not be made.
    bool start();

    QQuickWindow* window() const { return window_; }
    PopOutPlayer* page() const { return page_.get(); }

private:
    QQmlApplicationEngine& engine_;
    AppL10nContext& l10n_;
    PopOutRequest request_;
    std::optional<QString> presenceFile_;
    Arguments arguments_;
    PopOutPlayer::ControllerFactory factory_;
    std::unique_ptr<PopOutPlayer> page_;
    QPointer<QQuickWindow> window_;
    std::unique_ptr<QtWindowShell> shell_;
    std::unique_ptr<WindowManagerFrame> frame_;
};

// The pop-out role of the program entry: reads (and removes) the request; an unreadable one ends
// the process with status 2 before anything is made, since starting as a second main window on
// the same data could lose the other window's writes. Otherwise runs the window until it is
// closed or the process is asked to end (SIGTERM), and returns the exit status.
int runPopOutProcess(QGuiApplication& app);
