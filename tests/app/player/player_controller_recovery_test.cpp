// Keeping a stream alive, on fake time: reconnects, loops, give-up, the silent end and the bars.
#include "app/l10n/app_localizations_lookup.h"
#include "player_controller_clock_fixture.h"

namespace {

// Two hours keeps every position used with it, at most about 12 min 30 s, far from the end, so the
// limit on skips near the end never shows in those cases.
const std::chrono::milliseconds film = 2h;

} // namespace

// Drives the controller through a fake engine and a fake clock: a case reports positions, loses
// the stream, then measures the wait until another engine is created. Nothing moves unless a case
// advances the clock or makes the engine report.
class PlayerControllerRecoveryTest : public PlayerControllerClockTest {
protected:
    // Advances until the reopening's engine exists; returns how long that took.
    std::chrono::milliseconds waitForReopening(std::chrono::milliseconds limit = 30s)
    {
        // The count is taken at the call, so an engine created earlier goes unnoticed: call this
        // right after the loss. Waits come back in steps of 100 ms, and a result equal to `limit`
        // is how the cases read "nothing was opened".
        const int before = log->created;
        std::chrono::milliseconds waited{0};
        while (log->created == before && waited < limit) {
            clock->advance(100ms);
            waited += 100ms;
        }
        return waited;
    }

    // Plays the current engine on from a position for a while, reporting every second.
    void playOn(std::chrono::milliseconds from, std::chrono::milliseconds length,
                std::chrono::milliseconds duration = film)
    {
        // Both ends are reported but the clock moves by `length` exactly: 10 s gives 11 reports
        // and 10 steps. The last report thus stands at the present moment, and a following call
        // can go on from the same position without a gap.
        for (std::chrono::milliseconds t{0}; t <= length; t += 1s) {
            lastEngine()->report(playingAt(from + t, duration));
            if (t < length) clock->advance(1s);
        }
    }
};

TEST_F(PlayerControllerRecoveryTest, ReconnectsWaitOneTwoFourAndEightSecondsThenGiveUp)
{
    playUntilPlaying(movieUrl, 0ms, playingAt(0ms, film));
    playOn(0ms, 10s);
    lose(QStringLiteral("read error at ") + movieUrl);
    EXPECT_EQ(controller->phase(), PlayerPhase::reconnecting);
    EXPECT_EQ(controller->retries(), 1);
    EXPECT_EQ(controller->signalBars(), 1);

    // One loss and four refused reopenings make five failures. The first four each start a wait,
    // doubling from 1 s to 8 s, and the fifth gives up.
    for (const std::chrono::milliseconds expected : {1s, 2s, 4s, 8s}) {
        EXPECT_EQ(waitForReopening(), expected);
        // The refused engines never reported a position, so each new attempt still asks for the
        // last one played, 10 s.
        EXPECT_EQ(log->requests.last().startAt, 10s);
        lastEngine()->failOpening(QStringLiteral("HTTP error 503 at ") + movieUrl);
        FakePlayerClock::settle();
    }
    EXPECT_EQ(controller->phase(), PlayerPhase::error);
    EXPECT_EQ(controller->failure(), PlaybackFailure::none);
    EXPECT_FALSE(controller->loop());
    // The engine's message held the whole address; what is shown keeps only the host.
    EXPECT_EQ(controller->errorMessage(), QStringLiteral("HTTP error 503 at [enlace: panel.test]"));
    const QString failed = QStringLiteral("mpv falló: HTTP error 503 at [enlace: panel.test]");
    // The trail has one entry for each engine, the one that played and the four refused, then
    // after the bar the final state with the last error.
    EXPECT_EQ(
        controller->failureDetail(),
        QStringList({QStringLiteral("mpv ok"), failed, failed, failed, failed}).join(QStringLiteral(" → ")) +
            QStringLiteral(" | sin motor · HTTP error 503 at [enlace: panel.test]"));
    // Four, not five: the last failure ends in the error phase and starts no reconnect.
    EXPECT_EQ(controller->recentInterruptions(), 4);
    EXPECT_EQ(waitForReopening(60s), 60s) << "nothing more is opened";
}

TEST_F(PlayerControllerRecoveryTest, TwentySecondsOfPlayStartTheCountAgain)
{
    playUntilPlaying(movieUrl, 0ms, playingAt(0ms, film));
    playOn(0ms, 10s);
    lose(QStringLiteral("read error"));
    waitForReopening();
    lastEngine()->succeed(playingAt(10s, film));
    FakePlayerClock::settle();
    EXPECT_EQ(controller->phase(), PlayerPhase::playing);
    EXPECT_EQ(controller->retries(), 1);
    // The detail still tells of the loss once the stream is back, and the reopening that worked
    // adds no second "mpv ok".
    EXPECT_EQ(controller->failureDetail(), QStringLiteral("mpv ok | mpv · read error"));
    // 19 s after the reopening the count still stands; the next call brings the play to 20 s and
    // clears it.
    playOn(10s, 19s);
    EXPECT_EQ(controller->retries(), 1);
    playOn(29s, 1s);
    EXPECT_EQ(controller->retries(), 0);
}

