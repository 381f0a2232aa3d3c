/*
 * Writes one diagnostic line when fullscreen opens, one per timer tick and one when it is stopped.
 * Each beat reports the difference from the previous frame count and time, so start takes both
 * readings before the timer runs. The log, counter, clock, window text and timer come through an
 * environment whose empty members the constructor fills in.
 */
#include "fullscreen_heartbeat.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include "app/diagnostics/diagnostic_log.h"
#include "app/diagnostics/frame_counter.h"

namespace {

class QtHeartbeatTimer final : public HeartbeatTimer {
public:
    void start(std::chrono::milliseconds interval, std::function<void()> tick) override
    {
        // Without this, starting the same timer again would keep calling the earlier tick as well.
        timer_.disconnect();
        QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
        timer_.start(interval);
    }
    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

} // namespace

QString windowInformation(const QWindow* window)
{
    if (!window) return QStringLiteral("sin vista");
    const qreal ratio = window->devicePixelRatio();
    return QStringLiteral("vista=%1x%2@%3")
        .arg(qint64(window->width() * ratio))
        .arg(qint64(window->height() * ratio))
        .arg(ratio, 0, 'f', 2);
}

QString currentWindowInformation()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return windowInformation(nullptr);
    const auto windows = QGuiApplication::topLevelWindows();
    return windowInformation(windows.isEmpty() ? nullptr : windows.first());
}

FullscreenHeartbeat::FullscreenHeartbeat(std::function<QString()> status, HeartbeatEnvironment environment)
    : status_(std::move(status)), env_(std::move(environment))
{
    if (!env_.log) env_.log = &diagnosticLog;
    if (!env_.frames) env_.frames = [] { return frameCounter().count(); };
    if (!env_.now) env_.now = [] { return std::chrono::steady_clock::now(); };
    if (!env_.windowInfo) env_.windowInfo = currentWindowInformation;
    if (!env_.makeTimer) env_.makeTimer = [] { return std::make_unique<QtHeartbeatTimer>(); };
    lastBeat_ = env_.now();
}

FullscreenHeartbeat::~FullscreenHeartbeat()
{
    // Ends the ticks without the closing line, which only stop() writes.
    if (timer_) timer_->stop();
}

void FullscreenHeartbeat::start()
{
    stop();
    if (!env_.log->hasFile()) return;
    lastFrames_ = env_.frames();
    lastBeat_ = env_.now();
    env_.log->write(QStringLiteral("pantalla completa: abierta · ") + env_.windowInfo());
    timer_ = env_.makeTimer();
    // The tick captures this, which holds because the timer is owned here and stopped in the
    // destructor.
    timer_->start(interval, [this] { beat(); });
}

void FullscreenHeartbeat::stop()
{
    if (!timer_) return;
    timer_->stop();
    timer_.reset();
    env_.log->write(QStringLiteral("pantalla completa: cerrada"));
}

void FullscreenHeartbeat::beat()
{
    using namespace std::chrono;
    const auto now = env_.now();
    const qint64 elapsedUs = duration_cast<microseconds>(now - lastBeat_).count();
    const quint64 frames = env_.frames();
    const quint64 drawn = frames - lastFrames_;
    // Both readings move on at every beat, so a late tick is measured once and does not make the
    // next one look late.
    lastBeat_ = now;
    lastFrames_ = frames;

    // Only the time beyond the interval counts: 7.3 s since the last beat gives 2300 ms and marks
    // the line, 5.9 s gives 900 ms and does not. An early tick gives a negative value.
    const qint64 lateMs = (elapsedUs - duration_cast<microseconds>(interval).count()) / 1000;
    QString line = QStringLiteral("latido: cuadros=") + QString::number(drawn) + QStringLiteral(" · ") +
                   (status_ ? status_() : QString()) + QStringLiteral(" · ") + env_.windowInfo();
    if (lateMs > blockedAfterMs)
        line += QStringLiteral(" · HILO BLOQUEADO ") + QString::number(lateMs) + QStringLiteral(" ms");
    env_.log->write(line);
}
