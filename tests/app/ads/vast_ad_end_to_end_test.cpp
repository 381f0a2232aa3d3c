/*
 * Runs the ad path as a whole, from the tag request through wrapper, playback and tracking to the
 * schedule's bookkeeping. Most tests publish documents on the fixture's server, show an ad through
 * an InterstitialAdGate and then read the server's request log and the gate's schedule. Tracking
 * requests can arrive after the showing has returned, so the tests spin the event loop before they
 * judge the log. The failing cases cover an empty tag, a missing clip, a stalled clip and an
 * absent presenter.
 */
#include "ad_test_fixture.h"

using namespace std::chrono_literals;

namespace {

// Compared as a list, so a repeated, missing or misplaced event fails the test alike.
const QStringList adEndToEndPlayed = {"impression", "start",         "firstQuartile",
                                      "midpoint",   "thirdQuartile", "complete"};

} // namespace

TEST_F(AdTestFixture, PlaysAWrappedAdAndReportsEachEventOnceInOrder)
{
    serveDocument("/tag", QStringLiteral("<VAST version=\"3.0\"><Ad><Wrapper><VASTAdTagURI>%1</VASTAdTagURI>"
                                         "</Wrapper></Ad></VAST>")
                              .arg(server.url("/inline").toString()));
    serveDocument("/inline", inlineDocument("/clip.mp4"));
    // One macro is written plainly and the other with percent-encoded brackets, so both spellings
    // must be replaced.
    auto ads = service("/tag?t=[TIMESTAMP]&c=%5BCACHEBUSTER%5D");
    InterstitialAdGate gate(ads, [] { return true; });

    EXPECT_TRUE(gate.schedule().dueAtStart());
    runTask(gate.beforeStart(), 20s);
    // Waits for at least the expected number. The comparison that follows then also catches a
    // surplus request that has already arrived.
    EXPECT_TRUE(spinUntil([&] { return tracked().size() >= adEndToEndPlayed.size(); }, 5s));
    EXPECT_EQ(tracked(), adEndToEndPlayed);
    EXPECT_TRUE(gate.schedule().hadBreak());
    EXPECT_FALSE(gate.schedule().dueAtStart()); // shown: the next one after 20 minutes
    EXPECT_FALSE(pageShown());

    // The ads' own agent, and the tag's macros filled in.
    for (const HttpRequest& request : server.requests()) {
        // The clip is fetched by the media player and not by the ad code, so its agent is not
        // checked.
        if (request.path == "/clip.mp4") continue;
        EXPECT_EQ(request.header("user-agent"), "Vexilo/1.0") << request.target.constData();
    }
    const QUrl tag = server.requests().constFirst().url();
    EXPECT_EQ(tag.path(), "/tag");
    EXPECT_FALSE(tag.query().contains("TIMESTAMP"));
    EXPECT_FALSE(tag.query().contains("CACHEBUSTER"));

    // The next ad is loaded ahead at once.
    EXPECT_TRUE(ads->hasPendingLoad());
    // The first request belonged to the ad just shown, the second to the one loaded ahead.
    EXPECT_TRUE(spinUntil([&] { return server.requestCount("/tag") == 2; }, 5s));
}

