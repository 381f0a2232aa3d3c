#include "mpv_engine_fixture.h"

#include <QDir>
#include <QPointer>
#include <QQuickItem>
#include <QSGRendererInterface>

#include "app/player/mpv_video_output.h"
#include "tests/support/qml_window.h"

using namespace std::chrono_literals;

// Offscreen, the scene graph is the software one: the view falls back to libmpv's software
// renderer.
TEST_F(MpvEngineTest, TheSoftwareSceneGraphStillShowsThePicture)
{
    HttpResponse clip;
    clip.body = MediaClips::readAll(MediaClips::quadrants());
    clip.honourRange = true;
    server.route("/quadrants.mp4", clip);
    QmlWindow window("Window { width: 400; height: 300; MpvVideoView { objectName: \"video-view\"; anchors.fill: parent } }");
    ASSERT_EQ(window.window()->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    MpvEngineSettings settings;
    settings.cacheDirectory = path(QStringLiteral("cache"));
    settings.extraOptions = {{"ao", "null"}};
    MpvPlaybackEngine engine(settings);
    window.item(QStringLiteral("video-view"))->setProperty("engine", QVariant::fromValue<QObject*>(&engine));
    runTask(engine.open(request(server.url("/quadrants.mp4"))), 15s);

    const QList<QColor> colours = MediaClips::quadrantColours();
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 48 && std::abs(a.green() - b.green()) < 48 &&
               std::abs(a.blue() - b.blue()) < 48;
    };
    const QPoint points[] = {{100, 75}, {300, 75}, {100, 225}, {300, 225}};
    QImage image;
    const bool shown = spinUntil([&] {
        image = window.window()->grabWindow();
        for (int i = 0; i < 4; ++i)
            if (!near(image.pixelColor(points[i]), colours[i])) return false;
        return true;
    }, 10s);
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("video_grabs"));
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(QStringLiteral("software.png")));
    EXPECT_TRUE(shown) << "red, green, blue and white quadrants, opaque";
    EXPECT_EQ(qAlpha(image.pixel(100, 75)), 255);
    runTask(engine.dispose());
}

// Until libmpv's video output has ended it may hand the render context a frame: freed before,
// libmpv tears that output down while it waits up to 0.2 s for a frame nobody draws, and the
// thread freeing it waits as long. A disposed engine's picture keeps its context until then.
TEST_F(MpvEngineTest, ADisposedPictureKeepsItsRenderContextUntilTheVideoOutputHasEnded)
{
    serveFile("/quadrants.mp4", MediaClips::quadrants());
    MpvEngineSettings settings = engineSettings();
    settings.headless = false;
    // In real time, as on screen: libmpv waits for each frame to be drawn.
    settings.extraOptions = {{"ao", "null"}, {"hwdec", "no"}};
    MpvPlaybackEngine engine(settings);
    QCoro::Task<void> opening = engine.open(request(server.url("/quadrants.mp4")));
    ASSERT_TRUE(spinUntil([&] { return engine.videoOutput() != nullptr; }, 20s));
    const std::shared_ptr<MpvVideoOutput> output = engine.videoOutput();
    QImage image(64, 48, QImage::Format_RGBX8888);
    const int view = 0;
    // The first draw makes the context; the video then starts into it.
    output->renderSoftware(&view, image);
    runTask(std::move(opening), 15s);
    const QPointer<MpvPlayer> player = engine.player();
    ASSERT_TRUE(spinUntil([&] {
        output->renderSoftware(&view, image);
        return player->videoDriver() == u"libmpv";
    }, 10s));
    output->forgetView(&view);

    std::optional<QString> driverWhenFreed;
    output->whenFreed([&] { driverWhenFreed = player ? player->videoDriver() : QStringLiteral("gone"); });
    QCoro::Task<void> disposing = engine.dispose();
    EXPECT_FALSE(output->isFreed()) << "libmpv's video output still runs";
    runTask(std::move(disposing), 12s);
    ASSERT_TRUE(driverWhenFreed.has_value());
    EXPECT_EQ(*driverWhenFreed, QString()) << "freed once the video output had ended";
}
