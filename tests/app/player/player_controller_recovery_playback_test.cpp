// Faults of a real stream, end to end: libmpv (no screen, no sound) on the loopback server. The
// player's own waits (stall limits, reconnect spacing) run on a clock eight times faster than
// the wall's unless a case needs the real ones; the cases check the order of the phases and the
// outcome, never how long anything took: the exact waits are proven on the fake clock.
#include <QMutex>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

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

// What a case saw, each line with its time since the case began: the controller's phases and
// every request the server was asked, with how it was answered. Printed when the case fails,
// so that a failure on a busy machine shows what the engine asked for, and when. The server's
// thread writes to it too.
class FaultJournal {
public:
    void note(const QString& line)
    {
        const auto since =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
        QMutexLocker lock(&mutex_);
        lines_.append(QStringLiteral("%1 ms  %2").arg(since.count(), 6).arg(line));
    }
    void request(const HttpRequest& request, const QString& answer)
    {
        note(QStringLiteral("asked from %1: %2").arg(requestedFrom(request)).arg(answer));
    }
    QString text() const
    {
        QMutexLocker lock(&mutex_);
        return lines_.join(QLatin1Char('\n'));
    }

private:
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    mutable QMutex mutex_;
    QStringList lines_;
};

// A movie whose server gets stuck in the middle: the stuck part runs from the stall point to
// `tailFrom`. The clip is long enough that opening it never reaches that part (it reads the
// start, then the last 250,000 bytes for the length, which lie past `tailFrom`), so the stall
// always comes while it plays, never while it opens.
struct StuckPart {
    qint64 stallAt = 0;
    qint64 tailFrom = 0;

    static StuckPart of(const QByteArray& clip) { return {clip.size() * 4 / 10, clip.size() * 7 / 10}; }
    bool holds(qint64 from) const { return from >= stallAt && from < tailFrom; }
};

// No answer gets into the stuck part: one from before it stops at the stall point, and one
// from within it (libmpv's HTTP layer asking again after its 5 s time-out) sends nothing, so the
// engine never mends the stall by itself. Returns how it was answered.
QString stallInStuckPart(HttpResponse& response, const HttpRequest& request, const StuckPart& stuck)
{
    const qint64 from = requestedFrom(request);
    if (from < stuck.stallAt) {
        response.stallAfterBytes = stuck.stallAt - from;
        return QStringLiteral("up to the stall point, then held");
    }
    if (stuck.holds(from)) {
        response.stallAfterBytes = 0;
        return QStringLiteral("held");
    }
    return QStringLiteral("the rest");
}

} // namespace

class PlayerControllerFaultTest : public TrackedEnginesTest<MpvEngineTest> {
protected:
    void TearDown() override
    {
        if (HasFailure()) std::printf("What the case saw:\n%s\n", qPrintable(journal->text()));
        TrackedEnginesTest<MpvEngineTest>::TearDown();
    }

