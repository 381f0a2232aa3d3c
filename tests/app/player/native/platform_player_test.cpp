// The engine factory, createPlatformPlayer, the platform engine on Qt Multimedia's real backend,
// and the display kept awake over a private D-Bus while a live stream plays.
#include <QPointer>
#include <QQmlContext>
#include <gtest/gtest.h>

#include "app/platform/display_keep_awake.h"
#include "app/player/pip/pip_coordinator.h"
#include "app/player/platform_player.h"
#include "app/player/player_preferences.h"
#include "core/player/playback_exception.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/media_clips.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;

// A dynamic_cast to a wrong class gives null, so these checks prove the concrete engine type
// behind the common interface.
TEST(PlatformPlayer, TheFactoryPicksByKind)
{
    std::unique_ptr<PlaybackEngine> native = makePlatformEngine(EngineKind::native);
    std::unique_ptr<PlaybackEngine> mpv = makePlatformEngine(EngineKind::mpv);
    EXPECT_NE(dynamic_cast<NativePlaybackEngine*>(native.get()), nullptr);
    EXPECT_NE(dynamic_cast<MpvPlaybackEngine*>(mpv.get()), nullptr);
    // The engine order never asks for the platform engine.
    EXPECT_FALSE(engineCandidates().contains(EngineKind::native));
}

TEST(PlatformPlayer, CreatedWithoutArgumentsAndWatchedForBackgroundPause)
{
    // Given no arguments, the player still has preferences of its own, with picture-in-picture on.
    // It is not added to the coordinator's watched list; createWatchedPlayer does that.
    std::unique_ptr<PlayerController> plain = createPlatformPlayer();
    EXPECT_EQ(plain->adGate(), nullptr);
    EXPECT_FALSE(plain->lite());
    ASSERT_NE(plain->preferences(), nullptr);
    EXPECT_TRUE(plain->preferences()->pipEnabled());
    EXPECT_FALSE(PipCoordinator::instance()->watched().contains(plain.get()));

    std::unique_ptr<PlayerController> player = createWatchedPlayer();
    EXPECT_TRUE(PipCoordinator::instance()->watched().contains(player.get()));
    // Declared before the player that uses it, so it is destroyed after that player, which holds a
    // plain pointer to it.
    PlayerPreferences given;
    std::unique_ptr<PlayerController> home = createWatchedPlayer(nullptr, true, &given);
    EXPECT_EQ(home->preferences(), &given);
    EXPECT_TRUE(home->lite());
    // Comparing the whole list checks the order of creation and that the unwatched player is
    // absent. It also relies on no other controller in the process being watched at this point.
    EXPECT_EQ(PipCoordinator::instance()->watched(), (QList<PlayerController*>{player.get(), home.get()}));
}

// Plays small clips from a local HTTP server through the real backends, so these tests run in real
// time and wait with generous upper bounds in place of a fake clock.
class PlatformEngineTest : public TempDirTest {
protected:
    // The whole clip is read into memory and served with range support, which lets a player fetch
    // from the middle of the file when it starts at a later position.
    void serve(const QByteArray& path, const QString& file)
    {
        HttpResponse response;
        response.body = MediaClips::readAll(file);
        response.honourRange = true;
        server.route(path, response);
    }

    LoopbackHttpServer server;
};

TEST_F(PlatformEngineTest, TheQtMultimediaEnginePlaysALoopbackClipToItsEnd)
{
    serve("/movie/u/p/1.mp4", MediaClips::mp4());
    NativePlaybackEngine engine;
    QList<EngineStatus> statuses;
    QObject::connect(&engine, &PlaybackEngine::statusChanged, [&] { statuses.append(engine.status()); });
    StreamRequest request;
    request.url = server.url(QStringLiteral("/movie/u/p/1.mp4")).toString();
    request.startAt = 3s;
    runTask(engine.open(request), 20s);
    EXPECT_EQ(engine.status(), EngineStatus::playing);
    // The start was asked for at 3s; the 100ms of slack allows for a seek that lands slightly
    // early.
    EXPECT_GE(engine.playback().position, 2900ms);
    // Integer division accepts a count from 5000 to 5099, since a container's duration is seldom
    // an exact number of seconds.
    EXPECT_EQ(engine.playback().duration.count() / 100, 50);
    EXPECT_FALSE(engine.playback().bufferedAhead.has_value());
    EXPECT_FALSE(engine.videoAspectRatio().has_value());
    runTask(engine.selectSubtitle(std::nullopt));
    runTask(engine.applyBuffer(BufferPlan{}));
    EXPECT_FALSE(engine.view().isEmpty());

    // Started at 3s, the clip has about two seconds left; 15s is only the bound for a slow
    // machine.
    ASSERT_TRUE(spinUntil([&] { return engine.status() == EngineStatus::ended; }, 15s))
        << "status " << int(engine.status());
    // As with the scripted player, an end leaves a summary of the last value in error(). Position
    // and duration vary between runs, so only the fixed parts are compared.
    ASSERT_TRUE(engine.error().has_value());
    EXPECT_TRUE(engine.error()->startsWith(QStringLiteral("pos "))) << engine.error()->toStdString();
    EXPECT_TRUE(engine.error()->contains(QStringLiteral("video 160x120, reproduciendo false")))
        << engine.error()->toStdString();
    runTask(engine.dispose());
}

