// Scopes and the overlay host in offscreen windows, with the program's coordinator (no
// picture-in-picture) and with a coordinator over a platform that supports it.
#include <QQmlContext>
#include <gtest/gtest.h>

#include "app/l10n/app_l10n_context.h"
#include "app/player/pip/pip_steps.h"
#include "app/player/player_preferences.h"
#include "pip_test_support.h"
#include "tests/support/scripted_engine.h"
#include "tests/support/fake_player_clock.h"
#include "tests/support/qml_window.h"

using namespace std::chrono_literals;

namespace {

// Two scopes, the preview below the page, inside the overlay host.
const QByteArray pipScopesQml = R"(
    Window {
        width: 640
        height: 400
        property bool pageShown: false
        PipOverlayHost {
            anchors.fill: parent
            coordinator: testPip
            Rectangle { objectName: "app-content"; anchors.fill: parent }
            PipScope {
                objectName: "preview-scope"
                anchors.fill: parent
                coordinator: testPip
                player: testPlayer
                inline: true
            }
            Loader {
                anchors.fill: parent
                active: pageShown
                sourceComponent: PipScope {
                    id: page
                    objectName: "page-scope"
                    coordinator: testPip
                    player: testPlayer
                    steps: testSteps
                }
            }
        }
    })";

} // namespace

// Puts a player on a scripted engine beneath the two QML scopes. Preferences and steps are
// declared before the player and are handed out as plain pointers; the windows are locals of the
// tests, so they are gone before any of these members.
class PipScopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlayerControllerOptions options;
        options.clock = clock;
        options.preferences = &preferences;
        player = std::make_unique<PlayerController>(
            [this](EngineKind) {
                auto made = std::make_unique<ScriptedEngine>(engineLog);
                // The controller owns the engine; the QPointer lets a test script it and turns
                // null when it is deleted.
                engine = made.get();
                return made;
            },
            options);
    }

    // The window loads its QML with these context properties in place, since the scopes bind to
    // testPip, testPlayer and testSteps as they are created. The coordinator is a parameter so
    // that one scene serves both the program's own and one with platform support.
    std::unique_ptr<QmlWindow> open(PipCoordinator* coordinator)
    {
        return std::make_unique<QmlWindow>(pipScopesQml, [this, coordinator](QQmlEngine& qml) {
            // Parented to the QML engine, which deletes it.
            new AppL10nContext(qml, &qml);
            qml.rootContext()->setContextProperty(QStringLiteral("testPip"), coordinator);
            qml.rootContext()->setContextProperty(QStringLiteral("testPlayer"), player.get());
            qml.rootContext()->setContextProperty(QStringLiteral("testSteps"), &steps);
        });
    }

    // Takes the player from idle to playing: play() makes the scripted engine, and succeed() then
    // reports a running position. A failed ASSERT returns from this helper only, not from the test
    // that called it.
    void startPlaying()
    {
        ChannelFields fields;
        fields.name = QStringLiteral("Película");
        fields.url = QStringLiteral("http://panel.test/movie/u/p/1.mp4");
        tasks.push_back(player->play(Channel::create(fields)));
        FakePlayerClock::settle();
        ASSERT_TRUE(engine);
        PlaybackState playing;
        playing.playing = true;
        playing.position = 1s;
        engine->succeed(playing);
        FakePlayerClock::settle();
        ASSERT_EQ(player->phase(), PlayerPhase::playing);
    }

    std::shared_ptr<FakePlayerClock> clock = std::make_shared<FakePlayerClock>();
    PlayerPreferences preferences;
    // No channel steps, never blocked.
    PipSteps steps;
    std::shared_ptr<ScriptedEngine::Log> engineLog = std::make_shared<ScriptedEngine::Log>();
    QPointer<ScriptedEngine> engine;
    std::unique_ptr<PlayerController> player;
    std::vector<QCoro::Task<void>> tasks;
};

