#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include <QQuickWindow>

// Writes the application's lifecycle changes ("ciclo de vida: resumed") and the main window's
// size in physical pixels ("pantalla: 2560x1440@2.00") to the diagnostic log. The width and
// height of one resize arrive as separate changes; each burst gives one line.
class LifecycleLog : public QObject {
    Q_OBJECT
public:
    using Writer = std::function<void(const QString&)>;

    // Without a writer the lines go to the process's diagnostic log.
    explicit LifecycleLog(Writer writer = {}, QObject* parent = nullptr);

    // Follows the window's metrics from now on.
    void watch(QQuickWindow* window);

    // The name of a lifecycle state as the log writes it; a suspended application is "paused".
    static QString stateName(Qt::ApplicationState state);
    // "pantalla: " with the physical width and height (truncated) and the pixel ratio.
    static QString metricsLine(double logicalWidth, double logicalHeight, double pixelRatio);

private:
    void onStateChanged(Qt::ApplicationState state);
    void scheduleMetrics();
    void writeMetrics();
    void write(const QString& text) const;

    Writer writer_;
    QPointer<QQuickWindow> window_;
    bool metricsPending_ = false;
};