TEST_F(AdTestFixture, EmptyTemplateMissesWithinTheWaitAndPushesNoPage)
{
    auto ads = service({});
    int presented = 0;
    // Stands in for the page and counts its calls, so the test can tell that no ad was handed over
    // at all.
    ads->setPresenter([&presented](VastAd, std::function<void(const QString&)>) -> QCoro::Task<bool> {
        ++presented;
        co_return true;
    });
    InterstitialAdGate gate(ads, [] { return true; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(runTask(gate.show(), 30s));
    // At the latest when the 4 s show wait runs out: a busy machine may add to it, not double it.
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_EQ(presented, 0);
    EXPECT_EQ(gate.schedule().watched(), AdSchedule::afterMiss);
    EXPECT_TRUE(gate.schedule().hadBreak());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AdTestFixture, FailedAdPingsEachErrorUrlOnceWithCode405)
{
    // No route exists for this clip, so the fixture's catch-all answers 404 and playback fails.
    serveDocument("/tag", inlineDocument("/missing.mp4"));
    InterstitialAdGate gate(service("/tag"), [] { return true; });
    EXPECT_FALSE(runTask(gate.show(), 20s));
    EXPECT_TRUE(spinUntil([&] { return tracked().contains("error?code=405"); }, 5s));
    // The condition never holds, so this simply keeps the event loop running for 300 ms.
    spinUntil([] { return false; }, 300ms); // a second report would arrive by now
    EXPECT_EQ(tracked().count("error?code=405"), 1);
    EXPECT_FALSE(tracked().contains("complete"));
    EXPECT_EQ(gate.schedule().watched(), AdSchedule::afterMiss);
    EXPECT_FALSE(pageShown());
}

TEST_F(AdTestFixture, WatchdogEndsAStalledAd)
{
    HttpResponse stalled;
    stalled.body = MediaClips::readAll(MediaClips::mp4());
    // The server stops sending after 2000 bytes, so the clip neither plays to its end nor fails
    // with an HTTP status.
    stalled.stallAfterBytes = 2000;
    server.route("/stalled.mp4", stalled);
    serveDocument("/tag", inlineDocument("/stalled.mp4", QStringLiteral("00:00:01")));
    // An engine that gives up only after a limit no machine reaches within the checks below.
    presenter = std::make_unique<AdPresenter>(window->find<QObject>(QStringLiteral("ad-navigator")),
                                              pageSettings(std::chrono::seconds(120)));
    InterstitialAdGate gate(service("/tag"), [] { return true; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(runTask(gate.show(), 60s));
    // The document gives 1 s and the fixture 800 ms of grace, so the end is due after about 1.8 s.
    // The limit of 30 s leaves room for a slow machine and is still far below the engine's 120 s.
    EXPECT_LT(clock.elapsed(), 30000); // the watchdog (1 s + grace), well before the engine gives up
    EXPECT_TRUE(spinUntil([&] { return tracked().contains("error?code=405"); }, 5s));
    EXPECT_FALSE(pageShown());
}

TEST_F(AdTestFixture, NoMidRollWhileAnAdShowsAndOneAdAtATime)
{
    serveDocument("/tag", inlineDocument("/clip.mp4"));
    bool enabled = true;
    // The switch is captured by reference, so the test can turn ads off later on the same gate.
    InterstitialAdGate gate(service("/tag"), [&enabled] { return enabled; });
    for (int i = 0; i < 120; ++i)
        gate.tick(true);
    EXPECT_TRUE(gate.midRollDue());

    bool midRollDuringAd = true;
    bool secondShow = true;
    auto showing = gate.show();
    // Both conditions are awaited, so the next two checks fall in the time when the ad is really
    // on screen.
    EXPECT_TRUE(spinUntil([&] { return gate.busy() && pageShown(); }, 10s));
    midRollDuringAd = gate.midRollDue();
    // The second showing must be turned down within a second, not queued behind the first.
    secondShow = runTask(gate.show(), 1s);
    EXPECT_TRUE(runTask(std::move(showing), 20s));
    EXPECT_FALSE(midRollDuringAd);
    EXPECT_FALSE(secondShow);
    EXPECT_FALSE(gate.midRollDue());

    // Switched off: nothing counts and nothing is due.
    enabled = false;
    // More ticks than the 120 that made a mid-roll due above, so a gate that still counted would
    // show it.
    for (int i = 0; i < 200; ++i)
        gate.tick(true);
    EXPECT_EQ(gate.schedule().watched(), 0s);
    EXPECT_FALSE(gate.midRollDue());
}

TEST_F(AdTestFixture, WithoutAPresenterNothingShows)
{
    // Destroying the presenter leaves presentVastAd with nobody to hand the ad to, and it must
    // answer false instead of waiting.
    presenter.reset();
    VastAd ad;
    ad.mediaUrl = server.url("/clip.mp4").toString();
    EXPECT_FALSE(runTask(presentVastAd(ad, {}), 2s));
}
