// Rules of the player controller that need the clock, on fake time with a scripted engine.
#include "player_controller_clock_fixture.h"

// Small start positions are dropped: a movie asked to start at 2 s or 3 s opens at 0, while 3.5 s
// is passed on. Live streams start at 0 whatever is asked, even at 10 minutes. Only a position
// that was passed on leaves the controller supervising a seek after the engine starts.
TEST_F(PlayerControllerClockTest, StartPositionsAndSeekSupervision)
{
    struct Case {
        QString url;
        std::chrono::milliseconds startAt;
        std::chrono::milliseconds requested;
        bool supervised;
    };
    const QList<Case> cases{
        {movieUrl, 2s, 0ms, false},    {movieUrl, 3s, 0ms, false},   {movieUrl, 3500ms, 3500ms, true},
        {liveUrl, 3500ms, 0ms, false}, {liveUrl, 10min, 0ms, false},
    };
    for (const Case& c : cases) {
        startPlaying(c.url, c.startAt);
        ASSERT_NE(lastEngine(), nullptr);
        // Fatal, because last() on an empty list is not allowed.
        ASSERT_FALSE(log->requests.isEmpty());
        EXPECT_EQ(log->requests.last().startAt, c.requested)
            << c.url.toStdString() << " " << c.startAt.count();
        EXPECT_EQ(log->requests.last().url, c.url);
        lastEngine()->succeed(playingAt(c.requested));
        FakePlayerClock::settle();
        EXPECT_EQ(controller->phase(), PlayerPhase::playing);
        // The phase is already playing here, so a supervised start shows as playing and seeking at
        // once.
        EXPECT_EQ(controller->seeking(), c.supervised) << c.startAt.count();
        if (c.supervised) {
            EXPECT_EQ(controller->seekTarget(), c.requested);
            EXPECT_TRUE(controller->seekMayBeIgnored());
        }
        // One line even in later rounds, so each play starts with an empty trace.
        EXPECT_EQ(controller->trace(), QStringList{QStringLiteral("mpv ok")});
    }
}

TEST_F(PlayerControllerClockTest, ASecondPlayMidOpeningLeavesTheFirstWithoutEffect)
{
    const QString otherLive = QStringLiteral("http://panel.test:8080/live/user/pass/21.ts");

    // The first opening fails late (its engine is disposed by the second).
    startPlaying(liveUrl);
    // Watched through a QPointer because the second play disposes this engine, and the test later
    // checks that it was deleted.
    QPointer<ScriptedEngine> first = lastEngine();
    startPlaying(otherLive);
    EXPECT_EQ(log->disposed, 1);
    EXPECT_EQ(controller->phase(), PlayerPhase::opening);
    EXPECT_EQ(controller->currentUrl(), otherLive);
    // The first opening was cut short by the second, yet it adds neither a trace line nor an error
    // message to the new one.
    EXPECT_TRUE(controller->trace().isEmpty());
    EXPECT_FALSE(controller->errorMessage().has_value());

    // The second opening succeeds, and a third play comes in before that success is handled.
    lastEngine()->succeed(playingAt(0ms));
    // There is no settle between the success and this play, so the second opening has its result
    // but has not resumed. When it does, it must notice that it was replaced and leave the phase
    // and trace alone.
    tasks.push_back(controller->play(entryAt(liveUrl)));
    FakePlayerClock::settle();
    EXPECT_EQ(controller->phase(), PlayerPhase::opening);
    EXPECT_EQ(controller->currentUrl(), liveUrl);
    EXPECT_TRUE(controller->trace().isEmpty());
    // Two engines are gone by now, the first one and the one that had just succeeded.
    EXPECT_EQ(log->disposed, 2);
    EXPECT_TRUE(first.isNull());

    lastEngine()->succeed(playingAt(0ms));
    FakePlayerClock::settle();
    EXPECT_EQ(controller->phase(), PlayerPhase::playing);
    EXPECT_EQ(controller->engine(), lastEngine());
    EXPECT_EQ(controller->trace(), QStringList{QStringLiteral("mpv ok")});
}

