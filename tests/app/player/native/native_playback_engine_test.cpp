// The platform engine's start and end rules on scripted player values and fake time.
#include <QPointer>
#include <gtest/gtest.h>

#include "app/l10n/app_localizations_lookup.h"
#include "app/player/native_playback_engine.h"
#include "core/player/playback_exception.h"
#include "scripted_native_player.h"
#include "tests/support/fake_player_clock.h"
#include "tests/support/run_task.h"

using namespace std::chrono_literals;

namespace {

// The duration is fixed at 5s, and the error text and the completed flag keep their defaults; a
// test that needs those sets them on the returned value.
NativePlayerValue nativeValue(std::chrono::milliseconds position, bool playing, QSize size = {1280, 720},
                              bool buffering = false)
{
    NativePlayerValue value;
    value.position = position;
    value.duration = 5s;
    value.isPlaying = playing;
    value.isBuffering = buffering;
    value.size = size;
    return value;
}

// Wraps an opening so the test can look at its outcome while time is moved by hand.
struct NativeOpening {
    // Set on success and on a PlaybackException alike, so done with an empty failure means the
    // opening succeeded, and done being false means it still waits.
    bool done = false;
    std::optional<QString> failure;
};

// A coroutine keeps its by-value parameters in its frame, so the request and the shared outcome
// live as long as the opening does. The engine is a plain pointer and has to outlive it. Another
// exception type would leave done false and stay in the task.
QCoro::Task<void> nativeOpenInto(NativePlaybackEngine* engine, StreamRequest request,
                                 std::shared_ptr<NativeOpening> outcome)
{
    try {
        QCoro::Task<void> opening = engine->open(std::move(request));
        co_await std::move(opening);
    } catch (const PlaybackException& failure) {
        outcome->failure = failure.message();
    }
    outcome->done = true;
}

} // namespace

// Runs a real engine over a scripted player and a clock moved by hand, so limits of many seconds
// are tested at once. Members are destroyed in reverse order: the task handles go first, then the
// engine, then the log and the clock it uses.
class NativePlaybackEngineTest : public ::testing::Test {
protected:
    // Some tests call this again by hand to get a fresh engine. The clock and the log are kept, so
    // the log's counts add up over both engines, and the old engine is destroyed by the
    // assignment; its opening should be finished by then.
    void SetUp() override
    {
        NativeEngineSettings settings;
        settings.clock = clock;
        settings.makePlayer = [this](QUrl url, bool hls, QMap<QString, QString>) -> std::unique_ptr<NativeVideoPlayer> {
            auto made = std::make_unique<ScriptedNativePlayer>(log, url, hls);
            // The engine owns the player; the test keeps a QPointer, which turns null when the
            // engine deletes it. After a second opening it points to the newest player.
            player = made.get();
            return made;
        };
        engine = std::make_unique<NativePlaybackEngine>(settings);
    }

    std::shared_ptr<NativeOpening> startOpening(const QString& url = QStringLiteral("http://panel.test/movie/u/p/1.mp4"),
                                                std::chrono::milliseconds startAt = 0ms)
    {
        auto outcome = std::make_shared<NativeOpening>();
        StreamRequest request;
        request.url = url;
        request.startAt = startAt;
        // Keeping the task lets the opening stay suspended while the test moves the clock; the
        // test learns of its end from the shared outcome, not from the task.
        tasks.push_back(nativeOpenInto(engine.get(), request, outcome));
        FakePlayerClock::settle();
        return outcome;
    }

    // Initialized, then the value the player shows at its play call.
    std::shared_ptr<NativeOpening> openWith(const NativePlayerValue& value)
    {
        auto outcome = startOpening();
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(player);
        // The value is set before the initialization completes, so the engine wakes up to this
        // value and not to a default one.
        player->report(value);
        player->initialized();
        FakePlayerClock::settle();
        return outcome;
    }

    std::shared_ptr<FakePlayerClock> clock = std::make_shared<FakePlayerClock>();
    std::shared_ptr<ScriptedNativePlayer::Log> log = std::make_shared<ScriptedNativePlayer::Log>();
    QPointer<ScriptedNativePlayer> player;
    std::unique_ptr<NativePlaybackEngine> engine;
    std::vector<QCoro::Task<void>> tasks;
};

