/*
 * Shows the home's info pane on a page of its own, fed with made-up entries, details and guide
 * data. The arguments become options first; the start then picks the entry for the state, filling
 * the guide feed and the details table on the way, and plays a URL if one was given. These objects
 * go to the QML page as initial properties, so they have to exist before it loads. The engine owns
 * them, except that the player moves to the window once there is one. With a screenshot path, a
 * timer waits for the page to settle before saving.
 */
#include "app/dev/preview_harness_mode.h"

#include <QElapsedTimer>
#include <QHash>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include "app/media_info/media_info_controller.h"
#include "app/dev/harness_screenshot.h"
#include "app/l10n/app_l10n_context.h"
#include "app/player/channel_ref.h"
#include "app/player/mpv_playback_engine.h"
#include "app/player/player_controller.h"
#include "app/screens/home/info_pane_model.h"
#include "app/screens/home/player_view_host.h"
#include "core/util/console_log.h"
#include "core/util/start_detached.h"

using namespace std::chrono_literals;

namespace {

// Details the page hands out per entry URL; everything else is unsupported.
class PreviewHarnessMediaInfo : public MediaInfoController {
public:
    explicit PreviewHarnessMediaInfo(QObject* parent)
        : MediaInfoController(std::make_shared<HttpMediaInfoLoader>(), std::make_shared<NoMediaInfoCache>(),
                              parent)
    {
    }
    // Answers at once from the table, with the status the set-up stored. The key is the exact URL,
    // and a null entry is answered like an unlisted one.
    MediaInfoResult lookup(const ChannelPtr& entry, const SeriesPtr&) const override
    {
        if (entry && results.contains(entry->url())) return results.value(entry->url());
        return {MediaInfoStatus::unsupported, std::nullopt};
    }

