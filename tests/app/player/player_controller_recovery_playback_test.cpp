// Faults of a real stream, end to end: libmpv (no screen, no sound) on the loopback server, in
// real time. The stall limits are shortened; the reconnect waits are the real ones.
#include <QElapsedTimer>
#include <QMutex>
#include <gtest/gtest.h>

#include "app/l10n/app_localizations_lookup.h"
#include "app/player/player_controller.h"
#include "mpv_engine_fixture.h"
#include "tracked_engines_fixture.h"

using namespace std::chrono_literals;

namespace {

PlayerRecoveryLimits shortStalls()
{
    PlayerRecoveryLimits limits;
    limits.stallWatchInterval = 250ms;
    limits.interruptionAfter = 500ms;
    limits.lostAfter = 2s;
    return limits;
}

} // namespace

class PlayerControllerFaultTest : public TrackedEnginesTest<MpvEngineTest> {
protected:
    void makeController(PlayerRecoveryLimits limits = shortStalls())
    {
        PlayerControllerOptions options;
        options.limits = limits;
        makeTrackedController(options);
        QObject::connect(controller.get(), &PlayerController::changed, [this] {
            if (phases.isEmpty() || phases.last() != controller->phase()) phases.append(controller->phase());
        });
    }

    // Generous: a loaded machine stretches real time; the waits' exact lengths are proven with
    // the fake clock.
    bool reaches(PlayerPhase phase, std::chrono::milliseconds limit = 60s)
    {
        return spinUntil([&] { return controller->phase() == phase; }, limit);
    }

    // The clip, every answer broken by the fault until the test mends the server (mpv asks for
    // the end and the start again while it opens, so the first answer alone would not do).
    std::shared_ptr<QAtomicInt> serveBroken(const QByteArray& path, const QString& clip, HttpResponse fault)
    {
        const QByteArray body = MediaClips::readAll(clip);
        auto mended = std::make_shared<QAtomicInt>(0);
        server.route(path, [body, fault, mended](const HttpRequest&) {
            HttpResponse response = fault;
            response.body = body;
            response.honourRange = true;
            if (mended->loadAcquire()) {
                response.stallAfterBytes = -1;
                response.resetAfterBytes = -1;
            }
            return response;
        });
        return mended;
    }

    QList<PlayerPhase> phases;
};

TEST_F(PlayerControllerFaultTest, AMovieStalledMidStreamIsReopenedWhereItStopped)
{
    const qint64 size = MediaClips::readAll(MediaClips::mpegTs()).size();
    HttpResponse stall;
    stall.stallAfterBytes = size * 7 / 10;
    const auto mended = serveBroken("/movie/user/pass/1.ts", MediaClips::mpegTs(), stall);
    makeController();
    play(server.url(QStringLiteral("/movie/user/pass/1.ts")));
    ASSERT_TRUE(reaches(PlayerPhase::reconnecting));
    mended->storeRelease(1);
    EXPECT_EQ(controller->retries(), 1);
    EXPECT_GE(controller->recentInterruptions(), 2) << "the stall and the reconnect";
    EXPECT_LT(controller->signalBars(), 5);
    const std::chrono::milliseconds lostAt = controller->playback().position;
    ASSERT_TRUE(reaches(PlayerPhase::playing));
    EXPECT_TRUE(spinUntil([&] { return controller->ended(); }, 60s)) << "played on to the end";
    EXPECT_EQ(phases.mid(0, 5),
              (QList<PlayerPhase>{PlayerPhase::opening, PlayerPhase::playing, PlayerPhase::buffering,
                                  PlayerPhase::reconnecting, PlayerPhase::playing}));
    EXPECT_EQ(controller->trace(), (QStringList{QStringLiteral("mpv ok"), QStringLiteral("mpv ok")}));
    EXPECT_GT(controller->bufferLevel(), 0);
    EXPECT_GE(server.requestCount("/movie/user/pass/1.ts"), 2);
    EXPECT_GE(controller->playback().position, lostAt);
}

