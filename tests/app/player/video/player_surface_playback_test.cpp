// The player surface and the statistics panel over real libmpv streams from the loopback server,
// on the test's own X server: the opening spinner, the reconnect message, the unavailable card,
// the format error and the panel's rows. Grabs are kept in "video_grabs".
#include <QAtomicInt>

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/player/player_controller.h"
#include "app/player/player_preferences.h"
#include "app/screens/home/player_view_host.h"
#include "app/widgets/player/playback_stats_model.h"
#include "tests/support/english_player_window.h"
#include "tests/app/player/tracked_engines_fixture.h"
#include "tests/support/item_tree.h"
#include "video_view_fixture.h"

using namespace std::chrono_literals;

class PlayerSurfacePlaybackTest : public TrackedEnginesTest<VideoViewTest> {
protected:
    void SetUp() override
    {
        TrackedEnginesTest::SetUp();
        PlayerControllerOptions options;
        options.preferences = &preferences;
        // Short stall limits; the reconnect waits are the real ones.
        options.limits.stallWatchInterval = 250ms;
        options.limits.interruptionAfter = 500ms;
        options.limits.lostAfter = 2s;
        makeTrackedController(options);
        // Another source and a next channel for every entry, so that the card offers both.
        PlayerFullscreenRequest request;
        request.select = [](const ChannelPtr&) {};
        request.alternativeFor = [](const ChannelPtr& entry) {
            ChannelFields fields;
            fields.name = QStringLiteral("Canal · 2");
            fields.url = entry->url() + QStringLiteral("#2");
            return Channel::create(fields);
        };
        request.nextLive = [](const ChannelPtr& entry) {
            ChannelFields fields;
            fields.name = QStringLiteral("Canal 2");
            fields.url = entry->url() + QStringLiteral("#next");
            return Channel::create(fields);
        };
        host = std::make_unique<PlayerViewHost>(std::move(request));
        window = englishPlayerWindow(
            "Window { id: root; width: 960; height: 540; color: \"black\"\n"
            "    property QtObject player: null\n"
            "    property bool withStats: false\n"
            "    property PlayerViewHost host: null\n"
            "    PlayerSurface { objectName: \"surface\"; anchors.fill: parent; player: root.player\n"
            "        host: root.host }\n"
            "    Loader { active: root.withStats; x: 12; y: 12\n"
            "        sourceComponent: PlaybackStatsPanel { player: root.player } }\n"
            "}\n",
            l10n, controller.get());
        ASSERT_NE(window->window(), nullptr);
        window->window()->setProperty("host", QVariant::fromValue<QObject*>(host.get()));
    }

    void TearDown() override
    {
        window.reset();
        TrackedEnginesTest::TearDown();
    }

    bool reaches(PlayerPhase phase, std::chrono::milliseconds limit = 60s)
    {
        return spinUntil([&] { return controller->phase() == phase; }, limit);
    }

    // Through the item tree: repeaters make the messages and the card's buttons.
    QQuickItem* item(const QString& key) const { return itemNamed(window->window()->contentItem(), key); }

    bool shows(const QString& key) const
    {
        QQuickItem* found = item(key);
        return found && found->isVisible();
    }
    QString textOf(const QString& key) const
    {
        QQuickItem* found = item(key);
        return found ? found->property("text").toString() : QString();
    }

    // The centre of the window is not black: something is drawn over the picture's place.
    static bool drawsAtCentre(const QImage& image)
    {
        const QRect centre(image.width() / 2 - 60, image.height() / 2 - 60, 120, 120);
        for (int y = centre.top(); y <= centre.bottom(); y += 4)
            for (int x = centre.left(); x <= centre.right(); x += 4)
                if (!near(image.pixelColor(x, y), Qt::black)) return true;
        return false;
    }

    static const AppLocalizations& english()
    {
        return lookupAppLocalizations(AppLocale{QStringLiteral("en"), {}, {}});
    }

    PlayerPreferences preferences;
    std::unique_ptr<AppL10nContext> l10n;
    std::unique_ptr<PlayerViewHost> host;
    std::unique_ptr<QmlWindow> window;
};

TEST_F(PlayerSurfacePlaybackTest, OpeningShowsTheSpinner)
{
    UnansweredPort silent;
    play(silent.url(QStringLiteral("/live/user/pass/1.ts")));
    ASSERT_TRUE(reaches(PlayerPhase::opening, 5s));
    ASSERT_TRUE(window->settle());
    EXPECT_TRUE(shows(QStringLiteral("opening-message")));
    EXPECT_TRUE(shows(QStringLiteral("player-message-busy")));
    EXPECT_EQ(textOf(QStringLiteral("player-message-title")), english().playerOpening());
    EXPECT_TRUE(drawsAtCentre(grab(*window, QStringLiteral("surface-opening"))));
}

