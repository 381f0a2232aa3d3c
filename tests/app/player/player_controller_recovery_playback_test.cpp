// Faults of a real stream, end to end: libmpv (no screen, no sound) on the loopback server. The
// player's own waits (stall limits, reconnect spacing) run on a clock eight times faster than
// the wall's unless a case needs the real ones; the cases check the order of the phases and the
// outcome, never how long anything took: the exact waits are proven on the fake clock.
#include <QMutex>
#include <gtest/gtest.h>

#include <algorithm>

#include "app/l10n/app_localizations_lookup.h"
#include "app/player/player_controller.h"
#include "mpv_engine_fixture.h"
#include "tests/support/scaled_player_clock.h"
#include "tracked_engines_fixture.h"

using namespace std::chrono_literals;

namespace {

// Where a ranged request starts ("Range: bytes=N-"), 0 without one.
qint64 requestedFrom(const HttpRequest& request)
{
    const QByteArray range = request.header("range");
    return range.startsWith("bytes=") ? range.mid(6).split('-').value(0).toLongLong() : 0;
}

// A server stuck `stallAt` bytes into the clip: no answer gets past that point. While the
// player opens, the engine asks for the end of the file, which is served. During playback an
// answer from the stall point on sends nothing: libmpv's HTTP layer asks again after its own
// 5 s time-out, and a server that then gave it the rest would race the player's stall watch.
void stallAtPointOf(HttpResponse& response, const HttpRequest& request, qint64 stallAt, bool inPlayback)
{
    const qint64 from = requestedFrom(request);
    if (from < stallAt)
        response.stallAfterBytes = stallAt - from;
    else if (inPlayback)
        response.stallAfterBytes = 0;
}

} // namespace

class PlayerControllerFaultTest : public TrackedEnginesTest<MpvEngineTest> {
protected:
    // A factor of 1 keeps the real clock.
    void makeController(int clockFactor = 8)
    {
        PlayerControllerOptions options;
        if (clockFactor > 1) options.clock = std::make_shared<ScaledPlayerClock>(clockFactor);
        makeTrackedController(options);
        // Every phase from the start, so a short one is never missed by a slow look.
        QObject::connect(controller.get(), &PlayerController::changed, [this] {
            if (phases.isEmpty() || phases.last() != controller->phase()) phases.append(controller->phase());
            const PlayerPhase now = controller->phase();
            inPlayback->storeRelease(now == PlayerPhase::playing || now == PlayerPhase::buffering ? 1 : 0);
            mostRetries = std::max(mostRetries, controller->retries());
            mostInterruptions = std::max(mostInterruptions, controller->recentInterruptions());
        });
    }

    // Generous limits: a loaded machine stretches real time.
    bool reaches(PlayerPhase phase, std::chrono::milliseconds limit = 60s)
    {
        return spinUntil([&] { return phases.contains(phase); }, limit);
    }
    // Played to the end: the end reported, and the position reported up to it. libmpv may tell
    // the end before its last position (most of all while it races through a clip on a busy
    // machine), so a look at the position the moment the end shows could find an old one.
    bool playsToTheEnd(std::chrono::milliseconds margin = 500ms, std::chrono::milliseconds limit = 90s)
    {
        const bool reached = spinUntil(
            [&] {
                const PlaybackState& state = controller->playback();
                return controller->ended() && state.duration > 0ms && state.position >= state.duration - margin;
            },
            limit);
        if (!reached)
            ADD_FAILURE() << "ended " << controller->ended() << " at " << controller->playback().position.count()
                          << " of " << controller->playback().duration.count() << " ms, phase "
                          << controller->phaseName().toStdString();
        return reached;
    }

    // Whether the phases went through `expected` in that order (others may come between).
    bool wentThrough(const QList<PlayerPhase>& expected) const
    {
        qsizetype next = 0;
        for (PlayerPhase phase : phases)
            if (next < expected.size() && phase == expected[next]) ++next;
        return next == expected.size();
    }

