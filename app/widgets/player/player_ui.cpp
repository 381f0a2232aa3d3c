/*
 * Gives QML thin, stateless access to the player's C++ rules: each call converts its arguments,
 * asks a rule function or the controller, and converts the answer to a type QML can read. Methods
 * that need a player take a plain QObject and cast it, so a null or foreign object yields a
 * fallback value instead of an error. Methods with texts first pick the catalogue that matches the
 * screen's l10n object, through playerUiTableOf.
 */
#include "player_ui.h"

#include "app/l10n/app_locale.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/player/player_controller.h"
#include "app/theme/app_palette.h"
#include "app/widgets/player/player_controls_layout.h"
#include "app/widgets/player/player_signal_texts.h"
#include "app/widgets/player/seek_bar_geometry.h"
#include "app/widgets/player/track_menu_entries.h"
#include "core/player/playback_time.h"

namespace {

// The catalogue a screen's `l10n` object stands for; the process's one without it.
const AppLocalizations& playerUiTableOf(const QJSValue& l10n)
{
    const QJSValue name = l10n.property(QStringLiteral("localeName"));
    // A value that is no object, such as undefined, has no localeName string either and ends up
    // with the process's catalogue.
    if (!name.isString()) return currentL10n();
    const AppLocale locale = AppLocale::fromTag(name.toString());
    // Support is judged by the language alone, with the other parts left blank, while the lookup
    // gets the whole locale. A regional tag is therefore accepted whenever its language is.
    return isSupportedAppLocale(AppLocale{locale.language, {}, {}}) ? lookupAppLocalizations(locale)
                                                                    : currentL10n();
}

} // namespace

QString PlayerUi::formatTime(double milliseconds) const
{
    // Scales to microseconds before the cast drops the fraction, so 1500.25 ms becomes 1500250 µs
    // and not 1500000.
    return formatPlaybackTime(std::chrono::microseconds(static_cast<long long>(milliseconds * 1000.0)));
}

QVariantMap PlayerUi::controlsLayout(double width, bool live, bool pipOffered, bool fullscreen, bool windowed,
                                     bool openInWindow) const
{
    const PlayerControlsLayout layout =
        PlayerControlsLayout::of({width, live, pipOffered, fullscreen, windowed, openInWindow});
    // The keys are what QML reads by name: a renamed one gives undefined there, with no compile
    // error.
    return {
        {QStringLiteral("seekBar"), layout.seekBar},
        {QStringLiteral("skipButtons"), layout.skipButtons},
        {QStringLiteral("volumeSlider"), layout.volumeSlider},
        {QStringLiteral("signal"), layout.signal},
        {QStringLiteral("liveTime"), layout.liveTime},
        {QStringLiteral("pip"), layout.pip},
        {QStringLiteral("fullscreenButton"), layout.fullscreenButton},
        {QStringLiteral("tracksMenu"), layout.tracksMenu},
        {QStringLiteral("fitMenu"), layout.fitMenu},
        {QStringLiteral("remaining"), layout.remaining},
    };
}

QColor PlayerUi::signalColor(int bars) const
{
    return playerSignalColor(bars);
}

QString PlayerUi::signalTooltip(const QJSValue& l10n, QObject* player) const
{
    auto* controller = qobject_cast<PlayerController*>(player);
    if (!controller) return {};
    // The values are read afresh on each call; nothing here tells QML that they changed, so the
    // caller has to ask again.
    PlayerSignalValues values;
    values.bars = controller->signalBars();
    values.interruptions = controller->recentInterruptions();
    values.bufferAhead = controller->bufferAhead();
    values.bufferLevel = controller->bufferLevel();
    values.planWait = controller->bufferPlan().wait;
    return playerSignalLines(playerUiTableOf(l10n), values).join(QLatin1Char('\n'));
}

QVariantList PlayerUi::trackMenuEntries(const QJSValue& l10n, QObject* player) const
{
    auto* controller = qobject_cast<PlayerController*>(player);
    const MediaTracks tracks = controller ? controller->tracks() : MediaTracks::empty();
    // The leading :: is needed: inside the class the plain name finds this method and hides the
    // free function. Without a controller the empty track set takes the same path.
    return trackMenuEntriesForQml(::trackMenuEntries(tracks, playerUiTableOf(l10n)));
}

int PlayerUi::signalBars(QObject* player) const
{
    auto* controller = qobject_cast<PlayerController*>(player);
    return controller ? controller->signalBars() : 5;
}

double PlayerUi::watchedMs(QObject* player) const
{
    auto* controller = qobject_cast<PlayerController*>(player);
    return controller ? double(controller->watched().count()) : 0.0;
}

double PlayerUi::fractionAt(double x, double width) const
{
    return SeekBarGeometry::fractionAt(x, width);
}

double PlayerUi::bubbleLeft(double fraction, double width) const
{
    return SeekBarGeometry::bubbleLeft(fraction, width);
}

QColor PlayerUi::liveDot() const
{
    // fromRgba keeps the alpha byte of the palette value; the QColor constructor that takes a QRgb
    // would ignore it.
    return QColor::fromRgba(AppPalette::liveDot);
}

QStringList PlayerUi::fitNames() const
{
    // Keeps the order of allVideoFits, the list that PlayerViewState::nextFit also steps through.
    QStringList names;
    for (const VideoFit fit : allVideoFits())
        names.append(videoFitName(fit));
    return names;
}
