/*
 * Opens the player's page on a given URL in one of two ways. Without a state, a bare
 * MpvPlaybackEngine plays into the window and its status is copied to the "engineState" property;
 * with one, a PlayerController drives the full view, with made-up sources and up-next entries
 * around it. Each way also defines showsPicture, the test for the moment worth capturing. When a
 * screenshot is wanted, a timer polls that test, waits until the state has lasted, and ends the
 * program.
 */
#include "app/dev/player_harness_mode.h"

#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include "app/dev/harness_screenshot.h"
#include "app/l10n/app_l10n_context.h"
#include "app/player/mpv_playback_engine.h"
#include "app/player/player_controller.h"
#include "app/player/player_preferences.h"
#include "app/screens/home/player_view_host.h"
#include "app/widgets/player/up_next_ui.h"
#include "core/player/playback_exception.h"
#include "core/util/console_log.h"
#include "core/util/start_detached.h"

namespace {

// Gives the page a text for each engine status; the switch has no default, and a value outside the
// enumerators gives an empty string.
QString harnessStateName(EngineStatus status)
{
    switch (status) {
    case EngineStatus::opening:
        return QStringLiteral("opening");
    case EngineStatus::playing:
        return QStringLiteral("playing");
    case EngineStatus::buffering:
        return QStringLiteral("buffering");
    case EngineStatus::ended:
        return QStringLiteral("ended");
    case EngineStatus::failed:
        return QStringLiteral("failed");
    }
    return {};
}

// Takes its arguments by value because the coroutine can outlive the call that started it.
QCoro::Task<void> harnessPlay(QPointer<MpvPlaybackEngine> engine, QPointer<QQuickWindow> window,
                              StreamRequest request)
{
    try {
        QCoro::Task<void> opening = engine->open(std::move(request));
        co_await std::move(opening);
    } catch (const PlaybackException& failure) {
        consoleLine(QStringLiteral("no se pudo abrir: ") + failure.message());
        // The window may have closed while the stream was opening, so the pointer is tested after
        // the wait. The failure text replaces the state name on the page.
        if (window) window->setProperty("engineState", failure.message());
    }
}

ChannelPtr harnessEntry(const QString& name, const QString& url, const QString& group)
{
    ChannelFields fields;
    fields.name = name;
    fields.url = url;
    fields.group = group;
    return Channel::create(fields);
}

// A next episode for the card, or six suggestions (series and movies) without one.
UpNext harnessUpNext(const QString& state, const QString& url)
{
    UpNext upNext;
    // The card needs a next episode and no suggestions; any other state falls through to six
    // suggestions and no next episode.
    if (state == QLatin1String("upnext-card")) {
        upNext.next =
            harnessEntry(QStringLiteral("Las rutas del norte S01 E02"), url, QStringLiteral("Series"));
        upNext.title = QStringLiteral("Las rutas del norte: el puerto de invierno");
        upNext.episode = EpisodePosition{1, 2};
        return upNext;
    }
    const QList<std::tuple<QString, QString, bool, int, int>> titles{
        {QStringLiteral("El faro"), QStringLiteral("Drama"), false, 0, 0},
        {QStringLiteral("Noches de radio"), QStringLiteral("Series"), true, 1, 8},
        {QStringLiteral("La última estación del tren de medianoche"), QStringLiteral("Thriller"), false, 0,
         0},
        {QStringLiteral("Cocina de mercado"), QStringLiteral("Series"), true, 3, 30},
        {QStringLiteral("Mareas"), {}, false, 0, 0},
        {QStringLiteral("Los cartógrafos"), QStringLiteral("Aventura"), false, 0, 0},
    };
    int number = 0;
    for (const auto& [title, group, series, seasons, episodes] : titles) {
        UpNextSuggestion suggestion;
        // The suffixes ?s=1 to ?s=6 give the six suggestions different URLs built from the one
        // stream.
        suggestion.channel =
            harnessEntry(title, url + QStringLiteral("?s=") + QString::number(++number), group);
        suggestion.title = title;
        // The group is set for movies that have one: "El faro" carries "Drama", "Mareas" has none
        // to carry, and the series go without theirs.
        if (!series && !group.isEmpty()) suggestion.group = group;
        suggestion.isSeries = series;
        suggestion.seasonCount = seasons;
        suggestion.episodeCount = episodes;
        upNext.suggestions.append(suggestion);
    }
    return upNext;
}

ChannelPtr harnessStandIn(const QString& name, const QString& url)
{
    ChannelFields fields;
    fields.name = name;
    fields.url = url;
    return Channel::create(fields);
}

// Another source and a next channel for every entry, so that all the card's buttons show.
PlayerViewHost* harnessCardHost(QObject* parent)
{
    PlayerFullscreenRequest callbacks;
    // Choosing an entry is just printed; playback stays where it is.
    callbacks.select = [](const ChannelPtr& entry) { consoleLine(QStringLiteral("harness: play ") + entry->name()); };
    callbacks.alternativeFor = [](const ChannelPtr& entry) {
        // The suffix gives the second source a URL different from the entry's, derived from
        // whichever entry is asked about.
        return harnessStandIn(entry->name() + QStringLiteral(" · 2"), entry->url() + QStringLiteral("#2"));
    };
    callbacks.nextLive = [](const ChannelPtr& entry) {
        return harnessStandIn(QStringLiteral("Vexilon · next"), entry->url() + QStringLiteral("#next"));
    };
    return new PlayerViewHost(std::move(callbacks), parent);
}

} // namespace

