/*
 * Plays clips into a QML video view and checks what reaches the window: the layout of each fit, a
 * view attached late, the OpenGL state left behind, one engine replacing another, and a subtitle.
 * A test builds a window and an engine, joins them with `show`, opens a served clip and polls
 * grabs until the expected picture appears. Engines are disposed through `runTask` while the
 * window still exists, so libmpv's rendering ends with a live scene graph around it.
 */
#include "video_view_fixture.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <atomic>

#include "app/l10n/app_localizations_lookup.h"
#include "tests/support/item_tree.h"

using namespace std::chrono_literals;

namespace {

// Hands the view a plain object pointer; the test keeps ownership. Calling it again with another
// engine replaces the one in the view.
void show(QmlWindow& window, QObject* engine)
{
    window.item(QStringLiteral("video-view"))->setProperty("engine", QVariant::fromValue(engine));
}

} // namespace

TEST_F(VideoViewTest, EachFitLaysThePictureOutUpright)
{
    auto window = viewWindow(640, 360);
    ASSERT_TRUE(isOpenGl(*window)) << "the video view needs the OpenGL scene graph";
    auto engine = makeEngine();
    show(*window, engine.get());
    runTask(engine->open(request(server.url("/quadrants.mp4"))), 15s);

    // A 4:3 picture in a 16:9 view.
    const QRect whole(0, 0, 640, 360);
    // At the full height of 360 a 4:3 picture is 480 wide, which leaves (640 - 480) / 2 = 80 on
    // each side.
    const QRect boxed(80, 0, 480, 360);
    const struct {
        VideoFit fit;
        QRect picture;
    } rows[] = {
        {VideoFit::original, boxed},
        {VideoFit::stretch, whole},
        {VideoFit::wide, whole},
        {VideoFit::standard, boxed},
        {VideoFit::zoom, whole},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(videoFitName(row.fit).toStdString());
        engine->setVideoFit(row.fit);
        const QString name = QStringLiteral("fit-") + videoFitName(row.fit);
        // The quadrants alone cannot tell the two layouts apart: the points for `whole`, at x 160
        // and 480, also fall on the right colours in a boxed picture spanning 80 to 559. The pixel
        // near the left edge settles it, so a frame still drawn with the previous fit is not
        // accepted.
        const QImage image = grabUntil(*window, name, [&](const QImage& image) {
            const bool leftEdgeBlack = near(image.pixelColor(2, 2), Qt::black);
            return showsQuadrants(image, row.picture) && leftEdgeBlack == (row.picture != whole);
        });
        EXPECT_TRUE(showsQuadrants(image, row.picture)) << "red top left, green top right, blue and white below";
        if (row.picture == whole) {
            for (const QPoint corner : {QPoint(2, 2), QPoint(637, 2), QPoint(2, 357), QPoint(637, 357)})
                EXPECT_FALSE(near(image.pixelColor(corner), Qt::black)) << corner.x() << "," << corner.y();
        } else {
            // The pillars are 80 wide but only 76 are checked, so that scaling blur at the
            // picture's edge does not count. The right one starts at 564 for the same reason, as
            // the picture ends at 559.
            EXPECT_TRUE(isBlack(image, QRect(0, 0, 76, 360))) << "left pillar";
            EXPECT_TRUE(isBlack(image, QRect(564, 0, 76, 360))) << "right pillar";
            EXPECT_FALSE(near(image.pixelColor(84, 180), Qt::black)) << "the picture starts at 80";
        }
    }
    // Zoom keeps the picture's shape and cuts what overflows; stretch gives up the shape.
    EXPECT_EQ(runTask(engine->player()->getProperty(QStringLiteral("keepaspect"))), "yes");
    // Both properties are read after the loop and so reflect its last row; `zoom` has to stay
    // last.
    EXPECT_EQ(runTask(engine->player()->getProperty(QStringLiteral("panscan"))).toDouble(), 1.0);
    runTask(engine->dispose());
}

