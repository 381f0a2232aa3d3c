/*
 * Plays clips from a loopback server through real libmpv engines and judges the result by sampling
 * pixel colours in window grabs. Set-up publishes the quadrant clip; a test then takes an engine
 * from `makeEngine` and usually a window from `viewWindow`, and joins the two itself through the
 * view's `engine` property. Frames arrive some time after a clip is opened, so tests poll with
 * `grabUntil`, passing `showsQuadrants` or `isBlack` as the check. Further clips have to be served
 * before an engine asks for them.
 */
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <gtest/gtest.h>

#include <memory>

#include "app/player/mpv_playback_engine.h"
#include "core/player/playback_exception.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/media_clips.h"
#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

// Real libmpv drawing into a video view on the test's own X server (or offscreen, for the
// software path), checked by grabbing the window. Grabs are kept in "video_grabs" beside the
// test program.
class VideoViewTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        serve("/quadrants.mp4", MediaClips::quadrants());
    }

    // Reads the whole file into memory and answers range requests, which the player needs for
    // seeking in a clip.
    void serve(const QByteArray& path, const QString& file)
    {
        HttpResponse response;
        response.body = MediaClips::readAll(file);
        response.honourRange = true;
        server.route(path, response);
    }

    std::unique_ptr<MpvPlaybackEngine> makeEngine()
    {
        MpvEngineSettings settings;
        settings.cacheDirectory = path(QStringLiteral("cache"));
        // The null audio output lets a clip play at normal speed on a machine without a sound
        // device, and no hardware decoding interop is loaded.
        settings.extraOptions = {{"ao", "null"}, {"gpu-hwdec-interop", "no"}};
        return std::make_unique<MpvPlaybackEngine>(settings);
    }

    static StreamRequest request(const QUrl& url)
    {
        StreamRequest request;
        request.url = url.toString();
        return request;
    }

    // A window of the given size holding one video view ("video-view").
    static std::unique_ptr<QmlWindow> viewWindow(int width, int height)
    {
        return std::make_unique<QmlWindow>(QStringLiteral("Window { width: %1; height: %2; color: \"#404040\"\n"
                                                          "    MpvVideoView { objectName: \"video-view\"; anchors.fill: parent }\n"
                                                          "}\n")
                                               .arg(width)
                                               .arg(height)
                                               .toUtf8());
    }

    static bool isOpenGl(const QmlWindow& window)
    {
        return window.window()->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL;
    }

    // Each call overwrites the earlier file of that name, so after polling the folder holds the
    // last attempt.
    static QImage grab(const QmlWindow& window, const QString& name)
    {
        QImage image = window.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("video_grabs"));
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
        return image;
    }

    // Each channel may be off by up to 47, which leaves room for video compression and colour
    // conversion: 255 matches 208 but not 207.
    static bool near(QColor a, QColor b)
    {
        return std::abs(a.red() - b.red()) < 48 && std::abs(a.green() - b.green()) < 48 &&
               std::abs(a.blue() - b.blue()) < 48;
    }

    // Grabs until the check holds (a frame may take a moment to reach the view).
    template <typename Check>
    static QImage grabUntil(const QmlWindow& window, const QString& name, Check check,
                            std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        QImage image;
        // The outcome of the wait is dropped. On a timeout the last, non-matching image is
        // returned, so callers check it again.
        spinUntil([&] {
            image = grab(window, name);
            return check(image);
        }, limit);
        return image;
    }

    // The four quadrant colours at the centres of the quarters of `area`.
    static bool showsQuadrants(const QImage& image, const QRect& area)
    {
        const QList<QColor> colours = MediaClips::quadrantColours();
        // For an area of 400x300 at the origin these are (100,75), (300,75), (100,225) and
        // (300,225). Their order has to match that of `quadrantColours()`.
        const QPoint points[] = {
            area.topLeft() + QPoint(area.width() / 4, area.height() / 4),
            area.topLeft() + QPoint(area.width() * 3 / 4, area.height() / 4),
            area.topLeft() + QPoint(area.width() / 4, area.height() * 3 / 4),
            area.topLeft() + QPoint(area.width() * 3 / 4, area.height() * 3 / 4),
        };
        for (int i = 0; i < 4; ++i)
            if (!near(image.pixelColor(points[i]), colours[i])) return false;
        return true;
    }

    // Samples the four corners and the centre only. `QRect` corners are inclusive, so a 400x300
    // area at the origin ends at (399,299), still inside an image of that size.
    static bool isBlack(const QImage& image, const QRect& area)
    {
        for (const QPoint point : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight(), area.center()})
            if (!near(image.pixelColor(point), Qt::black)) return false;
        return true;
    }

    // As a base class member it outlives the members of derived fixtures, such as a controller
    // still streaming from it.
    LoopbackHttpServer server;
};
