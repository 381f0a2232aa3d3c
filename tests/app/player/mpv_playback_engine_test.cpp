/*
 * Covers the life of an engine from opening to disposal against real libmpv: published states,
 * instances made ahead, start position, timeouts, cancelling, request headers, the end of a clip,
 * and which links are accepted at all. Many cases start open without awaiting it, so that
 * something else can happen while it runs, and collect the task afterwards while the engine still
 * exists. Failures are judged by their message text. Several cases depend on FFmpeg's log, which
 * is shared by the whole process, so there the order in which cores start and go is the very thing
 * tested.
 */
#include "mpv_engine_fixture.h"

#include <QDir>

#include <QThread>

#include "app/l10n/app_localizations_lookup.h"
#include "app/l10n/start_timeout_text.h"
#include "app/player/mpv_player_reserve.h"

using namespace std::chrono_literals;

TEST_F(MpvEngineTest, PlaysAClipAndPublishesPositionsInSteps)
{
    serveFile("/clip.mp4", MediaClips::mp4());
    auto engine = makeEngine();
    QList<PlaybackState> states;
    // Connected before open, so the states published while opening are checked too.
    QObject::connect(engine.get(), &PlaybackEngine::playbackChanged, [&] { states.append(engine->playback()); });
    runTask(engine->open(request(server.url("/clip.mp4"))));
    // The clip plays untimed and may be well on its way, or even over, when open returns, so only
    // the opening status can be ruled out.
    EXPECT_NE(engine->status(), EngineStatus::opening);
    ASSERT_TRUE(spinUntil([&] { return engine->status() == EngineStatus::ended; }, 10s));
    ASSERT_GE(states.size(), 3);
    for (qsizetype i = 1; i < states.size(); ++i) {
        const auto step = states[i].position - states[i - 1].position;
        // A step of 0 means that something other than the position changed, such as the duration
        // or the buffer. A real move must be at least 250 ms, and taking the absolute value holds
        // a jump back to the same rule.
        if (step != 0ms) { EXPECT_GE(std::chrono::abs(step), 250ms) << "state " << i; }
        if (states[i].bufferedAhead) { EXPECT_GE(*states[i].bufferedAhead, 0ms); }
    }
    // The clip lasts about 5 s; the 100 ms either way leaves room for how the container rounds its
    // length.
    EXPECT_NEAR(double(engine->playback().duration.count()), 5000.0, 100.0);
    EXPECT_FALSE(engine->playback().isLive());
    ASSERT_TRUE(engine->videoAspectRatio().has_value());
    EXPECT_DOUBLE_EQ(*engine->videoAspectRatio(), 160.0 / 120.0);
    runTask(engine->dispose());
    EXPECT_FALSE(engine->videoAspectRatio().has_value());
}

// libmpv is loaded and an instance started on a worker ahead of the first play, which takes it;
// none is made ahead after that.
TEST_F(MpvEngineTest, PlaysOnTheInstanceMadeAhead)
{
    serveFile("/clip.mp4", MediaClips::mp4());
    MpvEngineSettings settings = engineSettings();
    // The first half uses the reserve directly, the second half through an engine. Each has a
    // reserve of its own, because one that has been taken from makes no further instance.
    MpvPlayerReserve direct;
    settings.reserve = &direct;
    MpvPlaybackEngine::prepareAhead(settings);
    // What waits for libmpv's loading runs once the instance is made, never before.
    bool settled = false;
    direct.whenSettled([&] {
        settled = true;
        EXPECT_TRUE(direct.ready());
    });
    // The instance is still being made on its worker, so the callback has to wait until the event
    // loop turns in the spin below.
    EXPECT_FALSE(settled);
    ASSERT_TRUE(spinUntil([&] { return direct.ready(); }, 20s));
    EXPECT_TRUE(settled);
    // Asks with the same start options and cache directory the instance was made with, so it fits
    // and can be handed over.
    QCoro::Task<std::unique_ptr<MpvPlayer>> taking =
        direct.take(MpvPlaybackEngine::startOptions(settings), settings.cacheDirectory);
    EXPECT_TRUE(taking.isReady()) << "a ready instance is handed over without a wait";
    std::unique_ptr<MpvPlayer> taken = runTask(std::move(taking));
    ASSERT_NE(taken, nullptr);
    // Although a worker made it, the player must belong to the thread that took it, or its signals
    // and events would be handled elsewhere.
    EXPECT_EQ(taken->thread(), QThread::currentThread());
    // The extra options must have been in the instance from its start, as nothing sets them after
    // the taking.
    EXPECT_EQ(runTask(taken->getProperty(QStringLiteral("untimed"))), QStringLiteral("yes"));
    runTask(taken->dispose());
    MpvPlaybackEngine::prepareAhead(settings);
    EXPECT_FALSE(spinUntil([&] { return direct.ready(); }, 500ms)) << "none made ahead once one was taken";
    bool settledAtOnce = false;
    direct.whenSettled([&] { settledAtOnce = true; });
    EXPECT_TRUE(settledAtOnce) << "none being made";

    // Declared before the engine that is given its address, so that it is destroyed after it.
    MpvPlayerReserve reserve;
    settings.reserve = &reserve;
    MpvPlaybackEngine::prepareAhead(settings);
    ASSERT_TRUE(spinUntil([&] { return reserve.ready(); }, 20s));
    MpvPlaybackEngine engine(settings);
    QCoro::Task<void> opening = engine.open(request(server.url("/clip.mp4")));
    // Checked before the opening is awaited: the instance is taken as soon as open is called, not
    // at some later step.
    EXPECT_FALSE(reserve.ready()) << "taken";
    runTask(std::move(opening));
    EXPECT_EQ(engine.player()->thread(), QThread::currentThread());
    EXPECT_TRUE(QDir(settings.cacheDirectory).exists());
    runTask(engine.dispose());
}