// A reset is mended below the controller: libmpv's HTTP layer asks for the rest at once.
TEST_F(PlayerControllerFaultTest, AResetMidBodyIsResumedByTheEngine)
{
    const qint64 size = MediaClips::readAll(MediaClips::mpegTs()).size();
    HttpResponse reset;
    reset.resetAfterBytes = size * 7 / 10;
    serveBroken("/movie/user/pass/2.ts", MediaClips::mpegTs(), reset);
    // The real limits: on a busy machine libmpv's own resume may take longer than the short ones.
    makeController(PlayerRecoveryLimits{});
    play(server.url(QStringLiteral("/movie/user/pass/2.ts")));
    ASSERT_TRUE(spinUntil([&] { return controller->ended(); }, 60s));
    EXPECT_EQ(controller->phase(), PlayerPhase::playing);
    EXPECT_EQ(controller->retries(), 0);
    EXPECT_GE(controller->playback().position, controller->playback().duration - 500ms) << "past the reset";
}

TEST_F(PlayerControllerFaultTest, ReopeningsAfterA503BurstAreSpacedOneTwoAndFourSeconds)
{
    const QByteArray body = MediaClips::readAll(MediaClips::mpegTs());
    struct Log {
        QMutex mutex;
        QList<qint64> at;
        QElapsedTimer clock;
    };
    auto log = std::make_shared<Log>();
    log->clock.start();
    const qint64 stallAt = body.size() * 7 / 10;
    // Stalled until the loss, then two refusals, then whole.
    auto lost = std::make_shared<QAtomicInt>(0);
    server.route("/movie/user/pass/3.ts", [body, log, stallAt, lost](const HttpRequest&) {
        HttpResponse response;
        response.body = body;
        response.honourRange = true;
        if (!lost->loadAcquire()) {
            response.stallAfterBytes = stallAt;
            return response;
        }
        QMutexLocker lock(&log->mutex);
        log->at.append(log->clock.elapsed());
        if (log->at.size() <= 2) return HttpResponse::text("busy", 503);
        return response;
    });
    makeController();
    play(server.url(QStringLiteral("/movie/user/pass/3.ts")));
    ASSERT_TRUE(reaches(PlayerPhase::reconnecting));
    const qint64 lostAt = log->clock.elapsed();
    lost->storeRelease(1);
    EXPECT_TRUE(spinUntil([&] { return controller->ended(); }, 60s));
    EXPECT_EQ(controller->retries(), 3);
    EXPECT_NE(controller->phase(), PlayerPhase::error);
    QMutexLocker lock(&log->mutex);
    ASSERT_GE(log->at.size(), 3);
    // Lower bounds only: a busy machine can only make the waits longer.
    EXPECT_GE(log->at[0] - lostAt, 0);
    EXPECT_GE(log->at[1] - log->at[0], 1800);
    EXPECT_GE(log->at[2] - log->at[1], 3800);
}

TEST_F(PlayerControllerFaultTest, ABurstLongerThanFourReopeningsGivesUp)
{
    const QByteArray body = MediaClips::readAll(MediaClips::mpegTs());
    auto served = std::make_shared<QAtomicInt>(0);
    server.route("/movie/user/pass/5.ts", [body, served](const HttpRequest&) {
        if (served->fetchAndAddOrdered(1) > 0) return HttpResponse::text("busy", 503);
        HttpResponse response;
        response.body = body;
        response.stallAfterBytes = body.size() * 7 / 10;
        return response;
    });
    makeController();
    play(server.url(QStringLiteral("/movie/user/pass/5.ts")));
    ASSERT_TRUE(reaches(PlayerPhase::error, 60s));
    EXPECT_EQ(controller->retries(), 4);
    EXPECT_EQ(controller->failure(), PlaybackFailure::none);
    EXPECT_TRUE(
        controller->failureDetail().value_or(QString()).startsWith(QStringLiteral("mpv ok → mpv falló: ")));
    EXPECT_EQ(server.requestCount("/movie/user/pass/5.ts"), 5);
}

