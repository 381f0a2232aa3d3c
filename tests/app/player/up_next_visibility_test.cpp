// When the player view shows the up-next overlay, from a player controller on fake time: the
// credits window by length and kind, the end, and what the view itself adds.
#include "app/widgets/player/up_next_visibility.h"
#include "player_controller_clock_fixture.h"

namespace {

// playUntilPlaying() is given only a URL, so the address alone makes this entry an episode and not
// a movie.
const QString upNextSeriesUrl = QStringLiteral("http://panel.test:8080/series/user/pass/31.mkv");

UpNext upNextWithNext()
{
    UpNext upNext;
    upNext.next =
        entryAt(QStringLiteral("http://panel.test:8080/movie/user/pass/11.mkv"), QStringLiteral("Siguiente"));
    return upNext;
}

// Has no `next`, so it may show after the end but not during the credits.
UpNext upNextWithSuggestions()
{
    UpNext upNext;
    UpNextSuggestion suggestion;
    suggestion.channel = entryAt(QStringLiteral("http://panel.test:8080/movie/user/pass/12.mkv"));
    suggestion.title = QStringLiteral("Otra");
    upNext.suggestions = {suggestion};
    return upNext;
}

} // namespace

class UpNextVisibilityTest : public PlayerControllerClockTest {
protected:
    // Combines what the view knows with the controller's present state. The result is a snapshot,
    // so the tests call this again after each change instead of keeping it.
    UpNextViewFacts viewFacts() const
    {
        UpNextViewFacts facts;
        facts.hasEntry = controller->current() != nullptr;
        facts.canPlay = true;
        return facts.withPlayer(*controller);
    }
};