// FFmpeg's log (where HTTP statuses are named) goes to the first libmpv instance of the process
// only: no instance made ahead is left to take it from the one that plays.
TEST_F(MpvEngineTest, TheHttpStatusOfAFailedOpeningIsNamedAfterInstancesMadeAhead)
{
    // Each try makes a new engine, because a core on its way out may still hold the log, and an
    // opening that fails meanwhile would not name its status. One try that does is enough; if none
    // does within 10 s the result is false.
    const auto namesThe404 = [&](MpvEngineSettings settings) {
        return spinUntil(
            [&] {
                MpvPlaybackEngine engine(settings);
                const QString failure = openFailure(engine, request(server.url("/missing.ts")));
                runTask(engine.dispose());
                return failure.contains(QLatin1String("404"));
            },
            10s);
    };
    {
        SCOPED_TRACE("one made ahead with other options");
        MpvPlayerReserve reserve;
        MpvEngineSettings other = engineSettings();
        // One more option makes this instance differ from what the engine below asks for, so it
        // waits in the reserve without fitting and must not keep the log for itself.
        other.extraOptions.append({QByteArrayLiteral("volume"), QByteArrayLiteral("50")});
        other.reserve = &reserve;
        MpvPlaybackEngine::prepareAhead(other);
        ASSERT_TRUE(spinUntil([&] { return reserve.ready(); }, 20s));
        MpvEngineSettings settings = engineSettings();
        settings.reserve = &reserve;
        EXPECT_TRUE(namesThe404(settings));
    }
    {
        SCOPED_TRACE("one whose taker went before it was made");
        {
            // The inner braces destroy the task at once, without awaiting it, so nobody is left to
            // take the instance when it is done.
            QCoro::Task<std::unique_ptr<MpvPlayer>> dropped =
                MpvPlayerReserve::make(MpvPlaybackEngine::startOptions(engineSettings()), path(QStringLiteral("c")));
        }
        EXPECT_TRUE(namesThe404(engineSettings()));
    }
}

// The core libmpv gave FFmpeg's log to ends in the middle of the next one's opening (libmpv then
// gives the log back to stderr): that opening's failure still names its HTTP status.
TEST_F(MpvEngineTest, TheHttpStatusOfAFailedOpeningIsNamedRightAfterAZap)
{
    serveFile("/clip.mp4", MediaClips::mp4());
    // The outcome depends on how the two cores' steps fall together, so one lucky round would
    // prove little.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto playing = makeEngine();
        runTask(playing->open(request(server.url("/clip.mp4"))));
        auto next = makeEngine();
        QCoro::Task<void> opening = next->open(request(server.url("/missing.ts")));
        // The second core has to exist before the first starts to go; disposing earlier would test
        // one core after another instead of the handover in mid-opening.
        ASSERT_TRUE(spinUntil([&] { return next->player() != nullptr; }, 10s));
        QCoro::Task<void> leaving = playing->dispose(); // runs on while the next one opens
        // If the opening wrongly succeeds this text stays, and the failed check below prints it.
        QString failure = QStringLiteral("opened");
        try {
            runTask(std::move(opening), 20s);
        } catch (const PlaybackException& error) {
            failure = error.message();
        }
        EXPECT_TRUE(failure.contains(QLatin1String("404"))) << failure.toStdString();
        // Both tasks must be done before the round ends and destroys the engines they run on.
        runTask(std::move(leaving));
        runTask(next->dispose());
    }
}