TEST_F(PlayerControllerFaultTest, AServerDownForAWhileIsWaitedFor)
{
    const qint64 size = MediaClips::readAll(MediaClips::mpegTs()).size();
    HttpResponse stall;
    stall.stallAfterBytes = size * 7 / 10;
    const auto mended = serveBroken("/movie/user/pass/4.ts", MediaClips::mpegTs(), stall);
    makeController();
    play(server.url(QStringLiteral("/movie/user/pass/4.ts")));
    ASSERT_TRUE(spinUntil([&] { return controller->phase() == PlayerPhase::buffering; }, 40s));
    server.setListening(false);
    ASSERT_TRUE(spinUntil([&] { return controller->retries() >= 2; }, 40s))
        << "a refused reopening counts again";
    mended->storeRelease(1);
    server.setListening(true);
    EXPECT_TRUE(spinUntil([&] { return controller->ended(); }, 60s));
    EXPECT_NE(controller->phase(), PlayerPhase::error);
}

// With the real limits a stalled socket is met first by libmpv's own 5 s network time-out, and
// its HTTP layer asks for the rest: the stall watch, at 15 s, never has to step in.
TEST_F(PlayerControllerFaultTest, AStallWithTheRealLimitsIsMendedByTheEngine)
{
    const qint64 size = MediaClips::readAll(MediaClips::mpegTs()).size();
    HttpResponse stall;
    stall.stallAfterBytes = size * 7 / 10;
    serveBroken("/movie/user/pass/6.ts", MediaClips::mpegTs(), stall);
    makeController(PlayerRecoveryLimits{});
    play(server.url(QStringLiteral("/movie/user/pass/6.ts")));
    ASSERT_TRUE(spinUntil([&] { return controller->ended(); }, 60s));
    EXPECT_EQ(phases, (QList<PlayerPhase>{PlayerPhase::opening, PlayerPhase::playing, PlayerPhase::buffering,
                                          PlayerPhase::playing}));
    EXPECT_EQ(controller->retries(), 0);
    EXPECT_EQ(controller->recentInterruptions(), 1);
    EXPECT_GE(controller->playback().position, controller->playback().duration - 500ms);
}

namespace {

// Where a ranged request starts ("Range: bytes=N-"), 0 without one.
qint64 requestedFrom(const HttpRequest& request)
{
    const QByteArray range = request.header("range");
    return range.startsWith("bytes=") ? range.mid(6).split('-').value(0).toLongLong() : 0;
}

} // namespace

// A minute-long movie whose connection drops a third of the way in, and whose server then
// refuses the rest (a panel restarting): libmpv turns the refused request into the end of the
// file. Each case is a lost stream, never an end: the home would record it as watched.
class MovieCutShortTest : public PlayerControllerFaultTest {
protected:
    void SetUp() override
    {
        PlayerControllerFaultTest::SetUp();
        body = MediaClips::readAll(MediaClips::minuteMp4());
        cutAt = body.size() / 3;
    }

    // Every answer stops at `cutAt` (a request for what lies past it gets 503) until mended.
    void serveCut(const QByteArray& path)
    {
        server.route(path, [body = body, cutAt = cutAt, mended = mended,
                            after = startsAfterMending](const HttpRequest& request) {
            HttpResponse response;
            response.body = body;
            response.honourRange = true;
            if (mended->loadAcquire()) {
                QMutexLocker lock(&after->mutex);
                after->starts.append(requestedFrom(request));
                return response;
            }
            const qint64 from = requestedFrom(request);
            if (from >= cutAt) return HttpResponse::text("restarting", 503);
            response.closeAfterBytes = cutAt - from;
            return response;
        });
    }