TEST_F(UpNextVisibilityTest, CreditsByLengthAndKindAndTheEnd)
{
    struct Case {
        const char* what;
        QString url;
        std::chrono::milliseconds duration;
        std::chrono::milliseconds position;
        bool ended;
        bool withNext;
        bool shown;
    };
    // The boundaries come in pairs, one second apart. Episodes have their last 60 s as credits.
    // The movie figures fit 4 % of the length but no less than 90 s: 100 min gives 240 s, 40 min
    // gives 96 s, and 30 min would give 72 s and so gets 90 s. A live stream shows nothing, even
    // at its end.
    const QList<Case> cases{
        {"2-minute movie near its end: too short for credits", movieUrl, 2min, 2min - 5s, false, true, false},
        {"2-minute movie at its end", movieUrl, 2min, 2min, true, true, true},
        {"45-minute episode, last 60 s", upNextSeriesUrl, 45min, 45min - 60s, false, true, true},
        {"45-minute episode, 61 s left", upNextSeriesUrl, 45min, 45min - 61s, false, true, false},
        {"100-minute movie, last 240 s", movieUrl, 100min, 100min - 240s, false, true, true},
        {"100-minute movie, 241 s left", movieUrl, 100min, 100min - 241s, false, true, false},
        {"40-minute movie, last 96 s", movieUrl, 40min, 40min - 96s, false, true, true},
        {"40-minute movie, 97 s left", movieUrl, 40min, 40min - 97s, false, true, false},
        {"30-minute movie, last 90 s", movieUrl, 30min, 30min - 90s, false, true, true},
        {"30-minute movie, 91 s left", movieUrl, 30min, 30min - 91s, false, true, false},
        {"live stream near its length", liveUrl, 100min, 100min - 10s, false, true, false},
        {"live stream at its end", liveUrl, 100min, 100min, true, true, false},
        {"suggestions in the credits", movieUrl, 100min, 100min - 10s, false, false, false},
        {"suggestions after the end", movieUrl, 100min, 100min, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One controller serves all the cases, so each starts its own playback to leave the
        // previous end behind.
        playUntilPlaying(c.url, 0ms, playingAt(c.position, c.duration));
        if (c.ended) {
            PlaybackState end = playingAt(c.duration, c.duration);
            end.playing = false;
            lastEngine()->report(end);
            lastEngine()->report(EngineStatus::ended);
            FakePlayerClock::settle();
        }
        const UpNext upNext = c.withNext ? upNextWithNext() : upNextWithSuggestions();
        // A new object for each case: answers are kept by entry URL, and most cases share
        // movieUrl, so a shared one would return an earlier case's offer.
        UpNextVisibility visibility([&](const ChannelPtr&) { return std::optional<UpNext>(upNext); });
        EXPECT_EQ(visibility.shownFor(controller->current(), viewFacts()) != nullptr, c.shown);
    }
}

TEST_F(UpNextVisibilityTest, HidingLastsUntilTheEndAndTheViewsOwnConditions)
{
    playUntilPlaying(movieUrl, 0ms, playingAt(100min - 100s, 100min));
    const UpNext upNext = upNextWithNext();
    // The two flags say whether there is an answer at all and whether it holds a next entry. This
    // first check proves the overlay would show, so the refusal below is due to hiding alone.
    ASSERT_TRUE(UpNextVisibility::shows(viewFacts(), true, true));

    controller->hideUpNext();
    EXPECT_FALSE(UpNextVisibility::shows(viewFacts(), true, true)) << "hidden in the credits";
    PlaybackState end = playingAt(100min, 100min);
    end.playing = false;
    lastEngine()->report(end);
    lastEngine()->report(EngineStatus::ended);
    FakePlayerClock::settle();
    ASSERT_TRUE(controller->ended());
    EXPECT_TRUE(UpNextVisibility::shows(viewFacts(), true, true)) << "the end brings it back";

    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas capture nothing.
        void (*change)(UpNextViewFacts&);
    };
    const Case cases[] = {
        {"detached", [](UpNextViewFacts& f) { f.detached = true; }},
        {"no entry shown", [](UpNextViewFacts& f) { f.hasEntry = false; }},
        {"no way to play", [](UpNextViewFacts& f) { f.canPlay = false; }},
        {"another page on top", [](UpNextViewFacts& f) { f.pageCurrent = false; }},
    };
    for (const Case& c : cases) {
        // Starts from fresh facts that were just seen to show the overlay, so each refusal comes
        // from the one changed field.
        UpNextViewFacts facts = viewFacts();
        c.change(facts);
        EXPECT_FALSE(UpNextVisibility::shows(facts, true, true)) << c.what;
    }
    // No answer shows nothing even after the end, while an answer without a next entry does show
    // there.
    EXPECT_FALSE(UpNextVisibility::shows(viewFacts(), false, false)) << "a none result";
    EXPECT_TRUE(UpNextVisibility::shows(viewFacts(), true, false))
        << "an empty suggestion list after the end";
}

TEST_F(UpNextVisibilityTest, AsksOncePerEntryUrlAndKeepsANone)
{
    int asked = 0;
    // Captured by reference, so the test can change the answer between calls. It starts as none.
    std::optional<UpNext> answer;
    UpNextVisibility visibility([&](const ChannelPtr&) {
        ++asked;
        return answer;
    });
    playUntilPlaying(movieUrl, 0ms, playingAt(100min - 100s, 100min));
    EXPECT_EQ(visibility.shownFor(controller->current(), viewFacts()), nullptr);
    // An offer is available from now on, but the none already given for this URL stands, and the
    // count stays at 1.
    answer = upNextWithNext();
    for (int build = 0; build < 3; ++build)
        EXPECT_EQ(visibility.shownFor(controller->current(), viewFacts()), nullptr) << "the none is kept";
    EXPECT_EQ(asked, 1);

    // Not asked before the credits.
    playUntilPlaying(upNextSeriesUrl, 0ms, playingAt(10min, 45min));
    EXPECT_EQ(visibility.shownFor(controller->current(), viewFacts()), nullptr);
    EXPECT_EQ(asked, 1);

    // 30 s left is inside an episode's 60 s, so the second URL is asked about now and gets the
    // offer.
    lastEngine()->report(playingAt(45min - 30s, 45min));
    FakePlayerClock::settle();
    const UpNext* shown = visibility.shownFor(controller->current(), viewFacts());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->next->name(), "Siguiente");
    // The repeated call uses the kept answer: two URLs, two questions in all.
    visibility.shownFor(controller->current(), viewFacts());
    EXPECT_EQ(asked, 2);
}