// A fast zap: the next play's core starts while the last one still plays, and that one goes
// while the next opens. Each failed opening still names its HTTP status.
TEST_F(MpvEngineTest, AZapsFailedOpeningNamesItsHttpStatusWhileAndAfterTheLastCoreLives)
{
    serveFile("/clip.mp4", MediaClips::mp4());
    auto playing = makeEngine();
    runTask(playing->open(request(server.url("/clip.mp4"))));
    auto next = makeEngine();
    const QString whileLiving = openFailure(*next, request(server.url("/missing.ts")));
    EXPECT_TRUE(whileLiving.contains(QLatin1String("404"))) << whileLiving.toStdString();
    runTask(playing->dispose());
    // Disposed and destroyed, so that the third engine opens with the first playing core entirely
    // gone, unlike the second one above.
    playing.reset();
    auto after = makeEngine();
    const QString afterItWent = openFailure(*after, request(server.url("/missing.ts")));
    EXPECT_TRUE(afterItWent.contains(QLatin1String("404"))) << afterItWent.toStdString();
    runTask(after->dispose());
    runTask(next->dispose());
}

TEST_F(MpvEngineTest, StartsAtTheRequestedPosition)
{
    serveFile("/clip.mp4", MediaClips::mp4());
    auto engine = makeEngine();
    StreamRequest start = request(server.url("/clip.mp4"));
    start.startAt = 3s;
    runTask(engine->open(start));
    // Allows 100 ms before the requested 3 s, since playback begins on a frame and frame times
    // need not fall exactly on it.
    EXPECT_GE(engine->playback().position, 2900ms);
    runTask(engine->dispose());
}

TEST_F(MpvEngineTest, FailedOpeningsCarryTheirClassAndRecentLines)
{
    server.route("/page", HttpResponse::text("<html><body>not a stream</body></html>")
                              .withHeader("Content-Type", "text/html"));
    const struct {
        const char* path;
        const char* word; // what tells the failure's class
    } rows[] = {
        {"/missing.ts", "404"},
        {"/page", "recogn"},
    };
    // The word looked for is compared in lower case, and "recogn" is cut short so that either
    // spelling of "recognized" fits. The recent log lines must stand in brackets at the end, with
    // the whole message on a single line that can be shown as it is.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        auto engine = makeEngine();
        const QString failure = openFailure(*engine, request(server.url(QLatin1String(row.path))));
        EXPECT_TRUE(failure.toLower().contains(QLatin1String(row.word))) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QLatin1String(" (")) && failure.endsWith(u')')) << failure.toStdString();
        EXPECT_FALSE(failure.contains(u'\n'));
        runTask(engine->dispose());
    }
}

TEST_F(MpvEngineTest, OnlyNetworkSchemesOpen)
{
    const QString local = MediaClips::mp4();
    // Has a local file both as a URL and as a bare path, and some of libmpv's own schemes, which
    // would otherwise open files, test pictures or descriptors without any network.
    for (const QString& url : {QUrl::fromLocalFile(local).toString(), local, QStringLiteral("lavfi://testsrc"),
                               QStringLiteral("edl://%1").arg(local), QStringLiteral("memory://abc"),
                               QStringLiteral("av://lavfi:testsrc"), QStringLiteral("fd://0")}) {
        SCOPED_TRACE(url.toStdString());
        auto engine = makeEngine();
        // Two seconds will do, as the refusal comes from looking at the link and waits for no
        // server.
        const QString failure = openFailure(*engine, request(QUrl(url)), 2s);
        EXPECT_TRUE(failure.contains(QLatin1String("no soportado"))) << failure.toStdString();
        EXPECT_EQ(engine->player(), nullptr) << "refused before libmpv starts";
    }
}

