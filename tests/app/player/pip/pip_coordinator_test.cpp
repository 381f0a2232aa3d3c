/*
 * Drives the coordinator over a platform that only logs its calls, with sessions that count their
 * resyncs. Sessions form a stack whose last entry is the top; update() passes a state on to the
 * platform, and detaching either hands over to the next session or resets everything. The tests
 * also cover entering the floating window, the armed flag being held back during a frame, a parked
 * session and the watched players. Tests compare the log before and after a step, since calls left
 * out matter as much as calls made.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/player/pip/pip_parked_session.h"
#include "pip_test_support.h"
#include "tests/support/scripted_engine.h"
#include "tests/support/fake_player_clock.h"
#include "tests/support/run_task.h"

using namespace std::chrono_literals;

namespace {

// The rectangle agrees with the aspect: read as left, top, right, bottom it is 1440 wide and 1080
// high, and 1440 / 1080 = 4 / 3.
PipState armedPipState()
{
    PipState state;
    state.armed = true;
    state.aspect = 4.0 / 3.0;
    state.rect = PipRect{240, 0, 1680, 1080};
    return state;
}

} // namespace

class PipCoordinatorTest : public ::testing::Test {
protected:
    // Declared before the coordinator, whose initializer takes it.
    std::shared_ptr<PipPlatformLog> log = std::make_shared<PipPlatformLog>();
    std::unique_ptr<PipCoordinator> pip = supportingPipCoordinator(log);
};

TEST_F(PipCoordinatorTest, AttachMovesAKnownSessionToTheTopWithoutDuplicating)
{
    RecordingPipSession preview(true);
    RecordingPipSession page;
    pip->attach(&preview);
    pip->attach(&page);
    // The list goes from preview, page to page, preview: the known entry is moved to the end, not
    // added a second time.
    pip->attach(&preview);
    EXPECT_EQ(pip->sessions(), (QList<PipSession*>{&page, &preview}));
    EXPECT_EQ(pip->top(), &preview);
}

TEST_F(PipCoordinatorTest, DetachingASessionBelowTheTopChangesNothingElse)
{
    RecordingPipSession preview(true);
    RecordingPipSession page;
    pip->attach(&preview);
    pip->attach(&page);
    pip->update(armedPipState(), true, QStringLiteral("pantalla completa"), QStringLiteral("armed"));
    // Remembered before the detach, so the later comparison measures that step alone and not the
    // update above.
    const int updates = int(log->updates.size());

    pip->detach(&preview);
    EXPECT_EQ(pip->sessions(), QList<PipSession*>{&page});
    EXPECT_EQ(page.resyncs, 0);
    EXPECT_EQ(log->updates.size(), updates);
    EXPECT_EQ(pip->state(), armedPipState());
    EXPECT_TRUE(pip->manual());
    EXPECT_TRUE(pip->armed());
    EXPECT_EQ(pip->reason(), QStringLiteral("armed"));

    // Not on the stack at all: nothing either.
    pip->detach(&preview);
    EXPECT_EQ(pip->sessions(), QList<PipSession*>{&page});
    EXPECT_EQ(log->updates.size(), updates);
}

TEST_F(PipCoordinatorTest, DetachingTheTopResyncsTheNextAndTheLastResetsEverything)
{
    RecordingPipSession preview(true);
    RecordingPipSession page;
    pip->attach(&preview);
    pip->attach(&page);
    pip->update(armedPipState(), true, QStringLiteral("pantalla completa"), QStringLiteral("armed"));
    pip->setActive(true);

    // The coordinator keeps the armed state here and leaves it to the next session to bring its
    // own in its resync; only the count is visible, as this session records the call.
    pip->detach(&page);
    EXPECT_EQ(preview.resyncs, 1);
    EXPECT_TRUE(pip->armed());
    EXPECT_EQ(log->exits, 0);

    // With no session left there is no one to resync, so the state returns to its default, the
    // platform is told of that default, and an active floating window is closed with one exit.
    pip->detach(&preview);
    EXPECT_TRUE(pip->sessions().isEmpty());
    EXPECT_FALSE(pip->manual());
    EXPECT_FALSE(pip->armed());
    EXPECT_FALSE(pip->active());
    EXPECT_EQ(pip->state(), PipState{});
    ASSERT_FALSE(log->updates.isEmpty());
    EXPECT_EQ(log->updates.last(), PipState{});
    EXPECT_EQ(log->exits, 1);

    // Not active: no exit.
    pip->attach(&preview);
    // The earlier detach already cleared the active flag, so emptying the stack again must not
    // send a second exit.
    pip->detach(&preview);
    EXPECT_EQ(log->exits, 1);
}

TEST_F(PipCoordinatorTest, UpdateCallsThePlatformOnlyForANewState)
{
    RecordingPipSession page;
    pip->attach(&page);
    QSignalSpy manualChanges(pip.get(), &PipCoordinator::manualChanged);
    pip->update(armedPipState(), true, QStringLiteral("a"), QStringLiteral("armed"));
    // An equal state with another session text: the text is stored, but the platform gets no
    // second call and manualChanged is not emitted again.
    pip->update(armedPipState(), true, QStringLiteral("b"), QStringLiteral("armed"));
    EXPECT_EQ(log->updates.size(), 1);
    EXPECT_EQ(manualChanges.size(), 1);
    EXPECT_EQ(pip->session(), QStringLiteral("b"));

    PipState paused = armedPipState();
    paused.playing = false;
    // With the reason left out, it falls back to a dash and does not keep the previous text.
    pip->update(paused, true, QStringLiteral("b"));
    EXPECT_EQ(log->updates.size(), 2);
    EXPECT_EQ(pip->reason(), QStringLiteral("-"));
}

// Two separate conditions are tested: enterFromBack() needs an armed state, enterNow() needs the
// manual flag. Each is tried with the other one off, and a refused call must not reach the
// platform, hence exactly two enters in the end.
TEST_F(PipCoordinatorTest, EnteringFollowsArmedAndManual)
{
    RecordingPipSession page;
    pip->attach(&page);
    EXPECT_FALSE(runTask(pip->enterFromBack()));
    EXPECT_FALSE(runTask(pip->enterNow()));
    EXPECT_EQ(log->enters, 0);

    PipState unarmed = armedPipState();
    unarmed.armed = false;
    pip->update(unarmed, true, QStringLiteral("pantalla completa"));
    EXPECT_FALSE(runTask(pip->enterFromBack()));
    EXPECT_TRUE(runTask(pip->enterNow()));
    pip->update(armedPipState(), false, QStringLiteral("pantalla completa"));
    EXPECT_TRUE(runTask(pip->enterFromBack()));
    EXPECT_EQ(log->enters, 2);

    const QVariantMap diagnostics = runTask(pip->diagnostics());
    EXPECT_EQ(diagnostics.value(QStringLiteral("permission")), QStringLiteral("granted"));
    EXPECT_EQ(diagnostics.value(QStringLiteral("dartSupported")), true);
    EXPECT_EQ(diagnostics.value(QStringLiteral("dartArmed")), true);
    // The platform contributes the permission entry; the other eight come from the coordinator.
    EXPECT_EQ(diagnostics.size(), 9);
}

TEST_F(PipCoordinatorTest, OverlayPlayerIsTheInlineTopSessionsWhileActive)
{
    // The factory may return null because nothing is played here; the player serves only as an
    // identity to compare.
    PlayerController player([](EngineKind) { return nullptr; });
    RecordingPipSession preview(true, &player);
    RecordingPipSession page(false, &player);
    pip->attach(&preview);
    EXPECT_EQ(pip->overlayPlayer(), nullptr);
    pip->setActive(true);
    EXPECT_EQ(pip->overlayPlayer(), &player);
    // The page is not inline, so with it on top there is no overlay player, although the
    // coordinator is still active and both sessions hold the same player.
    pip->attach(&page);
    EXPECT_EQ(pip->overlayPlayer(), nullptr);
}

TEST_F(PipCoordinatorTest, TheArmedFlagNeverChangesWhileAFrameIsProduced)
{
    bool inFrame = true;
    // The test decides through this probe whether a frame is being produced, which makes the
    // timing exact without a window.
    pip->setFrameProbe([&inFrame] { return inFrame; });
    RecordingPipSession page;
    pip->attach(&page);
    QSignalSpy armedChanges(pip.get(), &PipCoordinator::armedChanged);

    pip->update(armedPipState(), true, QStringLiteral("pantalla completa"));
    // The update arrives inside a frame, so the flag keeps its old value until the event loop runs
    // with the frame over. The signal is then emitted once.
    EXPECT_FALSE(pip->armed());
    inFrame = false;
    FakePlayerClock::settle();
    EXPECT_TRUE(pip->armed());
    EXPECT_EQ(armedChanges.size(), 1);

    // Armed off and on again inside one frame: after it, the state's value, and no flicker.
    inFrame = true;
    PipState unarmed = armedPipState();
    unarmed.armed = false;
    pip->update(unarmed, true, QStringLiteral("pantalla completa"));
    // The flag is set from the state as it stands after the frame, not from each update in turn,
    // so off followed by on leaves it unchanged and the signal count stays at 1.
    pip->update(armedPipState(), true, QStringLiteral("pantalla completa"));
    inFrame = false;
    FakePlayerClock::settle();
    EXPECT_TRUE(pip->armed());
    EXPECT_EQ(armedChanges.size(), 1);
}

TEST_F(PipCoordinatorTest, AParkedSessionIsDismissedWhenItsPlayerGoesIdle)
{
    auto engineLog = std::make_shared<ScriptedEngine::Log>();
    QPointer<ScriptedEngine> engine;
    PlayerControllerOptions options;
    options.clock = std::make_shared<FakePlayerClock>();
    PlayerController player(
        [&](EngineKind) {
            auto made = std::make_unique<ScriptedEngine>(engineLog);
            engine = made.get();
            return made;
        },
        options);
    ChannelFields fields;
    fields.name = QStringLiteral("Película");
    fields.url = QStringLiteral("http://panel.test/movie/u/p/1.mp4");
    std::vector<QCoro::Task<void>> tasks;
    // The player has to be really playing before it is parked, so that the later stop() is a
    // change to idle.
    tasks.push_back(player.play(Channel::create(fields)));
    FakePlayerClock::settle();
    ASSERT_TRUE(engine);
    PlaybackState playing;
    playing.playing = true;
    playing.position = 1s;
    engine->succeed(playing);
    FakePlayerClock::settle();
    ASSERT_EQ(player.phase(), PlayerPhase::playing);

    RecordingPipSession page(false, &player);
    // The page stays on the stack below the parked session, so it is the one to be resynced when
    // that session goes.
    pip->attach(&page);
    pip->park(&player, true);
    ASSERT_NE(pip->parked(), nullptr);
    EXPECT_EQ(pip->top(), pip->parked());
    EXPECT_EQ(pip->session(), QStringLiteral("ventana flotante sola"));
    EXPECT_FALSE(pip->state().armed);
    EXPECT_FALSE(pip->manual());
    // The QPointer turns null when the session is deleted, which tells a real deletion from merely
    // being taken off the stack.
    QPointer<PipParkedSession> parked = pip->parked();

    tasks.push_back(player.stop());
    FakePlayerClock::settle();
    EXPECT_EQ(pip->parked(), nullptr);
    EXPECT_FALSE(parked);
    EXPECT_EQ(pip->sessions(), QList<PipSession*>{&page});
    EXPECT_EQ(page.resyncs, 1);
    // Once by the session's disposal (the platform held it), once by the dismissal.
    EXPECT_EQ(log->closedParked, 2);
}

TEST_F(PipCoordinatorTest, WatchedControllersAreWeak)
{
    auto first = std::make_unique<PlayerController>([](EngineKind) { return nullptr; });
    PlayerController second([](EngineKind) { return nullptr; });
    pip->watchForBackgroundPause(first.get());
    // The player is deleted without being taken off the list first; the coordinator has to drop
    // the entry by itself and not keep a dangling pointer.
    first.reset();
    pip->watchForBackgroundPause(&second);
    EXPECT_EQ(pip->watched(), QList<PlayerController*>{&second});
}