TEST_F(VideoViewTest, AViewAttachedAfterPlaybackBeganShowsThePicture)
{
    auto engine = makeEngine();
    // Opening completes here with no window in existence, so the view has to pick up a clip that
    // is already running. At 400x300 the 4:3 picture fills it without bars.
    runTask(engine->open(request(server.url("/quadrants.mp4"))), 15s);
    auto window = viewWindow(400, 300);
    ASSERT_TRUE(isOpenGl(*window));
    show(*window, engine.get());
    const QImage image = grabUntil(*window, QStringLiteral("attached-late"),
                                   [](const QImage& image) { return showsQuadrants(image, QRect(0, 0, 400, 300)); });
    EXPECT_TRUE(showsQuadrants(image, QRect(0, 0, 400, 300)));
    runTask(engine->dispose());
}

// libmpv turns dithering off in the OpenGL context it draws in: left so, every draw of the
// window's own would change state, and a software driver would make all the scene graph's
// drawing code again.
TEST_F(VideoViewTest, ThePictureLeavesTheWindowsDitheringAsTheSceneGraphHadIt)
{
    // -1 means no reading yet. The value is atomic because the scene graph may render on its own
    // thread, and shared because the connected lambda lives as long as the window.
    const auto dithering = std::make_shared<std::atomic<int>>(-1);
    auto window = viewWindow(400, 300);
    ASSERT_TRUE(isOpenGl(*window));
    // A direct connection runs the lambda on the rendering thread, where the OpenGL context is
    // current; queued to another thread, it would find no context to ask.
    QObject::connect(
        window->window(), &QQuickWindow::afterRendering, window->window(),
        [dithering] { *dithering = QOpenGLContext::currentContext()->functions()->glIsEnabled(GL_DITHER) ? 1 : 0; },
        Qt::DirectConnection);
    grab(*window, QStringLiteral("before-the-picture"));
    ASSERT_TRUE(spinUntil([&] { return *dithering != -1; }, 5s));
    const int before = *dithering;
    auto engine = makeEngine();
    show(*window, engine.get());
    runTask(engine->open(request(server.url("/quadrants.mp4"))), 15s);
    grabUntil(*window, QStringLiteral("the-picture"),
              [](const QImage& image) { return showsQuadrants(image, QRect(0, 0, 400, 300)); });
    *dithering = -1;
    // With the marker back at -1, the wait below ends only on a reading from a frame rendered
    // after the reset, not on one left from earlier frames.
    grab(*window, QStringLiteral("after-the-picture"));
    ASSERT_TRUE(spinUntil([&] { return *dithering != -1; }, 5s));
    EXPECT_EQ(*dithering, before);
    runTask(engine->dispose());
}