TEST_F(PlatformEngineTest, TheViewShowsThePictureOnceThereIsOne)
{
    serve("/movie/u/p/1.mp4", MediaClips::mp4());
    NativePlaybackEngine engine;
    engine.setVideoFit(VideoFit::stretch);
    StreamRequest request;
    request.url = server.url(QStringLiteral("/movie/u/p/1.mp4")).toString();
    runTask(engine.open(request), 20s);
    // The view is built once a picture exists, because what is tested is the visible output and
    // not the time before the first frame.
    ASSERT_TRUE(spinUntil([&] { return engine.hasPicture(); }));
    // The window is declared after the engine, so it is destroyed first and the view does not
    // outlive the engine it shows. The callback sets testEngine as a context property for the QML,
    // which reads it when the Loader completes.
    QmlWindow view(
        R"(Window {
            width: 320
            height: 200
            Loader {
                anchors.fill: parent
                Component.onCompleted: setSource("qrc:/Vexilo/NativeVideoView.qml", { engine: testEngine })
            }
        })",
        [&engine](QQmlEngine& qml) { qml.rootContext()->setContextProperty(QStringLiteral("testEngine"), &engine); });
    ASSERT_NE(view.window(), nullptr);
    view.settle();
    QQuickItem* output = view.item(QStringLiteral("video-output"));
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(output->isVisible());
    // The clip is 160x120, a ratio of 4:3, and the window is 320x200. With the stretch fit the
    // output covers the whole window and keeps no bars.
    EXPECT_EQ(output->width(), 320);
    EXPECT_EQ(output->height(), 200);
    runTask(engine.dispose());
}

TEST_F(PlatformEngineTest, AStreamThatCannotBeOpenedFailsWithOneLine)
{
    // The answer is a normal 200 with a body that is not video, so the HTTP request succeeds and
    // the failure has to come from reading the media.
    server.route("/movie/u/p/2.mp4", HttpResponse::text("not a video at all", 200));
    NativePlaybackEngine engine;
    StreamRequest request;
    request.url = server.url(QStringLiteral("/movie/u/p/2.mp4")).toString();
    try {
        // 25s is longer than the 20s after which the engine gives up on an initialization, so a
        // backend that hangs without an error still ends in the exception expected here.
        runTask(engine.open(request), 25s);
        ADD_FAILURE() << "opened";
    } catch (const PlaybackException& failure) {
        // The wording comes from the backend and can differ between systems, so only its form is
        // checked: some text, on a single line.
        EXPECT_FALSE(failure.message().isEmpty());
        EXPECT_FALSE(failure.message().contains(QLatin1Char('\n')));
    }
    runTask(engine.dispose());
}

TEST_F(PlatformEngineTest, TheDisplayStaysAwakeWhilePlayingAndSleepsOnPauseAndStop)
{
    // Declared first, so the private bus outlives the service, the player and the tasks that talk
    // over it.
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running()) << bus.error().toStdString();
    RecordingScreenSaver service;
    ASSERT_TRUE(service.registerOn(bus.connect(QStringLiteral("platform-player-test-service"))));
    // The process's keep-awake is made on first use from the environment: the private bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());

    // These settings hold for the whole process and are put back at the end of the test. Headless
    // video, null audio and no hardware decoding let mpv play on a machine without a screen or
    // sound card.
    PlatformEngineSettings settings;
    settings.mpv.headless = true;
    settings.mpv.cacheDirectory = path(QStringLiteral("cache"));
    settings.mpv.extraOptions = {{"ao", "null"}, {"hwdec", "no"}, {"gpu-hwdec-interop", "no"}};
    setPlatformEngineSettings(settings);

    serve("/live/u/p/1.ts", MediaClips::mpegTs());
    std::unique_ptr<PlayerController> player = createPlatformPlayer();
    ChannelFields fields;
    fields.name = QStringLiteral("Canal");
    fields.url = server.url(QStringLiteral("/live/u/p/1.ts")).toString();
    std::vector<QCoro::Task<void>> tasks;
    // Waits until the complete list of recorded calls equals the expected one, so a missing call,
    // an extra one or a wrong order all fail after 15s.
    const auto heard = [&service](const QStringList& calls) {
        return spinUntil([&] { return service.calls == calls; }, 15s);
    };

    tasks.push_back(player->play(Channel::create(fields)));
    EXPECT_TRUE(heard({QStringLiteral("Inhibit")})) << service.calls.join(", ").toStdString();
    // Both conditions are awaited before the first toggle, so that it pauses a stream that is
    // really running.
    ASSERT_TRUE(spinUntil([&] { return player->phase() == PlayerPhase::playing && player->playing(); }, 15s));

    tasks.push_back(player->togglePause());
    // The number is the cookie the service handed out for the first Inhibit; the second one gets
    // 8, which the release after stop() has to return.
    EXPECT_TRUE(heard({QStringLiteral("Inhibit"), QStringLiteral("UnInhibit 7")})) << service.calls.join(", ").toStdString();
    tasks.push_back(player->togglePause());
    EXPECT_TRUE(heard({QStringLiteral("Inhibit"), QStringLiteral("UnInhibit 7"), QStringLiteral("Inhibit")}))
        << service.calls.join(", ").toStdString();
    // The service records the call before its reply has reached the player's side. Without this
    // wait, stop() could come while there is no cookie yet to release.
    ASSERT_TRUE(spinUntil([] { return DisplayKeepAwake::instance()->cookie().has_value(); }));
    tasks.push_back(player->stop());
    EXPECT_TRUE(heard({QStringLiteral("Inhibit"), QStringLiteral("UnInhibit 7"), QStringLiteral("Inhibit"),
                       QStringLiteral("UnInhibit 8")}))
        << service.calls.join(", ").toStdString();

    // The player goes first, while the settings, the bus and the service it used are still there.
    player->dispose();
    player.reset();
    setPlatformEngineSettings({});
    // The condition is never true, so this simply runs the event loop for 300ms and lets late
    // replies and deletions finish before the bus is torn down.
    spinUntil([] { return false; }, 300ms);
}