// Links as providers' lists carry them: what a strict parse refuses is encoded, not refused,
// and the scheme rules stay.
TEST(MpvPlayableUrl, LooseLinksAreMendedAndOtherSchemesStayRefused)
{
    // Blanks around a link are trimmed and those inside become %20. A lone percent sign becomes
    // %25, while a valid %20 stays as it is and does not turn into %2520. Mending does not widen
    // what is allowed: the file and lavfi links have blanks as well and are still refused, as are
    // a bare path and an http link without a host.
    const struct {
        const char* link;
        const char* sent; // nullptr: refused
    } rows[] = {
        {"http://h.test/movie/u/p/1.mp4", "http://h.test/movie/u/p/1.mp4"},
        {"  http://h.test/live/u/p/2.ts \n", "http://h.test/live/u/p/2.ts"},
        {"http://h.test/movie/u/p/La Casa.mkv", "http://h.test/movie/u/p/La%20Casa.mkv"},
        {"http://h.test/play.php?id=5|User-Agent=VLC", "http://h.test/play.php?id=5%7CUser-Agent=VLC"},
        {"http://h.test/s/{token}/3.ts", "http://h.test/s/%7Btoken%7D/3.ts"},
        {"http://h.test/s/100%/4.ts", "http://h.test/s/100%25/4.ts"},
        {"http://h.test/s/a%20b.ts", "http://h.test/s/a%20b.ts"},
        {"https://h.test:8443/x y/5.m3u8", "https://h.test:8443/x%20y/5.m3u8"},
        {"file:///etc/pass wd", nullptr},
        {"lavfi://test src", nullptr},
        {"/tmp/a b.ts", nullptr},
        {"http:///no host", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.link);
        const std::optional<QString> sent = playableStreamUrl(QString::fromUtf8(row.link));
        if (!row.sent) {
            EXPECT_FALSE(sent.has_value()) << sent.value_or(QString()).toStdString();
            continue;
        }
        ASSERT_TRUE(sent.has_value());
        EXPECT_EQ(*sent, QString::fromUtf8(row.sent));
    }
}

TEST_F(MpvEngineTest, ALinkWithABlankAndABarPlays)
{
    // Routed under the encoded path, which is the form the request must arrive in.
    serveFile("/movie/u/p/La%20Casa%7C1.mp4", MediaClips::mp4());
    auto engine = makeEngine();
    StreamRequest loose;
    // Joined as plain text so that the blank and the bar reach the engine unencoded; the root
    // address already ends in a slash.
    loose.url = server.url("/").toString() + QStringLiteral("movie/u/p/La Casa|1.mp4");
    runTask(engine->open(loose));
    EXPECT_NE(engine->status(), EngineStatus::failed);
    EXPECT_GE(server.requestCount("/movie/u/p/La%20Casa%7C1.mp4"), 1);
    // The count for the encoded path equals the count of all requests, so the link was never also
    // tried in another form.
    EXPECT_EQ(server.requestCount("/movie/u/p/La%20Casa%7C1.mp4"), server.requests().size()) << "each as encoded";
    runTask(engine->dispose());
}

TEST_F(MpvEngineTest, StallBeforeTheFirstFrameTimesOut)
{
    HttpResponse stalled;
    stalled.body = MediaClips::readAll(MediaClips::mpegTs());
    // Not one byte of the body is sent, so no frame can ever come and only the start limit ends
    // the opening.
    stalled.stallAfterBytes = 0;
    server.route("/stall.ts", stalled);
    auto engine = makeEngine(1500ms);
    // The helper waits up to 15 s, ten times the engine's 1.5 s, so it is the engine's own limit
    // that is seen here.
    const QString failure = openFailure(*engine, request(server.url("/stall.ts")));
    EXPECT_EQ(failure, currentL10n().playerStartTimeout());
    // The text must also be known again by the function that tells a start timeout from other
    // failures.
    EXPECT_TRUE(isStartTimeoutText(failure));
    runTask(engine->dispose());
}

// Data that runs out just after playback has begun: libmpv reports its wait for data while the
// opening is still finishing, and the opened engine tells it rather than calling it playing (a
// stall watch only looks at a stream that waits).
TEST_F(MpvEngineTest, AStallAsTheOpeningEndsIsReportedAsAWait)
{
    HttpResponse stalled;
    stalled.body = MediaClips::readAll(MediaClips::mpegTs());
    // A fifth of the clip is enough for a first frame, and then the data stops without the stream
    // ending.
    stalled.stallAfterBytes = stalled.body.size() / 5;
    server.route("/stall.ts", stalled);
    auto engine = makeEngine();
    runTask(engine->open(request(server.url("/stall.ts"))));
    // What has already arrived plays out first, so the wait may show only some time after open has
    // returned.
    EXPECT_TRUE(spinUntil([&] { return engine->status() == EngineStatus::buffering; }, 10s))
        << "at " << engine->playback().position.count() << " ms";
    runTask(engine->dispose());
}

