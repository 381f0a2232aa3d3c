#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "app/widgets/player/playback_stats_rows.h"

class PlayerController;

// The statistics panel's state: refreshes the controller's diagnostics on a timer while
// `running`, one refresh at a time, and keeps the growth of the counters between refreshes.
class PlaybackStatsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(QJSValue catalogue READ l10n WRITE setL10n NOTIFY fixedChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    // The window whose physical size and display refresh rate the panel names.
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY fixedChanged)

    // [{label, value, grown}]
    Q_PROPERTY(QVariantList fixedRows READ fixedRows NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList lineRows READ lineRows NOTIFY rowsChanged)
    Q_PROPERTY(bool noMoreData READ noMoreData NOTIFY rowsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(int refreshes READ refreshes NOTIFY rowsChanged)
    Q_PROPERTY(QString monospaceFamily READ monospaceFamily CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)

public:
    using Source = std::function<QCoro::Task<QList<DiagnosticLine>>()>;

    explicit PlaybackStatsModel(QObject* parent = nullptr);

    QJSValue l10n() const { return m_l10n; }
    // A language change hands in another object: always taken.
    void setL10n(const QJSValue& l10n)
    {
        m_l10n = l10n;
        emit fixedChanged();
    }

    QObject* player() const;
    void setPlayer(QObject* player);
    QWindow* window() const { return m_window.data(); }
    void setWindow(QWindow* window);
    int interval() const { return m_timer.interval(); }
    void setInterval(int milliseconds);
    bool running() const { return m_running; }
    // On: refreshes at once and then every interval; off: the timer stops.
    void setRunning(bool running);

    QVariantList fixedRows() const;
    QVariantList lineRows() const;
    bool noMoreData() const { return m_lines.isEmpty(); }
    bool busy() const { return m_busy; }
    int refreshes() const { return m_refreshes; }
    static QString monospaceFamily();
    static QColor amber() { return playbackStatsAmber(); }

    // Where the lines come from instead of the controller (tests).
    void setSource(Source source) { m_source = std::move(source); }
    const QList<DiagnosticLine>& lines() const { return m_lines; }
    const PlaybackStatsCounters& counters() const { return m_counters; }

    // Skipped while a refresh runs.
    Q_INVOKABLE void refresh();

signals:
    void playerChanged();
    void intervalChanged();
    void runningChanged();
    void fixedChanged();
    void rowsChanged();
    void busyChanged();

private:
    QCoro::Task<QList<DiagnosticLine>> collect();
    void apply(const QList<DiagnosticLine>& lines);
    void setBusy(bool busy);

    QPointer<PlayerController> m_player;
    QMetaObject::Connection m_playerChanged;
    QJSValue m_l10n;
    QPointer<QWindow> m_window;
    QList<QMetaObject::Connection> m_windowChanges;
    bool m_running = false;
    bool m_busy = false;
    int m_refreshes = 0;
    QTimer m_timer;
    Source m_source;
    QList<DiagnosticLine> m_lines;
    PlaybackStatsCounters m_counters;
};