PlayerHarnessActions::PlayerHarnessActions(PlayerController* player, QObject* parent)
    : QObject(parent), player_(player)
{
}

// Plays the entry held by an up-next item; an item without an entry, or a missing player, does
// nothing.
void PlayerHarnessActions::play(const QVariant& item)
{
    const ChannelPtr entry = upNextEntryOf(item);
    if (!player_ || !entry) return;
    startDetached(player_->play(entry), QStringLiteral("Reproducir"));
}

PlayerHarnessOptions parsePlayerHarnessOptions(const QStringList& arguments)
{
    PlayerHarnessOptions options;
    for (const QString& argument : arguments) {
        const QString value = argument.section(QLatin1Char('='), 1);
        if (argument.startsWith(QLatin1String("--player-harness="))) {
            options.requested = true;
            options.url = value;
        } else if (argument.startsWith(QLatin1String("--harness-fit="))) {
            options.fit = value;
        } else if (argument.startsWith(QLatin1String("--harness-language="))) {
            options.language = value;
        } else if (argument.startsWith(QLatin1String("--gallery-size="))) {
            options.size = harnessWindowSize(value);
        } else if (argument.startsWith(QLatin1String("--harness-state="))) {
            options.state = value;
        } else if (argument.startsWith(QLatin1String("--screenshot="))) {
            options.screenshotPath = value;
        }
    }
    return options;
}