    // Filled by the set-up before the page loads; public so that it can insert entries directly.
    QHash<QString, MediaInfoResult> results;
};

ChannelPtr previewHarnessEntry(const QString& name, const QString& url, const QString& group,
                               std::optional<QString> guideId = {})
{
    ChannelFields fields;
    fields.name = name;
    fields.url = url;
    fields.group = group;
    fields.tvgId = std::move(guideId);
    // The logo points at a port of this machine, so no outside server is asked. The number comes
    // from the name's hash, which keeps the logo paths of different names apart.
    fields.logo =
        QStringLiteral("http://127.0.0.1:9/logos/") + QString::number(qHash(name)) + QStringLiteral(".png");
    return Channel::create(fields);
}

// Minutes count from now and may be negative: -25 and 35 at 20:00 UTC give a programme from 19:35
// to 20:35.
Programme previewHarnessProgramme(const QString& title, const QDateTime& now, int fromMinutes, int toMinutes)
{
    Programme programme;
    programme.title = title;
    programme.start = EpgTime::fromDateTime(now.addSecs(fromMinutes * 60));
    programme.stop = EpgTime::fromDateTime(now.addSecs(toMinutes * 60));
    return programme;
}

// The entry of a state, with the guide and the details it needs.
ChannelPtr previewHarnessSetUp(const QString& state, const QString& url, InfoPaneGuideFeed& feed,
                               PreviewHarnessMediaInfo& media)
{
    // Read once and used for the guide and its programmes alike, so the offsets all count from the
    // same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The same id goes to the live entry, the guide's channel and the key of its programme list,
    // which ties the three together.
    const QString id = QStringLiteral("canal24.es");
    if (state == QLatin1String("none")) return nullptr;
    if (state == QLatin1String("movie") || state == QLatin1String("movie-loading")) {
        // This one string is both the key in the details table and the entry's URL. If they
        // differed, the lookup would miss and report the movie as unsupported.
        const QString movieUrl =
            url.isEmpty() ? QStringLiteral("http://panel.invalid/movie/u/p/101.mkv") : url;
        MediaInfo info;
        info.rating = 7.46;
        info.year = 2019;
        info.runtime = 128min;
        info.country = QStringLiteral("España");
        info.genres = {QStringLiteral("Drama"), QStringLiteral("Suspense"), QStringLiteral("Misterio")};
        info.plot = QStringLiteral(
            "Una maquinista a punto de jubilarse acepta un último turno de noche en la línea del norte. "
            "Entre estaciones vacías y pasajeros que no aparecen en ninguna lista, el viaje se convierte en "
            "un ajuste de cuentas con el pasado que dejó atrás en cada andén.");
        info.director = QStringLiteral("Lucía Ferrer");
        info.cast = QStringLiteral("Marta Ibarra, Joel Serrano, Ana Castell, Pau Miró");
        info.image = QStringLiteral("http://127.0.0.1:9/posters/el-ultimo-tren.jpg");
        // While loading, the details built above are left out: the result carries the status
        // alone.
        media.results.insert(movieUrl, state == QLatin1String("movie")
                                           ? MediaInfoResult{MediaInfoStatus::ready, info}
                                           : MediaInfoResult{MediaInfoStatus::loading, std::nullopt});
        return previewHarnessEntry(QStringLiteral("El último tren (2019)"), movieUrl,
                                   QStringLiteral("Cine · Drama"));
    }
    if (state == QLatin1String("episode")) {
        const QString episodeUrl =
            url.isEmpty() ? QStringLiteral("http://panel.invalid/series/u/p/3003.mkv") : url;
        MediaInfo info;
        info.rating = 8;
        info.year = 2022;
        info.genres = {QStringLiteral("Drama"), QStringLiteral("Costumbrista")};
        info.plot = QStringLiteral("El temporal deja el puerto incomunicado y la cofradía tiene que decidir "
                                   "quién sale a faenar.");
        info.cast = QStringLiteral("Iria Souto, Brais Lema");
        media.results.insert(episodeUrl, {MediaInfoStatus::ready, info});
        return previewHarnessEntry(QStringLiteral("Mareas S01 E03"), episodeUrl,
                                   QStringLiteral("Series · Drama"));
    }

    // Every state not handled above gets the live channel, "detached" and unknown names included.
    const QString liveUrl = url.isEmpty() ? QStringLiteral("http://panel.invalid/live/u/p/24.ts") : url;
    const ChannelPtr channel =
        previewHarnessEntry(QStringLiteral("Canal 24 Noticias HD"), liveUrl, QStringLiteral("Noticias"), id);
    InfoPaneGuide guide;
    guide.now = now;
    guide.phase = EpgPhase::ready;
    // Only the phase differs here; the guide pointer keeps its default.
    if (state == QLatin1String("live-no-guide")) {
        guide.phase = EpgPhase::unavailable;
    } else if (state == QLatin1String("live-estimated")) {
        // A two-hour match that began 20 minutes ago. Both the programme and the guide are marked
        // as read from channel names.
        Programme match =
            previewHarnessProgramme(QStringLiteral("Liga: Real Sociedad – Valencia"), now, -20, 100);
        match.fromChannelName = true;
        match.category = QStringLiteral("Deportes");
        guide.fromNames = true;
        guide.guide =
            std::make_shared<EpgGuide>(QList<EpgChannel>{{id, {QStringLiteral("Canal 24")}, std::nullopt}},
                                       EpgProgrammeLists{{id, {match}}});
    } else {
        Programme news = previewHarnessProgramme(QStringLiteral("Telediario noche"), now, -25, 35);
        news.category = QStringLiteral("Noticias");
        news.description =
            QStringLiteral("La actualidad nacional e internacional, con el tiempo y los deportes "
                           "del día.");
        news.icon = QStringLiteral("http://127.0.0.1:9/images/telediario.jpg");
        // Starts at minute 35, just when the news stops, so the next programme follows without a
        // gap.
        const Programme weather = previewHarnessProgramme(QStringLiteral("El tiempo"), now, 35, 50);
        guide.guide =
            std::make_shared<EpgGuide>(QList<EpgChannel>{{id, {QStringLiteral("Canal 24")}, std::nullopt}},
                                       EpgProgrammeLists{{id, {news, weather}}});
    }
    // The movie, the episode and "none" have returned before this, so the feed stays untouched for
    // them.
    feed.setState(guide);
    return channel;
}

} // namespace

// Unknown arguments are skipped, and when one is repeated the last value wins.
PreviewHarnessOptions parsePreviewHarnessOptions(const QStringList& arguments)
{
    PreviewHarnessOptions options;
    for (const QString& argument : arguments) {
        // Takes everything after the first equals sign, later ones included:
        // "--screenshot=a=b.png" gives "a=b.png". Without an equals sign the value is empty.
        const QString value = argument.section(QLatin1Char('='), 1);
        if (argument == QLatin1String("--preview-harness")) {
            options.requested = true;
        } else if (argument.startsWith(QLatin1String("--preview-harness="))) {
            options.requested = true;
            options.url = value;
        } else if (argument.startsWith(QLatin1String("--harness-state="))) {
            options.state = value;
        } else if (argument.startsWith(QLatin1String("--preview-layout="))) {
            options.layout = value;
        } else if (argument.startsWith(QLatin1String("--harness-language="))) {
            options.language = value;
        } else if (argument.startsWith(QLatin1String("--gallery-size="))) {
            options.size = harnessWindowSize(value);
        } else if (argument.startsWith(QLatin1String("--screenshot="))) {
            options.screenshotPath = value;
        }
    }
    return options;
}