// The old engine falls silent as its disposal starts; the rest of its teardown does not hold
// back the next stream's request.
TEST_F(PlayerControllerClockTest, ANewPlayOpensWithoutWaitingForTheOldEnginesTeardown)
{
    const QString otherLive = QStringLiteral("http://panel.test:8080/live/user/pass/21.ts");
    playUntilPlaying(liveUrl, 0ms, playingAt(0ms));
    // Set once the first engine plays, so that its disposal starts and then hangs until the test
    // completes this result.
    log->disposalHeld = AsyncResult<bool>::make();

    startPlaying(otherLive);
    // The old engine is counted as soon as its disposal begins, while the teardown is still held.
    EXPECT_EQ(log->disposed, 1);
    // The second request was sent although the first engine has not finished going away.
    ASSERT_EQ(log->requests.size(), 2);
    EXPECT_EQ(log->requests.last().url, otherLive);
    lastEngine()->succeed(playingAt(0ms));
    FakePlayerClock::settle();
    EXPECT_EQ(controller->phase(), PlayerPhase::playing);

    // Lets the held teardown end. The old engine can be deleted only after this, and no third
    // engine appears.
    log->disposalHeld->complete(true);
    FakePlayerClock::settle();
    EXPECT_EQ(engines.size(), 2);
    EXPECT_TRUE(engines.first().isNull()) << "the old engine goes once its teardown ends";
}

TEST_F(PlayerControllerClockTest, TheNetworkProbeCutsAHangingLiveOpeningAtTwoSeconds)
{
    networkVerdict = PlaybackFailure::network;
    startPlaying(liveUrl);
    // At 1.9 s nothing has been probed; the next 100 ms make it exactly 2 s, and the probe runs at
    // once.
    clock->advance(1900ms);
    EXPECT_TRUE(networkProbed.isEmpty());
    EXPECT_EQ(controller->phase(), PlayerPhase::opening);

    clock->advance(100ms);
    EXPECT_EQ(networkProbed, QStringList{liveUrl});
    EXPECT_EQ(controller->phase(), PlayerPhase::error);
    EXPECT_EQ(controller->failure(), PlaybackFailure::network);
    EXPECT_EQ(controller->errorMessage(), QStringLiteral("No se pudo reproducir el canal."));
    // The trace says the probe cut the opening, not that the engine failed, since the scripted
    // engine never gave an answer.
    EXPECT_EQ(controller->trace(), QStringList{QStringLiteral("mpv cortado: el sondeo dice que no hay red")});
    EXPECT_EQ(controller->engine(), nullptr);
    EXPECT_EQ(log->disposed, 1);
    // The network verdict settles the failure alone, so the channel is not probed as well.
    EXPECT_TRUE(channelProbed.isEmpty());
    EXPECT_FALSE(controller->failureDetail().has_value());
}

TEST_F(PlayerControllerClockTest, TheNetworkProbeLeavesMoviesAndHealthyNetworksAlone)
{
    // A probe that finds nothing wrong: the opening goes on and still succeeds.
    startPlaying(liveUrl);
    clock->advance(5s);
    // Five seconds pass but the link is probed only once, so an opening that is merely slow does
    // not cause repeated requests.
    EXPECT_EQ(networkProbed.size(), 1);
    EXPECT_EQ(controller->phase(), PlayerPhase::opening);
    lastEngine()->succeed(playingAt(0ms));
    FakePlayerClock::settle();
    EXPECT_EQ(controller->phase(), PlayerPhase::playing);

    // Movies are never probed while they open.
    networkVerdict = PlaybackFailure::network;
    startPlaying(movieUrl);
    clock->advance(5s);
    // Still the single probe from the live stream. The verdict set above would have cut this
    // opening if a movie were probed.
    EXPECT_EQ(networkProbed.size(), 1);
    EXPECT_EQ(controller->phase(), PlayerPhase::opening);
}