TEST_F(VideoViewTest, ANewEngineGetsANewElementAndDisposalLeavesBlack)
{
    auto window = viewWindow(400, 300);
    ASSERT_TRUE(isOpenGl(*window));
    const QRect whole(0, 0, 400, 300);
    auto first = makeEngine();
    show(*window, first.get());
    runTask(first->open(request(server.url("/quadrants.mp4"))), 15s);
    EXPECT_TRUE(showsQuadrants(grabUntil(*window, QStringLiteral("first-engine"),
                                         [&](const QImage& image) { return showsQuadrants(image, whole); }),
                               whole));
    // A guarded pointer turns null when the item is deleted, which is how the test later sees that
    // the old element went.
    QPointer<QQuickItem> firstOutput =
        itemNamed(window->window()->contentItem(), QStringLiteral("video-output"));
    ASSERT_TRUE(firstOutput);

    // The first engine goes while its picture still plays in the view: its render context is
    // freed once its video output has ended, never while libmpv may still hand it a frame.
    const QPointer<MpvPlayer> firstPlayer = first->player();
    // The video output has to be running first; otherwise a later reading without it would not
    // show that it had ended before the context was freed.
    ASSERT_TRUE(spinUntil([&] { return firstPlayer->videoDriver() == u"libmpv"; }, 5s));
    // Stays unset if the callback never runs, which the assertion after disposal catches. The
    // callback notes the driver at the very moment of freeing, and `gone` if the player had
    // already been deleted, which would fail the comparison too.
    std::optional<QString> driverWhenFreed;
    first->videoOutput()->whenFreed(
        [&] { driverWhenFreed = firstPlayer ? firstPlayer->videoDriver() : QStringLiteral("gone"); });
    auto second = makeEngine();
    // The swap comes before the disposal, so the first engine loses its view while its clip is
    // still playing.
    show(*window, second.get());
    runTask(first->dispose());
    ASSERT_TRUE(driverWhenFreed.has_value());
    EXPECT_EQ(*driverWhenFreed, QString());
    runTask(second->open(request(server.url("/quadrants.mp4"))), 15s);
    spinUntil([&] {
        // Delegates go with deleteLater, which nested event loops do not carry out by themselves.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !firstOutput;
    }, 2s);
    EXPECT_FALSE(firstOutput) << "the first engine's element is gone";
    QQuickItem* secondOutput = itemNamed(window->window()->contentItem(), QStringLiteral("video-output"));
    ASSERT_TRUE(secondOutput);
    EXPECT_TRUE(showsQuadrants(grabUntil(*window, QStringLiteral("second-engine"),
                                         [&](const QImage& image) { return showsQuadrants(image, whole); }),
                               whole));

    // Disposed while the view keeps drawing: black, and libmpv went without a crash.
    QCoro::Task<void> disposing = second->dispose();
    // The disposal has been started but not waited for, so these grabs make the window draw while
    // the engine is shutting down. The task is then moved into `runTask`, which waits for the
    // rest.
    const QImage image = grabUntil(*window, QStringLiteral("disposed"), [&](const QImage& image) { return isBlack(image, whole); });
    runTask(std::move(disposing), 12s);
    EXPECT_TRUE(isBlack(image, whole));
    EXPECT_EQ(second->player(), nullptr);
    EXPECT_TRUE(second->view().isEmpty());
}

TEST_F(VideoViewTest, SubtitleCueShowsOnADarkBand)
{
    // The locale is remembered outside the fixture, so the last line of the test forgets it again
    // for later tests.
    rememberAppLocale(AppLocale{QStringLiteral("en"), {}, {}});
    serve("/tracks.mkv", MediaClips::mkvWithTracks());
    auto window = viewWindow(640, 360);
    ASSERT_TRUE(isOpenGl(*window));
    auto engine = makeEngine();
    show(*window, engine.get());
    runTask(engine->open(request(server.url("/tracks.mkv"))), 15s);
    // Waiting for both subtitle tracks makes index 1 valid in the next step.
    ASSERT_TRUE(spinUntil([&] { return engine->tracks().subtitles.size() == 2; }, 5s));
    runTask(engine->selectSubtitle(engine->tracks().subtitles[1].id));
    QQuickItem* subtitle = window->item(QStringLiteral("video-subtitle"));
    ASSERT_TRUE(subtitle);
    ASSERT_TRUE(spinUntil([&] { return subtitle->property("text").toString() == "Hello"; }, 5s))
        << subtitle->property("text").toString().toStdString();
    EXPECT_TRUE(subtitle->isVisible());
    // The grab is only kept for looking at; the checks below use the item's own geometry.
    const QImage image = grab(*window, QStringLiteral("subtitle"));
    const QRectF band = subtitle->mapRectToScene(QRectF(0, 0, subtitle->width(), subtitle->height()));
    // The bottom edge may be at most 337: 360 less the margin of 24, plus 1 for rounding. Half the
    // width of 640 gives the expected centre of 320.
    EXPECT_LE(band.bottom(), 360 - 24 + 1) << "24 from the bottom";
    EXPECT_NEAR(band.center().x(), 320, 2);
    Q_UNUSED(image);
    runTask(engine->dispose());
    forgetRememberedAppLocale();
}