    // The clip, every answer broken by the fault until the test mends the server (mpv asks for
    // the end and the start again while it opens, so the first answer alone would not do).
    // A stall holds at its point of the clip for every range (see stallAtPointOf), unless
    // `resumable`: then each new request gets part of what lies past where it starts.
    std::shared_ptr<QAtomicInt> serveBroken(const QByteArray& path, const QString& clip, HttpResponse fault,
                                            bool resumable = false)
    {
        const QByteArray body = MediaClips::readAll(clip);
        auto mended = std::make_shared<QAtomicInt>(0);
        server.route(path, [body, fault, mended, resumable, inPlayback = inPlayback,
                            resumedInPlayback = resumedInPlayback](const HttpRequest& request) {
            HttpResponse response = fault;
            response.body = body;
            response.honourRange = true;
            if (mended->loadAcquire()) {
                response.stallAfterBytes = -1;
                response.resetAfterBytes = -1;
            } else if (fault.stallAfterBytes >= 0 && !resumable) {
                response.stallAfterBytes = -1;
                stallAtPointOf(response, request, fault.stallAfterBytes, inPlayback->loadAcquire());
            } else if (fault.stallAfterBytes >= 0 && requestedFrom(request) >= fault.stallAfterBytes &&
                       inPlayback->loadAcquire()) {
                resumedInPlayback->fetchAndAddOrdered(1);
            }
            return response;
        });
        return mended;
    }

    QList<PlayerPhase> phases;
    // Whether the controller is playing or waiting for data, not opening (read by the server's
    // thread): only then is a request from the stall point the engine's own asking again.
    std::shared_ptr<QAtomicInt> inPlayback = std::make_shared<QAtomicInt>(0);
    // Requests of a resumable stall from its point on, made while playing or waiting for data:
    // the engine asking for the rest on its own.
    std::shared_ptr<QAtomicInt> resumedInPlayback = std::make_shared<QAtomicInt>(0);
    // The count drops back to zero once a reopened stream has played a while (sooner on the
    // fast clock): the highest it reached is what a case checks.
    int mostRetries = 0;
    int mostInterruptions = 0;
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
    const std::chrono::milliseconds lostAt = controller->playback().position;
    mended->storeRelease(1);
    ASSERT_TRUE(playsToTheEnd());
    EXPECT_TRUE(wentThrough({PlayerPhase::opening, PlayerPhase::playing, PlayerPhase::buffering,
                             PlayerPhase::reconnecting, PlayerPhase::playing}));
    EXPECT_FALSE(phases.contains(PlayerPhase::error));
    EXPECT_GE(mostRetries, 1);
    EXPECT_GE(mostInterruptions, 2) << "the stall and the reconnect";
    const QStringList trace = controller->trace();
    EXPECT_GE(trace.size(), 2);
    EXPECT_EQ(trace.count(QStringLiteral("mpv ok")), trace.size()) << trace.join(", ").toStdString();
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
    // The real clock: on a busy machine libmpv's own resume may take longer than short limits.
    makeController(1);
    play(server.url(QStringLiteral("/movie/user/pass/2.ts")));
    ASSERT_TRUE(playsToTheEnd()) << "past the reset";
    EXPECT_EQ(controller->phase(), PlayerPhase::playing);
    EXPECT_EQ(controller->retries(), 0);
}

TEST_F(PlayerControllerFaultTest, ABurstOf503sAfterALossIsReopenedThrough)
{
    const QByteArray body = MediaClips::readAll(MediaClips::mpegTs());
    const qint64 stallAt = body.size() * 7 / 10;
    // Stalled until the loss, then two refusals, then whole.
    auto lost = std::make_shared<QAtomicInt>(0);
    auto afterLoss = std::make_shared<QAtomicInt>(0);
    server.route("/movie/user/pass/3.ts", [body, stallAt, lost, afterLoss, inPlayback = inPlayback](const HttpRequest& request) {
        HttpResponse response;
        response.body = body;
        response.honourRange = true;
        if (!lost->loadAcquire()) {
            stallAtPointOf(response, request, stallAt, inPlayback->loadAcquire());
            return response;
        }
        if (afterLoss->fetchAndAddOrdered(1) < 2) return HttpResponse::text("busy", 503);
        return response;
    });
    makeController();
    play(server.url(QStringLiteral("/movie/user/pass/3.ts")));
    ASSERT_TRUE(reaches(PlayerPhase::reconnecting));
    lost->storeRelease(1);
    ASSERT_TRUE(playsToTheEnd());
    EXPECT_GE(mostRetries, 3) << "the loss and the two refusals";
    EXPECT_GE(afterLoss->loadAcquire(), 3);
    EXPECT_TRUE(wentThrough({PlayerPhase::opening, PlayerPhase::playing, PlayerPhase::reconnecting,
                             PlayerPhase::playing}));
    EXPECT_FALSE(phases.contains(PlayerPhase::error));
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
    ASSERT_TRUE(reaches(PlayerPhase::error, 90s));
    EXPECT_TRUE(wentThrough({PlayerPhase::opening, PlayerPhase::playing, PlayerPhase::reconnecting,
                             PlayerPhase::error}));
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
    ASSERT_TRUE(reaches(PlayerPhase::buffering));
    server.setListening(false);
    ASSERT_TRUE(spinUntil([&] { return mostRetries >= 2; }, 60s)) << "a refused reopening counts again";
    mended->storeRelease(1);
    server.setListening(true);
    ASSERT_TRUE(playsToTheEnd());
    EXPECT_NE(controller->phase(), PlayerPhase::error);
}