// The server stalls every answer that reaches the cut, so the cut lasts: libmpv's HTTP layer asks
// again from where the data stopped once its network time-out has passed, and a stall it mends
// by itself within those 5 s is mostly hidden by the buffer of a view playing in real time. An
// MP4 with its index first: its opening reads only the start and never waits on the cut (a
// transport stream is read far ahead, up to its last 250 KB, before it opens).
TEST_F(PlayerSurfacePlaybackTest, ACutStreamAndA503BurstShowTheReconnectMessage)
{
    const QByteArray body = MediaClips::readAll(MediaClips::mp4IndexFirst());
    const qint64 cut = body.size() * 7 / 10;
    auto lost = std::make_shared<QAtomicInt>(0);
    auto mended = std::make_shared<QAtomicInt>(0);
    auto refused = std::make_shared<QAtomicInt>(0);
    server.route("/movie/user/pass/3.mp4", [body, cut, lost, mended, refused](const HttpRequest& request) {
        HttpResponse response;
        response.body = body;
        response.honourRange = true;
        if (mended->loadAcquire()) return response;
        if (lost->loadAcquire()) {
            refused->fetchAndAddOrdered(1);
            return HttpResponse::text("busy", 503);
        }
        const QByteArray range = request.header("range");
        const qint64 from =
            range.startsWith("bytes=") ? range.mid(6, range.indexOf('-') - 6).toLongLong() : 0;
        if (from <= cut) response.stallAfterBytes = cut - from;
        return response;
    });
    play(server.url(QStringLiteral("/movie/user/pass/3.mp4")));
    ASSERT_TRUE(reaches(PlayerPhase::reconnecting));
    lost->storeRelease(1);
    ASSERT_TRUE(window->settle());
    EXPECT_TRUE(shows(QStringLiteral("reconnecting-message")));
    EXPECT_EQ(textOf(QStringLiteral("player-message-title")), english().playerLostSignal());
    EXPECT_TRUE(
        textOf(QStringLiteral("player-message-detail")).startsWith(QStringLiteral("Reconnecting… attempt ")))
        << textOf(QStringLiteral("player-message-detail")).toStdString();
    EXPECT_TRUE(
        spinUntil([&] { return drawsAtCentre(grab(*window, QStringLiteral("surface-reconnecting"))); }, 5s));
    ASSERT_TRUE(spinUntil([&] { return refused->loadAcquire() >= 1; }, 30s));
    EXPECT_EQ(controller->phase(), PlayerPhase::reconnecting) << "a 503 keeps reconnecting";
    mended->storeRelease(1);
    EXPECT_TRUE(reaches(PlayerPhase::playing));
    EXPECT_TRUE(spinUntil([&] { return !shows(QStringLiteral("reconnecting-message")); }, 5s));
}

TEST_F(PlayerSurfacePlaybackTest, A404OnALiveChannelShowsTheUnavailableCard)
{
    play(server.url(QStringLiteral("/live/user/pass/404.ts")));
    ASSERT_TRUE(reaches(PlayerPhase::error));
    ASSERT_EQ(controller->failure(), PlaybackFailure::unavailable);
    ASSERT_TRUE(window->settle());
    EXPECT_TRUE(shows(QStringLiteral("error-unavailable")));
    EXPECT_EQ(textOf(QStringLiteral("unavailable-title")), english().errorChannelUnavailable());
    for (const char* key : {"unavailable-alternative", "unavailable-next", "unavailable-back"})
        EXPECT_TRUE(shows(QString::fromLatin1(key))) << key;
    EXPECT_TRUE(drawsAtCentre(grab(*window, QStringLiteral("surface-unavailable"))));
}

TEST_F(PlayerSurfacePlaybackTest, ABodyThatIsNoVideoShowsTheFormatErrorWithoutRetry)
{
    server.route("/movie/user/pass/7.mp4", HttpResponse::text("This is not a video, only words.\n"));
    play(server.url(QStringLiteral("/movie/user/pass/7.mp4")));
    ASSERT_TRUE(reaches(PlayerPhase::error));
    ASSERT_EQ(controller->failure(), PlaybackFailure::format) << controller->errorMessageText().toStdString();
    ASSERT_TRUE(window->settle());
    EXPECT_TRUE(shows(QStringLiteral("error-format")));
    EXPECT_EQ(textOf(QStringLiteral("player-message-title")), english().errorPlaybackIncompatibleTitle());
    EXPECT_FALSE(shows(QStringLiteral("player-retry")));
    EXPECT_TRUE(drawsAtCentre(grab(*window, QStringLiteral("surface-format-error"))));
}

TEST_F(PlayerSurfacePlaybackTest, TheStatisticsPanelFillsItsRowsOverAPlayingClip)
{
    play(server.url(QStringLiteral("/quadrants.mp4")));
    ASSERT_TRUE(reaches(PlayerPhase::playing));
    window->window()->setProperty("withStats", true);
    ASSERT_TRUE(spinUntil([&] { return window->window()->findChild<PlaybackStatsModel*>() != nullptr; }, 5s));
    auto* stats = window->window()->findChild<PlaybackStatsModel*>();
    ASSERT_TRUE(spinUntil([&] { return stats->refreshes() >= 2 && !stats->lineRows().isEmpty(); }, 10s));
    EXPECT_EQ(stats->fixedRows()[0].toMap().value("value").toString(), QStringLiteral("mpv (libmpv)"));
    QStringList labels;
    for (const QVariant& row : stats->lineRows())
        labels.append(row.toMap().value("label").toString());
    EXPECT_TRUE(labels.contains(english().engineDecoder()));
    EXPECT_TRUE(labels.contains(english().engineCodec()));
    EXPECT_TRUE(labels.contains(english().engineVideoResolution()));
    ASSERT_TRUE(window->settle());
    EXPECT_TRUE(shows(QStringLiteral("playback-stats")));
    EXPECT_FALSE(shows(QStringLiteral("playback-stats-no-data")));
    const QImage image = grab(*window, QStringLiteral("surface-stats"));
    // The panel's dark box at the top left, over the picture.
    EXPECT_LT(image.pixelColor(30, 30).lightness(), 60);
}