TEST_F(PlayerControllerRecoveryTest, AMovieLostAtTheSamePlaceSkipsAheadThenGivesUp)
{
    playUntilPlaying(movieUrl, 0ms, playingAt(0ms, film));
    playOn(0ms, 10s);
    // Jumps to 10 min without moving the clock, so that the first loss falls deep inside the
    // movie.
    lastEngine()->report(playingAt(10min, film));
    lose(QStringLiteral("read error"));
    waitForReopening();
    EXPECT_EQ(log->requests.last().startAt, 10min);
    EXPECT_FALSE(controller->note().has_value());

    std::chrono::milliseconds at = 10min;
    // Each round plays 5 s past the reopening and is lost again, which moves the next start ahead:
    // 10:00 plays to 10:05 and reopens at 10:15, then 10:20 gives 10:50, then 10:55 gives 12:25.
    for (const std::chrono::milliseconds skip : {10s, 30s, 90s}) {
        lastEngine()->succeed(playingAt(at, film));
        FakePlayerClock::settle();
        playOn(at, 5s);
        lose(QStringLiteral("read error"));
        waitForReopening();
        EXPECT_EQ(log->requests.last().startAt, at + 5s + skip);
        EXPECT_EQ(controller->note(), currentL10n().playerRecoverySkipPart());
        at += 5s + skip;
    }
    lastEngine()->succeed(playingAt(at, film));
    FakePlayerClock::settle();
    playOn(at, 5s);
    lose(QStringLiteral("read error"));
    EXPECT_EQ(controller->phase(), PlayerPhase::error);
    // The loss after the 90 s skip finds no longer skip to try. `loop()` and the message tell this
    // give-up from one that only ran out of retries.
    EXPECT_TRUE(controller->loop());
    EXPECT_EQ(controller->errorMessage(), currentL10n().playerLoopVod());
    EXPECT_EQ(controller->failure(), PlaybackFailure::none);
}

// A reopened movie the engine calls playing while it sits at the cut, waiting for data that never
// comes, has played nothing: each loss is an ordinary one, and the give-up tells the last error.
TEST_F(PlayerControllerRecoveryTest, AReopeningStuckAtTheCutIsNoLoop)
{
    playUntilPlaying(movieUrl, 0ms, playingAt(0ms, film));
    playOn(0ms, 20s);
    lose(QStringLiteral("cut"));
    for (int attempt = 0; attempt < 4; ++attempt) {
        waitForReopening();
        EXPECT_EQ(log->requests.last().startAt, 20s);
        lastEngine()->succeed(playingAt(20s, film));
        FakePlayerClock::settle();
        // Five seconds pass on the clock while the position stays at 20 s. The same five seconds
        // with the position moving would count as a loop and skip ahead, as in the case above.
        for (int second = 0; second < 5; ++second) {
            lastEngine()->report(playingAt(20s, film));
            clock->advance(1s);
        }
        lose(QStringLiteral("cut"));
        EXPECT_FALSE(controller->note().has_value()) << attempt;
    }
    EXPECT_EQ(controller->phase(), PlayerPhase::error);
    EXPECT_FALSE(controller->loop());
    EXPECT_EQ(controller->errorMessage(), QStringLiteral("cut"));
}

TEST_F(PlayerControllerRecoveryTest, SkipsStopThreeSecondsBeforeTheEnd)
{
    // `secondLoss` is always `firstLoss` plus the 5 s played, and only labels a failed check.
    struct Case {
        std::chrono::milliseconds firstLoss;
        std::chrono::milliseconds secondLoss;
        std::chrono::milliseconds reopenedAt;
    };
    const std::chrono::milliseconds twentyMinutes = 20min;
    // The limit is 19:57. From 19:45 the 10 s skip fits and gives 19:55; from 19:53 it would give
    // 20:03 and is cut to 19:57; 19:58 is already past the limit, so the movie reopens there and
    // is not moved back.
    const QList<Case> cases{
        {19min + 40s, 19min + 45s, 19min + 55s},
        {19min + 48s, 19min + 53s, 19min + 57s},
        {19min + 53s, 19min + 58s, 19min + 58s},
    };
    // Every case expects the first skip, 10 s, so the losses of one case must not count in the
    // next.
    for (const Case& c : cases) {
        playUntilPlaying(movieUrl, 0ms, playingAt(0ms, twentyMinutes));
        playOn(0ms, 3s, twentyMinutes);
        lastEngine()->report(playingAt(c.firstLoss, twentyMinutes));
        lose(QStringLiteral("read error"));
        waitForReopening();
        lastEngine()->succeed(playingAt(c.firstLoss, twentyMinutes));
        FakePlayerClock::settle();
        playOn(c.firstLoss, 5s, twentyMinutes);
        lose(QStringLiteral("read error"));
        waitForReopening();
        EXPECT_EQ(log->requests.last().startAt, c.reopenedAt) << c.secondLoss.count();
    }
}