// With the real limits a stalled socket is met first by libmpv's own 5 s network time-out, and
// its HTTP layer asks for the rest: the stall watch, at 15 s, never has to step in. Whether the
// picture waited for data meanwhile depends on how far ahead the engine had read, so only the
// outcome is checked: the engine asked for the rest while playing, and played on to the end.
TEST_F(PlayerControllerFaultTest, AStallWithTheRealLimitsIsMendedByTheEngine)
{
    const qint64 size = MediaClips::readAll(MediaClips::mpegTs()).size();
    HttpResponse stall;
    stall.stallAfterBytes = size * 7 / 10;
    serveBroken("/movie/user/pass/6.ts", MediaClips::mpegTs(), stall, /*resumable=*/true);
    makeController(1);
    play(server.url(QStringLiteral("/movie/user/pass/6.ts")));
    ASSERT_TRUE(playsToTheEnd());
    EXPECT_GE(resumedInPlayback->loadAcquire(), 1);
    EXPECT_TRUE(wentThrough({PlayerPhase::opening, PlayerPhase::playing}));
    EXPECT_FALSE(phases.contains(PlayerPhase::reconnecting));
    EXPECT_FALSE(phases.contains(PlayerPhase::error));
    EXPECT_EQ(mostRetries, 0);
    EXPECT_LE(mostInterruptions, 1);
}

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
    ASSERT_TRUE(playsToTheEnd(3s, 60s));
    ASSERT_GE(phases.size(), 4);
    EXPECT_EQ(phases.mid(0, 2), (QList<PlayerPhase>{PlayerPhase::opening, PlayerPhase::playing}));
    EXPECT_TRUE(phases.contains(PlayerPhase::reconnecting));
    EXPECT_EQ(phases.last(), PlayerPhase::playing);
    EXPECT_GE(mostRetries, 1);
    // Resumed where it stood: the reopening went on from the middle of the file.
    QMutexLocker lock(&startsAfterMending->mutex);
    EXPECT_TRUE(std::any_of(startsAfterMending->starts.begin(), startsAfterMending->starts.end(),
                            [this](qint64 from) { return from > body.size() / 10; }))
        << startsAfterMending->starts.size() << " requests";
}

// Each reopening sits at the cut, which libmpv may call playing for a while: that is no loop at
// the same place, and the give-up says the stream was cut, never that the part is corrupted.
TEST_F(MovieCutShortTest, ACutForGoodGivesUpWithTheLostStreamMessage)
{
    serveCut("/movie/user/pass/21.mp4");
    // The real clock: a reopening plays on for a moment up to the cut, which the fast clock would
    // count as seconds played at the same place, a loop.
    // libmpv's HTTP layer asks again for what lies past the cut, waiting longer each time, for
    // 11 s before it reports the end; capped, it still waits there some 4 s, called playing:
    // past the 3 s a loss needs to count as a loop, so the case still tells the two apart.
    engineOptions = {{"stream-lavf-o", "reconnect_delay_max=4"}};
    makeController(1);
    watchEnded();
    play(server.url(QStringLiteral("/movie/user/pass/21.mp4")));
    ASSERT_TRUE(reaches(PlayerPhase::error, 90s))
        << "phase " << int(controller->phase()) << ", retries " << controller->retries() << ", position "
        << controller->playback().position.count() << " ms, playing " << controller->playback().playing;
    EXPECT_FALSE(everEnded);
    EXPECT_FALSE(controller->ended());
    EXPECT_TRUE(phases.contains(PlayerPhase::reconnecting));
    EXPECT_FALSE(controller->loop()) << "a stream stuck where it failed never played a while";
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
