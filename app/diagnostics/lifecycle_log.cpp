/*
 * Turns application state changes, and changes in a watched window's size or screen, into text
 * lines for the given writer or, without one, the process-wide log. State changes are written at
 * once, while window changes are gathered into one deferred line.
 */
#include "app/diagnostics/lifecycle_log.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include "app/diagnostics/diagnostic_log.h"

LifecycleLog::LifecycleLog(Writer writer, QObject* parent) : QObject(parent), writer_(std::move(writer))
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &LifecycleLog::onStateChanged);
}

void LifecycleLog::watch(QQuickWindow* window)
{
    // Drops every connection from the former window, so changes in it no longer schedule a line.
    if (window_) disconnect(window_, nullptr, this, nullptr);
    window_ = window;
    if (!window) return;
    connect(window, &QWindow::widthChanged, this, &LifecycleLog::scheduleMetrics);
    connect(window, &QWindow::heightChanged, this, &LifecycleLog::scheduleMetrics);
    connect(window, &QWindow::screenChanged, this, &LifecycleLog::scheduleMetrics);
}

QString LifecycleLog::stateName(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationSuspended:
        return QStringLiteral("paused");
    case Qt::ApplicationHidden:
        return QStringLiteral("hidden");
    case Qt::ApplicationInactive:
        return QStringLiteral("inactive");
    case Qt::ApplicationActive:
        return QStringLiteral("resumed");
    }
    // Reached only by a value outside the four cases above.
    return QStringLiteral("detached");
}

QString LifecycleLog::metricsLine(double logicalWidth, double logicalHeight, double pixelRatio)
{
    // The cast cuts off fractions: 801 at ratio 1.25 is 1001.25, written as 1001.
    const auto width = qint64(logicalWidth * pixelRatio);
    const auto height = qint64(logicalHeight * pixelRatio);
    return QStringLiteral("pantalla: %1x%2@%3").arg(width).arg(height).arg(pixelRatio, 0, 'f', 2);
}

void LifecycleLog::onStateChanged(Qt::ApplicationState state)
{
    write(QStringLiteral("ciclo de vida: ") + stateName(state));
}

void LifecycleLog::scheduleMetrics()
{
    if (metricsPending_) return;
    metricsPending_ = true;
    // The zero timer fires once control is back in the event loop, so a resize that changes width
    // and height in turn gives one line, with the size read at that time.
    QTimer::singleShot(0, this, &LifecycleLog::writeMetrics);
}

void LifecycleLog::writeMetrics()
{
    // Cleared before the window check; otherwise a window gone in the meantime would leave the
    // flag set and block every later line.
    metricsPending_ = false;
    if (!window_) return;
    write(metricsLine(window_->width(), window_->height(), window_->devicePixelRatio()));
}

void LifecycleLog::write(const QString& text) const
{
    if (writer_)
        writer_(text);
    else
        diagnosticLog.write(text);
}