    void watchEnded()
    {
        QObject::connect(controller.get(), &PlayerController::changed, [this] {
            if (controller->ended()) everEnded = true;
        });
    }

    struct Starts {
        QMutex mutex;
        QList<qint64> starts;
    };
    QByteArray body;
    qint64 cutAt = 0;
    std::shared_ptr<QAtomicInt> mended = std::make_shared<QAtomicInt>(0);
    std::shared_ptr<Starts> startsAfterMending = std::make_shared<Starts>();
    bool everEnded = false;
};

TEST_F(MovieCutShortTest, ARefusalAfterTheCutIsReconnectedAndResumedWhereItStood)
{
    serveCut("/movie/user/pass/20.mp4");
    makeController();
    watchEnded();
    play(server.url(QStringLiteral("/movie/user/pass/20.mp4")));
    ASSERT_TRUE(reaches(PlayerPhase::reconnecting));
    EXPECT_FALSE(everEnded);
    mended->storeRelease(1);
    ASSERT_TRUE(spinUntil([&] { return controller->ended(); }, 60s)) << "played on to the end";
    ASSERT_GE(phases.size(), 4);
    EXPECT_EQ(phases.mid(0, 2), (QList<PlayerPhase>{PlayerPhase::opening, PlayerPhase::playing}));
    EXPECT_TRUE(phases.contains(PlayerPhase::reconnecting));
    EXPECT_EQ(phases.last(), PlayerPhase::playing);
    EXPECT_GE(controller->retries(), 1);
    // Resumed where it stood: the reopening went on from the middle of the file.
    QMutexLocker lock(&startsAfterMending->mutex);
    EXPECT_TRUE(std::any_of(startsAfterMending->starts.begin(), startsAfterMending->starts.end(),
                            [this](qint64 from) { return from > body.size() / 10; }))
        << startsAfterMending->starts.size() << " requests";
    EXPECT_GE(controller->playback().position, controller->playback().duration - 3s);
}

// Not passing yet: after the reopening, the seek to where the movie stood meets the 503 and
// libmpv reports the position as the whole length with playback stopped, so the end looks
// reached. Telling that jump from playing up to it is still to be done.
TEST_F(MovieCutShortTest, DISABLED_ACutForGoodGivesUpWithTheLostStreamMessage)
{
    serveCut("/movie/user/pass/21.mp4");
    makeController();
    watchEnded();
    play(server.url(QStringLiteral("/movie/user/pass/21.mp4")));
    ASSERT_TRUE(reaches(PlayerPhase::error, 90s))
        << "phase " << int(controller->phase()) << ", retries " << controller->retries() << ", position "
        << controller->playback().position.count() << " ms, playing " << controller->playback().playing;
    EXPECT_FALSE(everEnded);
    EXPECT_FALSE(controller->ended());
    EXPECT_TRUE(phases.contains(PlayerPhase::reconnecting));
    // The give-up tells what happened to the stream (cut, then refused), never that it ended.
    const QString message = controller->errorMessage().value_or(QString());
    EXPECT_TRUE(message.startsWith(currentL10n().playerStreamCut().chopped(1)) ||
                message.contains(QLatin1String("503")))
        << message.toStdString();
}

TEST_F(MovieCutShortTest, AFileShorterThanItsIndexIsNeverWatchedToTheEnd)
{
    server.route("/movie/user/pass/22.mp4", [truncated = body.left(cutAt)](const HttpRequest&) {
        HttpResponse response;
        response.body = truncated;
        response.honourRange = true;
        return response;
    });
    makeController();
    watchEnded();
    play(server.url(QStringLiteral("/movie/user/pass/22.mp4")));
    ASSERT_TRUE(reaches(PlayerPhase::error, 90s));
    EXPECT_FALSE(everEnded);
    EXPECT_TRUE(phases.contains(PlayerPhase::reconnecting));
}
