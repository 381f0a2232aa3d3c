/*
 * Plays an ad in a visible window and checks the drawn pixels and the places of the controls, once
 * for each window shape and language. Each round builds its own window, engine settings and
 * presenter, starts the ad without waiting for its end, and spins the event loop until the page
 * and then the picture appear. It then compares colours and positions, clicks the skip button and
 * collects the result of the showing. The clip's quadrants make the check of the picture's place
 * possible, since a known colour must turn up at a computed point.
 */
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "app/player/mpv_playback_engine.h"
#include "app/ads/ad_presenter.h"
#include "app/l10n/app_l10n_context.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/media_clips.h"
#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;

// The ad page on a real window with OpenGL, playing the quadrant clip: the picture fills the
// page letterboxed, the badge sits at the top start corner and the skip button at the bottom
// end corner, where it skips once the count is over. Grabs are kept in "ad_grabs" beside the
// test program.
class VastAdScreenPictureTest : public TempDirTest {
protected:
    // One round of the test. The name serves both as the trace in failure messages and as the file
    // name of the grab.
    struct Shot {
        QString name;
        int width;
        int height;
        QString language;
    };

    // The image is converted to a format without alpha, so the saved file and the colour checks
    // see opaque pixels.
    static QImage grab(QQuickWindow* window, const QString& name)
    {
        QImage image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QString folder =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ad_grabs"));
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
        return image;
    }

    // Each channel may differ by up to 59, which leaves room for video colour conversion. The
    // window's own #404040 is 64 away from black on each channel, so it cannot pass for the page's
    // black bars.
    static bool adPictureNear(QColor a, QColor b)
    {
        return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60 &&
               std::abs(a.blue() - b.blue()) < 60;
    }

    LoopbackHttpServer server;
};

TEST_F(VastAdScreenPictureTest, ShowsTheAdWideNarrowAndInArabic)
{
    HttpResponse clip;
    clip.body = MediaClips::readAll(MediaClips::quadrants());
    clip.honourRange = true;
    server.route("/ad.mp4", clip);

    for (const Shot& shot : {Shot{"ad-wide", 1280, 720, "en"}, Shot{"ad-narrow", 420, 800, "en"},
                             Shot{"ad-arabic", 1280, 720, "ar"}}) {
        SCOPED_TRACE(shot.name.toStdString());
        const QString language = shot.language;
        // Mirroring follows the language through l10n and is inherited by the navigator's page,
        // which is what moves the controls in the Arabic round.
        QmlWindow window(QStringLiteral("Window { width: %1; height: %2; color: \"#404040\"\n"
                                        "  Item { anchors.fill: parent\n"
                                        "    LayoutMirroring.enabled: l10n.rightToLeft\n"
                                        "    LayoutMirroring.childrenInherit: true\n"
                                        "    AdNavigator { anchors.fill: parent } } }")
                             .arg(shot.width)
                             .arg(shot.height)
                             .toUtf8(),
                         [language](QQmlEngine& engine) {
                             auto* l10n = new AppL10nContext(engine, &engine);
                             l10n->setFixedLocale(AppLocale::fromTag(language));
                         });
        VastAdPageSettings settings;
        MpvEngineSettings engine;
        // Unlike the shared ad fixture, this does not ask for a headless engine, because the
        // frames must reach the window. Sound still goes to the null output.
        engine.cacheDirectory = path(QStringLiteral("cache"));
        engine.extraOptions = {{"ao", "null"}, {"gpu-hwdec-interop", "no"}};
        settings.makeEngine = [engine] { return std::make_unique<MpvPlaybackEngine>(engine); };
        // Declared after the window, so it is destroyed first at the end of each round.
        AdPresenter presenter(window.find<QObject>(QStringLiteral("ad-navigator")), settings);

        VastAd ad;
        ad.mediaUrl = server.url("/ad.mp4").toString();
        // Skipping opens at 2 s of 5 s, so there are about three seconds left in which the click
        // can end the ad before it ends by itself.
        ad.duration = 5s;
        ad.skipAt = 2s;
        // The task is held and not awaited yet, so the checks below can run while the ad is
        // playing.
        auto showing = presentVastAd(ad, {});
        QQuickItem* page = nullptr;
        ASSERT_TRUE(spinUntil(
            [&] { return (page = window.item(QStringLiteral("vast-ad-screen"))) != nullptr; }, 10s));
        // Playing: the top left quadrant is red once a frame is drawn.
        const QPoint centre(shot.width / 2, shot.height / 2);
        QImage image;
        // The first frame comes at no fixed moment, so the window is redrawn and grabbed again
        // until the colour fits or 10 s have passed.
        EXPECT_TRUE(spinUntil(
            [&] {
                window.window()->update();
                image = window.window()->grabWindow();
                // The area a 4:3 picture takes in the window. At 1280 x 720, 3840 > 2880, so it is
                // 960 wide from x = 160 and the sample is at (400, 180). At 420 x 800 it is 315
                // high from y = 242 and the sample is at (105, 320).
                const QRect box =
                    shot.width * 3 > shot.height * 4
                        ? QRect((shot.width - shot.height * 4 / 3) / 2, 0, shot.height * 4 / 3, shot.height)
                        : QRect(0, (shot.height - shot.width * 3 / 4) / 2, shot.width, shot.width * 3 / 4);
                return adPictureNear(image.pixelColor(box.x() + box.width() / 4, box.y() + box.height() / 4),
                                     Qt::red);
            },
            10s));
        image = grab(window.window(), shot.name);
        // Letterboxed on black.
        if (shot.width > shot.height)
            EXPECT_TRUE(adPictureNear(image.pixelColor(4, centre.y()), Qt::black));
        else
            EXPECT_TRUE(adPictureNear(image.pixelColor(centre.x(), 4), Qt::black));

        QQuickItem* badge = window.item(QStringLiteral("ad-badge"));
        QQuickItem* skip = window.item(QStringLiteral("ad-skip"));
        ASSERT_TRUE(badge && skip);
        // Both boxes are mapped to scene coordinates, as an item's own x and y are relative to its
        // parent.
        const QRectF badgeBox = badge->mapRectToScene(QRectF(0, 0, badge->width(), badge->height()));
        const QRectF skipBox = skip->mapRectToScene(QRectF(0, 0, skip->width(), skip->height()));
        const bool rightToLeft = shot.language == QLatin1String("ar");
        EXPECT_LT(badgeBox.top(), 40);
        EXPECT_GT(skipBox.bottom(), shot.height - 60);
        // Comparing with !rightToLeft checks both directions in one line: the badge must be in the
        // left half for English and in the right half for Arabic. The skip button is the opposite.
        EXPECT_EQ(badgeBox.center().x() < shot.width / 2, !rightToLeft);
        EXPECT_EQ(skipBox.center().x() > shot.width / 2, !rightToLeft);

        // Skipped as soon as it may be: a skipped ad counts as shown.
        EXPECT_TRUE(spinUntil([skip] { return skip->isEnabled(); }, 10s));
        window.click(skip);
        // The task ends once the page has closed after the click, so the page must be gone right
        // afterwards.
        EXPECT_TRUE(runTask(std::move(showing), 10s));
        EXPECT_FALSE(window.item(QStringLiteral("vast-ad-screen")));
    }
}