TEST_F(NativePlaybackEngineTest, APositionPast300MsStartsAtOnce)
{
    // The clock is not moved here, so only the position can start playback: 301ms is the first
    // whole millisecond past the limit of 300ms.
    auto opening = openWith(nativeValue(301ms, true));
    EXPECT_TRUE(opening->done);
    EXPECT_FALSE(opening->failure);
    EXPECT_EQ(engine->status(), EngineStatus::playing);
    EXPECT_EQ(log->plays, 1);
    EXPECT_EQ(log->hlsHints, QList<bool>{false});
}

// The position stays at 0ms, which leaves the steady picture as the only way to start. A first
// stretch of 1900ms is broken by buffering; the second has to reach two seconds by itself, and
// does so at 1900ms + 200ms = 2100ms.
TEST_F(NativePlaybackEngineTest, ASteadyPictureForTwoSecondsStarts)
{
    auto opening = openWith(nativeValue(0ms, true));
    clock->advance(1900ms);
    EXPECT_FALSE(opening->done);
    // Buffering resets the steady mark.
    player->report(nativeValue(0ms, true, {1280, 720}, true));
    clock->advance(200ms);
    player->report(nativeValue(0ms, true));
    clock->advance(1900ms);
    // By now 1900 + 200 + 1900 = 4000ms have passed since the opening, so a mark that buffering
    // had not reset would have started playback already.
    EXPECT_FALSE(opening->done);
    clock->advance(200ms);
    EXPECT_TRUE(opening->done);
    EXPECT_FALSE(opening->failure);
    EXPECT_EQ(engine->status(), EngineStatus::playing);
}

TEST_F(NativePlaybackEngineTest, StartFailuresAndTheirTexts)
{
    // The first line of an error description.
    NativePlayerValue broken = nativeValue(0ms, false);
    broken.errorDescription = QStringLiteral("Formato no admitido\nhttp://x.test/a detalle");
    // The initialization itself succeeds here; the error text in the player's value is what fails
    // the opening. Only the part before the line break reaches the exception, so the address on
    // the second line is dropped.
    auto opening = openWith(broken);
    EXPECT_TRUE(opening->done);
    EXPECT_EQ(opening->failure, QStringLiteral("Formato no admitido"));
}

TEST_F(NativePlaybackEngineTest, InitializationAndStartTimeOuts)
{
    // Taken from the localized texts and not written out, so the test holds in whichever language
    // is current.
    const QString timeoutText = currentL10n().playerStartTimeout();
    auto initStuck = startOpening();
    // The limit is 20s: at 19900ms the opening still waits, and at 20100ms it has failed.
    clock->advance(19900ms);
    EXPECT_FALSE(initStuck->done);
    clock->advance(200ms);
    ASSERT_TRUE(initStuck->done);
    EXPECT_EQ(initStuck->failure, timeoutText);

    SetUp();
    // A size of 0x0 means there is no picture, so two seconds of isPlaying do not count as a
    // steady start, and at position 0ms the opening runs into its limit as well.
    auto neverPlays = openWith(nativeValue(0ms, true, {0, 0}));
    clock->advance(20100ms);
    ASSERT_TRUE(neverPlays->done);
    EXPECT_EQ(neverPlays->failure, timeoutText);

    SetUp();
    auto failedInit = startOpening();
    // The scripted player throws a plain std::runtime_error with both lines; the engine has to
    // turn it into a PlaybackException that keeps the first.
    player->initialized(QStringLiteral("No hay reproductor\nmás"));
    FakePlayerClock::settle();
    EXPECT_EQ(failedInit->failure, QStringLiteral("No hay reproductor"));
}

TEST_F(NativePlaybackEngineTest, DisposalCutsAnOpeningShort)
{
    auto waiting = startOpening(QStringLiteral("http://panel.test/live/u/p/1.m3u8"));
    EXPECT_EQ(log->hlsHints, QList<bool>{true});
    // The opening is still waiting for the initialization. Disposing the player fails that wait
    // with a text of its own, yet the opening must report the cancellation and not that text.
    runTask(engine->dispose());
    FakePlayerClock::settle();
    ASSERT_TRUE(waiting->done);
    EXPECT_EQ(waiting->failure, QStringLiteral("Reproducción cancelada."));
    EXPECT_EQ(log->disposed, 1);

    SetUp();
    auto starting = openWith(nativeValue(0ms, true));
    runTask(engine->dispose());
    // Initialization is done and the engine is waiting for a steady picture. 200ms is far below
    // both the two seconds for a start and the 20s limit, so only the disposal can have ended the
    // opening.
    clock->advance(200ms);
    ASSERT_TRUE(starting->done);
    EXPECT_EQ(starting->failure, QStringLiteral("Reproducción cancelada."));
}