TEST_F(PlayerControllerRecoveryTest, ALiveChannelDroppingAgainAndAgainGoesToTheLiveEdgeThenGivesUp)
{
    playUntilPlaying(liveUrl, 0ms, playingAt(0ms));
    playOn(0ms, 60s, 0ms);
    lose(QStringLiteral("stream ended"));
    waitForReopening();
    EXPECT_FALSE(log->requests.last().liveEdge);
    EXPECT_FALSE(controller->note().has_value());
    // The first loss was an ordinary reopening. The second to the fourth ask for the live edge
    // with a start of zero, as there is no place in a film to return to.
    for (int drop = 2; drop <= 4; ++drop) {
        lastEngine()->succeed(playingAt(0ms));
        FakePlayerClock::settle();
        playOn(0ms, 61s, 0ms);
        lose(QStringLiteral("stream ended"));
        waitForReopening();
        EXPECT_TRUE(log->requests.last().liveEdge) << drop;
        EXPECT_EQ(log->requests.last().startAt, 0ms);
        EXPECT_EQ(controller->note(), currentL10n().playerRecoverySkipLive()) << drop;
    }
    lastEngine()->succeed(playingAt(0ms));
    FakePlayerClock::settle();
    // The fifth loss gives up even though the channel played for about a minute before each one:
    // it is the repetition that counts, not a lack of play.
    playOn(0ms, 59s, 0ms);
    lose(QStringLiteral("stream ended"));
    EXPECT_EQ(controller->phase(), PlayerPhase::error);
    EXPECT_TRUE(controller->loop());
    EXPECT_EQ(controller->errorMessage(), currentL10n().playerLoopLive());
}

TEST_F(PlayerControllerRecoveryTest, AProviderRejectionOfALiveChannelWaitsTwentySeconds)
{
    playUntilPlaying(liveUrl, 0ms, playingAt(0ms));
    playOn(0ms, 10s, 0ms);
    lose(QStringLiteral("HTTP error 403 Forbidden"));
    EXPECT_EQ(controller->note(), currentL10n().playerRecoveryProviderLimit());
    // The wait ends at the first engine created, so this also shows that none was opened at the
    // usual 1 s.
    EXPECT_EQ(waitForReopening(), 20s);
}

TEST_F(PlayerControllerRecoveryTest, ALiveChannelThatNeverAdvancedIsUnavailableAtOnce)
{
    playUntilPlaying(liveUrl, 0ms, playingAt(0ms));
    // One second of play before the loss, against ten in the case above: the error comes at once
    // and no retry is spent.
    playOn(0ms, 1s, 0ms);
    lose(QStringLiteral("something odd"));
    EXPECT_EQ(controller->phase(), PlayerPhase::error);
    EXPECT_EQ(controller->failure(), PlaybackFailure::unavailable);
    EXPECT_EQ(controller->retries(), 0);
    EXPECT_EQ(waitForReopening(30s), 30s);
}

TEST_F(PlayerControllerRecoveryTest, StopDuringTheReconnectWaitOpensNothing)
{
    playUntilPlaying(movieUrl, 0ms, playingAt(0ms, film));
    playOn(0ms, 10s);
    lose(QStringLiteral("read error"));
    ASSERT_EQ(controller->phase(), PlayerPhase::reconnecting);
    tasks.push_back(controller->stop());
    FakePlayerClock::settle();
    EXPECT_EQ(controller->phase(), PlayerPhase::idle);
    // Far longer than the 1 s a first reconnect waits, so a wait left running after the stop would
    // show as a new engine.
    EXPECT_EQ(waitForReopening(30s), 30s);
    EXPECT_EQ(controller->phase(), PlayerPhase::idle);
}

TEST_F(PlayerControllerRecoveryTest, AStallOfFifteenSecondsLosesTheStream)
{
    playUntilPlaying(movieUrl, 0ms, playingAt(0ms, film));
    playOn(0ms, 10s);
    lastEngine()->report(EngineStatus::buffering);
    // The two steps bracket the limit: 13 s is still a stall, already counted as one interruption,
    // and 16 s is a lost stream.
    clock->advance(13s);
    EXPECT_EQ(controller->phase(), PlayerPhase::buffering);
    EXPECT_EQ(controller->recentInterruptions(), 1);
    EXPECT_GT(controller->bufferLevel(), 0);
    clock->advance(3s);
    EXPECT_EQ(controller->phase(), PlayerPhase::reconnecting);
    EXPECT_TRUE(controller->failureDetail().value_or(QString()).endsWith(
        QStringLiteral("La transmisión se quedó sin datos.")));
}

