// Seeks, the credits window and the up-next flags of the player controller, on fake time.
#include <QSignalSpy>

#include "player_controller_clock_fixture.h"
#include "tests/support/run_task.h"

namespace {

const QString seekSeriesUrl = QStringLiteral("http://panel.test:8080/series/user/pass/30.mkv");

// Takes the state playingAt builds and clears its playing flag, so a paused report differs from a
// playing one in that flag alone.
PlaybackState seekPausedAt(std::chrono::milliseconds position, std::chrono::milliseconds duration = 0ms)
{
    PlaybackState state = playingAt(position, duration);
    state.playing = false;
    return state;
}

} // namespace

TEST_F(PlayerControllerClockTest, SupervisionOfAStartPositionEndsFourWays)
{
    // Each step reports a playback state, or (no state) lets time pass; seeking must be as given.
    struct Step {
        std::optional<PlaybackState> report;
        std::chrono::milliseconds wait{0};
        // What seeking() must return after the step. The rows leave it true up to the step that
        // has to end the supervision.
        bool seeking = true;
    };
    struct Case {
        const char* name;
        std::chrono::milliseconds startAt;
        PlaybackState opened;
        QList<Step> steps;
    };
    // In the first row the target is 3500 ms: 3799 ms is 299 ms past it and still supervised, 3800
    // ms is 300 ms past and ends it. In the second the target of 10 s stays out of reach, so the
    // distance from the first position counts: 2499 - 500 = 1999 ms goes on, 2500 - 500 = 2000 ms
    // ends. The last two rows let only time pass: 799 + 1 = 800 ms without playing, and 19999 + 1
    // = 20000 ms with a playing position that no longer moves.
    const QList<Case> cases{
        {"reached, then 300 ms past",
         3500ms,
         playingAt(3400ms, 600s),
         {{playingAt(3400ms, 600s)}, {playingAt(3799ms, 600s)}, {playingAt(3800ms, 600s), 0ms, false}}},
        {"never reached: 2 s past the first position",
         10s,
         playingAt(500ms, 600s),
         {{playingAt(500ms, 600s)}, {playingAt(2499ms, 600s)}, {playingAt(2500ms, 600s), 0ms, false}}},
        {"no playing within 800 ms",
         10s,
         seekPausedAt(0ms, 600s),
         {{std::nullopt, 799ms}, {std::nullopt, 1ms, false}}},
        {"20 s at the most",
         10s,
         playingAt(500ms, 600s),
         {{playingAt(500ms, 600s)}, {std::nullopt, 19999ms}, {std::nullopt, 1ms, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row plays the same address anew, so its supervision starts from its own startAt and
        // not from the state the row before left behind.
        playUntilPlaying(movieUrl, c.startAt, c.opened);
        ASSERT_TRUE(controller->seeking());
        for (const Step& step : c.steps) {
            if (step.report) lastEngine()->report(*step.report);
            if (step.wait > 0ms) clock->advance(step.wait);
            FakePlayerClock::settle();
            EXPECT_EQ(controller->seeking(), step.seeking) << controller->positionMs();
        }
        // However the supervision ended, reached or given up, the target must be gone with it.
        EXPECT_FALSE(controller->seekTarget().has_value());
    }
}

TEST_F(PlayerControllerClockTest, SeeksEndTheirSupervisionAndMayLeaveTheEnd)
{
    playUntilPlaying(movieUrl, 0ms, playingAt(590s, 600s));
    lastEngine()->report(EngineStatus::ended);
    FakePlayerClock::settle();
    ASSERT_TRUE(controller->ended());

    // Both targets lie before the end of the 600 s: 597 s leaves 3 s and keeps ended() true, 590 s
    // leaves 10 s and clears it.
    runTask(controller->seekTo(597s));
    EXPECT_TRUE(controller->ended()) << "3 s before the end is still the end";
    EXPECT_EQ(controller->seekTarget(), 597s);
    runTask(controller->seekTo(590s));
    EXPECT_FALSE(controller->ended());
    // The seek that keeps the ended state is still sent to the engine, so both targets are logged,
    // in call order.
    EXPECT_EQ(log->seeks, (QList<std::chrono::milliseconds>{597s, 590s}));

    // A paused seek whose target is never reported settles after 800 ms.
    runTask(controller->togglePause());
    // 590 s less 30 s gives the 560 s expected below.
    runTask(controller->seekBy(-30s));
    EXPECT_EQ(log->seeks.last(), 560s) << "from the position the engine last reported";
    clock->advance(799ms);
    EXPECT_TRUE(controller->seeking());
    clock->advance(1ms);
    EXPECT_FALSE(controller->seeking());

    // A seek the engine keeps playing past without reaching gives up after 20 s.
    runTask(controller->seekTo(100s));
    // Each report comes before its second passes, so the engine is seen playing before the 800 ms
    // limit can end the seek. The positions run from 1 s to 19 s, 18 s past the first one, and the
    // seek is still supervised: moving 2 s on ends only the supervision of a start position. After
    // 19 s here, the single second below completes the 20 s.
    for (int second = 1; second <= 19; ++second) {
        lastEngine()->report(playingAt(std::chrono::seconds(second), 600s));
        clock->advance(1s);
    }
    EXPECT_TRUE(controller->seeking());
    clock->advance(1s);
    EXPECT_FALSE(controller->seeking());
}

TEST_F(PlayerControllerClockTest, CreditsWindowByLengthAndKind)
{
    struct Case {
        QString url;
        std::chrono::milliseconds duration;
        std::chrono::milliseconds position;
        bool inCredits;
    };
    // A film's window is the larger of 90 s and 4 % of its length. For 40 minutes (2400 s) 4 % is
    // 96 s and wins; for 30 minutes (1800 s) it is 72 s, so 90 s holds. An episode has 60 s
    // whatever its length, here 45 minutes, where 4 % would be 108 s. The pairs of rows one second
    // apart pin the edge, which belongs to the credits.
    const QList<Case> cases{
        {movieUrl, 299s, 250s, false}, // too short to have credits
        {movieUrl, 300s, 210s, true},  // 90 s at the least
        {movieUrl, 300s, 209s, false},
        {seekSeriesUrl, 45min, 45min - 60s, true}, // episodes: 60 s
        {seekSeriesUrl, 45min, 45min - 61s, false},
        {movieUrl, 100min, 100min - 240s, true}, // 4 % of 100 minutes
        {movieUrl, 100min, 100min - 241s, false},
        {movieUrl, 40min, 40min - 96s, true},
        {movieUrl, 40min, 40min - 97s, false},
        {movieUrl, 30min, 30min - 90s, true},
        {movieUrl, 30min, 0ms, false},
        {liveUrl, 100min, 100min - 10s, false},
    };
    for (const Case& c : cases) {
        playUntilPlaying(c.url, 0ms, playingAt(c.position, c.duration));
        EXPECT_EQ(controller->inCredits(), c.inCredits)
            << c.url.toStdString() << " " << c.duration.count() << " " << c.position.count();
    }
    controller->requestStop();
    FakePlayerClock::settle();
    EXPECT_FALSE(controller->inCredits());
}

TEST_F(PlayerControllerClockTest, UpNextFlagsBelongToOneEntry)
{
    EXPECT_FALSE(controller->upNextHidden());
    controller->hideUpNext();
    EXPECT_FALSE(controller->upNextHidden()) << "nothing to hide without an entry";

    playUntilPlaying(movieUrl, 0ms, playingAt(1s, 600s));
    // The spy is made after playback has begun, so the notices of the opening are not counted.
    QSignalSpy notified(controller.get(), &PlayerController::changed);
    controller->hideUpNext();
    // Hiding what is already hidden must not notify again; the same holds for the second
    // cancelAutoNext() below, which leaves the count at 2.
    controller->hideUpNext();
    EXPECT_EQ(notified.count(), 1);
    controller->cancelAutoNext();
    controller->cancelAutoNext();
    EXPECT_EQ(notified.count(), 2);
    EXPECT_TRUE(controller->upNextHidden());
    EXPECT_TRUE(controller->autoNextCancelled());

    playUntilPlaying(movieUrl, 0ms, playingAt(1s, 600s));
    EXPECT_FALSE(controller->upNextHidden()) << "a new play of the same entry starts fresh";
    EXPECT_FALSE(controller->autoNextCancelled());
}

TEST_F(PlayerControllerClockTest, StoredLanguagesApplyOncePerOpeningAndAgainAfterAReconnect)
{
    runTask(preferences.setAudioLanguage(QStringLiteral("es")));
    runTask(preferences.setSubtitleLanguage(QStringLiteral("off")));
    MediaTracks tracks;
    tracks.audio = {{QStringLiteral("1"), QStringLiteral("English"), QStringLiteral("en")},
                    {QStringLiteral("2"), QStringLiteral("Spanish"), QStringLiteral("es")}};
    tracks.subtitles = {{QStringLiteral("3"), QStringLiteral("English"), QStringLiteral("en")}};
    // The engine starts with English for both kinds, so each stored language, Spanish audio and no
    // subtitles, calls for a change that the log can show.
    tracks.selectedAudio = QStringLiteral("1");
    tracks.selectedSubtitle = QStringLiteral("3");

    playUntilPlaying(movieUrl, 0ms, playingAt(1s, 600s));
    lastEngine()->report(tracks);
    lastEngine()->report(playingAt(5s, 600s));
    FakePlayerClock::settle();
    // The stored "es" matches the language of track 2, so that id is selected. The stored "off"
    // becomes a selection of no subtitle, logged as nullopt.
    EXPECT_EQ(log->audioSelections, QStringList{QStringLiteral("2")});
    EXPECT_EQ(log->subtitleSelections, (QList<std::optional<QString>>{std::nullopt}));

    // The engine's own later change is left alone within the same attempt.
    lastEngine()->report(tracks);
    FakePlayerClock::settle();
    EXPECT_EQ(log->audioSelections.size(), 1);
    EXPECT_EQ(log->subtitleSelections.size(), 1);

    lose(QStringLiteral("Connection reset"));
    // Fake time moves in small steps and stops once the second engine exists, so it does not run
    // far into the new attempt. Fifty steps, 5 s in all, bound the wait if no reconnect comes.
    for (int step = 0; step < 50 && log->created < 2; ++step)
        clock->advance(100ms);
    ASSERT_EQ(log->created, 2);
    ASSERT_EQ(controller->phase(), PlayerPhase::reconnecting);
    lastEngine()->succeed(playingAt(5s, 600s));
    FakePlayerClock::settle();
    lastEngine()->report(tracks);
    FakePlayerClock::settle();
    // The log spans both engines, so the second attempt adds its selections to those of the first.
    EXPECT_EQ(log->audioSelections, (QStringList{QStringLiteral("2"), QStringLiteral("2")}));
    EXPECT_EQ(log->subtitleSelections.size(), 2);
}