    // A factor of 1 keeps the real clock.
    void makeController(int clockFactor = 8)
    {
        PlayerControllerOptions options;
        if (clockFactor > 1) options.clock = std::make_shared<ScaledPlayerClock>(clockFactor);
        makeTrackedController(options);
        // Every phase from the start, so a short one is never missed by a slow look.
        QObject::connect(controller.get(), &PlayerController::changed, [this] {
            const PlayerPhase now = controller->phase();
            if (phases.isEmpty() || phases.last() != now) {
                phases.append(now);
                phaseStarts.append(controller->playback().position);
                journal->note(QStringLiteral("phase %1, at %2 ms of the movie, retries %3")
                                  .arg(playerPhaseName(now))
                                  .arg(controller->playback().position.count())
                                  .arg(controller->retries()));
            }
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

    // Where in the movie the first `phase` after `after` began, or none.
    std::optional<std::chrono::milliseconds> startOf(PlayerPhase phase,
                                                     std::optional<PlayerPhase> after = std::nullopt) const
    {
        const qsizetype from = after ? phases.indexOf(*after) : 0;
        const qsizetype at = from >= 0 ? phases.indexOf(phase, from) : -1;
        return at >= 0 ? std::optional(phaseStarts[at]) : std::nullopt;
    }

    // Whether the phases went through `expected` in that order (others may come between).
    bool wentThrough(const QList<PlayerPhase>& expected) const
    {
        qsizetype next = 0;
        for (PlayerPhase phase : phases)
            if (next < expected.size() && phase == expected[next]) ++next;
        return next == expected.size();
    }

    // The long clip with its server stuck in the middle (see StuckPart) until the test mends
    // it. Unless `resumable`: then an ask from within the stuck part gets the rest, as a server
    // does that only dropped one connection, and `resumed` counts those asks.
    std::shared_ptr<QAtomicInt> serveStuck(const QByteArray& path, bool resumable = false)
    {
        const QByteArray body = MediaClips::readAll(MediaClips::longMpegTs());
        const StuckPart stuck = StuckPart::of(body);
        auto mended = std::make_shared<QAtomicInt>(0);
        server.route(path, [body, stuck, mended, resumable, resumed = resumed,
                            journal = journal](const HttpRequest& request) {
            HttpResponse response;
            response.body = body;
            response.honourRange = true;
            if (mended->loadAcquire()) {
                journal->request(request, QStringLiteral("the rest (mended)"));
            } else if (resumable && stuck.holds(requestedFrom(request))) {
                resumed->fetchAndAddOrdered(1);
                journal->request(request, QStringLiteral("the rest (asked again)"));
            } else {
                journal->request(request, stallInStuckPart(response, request, stuck));
            }
            return response;
        });
        return mended;
    }

    std::shared_ptr<FaultJournal> journal = std::make_shared<FaultJournal>();
    QList<PlayerPhase> phases;
    QList<std::chrono::milliseconds> phaseStarts; // the movie's position as each phase began
    // Asks from within the stuck part of a resumable stall: the engine asking for the rest on its own.
    std::shared_ptr<QAtomicInt> resumed = std::make_shared<QAtomicInt>(0);
    // The count drops back to zero once a reopened stream has played a while (sooner on the
    // fast clock): the highest it reached is what a case checks.
    int mostRetries = 0;
    int mostInterruptions = 0;
};

TEST_F(PlayerControllerFaultTest, AMovieStalledMidStreamIsReopenedWhereItStopped)
{
    const auto mended = serveStuck("/movie/user/pass/1.ts");
    makeController();
    play(server.url(QStringLiteral("/movie/user/pass/1.ts")));
    ASSERT_TRUE(reaches(PlayerPhase::reconnecting));
    const std::chrono::milliseconds lostAt = controller->playback().position;
    mended->storeRelease(1);
    ASSERT_TRUE(playsToTheEnd());
    EXPECT_TRUE(wentThrough({PlayerPhase::opening, PlayerPhase::playing, PlayerPhase::buffering,
                             PlayerPhase::reconnecting, PlayerPhase::playing}));
    // Played on from where it stalled (within a keyframe), not from the start.
    const std::optional<std::chrono::milliseconds> stalledAt = startOf(PlayerPhase::buffering);
    const std::optional<std::chrono::milliseconds> resumedAt =
        startOf(PlayerPhase::playing, PlayerPhase::reconnecting);
    ASSERT_TRUE(stalledAt && resumedAt);
    EXPECT_GE(*stalledAt, 5s) << "the stall comes well into the movie";
    EXPECT_GE(*resumedAt, *stalledAt - 1s);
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
    const QByteArray body = MediaClips::readAll(MediaClips::mpegTs());
    // Each answer is reset 70 % of the clip past where it starts: the first one, from the
    // start, never reaches the end; the engine's ask from where it broke gets the rest.
    server.route("/movie/user/pass/2.ts", [body, journal = journal](const HttpRequest& request) {
        HttpResponse response;
        response.body = body;
        response.honourRange = true;
        response.resetAfterBytes = body.size() * 7 / 10;
        journal->request(request, QStringLiteral("reset after %1 bytes").arg(response.resetAfterBytes));
        return response;
    });
    // The real clock: on a busy machine libmpv's own resume may take longer than short limits.
    makeController(1);
    play(server.url(QStringLiteral("/movie/user/pass/2.ts")));
    ASSERT_TRUE(playsToTheEnd()) << "past the reset";
    EXPECT_EQ(controller->phase(), PlayerPhase::playing);
    EXPECT_EQ(controller->retries(), 0);
}

TEST_F(PlayerControllerFaultTest, ABurstOf503sAfterALossIsReopenedThrough)
{
    const QByteArray body = MediaClips::readAll(MediaClips::longMpegTs());
    const StuckPart stuck = StuckPart::of(body);
    // Stuck until the loss, then two refusals, then whole.
    auto lost = std::make_shared<QAtomicInt>(0);
    auto afterLoss = std::make_shared<QAtomicInt>(0);
    server.route("/movie/user/pass/3.ts", [body, stuck, lost, afterLoss,
                                           journal = journal](const HttpRequest& request) {
        HttpResponse response;
        response.body = body;
        response.honourRange = true;
        if (!lost->loadAcquire()) {
            journal->request(request, stallInStuckPart(response, request, stuck));
            return response;
        }
        if (afterLoss->fetchAndAddOrdered(1) < 2) {
            journal->request(request, QStringLiteral("503"));
            return HttpResponse::text("busy", 503);
        }
        journal->request(request, QStringLiteral("the rest"));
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
    server.route("/movie/user/pass/5.ts", [body, served, journal = journal](const HttpRequest& request) {
        if (served->fetchAndAddOrdered(1) > 0) {
            journal->request(request, QStringLiteral("503"));
            return HttpResponse::text("busy", 503);
        }
        HttpResponse response;
        response.body = body;
        response.stallAfterBytes = body.size() * 7 / 10;
        journal->request(request, QStringLiteral("up to %1, then held").arg(response.stallAfterBytes));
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
    const auto mended = serveStuck("/movie/user/pass/4.ts");
    makeController();
    play(server.url(QStringLiteral("/movie/user/pass/4.ts")));
    ASSERT_TRUE(reaches(PlayerPhase::buffering));
    server.setListening(false);
    journal->note(QStringLiteral("server down"));
    ASSERT_TRUE(spinUntil([&] { return mostRetries >= 2; }, 60s)) << "a refused reopening counts again";
    mended->storeRelease(1);
    server.setListening(true);
    journal->note(QStringLiteral("server up, mended"));
    ASSERT_TRUE(playsToTheEnd());
    EXPECT_NE(controller->phase(), PlayerPhase::error);
}

// With the real limits a stalled socket is met first by libmpv's own 5 s network time-out, and
// its HTTP layer asks for the rest: the stall watch, at 15 s, never has to step in. Whether the
// picture waited for data meanwhile depends on whether playback got to the stall before that
// time-out ran out (a busy machine decodes slowly), so only the outcome is checked: the engine
// asked for the rest from within the stuck part, and played on to the end.
TEST_F(PlayerControllerFaultTest, AStallWithTheRealLimitsIsMendedByTheEngine)
{
    serveStuck("/movie/user/pass/6.ts", /*resumable=*/true);
    makeController(1);
    play(server.url(QStringLiteral("/movie/user/pass/6.ts")));
    ASSERT_TRUE(playsToTheEnd());
    EXPECT_GE(resumed->loadAcquire(), 1);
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
        server.route(path, [body = body, cutAt = cutAt, mended = mended, after = startsAfterMending,
                            journal = journal](const HttpRequest& request) {
            HttpResponse response;
            response.body = body;
            response.honourRange = true;
            if (mended->loadAcquire()) {
                journal->request(request, QStringLiteral("the rest (mended)"));
                QMutexLocker lock(&after->mutex);
                after->starts.append(requestedFrom(request));
                return response;
            }
            const qint64 from = requestedFrom(request);
            if (from >= cutAt) {
                journal->request(request, QStringLiteral("503"));
                return HttpResponse::text("restarting", 503);
            }
            journal->request(request, QStringLiteral("up to the cut, then closed"));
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