TEST_F(PlayerControllerRecoveryTest, TheSilentEndSparesAPausedMovie)
{
    const std::chrono::milliseconds length = 100s;
    playUntilPlaying(movieUrl, 0ms, playingAt(0ms, length));
    // Leaves the movie at 98 s of 100 s, near enough to the end for a halt to be taken as the end.
    playOn(90s, 8s, length);
    tasks.push_back(controller->togglePause());
    clock->advance(5s);
    EXPECT_FALSE(controller->ended());

    tasks.push_back(controller->togglePause());
    FakePlayerClock::settle();
    // Same place, but now the engine stopped with no pause asked for. The end is declared after
    // 1.5 s of that: not yet at 1400 ms, but at 1500 ms.
    lastEngine()->report(PlaybackState{false, 98s, std::nullopt, length}); // stopped by itself
    clock->advance(1400ms);
    EXPECT_FALSE(controller->ended());
    clock->advance(100ms);
    EXPECT_TRUE(controller->ended());
}

TEST_F(PlayerControllerRecoveryTest, SignalBars)
{
    playUntilPlaying(movieUrl, 0ms, playingAt(0ms, film));
    EXPECT_EQ(controller->signalBars(), 5);

    // A counted stall of about 2 s, then 5 s and 15 s later.
    clock->advance(1900ms);
    lastEngine()->report(EngineStatus::buffering);
    clock->advance(2100ms);
    EXPECT_EQ(controller->recentInterruptions(), 1);
    EXPECT_EQ(controller->signalBars(), 1) << "buffering for 2 s: 5 - 2 - 3, and never below 1";
    lastEngine()->report(EngineStatus::playing);
    clock->advance(5s);
    EXPECT_EQ(controller->signalBars(), 3);
    clock->advance(10s);
    EXPECT_EQ(controller->signalBars(), 4) << "1.5 rounds half away";
    // The stall is now 65 s behind and no longer counts as recent.
    clock->advance(50s);
    EXPECT_EQ(controller->signalBars(), 5);
    EXPECT_EQ(controller->recentInterruptions(), 0);

    // The buffer against its peak.
    for (const int seconds : {10, 10, 1})
        lastEngine()->report(
            PlaybackState{true, 70s + std::chrono::seconds(seconds), std::chrono::seconds(seconds), film});
    // The peak is 10 s: with 1 s left, a tenth of it, two bars go; with 4 s, two fifths, only one.
    EXPECT_EQ(controller->signalBars(), 3);
    lastEngine()->report(PlaybackState{true, 82s, 4s, film});
    EXPECT_EQ(controller->signalBars(), 4);

    // A reconnect costs 3 for 30 s, then 2 until it is 120 s old.
    playOn(82s, 10s);
    lose(QStringLiteral("read error"));
    // Lower than the two bars the reconnect's cost alone would leave, since the stream is still
    // away.
    EXPECT_EQ(controller->signalBars(), 1);
    waitForReopening();
    lastEngine()->succeed(playingAt(92s, film));
    FakePlayerClock::settle();
    // With the 1 s wait the reconnect is about 10 s old here, then 40 s and 130 s: one check in
    // each of the three stretches.
    clock->advance(9s);
    EXPECT_EQ(controller->signalBars(), 2);
    clock->advance(30s);
    EXPECT_EQ(controller->signalBars(), 3);
    clock->advance(90s);
    EXPECT_EQ(controller->signalBars(), 5);
}

TEST_F(PlayerControllerRecoveryTest, ALiveStreamFallingBehindLosesBars)
{
    playUntilPlaying(liveUrl, 0ms, playingAt(0ms));
    struct Case {
        std::chrono::milliseconds gainedPerSecond;
        int bars;
    };
    // Movie time gained for each second of the clock: at 950 ms the stream gains 19 s in 20 s and
    // loses one bar, at 500 ms only 10 s and loses three.
    const QList<Case> cases{{1000ms, 5}, {950ms, 4}, {800ms, 3}, {500ms, 2}};
    std::chrono::milliseconds position{0};
    for (const Case& c : cases) {
        // 21 reports span 20 s at a single pace, so that the bars reflect this case and not the
        // faster one before it. The position runs on between cases and never jumps back.
        for (int i = 0; i < 21; ++i) {
            position += c.gainedPerSecond;
            lastEngine()->report(playingAt(position));
            clock->advance(1s);
        }
        EXPECT_EQ(controller->signalBars(), c.bars) << c.gainedPerSecond.count();
    }
}