// A live failure asks the channel probe, whose verdict wins over the text: a 404 is unavailable by
// itself but network when the probe says so. Odd texts are unavailable for live streams and none
// for movies. A movie's 404 is left unclassified when the play was to start at 10 minutes.
TEST_F(PlayerControllerClockTest, FailedOpeningsSettleWithTheirClass)
{
    struct Case {
        QString url;
        std::chrono::milliseconds startAt;
        QString message;
        std::optional<PlaybackFailure> channelVerdict;
        PlaybackFailure expected;
        bool probed;
    };
    const QList<Case> cases{
        {liveUrl, 0ms, QStringLiteral("HTTP error 404 Not Found"), std::nullopt, PlaybackFailure::unavailable,
         true},
        {liveUrl, 0ms, QStringLiteral("HTTP error 404 Not Found"), PlaybackFailure::network,
         PlaybackFailure::network, true},
        {liveUrl, 0ms, QStringLiteral("something odd"), std::nullopt, PlaybackFailure::unavailable, true},
        {movieUrl, 0ms, QStringLiteral("something odd"), std::nullopt, PlaybackFailure::none, false},
        {movieUrl, 0ms, QStringLiteral("Unsupported codec"), std::nullopt, PlaybackFailure::format, false},
        {movieUrl, 10min, QStringLiteral("HTTP error 404 Not Found"), std::nullopt, PlaybackFailure::none,
         false},
    };
    for (const Case& c : cases) {
        // The same controller and lists serve all rows, so a probe from an earlier row would
        // otherwise count for this one.
        channelProbed.clear();
        channelVerdict = c.channelVerdict;
        startPlaying(c.url, c.startAt);
        // The link is added to the engine's text so that the checks below can show it being
        // replaced: only the host is left, without port, path, user or password.
        lastEngine()->failOpening(c.message + QStringLiteral(" at ") + c.url);
        FakePlayerClock::settle();
        EXPECT_EQ(controller->phase(), PlayerPhase::error) << c.message.toStdString();
        EXPECT_EQ(controller->failure(), c.expected) << c.message.toStdString() << " " << c.startAt.count();
        EXPECT_EQ(!channelProbed.isEmpty(), c.probed) << c.message.toStdString();
        EXPECT_EQ(controller->errorMessage(), c.message + QStringLiteral(" at [enlace: panel.test]"));
        EXPECT_EQ(controller->trace(), QStringList{QStringLiteral("mpv falló: ") + c.message +
                                                   QStringLiteral(" at [enlace: panel.test]")});
        // After a failure the entry no longer counts as active, although it was the last one
        // played.
        EXPECT_FALSE(controller->isActiveOn(*entryAt(c.url)));
    }
}

// The callback is expected on changes only, so the whole list of calls is compared each time and a
// repeated value would fail the test.
TEST_F(PlayerControllerClockTest, TheDisplayStaysAwakeExactlyWhileSomethingPlaysOrOpens)
{
    startPlaying(movieUrl);
    EXPECT_EQ(awakeCalls, QList<bool>{true}); // opening
    lastEngine()->succeed(playingAt(0ms, 100s));
    FakePlayerClock::settle();
    ScriptedEngine* engine = lastEngine();
    engine->report(playingAt(1s, 100s)); // still playing: no call
    tasks.push_back(controller->togglePause());
    FakePlayerClock::settle();
    EXPECT_EQ(awakeCalls, (QList<bool>{true, false}));
    tasks.push_back(controller->togglePause());
    FakePlayerClock::settle();
    EXPECT_EQ(awakeCalls, (QList<bool>{true, false, true}));
    // Buffering keeps the display awake, as playback is expected to resume; going there and back
    // adds no call.
    engine->report(EngineStatus::buffering);
    engine->report(EngineStatus::playing);
    EXPECT_EQ(awakeCalls, (QList<bool>{true, false, true}));
    tasks.push_back(controller->stop());
    FakePlayerClock::settle();
    EXPECT_EQ(awakeCalls, (QList<bool>{true, false, true, false}));

    // An opening that fails: on while opening, off in the error phase.
    startPlaying(movieUrl);
    lastEngine()->failOpening(QStringLiteral("Unsupported codec"));
    FakePlayerClock::settle();
    EXPECT_EQ(awakeCalls, (QList<bool>{true, false, true, false, true, false}));
    controller->dispose();
    // The display was already released in the error phase, so disposing must not release it a
    // second time.
    EXPECT_EQ(awakeCalls.size(), 6);
}

