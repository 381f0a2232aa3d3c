#include "mpv_engine_fixture.h"

#include <QDir>
#include <QQuickItem>
#include <QSGRendererInterface>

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