bool startPlayerHarness(QQmlApplicationEngine& engine, AppL10nContext& l10n,
                        const PlayerHarnessOptions& options)
{
    // Set before the page loads, so it is created in the chosen language.
    if (!options.language.isEmpty()) l10n.setFixedLocale(AppLocale::fromTag(options.language));
    engine.load(QUrl(QStringLiteral("qrc:/VexiloDev/PlayerHarness.qml")));
    if (engine.rootObjects().isEmpty()) return false;
    QPointer<QQuickWindow> window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window) return false;
    if (options.size.isValid() && !options.size.isEmpty()) window->resize(options.size);

    // A child of the window: the window's views free their render contexts before it goes.
    MpvEngineSettings settings;
    // Reads "name=value" pairs split by semicolons, cutting each at its first equals sign:
    // "a=1;b=x=y" gives a with 1 and b with x=y. An unset variable yields one empty piece, which
    // the test drops.
    for (const QByteArray& pair : qgetenv("VEXILO_HARNESS_MPV").split(';'))
        if (pair.contains('='))
            settings.extraOptions.append({pair.left(pair.indexOf('=')), pair.mid(pair.indexOf('=') + 1)});
    // Set by whichever branch runs below and called by the screenshot timer.
    std::function<bool()> showsPicture;
    int holdFor = 1500; // ms the state must last before the grab
    if (options.state.isEmpty()) {
        auto* player = new MpvPlaybackEngine(settings, window);
        player->setVideoFit(parseVideoFit(options.fit));
        // Connected before playback starts, so the first status changes reach the page too.
        QObject::connect(player, &PlaybackEngine::statusChanged, window, [window, player] {
            window->setProperty("engineState", harnessStateName(player->status()));
        });
        window->setProperty("engine", QVariant::fromValue<QObject*>(player));
        StreamRequest request;
        request.url = options.url;
        startDetached(harnessPlay(player, window, request), QStringLiteral("Reproducir"));
        // An ended stream counts as well, so a clip shorter than the hold time can still be
        // captured.
        showsPicture = [player] {
            return player->status() == EngineStatus::playing || player->status() == EngineStatus::ended;
        };
    } else {
        // The factory makes an mpv engine whatever kind is requested, and keeps its own copy of
        // the settings because the controller calls it after this function has returned.
        auto* controller = new PlayerController(
            [settings](EngineKind) { return std::make_unique<MpvPlaybackEngine>(settings); }, {}, window);
        QObject::connect(controller, &PlayerController::changed, window, [window, controller] {
            window->setProperty("engineState", controller->phaseName());
        });
        window->setProperty("harnessState", options.state);
        window->setProperty("host", QVariant::fromValue<QObject*>(harnessCardHost(window)));
        window->setProperty("player", QVariant::fromValue<QObject*>(controller));
        // Passed on as text; without the argument the controller keeps the fit it has.
        if (!options.fit.isEmpty()) controller->requestSetVideoFit(options.fit);
        ChannelFields fields;
        fields.name = QStringLiteral("Vexilon · ") + options.state;
        fields.url = options.url;
        // The up-next states are ready once the entry has played to its end.
        const bool upNext = options.state.startsWith(QLatin1String("upnext-"));
        if (upNext) {
            window->setProperty("preferences", QVariant::fromValue<QObject*>(controller->preferences()));
            window->setProperty("actions",
                                QVariant::fromValue<QObject*>(new PlayerHarnessActions(controller, window)));
            window->setProperty("upNext", upNextToVariant(harnessUpNext(options.state, options.url)));
        }
        // Started after the page has its host, player and up-next data.
        startDetached(controller->play(Channel::create(fields)), QStringLiteral("Reproducir"));
        const QString state = options.state;
        showsPicture = [controller, state, upNext] {
            // The surface's states wait for their phase; the others for the picture.
            if (state == QLatin1String("opening")) return controller->phase() == PlayerPhase::opening;
            if (state == QLatin1String("unavailable") || state == QLatin1String("error"))
                return controller->phase() == PlayerPhase::error;
            // Up-next states need the playing phase and the end of the entry together; for the
            // rest, playing is enough.
            return controller->phase() == PlayerPhase::playing && (!upNext || controller->ended());
        };
        // The statistics panel has refreshed a few times by then.
        if (state == QLatin1String("stats")) holdFor = 3500;
        // The controls fall asleep 3 s after the view's start.
        if (state == QLatin1String("view-asleep")) holdFor = 4500;
    }

    if (options.screenshotPath.isEmpty()) return true;
    // Save once the picture has been playing for a moment; give up after 30 s.
    const QString path = options.screenshotPath;
    auto* poll = new QTimer(window);
    auto* clock = new QElapsedTimer;
    clock->start();
    // Left invalid until the state first appears; isValid() then serves as the "already seen"
    // mark.
    auto* playingSince = new QElapsedTimer;
    QObject::connect(poll, &QTimer::timeout, window,
                     [window, showsPicture, holdFor, path, poll, clock, playingSince] {
                         const bool shows = showsPicture();
                         if (shows && !playingSince->isValid()) playingSince->start();
                         // Time counts from the first tick that showed the state and is not
                         // restarted if it drops out, but the state must hold at this tick too.
                         // Seen first at 2 s with the default hold, the grab comes a little after
                         // 3.5 s.
                         const bool ready = shows && playingSince->elapsed() > holdFor;
                         // After 30 s the run ends with ready still false: no picture is written
                         // and the exit code is 1.
                         if (!ready && clock->elapsed() < 30000) return;
                         // Stopped before the clocks are freed, since another tick would read
                         // them.
                         poll->stop();
                         delete clock;
                         delete playingSince;
                         saveHarnessScreenshotAndQuit(window, path, ready);
                     });
    poll->start(100);
    return true;
}