TEST_F(PlayerControllerClockTest, PhasesFollowTheEngineAndIsActiveOnFollowsThePhase)
{
    const ChannelPtr live = entryAt(liveUrl);
    EXPECT_FALSE(controller->isActiveOn(*live));
    tasks.push_back(controller->play(live));
    FakePlayerClock::settle();
    EXPECT_TRUE(controller->isActiveOn(*live));
    // Entries are matched by link; a different object with another name still counts as the same
    // one.
    EXPECT_TRUE(controller->isActiveOn(*entryAt(liveUrl, QStringLiteral("Same URL, other name"))));
    EXPECT_FALSE(controller->isActiveOn(*entryAt(movieUrl)));
    lastEngine()->succeed(playingAt(0ms));
    FakePlayerClock::settle();
    EXPECT_TRUE(controller->isActiveOn(*live));
    // Reports reach the controller directly, so the phase can be checked without settling.
    lastEngine()->report(EngineStatus::buffering);
    EXPECT_EQ(controller->phase(), PlayerPhase::buffering);
    EXPECT_TRUE(controller->isActiveOn(*live));
    lastEngine()->report(EngineStatus::playing);
    EXPECT_EQ(controller->phase(), PlayerPhase::playing);
    tasks.push_back(controller->stop());
    FakePlayerClock::settle();
    EXPECT_EQ(controller->phase(), PlayerPhase::idle);
    EXPECT_FALSE(controller->isActiveOn(*live));
    // Stopping forgets the entry, unlike a buffering pause, during which it stays active.
    EXPECT_FALSE(controller->hasCurrent());
}

TEST_F(PlayerControllerClockTest, PlaybackAndTracksNotifyOnlyOnRealChanges)
{
    int playbackSignals = 0;
    int trackSignals = 0;
    QObject::connect(controller.get(), &PlayerController::playbackChanged, [&] { ++playbackSignals; });
    QObject::connect(controller.get(), &PlayerController::tracksChanged, [&] { ++trackSignals; });
    startPlaying(movieUrl);
    lastEngine()->succeed(playingAt(0ms, 100s));
    FakePlayerClock::settle();
    // The opening emits signals of its own, so later checks count from here instead of from zero.
    const int afterOpening = playbackSignals;
    // Equal to the state the engine succeeded with, so no signal may follow; the next report moves
    // the position by 250 ms and gives exactly one.
    lastEngine()->report(playingAt(0ms, 100s));
    EXPECT_EQ(playbackSignals, afterOpening);
    lastEngine()->report(playingAt(250ms, 100s));
    EXPECT_EQ(playbackSignals, afterOpening + 1);
    EXPECT_EQ(controller->positionMs(), 250);

    MediaTracks tracks;
    tracks.audio = {{QStringLiteral("1"), QStringLiteral("English"), QStringLiteral("en")}};
    tracks.selectedAudio = QStringLiteral("1");
    lastEngine()->report(tracks);
    // The same tracks again: the count must stay at one.
    lastEngine()->report(tracks);
    EXPECT_EQ(trackSignals, 1);
    EXPECT_EQ(controller->audioTrackList().size(), 1);
}

// Of the 43 s that pass on the clock, 3 s are opening and 30 s paused, which leaves the 10 s in
// between.
TEST_F(PlayerControllerClockTest, WatchedCountsOnlyPlayingTime)
{
    startPlaying(movieUrl);
    clock->advance(3s); // opening does not count
    lastEngine()->succeed(playingAt(0ms, 100s));
    FakePlayerClock::settle();
    clock->advance(10s);
    // The first field is the playing flag, so this report pauses at 10 s of 100 s and stops the
    // count.
    lastEngine()->report(PlaybackState{false, 10s, std::nullopt, 100s});
    clock->advance(30s); // paused
    EXPECT_EQ(controller->watched(), 10s);
}
