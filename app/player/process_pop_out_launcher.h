#pragma once

#include "pop_out_launcher.h"

#include <QDateTime>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

// Starts each pop-out window as a child process of this program's own executable, hands it the
// entry through a request file, and follows it through the presence file the window rewrites
// every 2 s and through the process's exit. Lives on the UI thread.
class ProcessPopOutLauncher final : public PopOutLauncher {
    Q_OBJECT

public:
    // Starts the program directly (no shell) with the arguments and completes once it runs;
    // throws IoError when it cannot start. The launcher takes the process over.
    using ProcessStarter = std::function<QCoro::Task<QProcess*>(QString program, QStringList arguments)>;
    using Clock = std::function<QDateTime()>;
    // Runs the action after the delay, unless the context object is gone by then.
    using Scheduler = std::function<void(std::chrono::milliseconds, QObject* context, std::function<void()>)>;

    struct Options {
        QString program;             // empty: this program's own executable
        ProcessStarter startProcess; // empty: startForwardedProcess
        Clock now;                   // empty: the current time
        Scheduler later;             // empty: a single-shot timer
    };

    static constexpr std::chrono::seconds pollPeriod{2};
    // A window that has never shown a presence this long after its launch is taken as gone.
    static constexpr std::chrono::seconds startGrace{30};
    // A presence this old means the window is gone.
    static constexpr std::chrono::seconds staleAfter{8};
    // The request folder is removed this long after the launch at the latest.
    static constexpr std::chrono::seconds requestLifetime{30};

    explicit ProcessPopOutLauncher(Options options = {}, QObject* parent = nullptr);
    // Windows still running are left running.
    ~ProcessPopOutLauncher() override;

    QCoro::Task<void> open(ChannelPtr item, std::chrono::microseconds start) override;
    void dispose() override;

    // One presence check of every window (the poll timer's work).
    void pollNow();

    bool isPolling() const { return pollTimer_ != nullptr; }
    qsizetype windowCount() const { return qsizetype(windows_.size()); }
    // Empty until the first launch.
    QString presenceFolder() const { return presenceFolder_; }

    // The default starter: standard streams shared with this process.
    static QCoro::Task<QProcess*> startForwardedProcess(QString program, QStringList arguments);

private:
    struct OpenWindow {
        qint64 number;
        QString url;
        QString presenceFile;
        QDateTime launchedAt;
        bool seen = false;
    };

    void ensurePresenceFolder();
    void track(QProcess* process, qint64 number);
    void closeWindow(qint64 number);
    void publishWindows();
    void startPolling();
    void stopPollingIfIdle();
    void forgetPollTimer();

    Options options_;
    std::vector<OpenWindow> windows_;
    qint64 windowCounter_ = 0;
    QString presenceFolder_;
    QTimer* pollTimer_ = nullptr;
    bool disposed_ = false;
};