TEST_F(PipScopeTest, WithoutPictureInPictureNothingEverMoves)
{
    // This is the one instance of the process, so the test must leave it empty: the checks after
    // the block rely on the window having been destroyed with its scopes.
    PipCoordinator* pip = PipCoordinator::instance();
    {
        std::unique_ptr<QmlWindow> view = open(pip);
        ASSERT_NE(view->window(), nullptr);
        view->window()->setProperty("pageShown", true);
        view->settle();
        EXPECT_EQ(pip->sessions().size(), 2);
        startPlaying();
        // Unloading the page removes its session while the player is running, the moment at which
        // a supported platform would see a handover. Here only the number of sessions changes.
        view->window()->setProperty("pageShown", false);
        view->settle();
        EXPECT_EQ(pip->sessions().size(), 1);
        EXPECT_TRUE(view->item(QStringLiteral("app-content"))->isVisible());
        EXPECT_EQ(view->item(QStringLiteral("pip-video-surface")), nullptr);
    }
    EXPECT_TRUE(pip->sessions().isEmpty());
    EXPECT_FALSE(pip->supported());
    EXPECT_FALSE(pip->active());
    EXPECT_EQ(pip->state(), PipState{});
    EXPECT_EQ(pip->reason(), QStringLiteral("-"));
    EXPECT_EQ(pip->session(), QStringLiteral("-"));
    EXPECT_FALSE(pip->manual());
    EXPECT_FALSE(pip->armed());
    EXPECT_FALSE(runTask(pip->enterFromBack()));
    EXPECT_FALSE(runTask(pip->enterNow()));
    EXPECT_EQ(pip->overlayPlayer(), nullptr);

    const QVariantMap diagnostics = runTask(pip->diagnostics());
    // The whole map is compared, so an additional key would fail too; there is no permission
    // entry, as the platform adds none here. The aspect of 16/9 and the playing flag being true
    // are the defaults of an untouched state.
    const QVariantMap expected = {
        {QStringLiteral("dartSupported"), false}, {QStringLiteral("dartActive"), false},
        {QStringLiteral("dartArmed"), false},     {QStringLiteral("dartReason"), QStringLiteral("-")},
        {QStringLiteral("dartSession"), QStringLiteral("-")}, {QStringLiteral("dartManual"), false},
        {QStringLiteral("dartAspect"), 16.0 / 9.0}, {QStringLiteral("dartPlaying"), true},
    };
    EXPECT_EQ(diagnostics, expected);
}