bool startPreviewHarness(QQmlApplicationEngine& engine, AppL10nContext& l10n,
                         const PreviewHarnessOptions& options)
{
    // Done before the page loads, so its texts come up in this language from the start.
    if (!options.language.isEmpty()) l10n.setFixedLocale(AppLocale::fromTag(options.language));
    const QString state = options.state.isEmpty() ? QStringLiteral("live") : options.state;
    auto* feed = new InfoPaneGuideFeed(&engine);
    auto* media = new PreviewHarnessMediaInfo(&engine);
    const ChannelPtr entry = previewHarnessSetUp(state, options.url, *feed, *media);
    // With a URL the entry plays in the preview's player.
    PlayerController* player = nullptr;
    if (!options.url.isEmpty() && entry) {
        // The requested engine kind is ignored: the controller gets the libmpv engine whatever it
        // asks for.
        player = new PlayerController([](EngineKind) { return std::make_unique<MpvPlaybackEngine>(); }, {},
                                      &engine);
        // Not awaited, so the page goes on loading while the entry opens; the screenshot timer
        // looks at the player's phase later.
        startDetached(player->play(entry), QStringLiteral("Reproducir"));
    }
    // The star's state lives as long as the page.
    auto favorite = std::make_shared<bool>(true);
    PlayerFullscreenRequest callbacks;
    // One flag serves whichever entry is shown, and toggling changes it in memory only. The
    // context is captured by reference, so it has to outlive the host.
    callbacks.favoriteFor = [favorite, &l10n](const ChannelPtr& shown) -> std::optional<FavoriteToggle> {
        return FavoriteToggle{shown->url(), [favorite] { return *favorite; }, [favorite] { *favorite = !*favorite; },
                              l10n.l10n().favoritesAdd(), l10n.l10n().favoritesRemove()};
    };
    auto* host = new PlayerViewHost(std::move(callbacks), &engine);
    // Initial properties reach only objects created by a later load, so this has to come before
    // it. Without an entry the page gets an empty variant, and without a player a null pointer.
    engine.setInitialProperties({
        {QStringLiteral("host"), QVariant::fromValue<QObject*>(host)},
        {QStringLiteral("entry"), entry ? QVariant::fromValue(ChannelRef(entry)) : QVariant()},
        {QStringLiteral("player"), QVariant::fromValue<QObject*>(player)},
        {QStringLiteral("guideFeed"), QVariant::fromValue<QObject*>(feed)},
        {QStringLiteral("mediaInfo"), QVariant::fromValue<QObject*>(media)},
        {QStringLiteral("detached"), state == QLatin1String("detached")},
        {QStringLiteral("arrangement"), options.layout.isEmpty() ? QStringLiteral("wide") : options.layout},
    });
    engine.load(QUrl(QStringLiteral("qrc:/VexiloDev/PreviewHarness.qml")));
    if (engine.rootObjects().isEmpty()) return false;
    // A page whose root is something other than a window counts as a failed start too.
    QPointer<QQuickWindow> window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window) return false;
    // A child of the window: the window's views free their render contexts before it goes.
    if (player) player->setParent(window);
    // An unset size is invalid (-1 by -1), while 0 by 0 is valid but empty; both keep the page's
    // own size.
    if (options.size.isValid() && !options.size.isEmpty()) window->resize(options.size);
    if (options.screenshotPath.isEmpty()) return true;

    // Save once the page has settled (images that cannot load have failed by then) and the
    // player, if any, has been playing for a moment; give up waiting after 30 s.
    const QString path = options.screenshotPath;
    const QPointer<PlayerController> playing(player);
    // The window is both the timer's parent and the connection's context, so polling ends if the
    // window goes first.
    auto* poll = new QTimer(window);
    auto* waited = new QElapsedTimer;
    waited->start();
    QObject::connect(poll, &QTimer::timeout, window, [window, path, playing, poll, waited] {
        // No player means nothing to wait for. The guarded pointer also turns null if the player
        // is destroyed meanwhile, which then counts as ready.
        const bool ready = !playing || playing->phase() == PlayerPhase::playing;
        // Without a player the first tick from 2.5 s on goes through. A player that starts at 4 s
        // passes at about 4 s, and one that never plays passes at 30 s.
        if (waited->elapsed() < 2500 || (!ready && waited->elapsed() < 30000)) return;
        // Stopped before the clock is freed, since another tick would read it.
        poll->stop();
        delete waited;
        // A playing picture gets 1.5 s more; a page without a player, or one that ran out of time,
        // is saved right away.
        QTimer::singleShot(ready && playing ? 1500 : 0, window,
                           [window, path] { saveHarnessScreenshotAndQuit(window, path); });
    });
    poll->start(100);
    return true;
}
