#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class DiagnosticLog;
class QWindow;

// A repeating timer as the heartbeat needs it; tests drive a fake one by hand.
class HeartbeatTimer {
public:
    virtual ~HeartbeatTimer() = default;
    virtual void start(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
    virtual void stop() = 0;
};

// What the heartbeat reads from the process; every member left empty takes the real one
// (the process-wide log, frame counter, steady clock, first window and a QTimer).
struct HeartbeatEnvironment {
    DiagnosticLog* log = nullptr;
    std::function<quint64()> frames;
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<QString()> windowInfo;
    std::function<std::unique_ptr<HeartbeatTimer>()> makeTimer;
};

// While the player is fullscreen, writes a line to the diagnostic log every 5 s with the
// frames drawn since the previous line. A blocked UI thread delays the tick itself, so a tick
// that comes more than a second late marks the line "HILO BLOQUEADO".
class FullscreenHeartbeat {
public:
    static constexpr std::chrono::milliseconds interval{5000};
    // Lateness (ms) above which a tick counts as a blocked thread.
    static constexpr qint64 blockedAfterMs = 1000;

    explicit FullscreenHeartbeat(std::function<QString()> status, HeartbeatEnvironment environment = {});
    ~FullscreenHeartbeat();
    FullscreenHeartbeat(const FullscreenHeartbeat&) = delete;
    FullscreenHeartbeat& operator=(const FullscreenHeartbeat&) = delete;

    // Closes a running heartbeat first; starts nothing while the log has no file.
    void start();
    // Writes the closing line only when running.
    void stop();
    bool running() const { return timer_ != nullptr; }

private:
    void beat();

    std::function<QString()> status_;
    HeartbeatEnvironment env_;
    std::unique_ptr<HeartbeatTimer> timer_;
    quint64 lastFrames_ = 0;
    std::chrono::steady_clock::time_point lastBeat_;
};

// "vista=<physical width>x<physical height>@<device pixel ratio>", or "sin vista" without a window.
QString windowInformation(const QWindow* window);
// The same for the application's first window.
QString currentWindowInformation();
