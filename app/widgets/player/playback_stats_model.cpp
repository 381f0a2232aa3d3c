/*
 * Collects playback diagnostics on a timer and offers them to QML as lists of labelled rows. While
 * running, each tick calls refresh, which starts an asynchronous read through collect; apply then
 * stores the lines, updates the counters and signals the change. Fixed rows are computed from the
 * player, window and screen whenever they are read, so a change there needs just a signal. The
 * busy flag keeps reads from overlapping.
 */
#include "app/widgets/player/playback_stats_model.h"

#include <QFontDatabase>
#include <QScreen>

#include "app/l10n/app_locale.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/player/player_controller.h"

namespace {

// The catalogue a screen's `l10n` object stands for; the process's one without it.
const AppLocalizations& statsTableOf(const QJSValue& l10n)
{
    const QJSValue name = l10n.property(QStringLiteral("localeName"));
    if (!name.isString()) return currentL10n();
    const AppLocale locale = AppLocale::fromTag(name.toString());
    // Tests the language alone, with the other fields empty, so a more specific tag passes when
    // its language is supported. The lookup still gets the full locale.
    return isSupportedAppLocale(AppLocale{locale.language, {}, {}}) ? lookupAppLocalizations(locale)
                                                                    : currentL10n();
}

QVariantList statsRowsForQml(const QList<PlaybackStatsRow>& rows)
{
    QVariantList list;
    for (const PlaybackStatsRow& row : rows)
        list.append(QVariantMap{{QStringLiteral("label"), row.label},
                                {QStringLiteral("value"), row.value},
                                {QStringLiteral("grown"), row.grown}});
    return list;
}

} // namespace

PlaybackStatsModel::PlaybackStatsModel(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &PlaybackStatsModel::refresh);
    // Passes the signal on, so code that emits fixedChanged need not emit rowsChanged too.
    connect(this, &PlaybackStatsModel::fixedChanged, this, &PlaybackStatsModel::rowsChanged);
}

QObject* PlaybackStatsModel::player() const
{
    return m_player.data();
}

void PlaybackStatsModel::setPlayer(QObject* player)
{
    // An object of another type becomes null here and counts as no player.
    auto* controller = qobject_cast<PlayerController*>(player);
    if (controller == m_player) return;
    // Otherwise the previous controller would go on triggering rowsChanged.
    disconnect(m_playerChanged);
    m_player = controller;
    // Engine and fit rows follow the controller between refreshes.
    if (controller)
        m_playerChanged =
            connect(controller, &PlayerController::changed, this, &PlaybackStatsModel::rowsChanged);
    emit playerChanged();
    emit rowsChanged();
}

void PlaybackStatsModel::setWindow(QWindow* window)
{
    if (window == m_window) return;
    for (const QMetaObject::Connection& connection : std::as_const(m_windowChanges))
        disconnect(connection);
    m_windowChanges.clear();
    m_window = window;
    if (window) {
        m_windowChanges = {
            connect(window, &QWindow::widthChanged, this, &PlaybackStatsModel::rowsChanged),
            connect(window, &QWindow::heightChanged, this, &PlaybackStatsModel::rowsChanged),
            connect(window, &QWindow::screenChanged, this, &PlaybackStatsModel::rowsChanged),
        };
    }
    emit fixedChanged();
}

void PlaybackStatsModel::setInterval(int milliseconds)
{
    if (milliseconds == m_timer.interval()) return;
    m_timer.setInterval(milliseconds);
    emit intervalChanged();
}

void PlaybackStatsModel::setRunning(bool running)
{
    if (running == m_running) return;
    m_running = running;
    if (running) {
        m_timer.start();
        // Reads at once, so the first lines do not wait for a full interval.
        refresh();
    } else {
        // Stops further ticks, but a read already under way still arrives in apply.
        m_timer.stop();
    }
    emit runningChanged();
}

QVariantList PlaybackStatsModel::fixedRows() const
{
    PlaybackStatsFixed fixed;
    if (m_player) {
        fixed.engine = m_player->engineKind();
        fixed.fit = m_player->fit();
    }
    if (m_window) {
        // The window's size is in logical units: 1280 x 720 at a ratio of 1.5 gives 1920 x 1080
        // pixels.
        fixed.windowPixels = QSizeF(m_window->size()) * m_window->devicePixelRatio();
        if (QScreen* screen = m_window->screen()) fixed.refreshRate = screen->refreshRate();
    }
    return statsRowsForQml(playbackStatsFixedRows(statsTableOf(m_l10n), fixed));
}

QVariantList PlaybackStatsModel::lineRows() const
{
    return statsRowsForQml(playbackStatsLineRows(m_lines, m_counters));
}

QString PlaybackStatsModel::monospaceFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

void PlaybackStatsModel::refresh()
{
    // A tick during a read is dropped, not queued: if a read takes 2.5 s at the 1 s interval, the
    // next one starts with the third tick.
    if (m_busy) return;
    setBusy(true);
    QCoro::Task<QList<DiagnosticLine>> collecting = collect();
    // Dropped with this object: a panel that left the screen takes no lines.
    QCoro::connect(std::move(collecting), this, [this](const QList<DiagnosticLine>& lines) { apply(lines); });
}

QCoro::Task<QList<DiagnosticLine>> PlaybackStatsModel::collect()
{
    // Copies live in the coroutine's frame, so nothing after a wait touches this object, which may
    // be gone by then. A source that is set takes precedence over the player.
    Source source = m_source;
    QPointer<PlayerController> player = m_player;
    try {
        if (source) {
            QCoro::Task<QList<DiagnosticLine>> reading = source();
            co_return co_await std::move(reading);
        }
        if (!player) co_return {};
        QCoro::Task<QList<DiagnosticLine>> reading = player->diagnostics();
        co_return co_await std::move(reading);
    } catch (...) {
        // A failed read shows as no lines; the next tick tries again.
        co_return {};
    }
}

// Also runs after a failed read, since collect turns exceptions into an empty list; without that
// the busy flag would stay set and block later refreshes. Counters and lines are updated before
// the signal, so lineRows sees both from the same read.
void PlaybackStatsModel::apply(const QList<DiagnosticLine>& lines)
{
    m_counters.record(lines);
    m_lines = lines;
    ++m_refreshes;
    setBusy(false);
    emit rowsChanged();
}

void PlaybackStatsModel::setBusy(bool busy)
{
    if (busy == m_busy) return;
    m_busy = busy;
    emit busyChanged();
}
