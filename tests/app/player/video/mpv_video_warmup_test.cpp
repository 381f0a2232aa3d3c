#include "video_view_fixture.h"

#include "app/player/mpv_video_warmup.h"

using namespace std::chrono_literals;

namespace {

MpvPlayer::Options warmupTestOptions()
{
    return MpvPlaybackEngine::startOptions(MpvEngineSettings{});
}

// The tests' driver caches stay empty, so every draw is as slow as a first start's: the window's
// draw runs whatever the warm-up's own took.
constexpr auto warmupTestBudget = 10s;

void warmupTestShow(QmlWindow& window, QObject* engine)
{
    window.item(QStringLiteral("video-view"))->setProperty("engine", QVariant::fromValue(engine));
}

} // namespace

// The warm-up draws a picture on a thread and OpenGL context of its own, once per window, and
// leaves the window as it was: nothing of it shows, and a play afterwards draws its picture in
// that window.
TEST_F(VideoViewTest, AWarmUpDrawsOnceOutOfSightAndTheWindowThenPlays)
{
    auto window = viewWindow(400, 300);
    ASSERT_TRUE(isOpenGl(*window));
    const QRect whole(0, 0, 400, 300);
    EXPECT_TRUE(runTask(MpvVideoWarmup::run(window->window(), warmupTestOptions(), warmupTestBudget), 15s))
        << "a frame of the generated clip was drawn";
    EXPECT_FALSE(runTask(MpvVideoWarmup::run(window->window(), warmupTestOptions(), warmupTestBudget), 15s))
        << "once per window";
    EXPECT_TRUE(isBlack(grab(*window, QStringLiteral("warmed")), whole))
        << "the empty view, nothing of the warm-up";

    auto engine = makeEngine();
    warmupTestShow(*window, engine.get());
    runTask(engine->open(request(server.url("/quadrants.mp4"))), 15s);
    EXPECT_TRUE(showsQuadrants(grabUntil(*window, QStringLiteral("played-after-warm-up"),
                                         [&](const QImage& image) { return showsQuadrants(image, whole); }),
                               whole));
    runTask(engine->dispose());
}

// A play that starts meanwhile comes first: the warm-up stops before it draws anything.
TEST_F(VideoViewTest, APlayStartingStopsAWarmUp)
{
    auto window = viewWindow(400, 300);
    ASSERT_TRUE(isOpenGl(*window));
    QCoro::Task<bool> warming = MpvVideoWarmup::run(window->window(), warmupTestOptions(), warmupTestBudget);
    auto engine = makeEngine();
    warmupTestShow(*window, engine.get());
    QCoro::Task<void> opening = engine->open(request(server.url("/quadrants.mp4")));
    EXPECT_FALSE(runTask(std::move(warming), 15s));
    runTask(std::move(opening), 15s);
    const QRect whole(0, 0, 400, 300);
    EXPECT_TRUE(showsQuadrants(grabUntil(*window, QStringLiteral("played-during-warm-up"),
                                         [&](const QImage& image) { return showsQuadrants(image, whole); }),
                               whole));
    runTask(engine->dispose());
}

// The warm-up's draw in the window's own context never comes while the window is drawing (a
// frame would wait for it): it waits until the window has been idle a while.
TEST_F(VideoViewTest, AWarmUpDrawsInTheWindowOnlyOnceItIsIdle)
{
    QmlWindow window(
        "Window { width: 400; height: 300; color: \"#404040\"\n"
        "    Rectangle { width: 60; height: 60; color: \"white\"\n"
        "        RotationAnimation on rotation { objectName: \"spin\"; from: 0; to: 360; duration: 900\n"
        "            loops: Animation.Infinite } } }");
    ASSERT_TRUE(isOpenGl(window));
    MpvVideoWarmup::start(window.window(), warmupTestOptions(), warmupTestBudget);
    spinUntil([] { return false; }, 4s);
    EXPECT_FALSE(MpvVideoWarmup::warmed(window.window())) << "drawn in the window while it was animating";

    window.find<QObject>(QStringLiteral("spin"))->setProperty("running", false);
    EXPECT_TRUE(spinUntil([&] { return MpvVideoWarmup::warmed(window.window()); }, 15s));
}

// A warm-up whose own draw took longer than the window's frames can wait (a driver cache still
// empty) leaves the window's draw to the first play: it does not wait for the window.
TEST_F(VideoViewTest, AWarmUpWhoseOwnDrawWasSlowLeavesTheWindowAlone)
{
    QmlWindow window("Window { width: 400; height: 300; color: \"#404040\"\n"
                     "    Rectangle { width: 60; height: 60; color: \"white\"\n"
                     "        RotationAnimation on rotation { from: 0; to: 360; duration: 900\n"
                     "            loops: Animation.Infinite } } }");
    ASSERT_TRUE(isOpenGl(window));
    EXPECT_TRUE(runTask(MpvVideoWarmup::run(window.window(), warmupTestOptions(), 0ms), 15s));
    EXPECT_TRUE(MpvVideoWarmup::warmed(window.window()));
}