TEST_F(MpvEngineTest, DisposeDuringOpenCancelsAtOnce)
{
    HttpResponse stalled;
    stalled.body = MediaClips::readAll(MediaClips::mpegTs());
    stalled.stallAfterBytes = 0;
    server.route("/stall.ts", stalled);
    // A start limit no machine reaches within the checks below: only the dispose ends the opening.
    auto engine = makeEngine(120s);
    QCoro::Task<void> opening = engine->open(request(server.url("/stall.ts")));
    // The condition is never true, so this just runs the event loop for 300 ms and lets the
    // opening get under way before it is cancelled.
    spinUntil([] { return false; }, 300ms);
    QElapsedTimer clock;
    clock.start();
    // The dispose is awaited first and the opening second: the opening must end by itself with the
    // cancelled message once the engine is gone.
    runTask(engine->dispose(), 60s);
    try {
        runTask(std::move(opening), 60s);
        ADD_FAILURE() << "the opening succeeded";
    } catch (const PlaybackException& failure) {
        EXPECT_EQ(failure.message(), "Reproducción cancelada.");
    }
    // A generous bound for slow machines, yet far below the 120 s start limit, so an opening that
    // merely ran into its limit could not pass.
    EXPECT_LT(clock.elapsed(), 30000);
}

TEST_F(MpvEngineTest, HeadersReachTheServerOnceAndInjectedOnesNever)
{
    serveFile("/clip.ts", MediaClips::mpegTs());
    auto engine = makeEngine();
    StreamRequest withHeaders = request(server.url("/clip.ts"));
    // The first three are proper headers; the comma in X-Token matters because libmpv takes header
    // fields as a comma-separated list, where an unescaped one would cut the value in two. The
    // last three hold a line break or a null character in the value or the name, and each must be
    // left out whole.
    withHeaders.headers = {{"User-Agent", "VexiloTest/1.0"},
                           {"Referer", "http://referrer.example/page"},
                           {"X-Token", "abc, def"},
                           {"X-Split", "a\r\nX-Injected: 1"},
                           {"X-Null", QStringLiteral("a%1X-Injected: 2").arg(QChar(0))},
                           {"X-Bad\nX-Injected", "3"}};
    runTask(engine->open(withHeaders));
    runTask(engine->dispose());
    const QList<HttpRequest> requests = server.requests();
    ASSERT_FALSE(requests.isEmpty());
    // One opening may send several requests, for instance for other byte ranges, and the rules
    // hold for each of them.
    for (const HttpRequest& sent : requests) {
        const auto count = [&](const QByteArray& name) {
            return std::count_if(sent.headers.cbegin(), sent.headers.cend(),
                                 [&](const auto& header) { return header.first == name; });
        };
        EXPECT_EQ(count("user-agent"), 1);
        EXPECT_EQ(sent.header("user-agent"), "VexiloTest/1.0");
        EXPECT_EQ(count("referer"), 1);
        EXPECT_EQ(sent.header("referer"), "http://referrer.example/page");
        EXPECT_EQ(count("x-token"), 1);
        EXPECT_EQ(sent.header("x-token"), "abc, def");
        // The headers' own names are counted too: dropping only the part after the break would
        // still send X-Split with the value "a".
        EXPECT_EQ(count("x-injected") + count("x-split") + count("x-null") + count("x-bad"), 0);
    }
}

TEST_F(MpvEngineTest, TheEndStaysReportedUntilASeekBack)
{
    serveFile("/clip.mp4", MediaClips::mp4());
    // In real time: playing as fast as it decodes, libmpv reaches its end in another order.
    MpvEngineSettings settings;
    settings.headless = true;
    settings.cacheDirectory = path(QStringLiteral("cache"));
    // The fixture's options without the untimed pair, which is why its settings are not reused
    // here.
    settings.extraOptions = {{"ao", "null"}, {"hwdec", "no"}, {"gpu-hwdec-interop", "no"}};
    auto engine = std::make_unique<MpvPlaybackEngine>(settings);
    QList<EngineStatus> statuses;
    QObject::connect(engine.get(), &PlaybackEngine::statusChanged, [&] { statuses.append(engine->status()); });
    runTask(engine->open(request(server.url("/clip.mp4"))));
    // Looks through the recorded statuses and not at the current one, so an end that is soon
    // replaced by something else still gets past this line and is caught by the checks below.
    ASSERT_TRUE(spinUntil([&] { return statuses.contains(EngineStatus::ended); }, 15s));
    // libmpv goes idle and pauses at the end, in an order of its own: neither is news.
    spinUntil([] { return false; }, 500ms);
    EXPECT_EQ(engine->status(), EngineStatus::ended);
    EXPECT_EQ(statuses.last(), EngineStatus::ended) << "nothing after the end";

    // Going back to 1 s leaves about 4 s of real time to see it playing. The call to play is
    // needed as well, since libmpv has paused at the end.
    runTask(engine->seek(1s));
    runTask(engine->play());
    EXPECT_TRUE(spinUntil([&] { return engine->status() == EngineStatus::playing; }, 5s));
    runTask(engine->dispose());
}