TEST_F(NativePlaybackEngineTest, AfterTheStartValuesDecideTheStatus)
{
    auto opening = openWith(nativeValue(400ms, true));
    ASSERT_TRUE(opening->done);
    int playbackSignals = 0;
    // Connected after the opening, so the count at the end covers the five reports below and
    // nothing from the start.
    QObject::connect(engine.get(), &PlaybackEngine::playbackChanged, [&] { ++playbackSignals; });

    player->report(nativeValue(1s, true, {1280, 720}, true));
    EXPECT_EQ(engine->status(), EngineStatus::buffering);
    EXPECT_EQ(engine->playback().position, 1s);
    EXPECT_FALSE(engine->playback().bufferedAhead.has_value());

    // Completed while still playing is not an end.
    NativePlayerValue last = nativeValue(5s, true);
    last.isCompleted = true;
    player->report(last);
    EXPECT_EQ(engine->status(), EngineStatus::playing);

    // The same value with isPlaying switched off: completion counts as the end once the player has
    // also stopped.
    last.isPlaying = false;
    player->report(last);
    EXPECT_EQ(engine->status(), EngineStatus::ended);
    // An end also fills error(), with a summary of the last value; the dash stands where the
    // buffered amount is unknown.
    EXPECT_EQ(engine->error(), QStringLiteral("pos 5000 ms, dur 5000 ms, búfer - ms, video 1280x720, reproduciendo false"));

    NativePlayerValue failing = nativeValue(5s, false);
    failing.errorDescription = QStringLiteral("Red caída\nmás");
    player->report(failing);
    EXPECT_EQ(engine->status(), EngineStatus::failed);
    EXPECT_EQ(engine->error(), QStringLiteral("Red caída"));

    // No status is final.
    player->report(nativeValue(5s, true));
    EXPECT_EQ(engine->status(), EngineStatus::playing);
    EXPECT_EQ(playbackSignals, 5);
}

TEST_F(NativePlaybackEngineTest, OperationsWithoutEffectAndClampedVolume)
{
    auto opening = openWith(nativeValue(400ms, true));
    ASSERT_TRUE(opening->done);
    runTask(engine->selectSubtitle(QStringLiteral("1")));
    runTask(engine->applyBuffer(BufferPlan{}));
    EXPECT_FALSE(engine->videoAspectRatio().has_value());
    EXPECT_FALSE(engine->tracks().subtitlesSupported);
    // Volumes are limited to the range 0 to 1 before they reach the player: 1.7 becomes 1.0 and -1
    // becomes 0.0. Comparing the whole list also shows that the opening sent no volume of its own.
    runTask(engine->setVolume(1.7));
    runTask(engine->setVolume(-1));
    EXPECT_EQ(log->volumes, (QList<double>{1.0, 0.0}));
    EXPECT_FALSE(engine->view().isEmpty());
    runTask(engine->dispose());
    EXPECT_TRUE(engine->view().isEmpty());
}

namespace {

// A relay whose closing never ends.
class NativeStuckRelay : public LiveHlsProxy {
public:
    explicit NativeStuckRelay(int& closes) : closes_(closes) {}
    QCoro::Task<void> close() override
    {
        // Counted before the wait, because nothing after it would run.
        ++closes_;
        // No one completes this result, so whoever awaits close() waits for good.
        auto never = AsyncResult<bool>::make();
        auto waiting = never->wait();
        co_await waiting;
    }

private:
    int& closes_;
};

} // namespace

TEST_F(NativePlaybackEngineTest, DisposalClosesTheRelayWithoutWaiting)
{
    int closes = 0;
    engine->setProxy(std::make_unique<NativeStuckRelay>(closes));
    // The 2s bound is the point of the test: a disposal that awaited close() would not end within
    // it.
    runTask(engine->dispose(), 2s);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(engine->hasProxy());
    // The first disposal gave up the relay, so the second finds none and the count stays at 1.
    runTask(engine->dispose(), 2s);
    EXPECT_EQ(closes, 1);
}