TEST_F(PipScopeTest, TheFrontScopeArmsFollowsThePlayerAndHandsOverOnLeaving)
{
    auto log = std::make_shared<PipPlatformLog>();
    std::unique_ptr<PipCoordinator> pip = supportingPipCoordinator(log);
    std::unique_ptr<QmlWindow> view = open(pip.get());
    ASSERT_NE(view->window(), nullptr);
    view->settle();
    // Nothing has been played, so there is no engine to name and the text shows a question mark in
    // its place.
    EXPECT_EQ(pip->session(), QStringLiteral("vista previa, motor ?, fase idle"));
    view->window()->setProperty("pageShown", true);
    view->settle();
    // The page is now on top and speaks for the coordinator, but an idle player does not arm it.
    EXPECT_EQ(pip->reason(), QStringLiteral("en pausa o sin reproducir"));
    EXPECT_EQ(pip->session(), QStringLiteral("pantalla completa, motor ?, fase idle"));

    startPlaying();
    // The armed flag may be held back until a frame is over, so the event loop runs once more
    // before it is read.
    FakePlayerClock::settle();
    EXPECT_EQ(pip->reason(), QStringLiteral("armed"));
    EXPECT_TRUE(pip->armed());
    EXPECT_TRUE(pip->manual());
    EXPECT_EQ(pip->session(), QStringLiteral("pantalla completa, motor mpv, fase playing"));
    ASSERT_TRUE(pip->state().rect.has_value());
    // 640×400 logical pixels, 16/9 centred.
    const double ratio = view->window()->devicePixelRatio();
    // The rectangle is in device pixels, hence the ratio. At a ratio of 1 the picture is 640 * 9 /
    // 16 = 360 high, which leaves (400 - 360) / 2 = 20 above it; at a ratio of 2 the top is 40.
    EXPECT_DOUBLE_EQ(pip->state().rect->top, (400 * ratio - 640 * ratio * 9 / 16) / 2);
    EXPECT_EQ(pip->state().labels.play, QStringLiteral("Play"));
    EXPECT_EQ(pip->state().labels.next, QStringLiteral("Next channel"));
    // The steps object offers no channels, so the floating window gets no step buttons even though
    // their labels are filled in.
    EXPECT_FALSE(pip->state().canStep);

    // The user's pause, then the setting.
    tasks.push_back(player->togglePause());
    FakePlayerClock::settle();
    EXPECT_EQ(pip->reason(), QStringLiteral("en pausa o sin reproducir"));
    EXPECT_FALSE(pip->armed());
    EXPECT_TRUE(pip->manual());
    tasks.push_back(preferences.setPipEnabled(false));
    FakePlayerClock::settle();
    EXPECT_EQ(pip->reason(), QStringLiteral("ajuste apagado"));
    EXPECT_FALSE(pip->manual());

    // The page goes: the preview is on top again and resyncs.
    tasks.push_back(preferences.setPipEnabled(true));
    // Setting and playback are both restored before the page goes, so that the preview takes over
    // from an armed state and has to stay armed.
    tasks.push_back(player->togglePause());
    FakePlayerClock::settle();
    EXPECT_TRUE(pip->armed());
    view->window()->setProperty("pageShown", false);
    view->settle();
    EXPECT_EQ(pip->sessions().size(), 1);
    EXPECT_EQ(pip->session(), QStringLiteral("vista previa, motor mpv, fase playing"));
    EXPECT_TRUE(pip->armed());

    // Destroying the window destroys the remaining scope, which detaches itself; as the last
    // session it resets the state.
    view.reset();
    EXPECT_TRUE(pip->sessions().isEmpty());
    EXPECT_EQ(pip->state(), PipState{});
    // Closing the window may fall inside its last frame: the flag follows right after it.
    FakePlayerClock::settle();
    EXPECT_FALSE(pip->armed());
}

TEST_F(PipScopeTest, TheOverlayHostShowsTheVideoSurfaceWhileTheInlineScopeIsActive)
{
    auto log = std::make_shared<PipPlatformLog>();
    std::unique_ptr<PipCoordinator> pip = supportingPipCoordinator(log);
    std::unique_ptr<QmlWindow> view = open(pip.get());
    ASSERT_NE(view->window(), nullptr);
    view->settle();
    // Only the preview is loaded in this test, so the inline scope is on top and its player is the
    // one the overlay shows.
    startPlaying();

    pip->setActive(true);
    view->settle();
    QQuickItem* surface = view->item(QStringLiteral("pip-video-surface"));
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->isVisible());
    // The surface takes the full window width, and the normal content is hidden and not merely
    // covered.
    EXPECT_EQ(surface->width(), 640);
    EXPECT_FALSE(view->item(QStringLiteral("app-content"))->isVisible());
    EXPECT_FALSE(view->item(QStringLiteral("pip-spinner"))->isVisible());

    pip->setActive(false);
    view->settle();
    EXPECT_TRUE(spinUntil([&] {
        // The surface is removed through a deferred deletion, which a nested event loop may not
        // carry out by itself; sending those events here lets the wait see it disappear.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return view->item(QStringLiteral("pip-video-surface")) == nullptr;
    }));
    EXPECT_TRUE(view->item(QStringLiteral("app-content"))->isVisible());
}
