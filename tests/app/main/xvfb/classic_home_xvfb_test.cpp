// The classic home's first complete loop on a real X server (Xvfb, OpenGL through Mesa): the
// program's objects with a temporary data folder, a playlist on a loopback server whose live
// entries point at a clip on the same server, the classic view at 1280×760. A click on the first
// channel row, once the window is readied for its first picture, plays it in the preview; a
// second click does not load it again. With VEXILO_HOME_SHOTS set (scripts/screenshot-home.sh)
// it also saves the classic view's screenshots there.
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/app/throttled_progress.h"
#include "app/player/player_controller.h"
#include "app/player/mpv_video_warmup.h"
#include "app/player/player_preferences.h"
#include "tests/app/main/main_window_fixture.h"
#include "tests/support/item_tree.h"
#include "tests/support/media_clips.h"
#include "tests/support/program_screenshot.h"

namespace {

constexpr const char* classicLoopChild = "VEXILO_CLASSIC_LOOP_UNDER_XVFB";

class ClassicHomeUnderX : public MainWindowWithListTest {
protected:
    QString shotsFolder() const { return qEnvironmentVariable("VEXILO_HOME_SHOTS"); }

    void shoot(const QString& name)
    {
        if (shotsFolder().isEmpty()) return;
        QTest::qWait(500);
        const QImage image = window()->grabWindow();
        ASSERT_FALSE(image.isNull());
        const QString file = QDir(shotsFolder()).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(file, "PNG")) << file.toStdString();
        std::printf("%s\n", qPrintable(file));
    }

    // The visible item of that name nearest the top.
    QQuickItem* topmost(const QString& name) const
    {
        QQuickItem* best = nullptr;
        for (QQuickItem* one : itemsNamed(window()->contentItem(), name)) {
            if (!one->isVisible() || one->width() <= 0) continue;
            if (!best || one->mapToScene({0, 0}).y() < best->mapToScene({0, 0}).y()) best = one;
        }
        return best;
    }
    void click(QQuickItem* item)
    {
        const QPointF centre = item->mapToScene({item->width() / 2, item->height() / 2});
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }
    int clipRequests(const QByteArray& path) const
    {
        int count = 0;
        for (const HttpRequest& request : server.requests())
            if (request.path == path) ++count;
        return count;
    }
    // The share of the item's pixels in a grab that are not near black.
    double litShare(const QImage& image, QQuickItem* item) const
    {
        const qreal ratio = image.devicePixelRatio();
        const QRectF box(item->mapToScene({0, 0}) * ratio, item->size() * ratio);
        int lit = 0;
        int all = 0;
        for (int y = int(box.top()) + 4; y < int(box.bottom()) - 4; y += 3)
            for (int x = int(box.left()) + 4; x < int(box.right()) - 4; x += 3) {
                const QColor colour = image.pixelColor(x, y);
                ++all;
                if (colour.red() + colour.green() + colour.blue() > 90) ++lit;
            }
        return all > 0 ? double(lit) / all : 0;
    }
};

} // namespace

TEST_F(ClassicHomeUnderX, AChannelRowPlaysInThePreview)
{
    if (!qEnvironmentVariableIsSet(classicLoopChild)) {
        rerunTestUnderXvfb(classicLoopChild, QStringLiteral("ClassicHomeUnderX.AChannelRowPlaysInThePreview"),
                           !shotsFolder().isEmpty());
        return;
    }
    if (!shotsFolder().isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(shotsFolder()));
    }

    // Live channels in two groups, every one the clip; a movie and a series episode. The clip
    // must outlast the checks on a busy machine (a live stream that ends is a lost channel), and
    // the shots want a large picture.
    HttpResponse clip;
    clip.body =
        MediaClips::readAll(shotsFolder().isEmpty() ? MediaClips::twoMinuteMp4() : MediaClips::minuteMp4());
    clip.honourRange = true;
    clip.withHeader("Content-Type", "video/mp4");
    QByteArray list = "#EXTM3U\n";
    for (int i = 0; i < 6; ++i) {
        const QByteArray path = "/live/u/p/" + QByteArray::number(i) + ".ts";
        server.route(path, clip);
        list += "#EXTINF:-1 group-title=\"" + QByteArray(i < 4 ? "News" : "Sports") + "\",Canal " +
                QByteArray::number(i) + "\n" + server.url(QString::fromUtf8(path)).toString().toUtf8() + "\n";
    }
    for (int i = 0; i < 3; ++i)
        list += "#EXTINF:-1 group-title=\"Cine\",Película " + QByteArray::number(i) + "\n" +
                server.url(QStringLiteral("/movie/u/p/%1.mp4").arg(10 + i)).toString().toUtf8() + "\n";
    for (int i = 1; i <= 3; ++i)
        list += "#EXTINF:-1 group-title=\"Series\",Serie S01E0" + QByteArray::number(i) + "\n" +
                server.url(QStringLiteral("/series/u/p/%1.mp4").arg(100 + i)).toString().toUtf8() + "\n";
    server.route("/lista.m3u", HttpResponse::text(list));
    const PlaylistSourcePtr stored = source();
    // For the shots: a list that arrives slowly and one whose server is out of reach.
    HttpResponse slow = HttpResponse::text(list.repeated(40));
    slow.chunkSize = 400;
    slow.chunkDelayMs = 200;
    server.route("/lenta.m3u", slow);
    HttpResponse cut = HttpResponse::text(list);
    cut.resetAfterBytes = 0;
    server.route("/caida.m3u", cut);
    const auto other = [&](const char* id, const char* name, const char* path) {
        return std::make_shared<M3uUrlSource>(QString::fromLatin1(id), QString::fromUtf8(name),
                                              server.url(QString::fromLatin1(path)).toString());
    };
    const PlaylistSourcePtr slowSource = other("slow", "Lenta", "/lenta.m3u");
    const PlaylistSourcePtr cutSource = other("cut", "Sin red", "/caida.m3u");
    bool offline = false;
    options.onlineProbe = [&offline]() -> QCoro::Task<bool> { co_return !offline; };
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored, slowSource, cutSource})));
    seed(QStringLiteral("selected_source"), stored->id());
    seed(QStringLiteral("home_view"), QStringLiteral("classic"));

    ASSERT_TRUE(start());
    window()->resize(1280, 760);
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; },
                          std::chrono::seconds(30)));
    ASSERT_TRUE(spinUntil([&] { return topmost(QStringLiteral("channel-row")) != nullptr; }));
    QObject* screen = find<QObject>(QStringLiteral("home-screen"));
    ASSERT_TRUE(screen);
    QObject* home = screen->property("home").value<QObject*>();
    ASSERT_TRUE(home);
    auto* player = qobject_cast<PlayerController*>(home->property("player").value<QObject*>());
    ASSERT_TRUE(player);

    // Once the home has settled, the window draws a picture through libmpv out of sight, so that
    // the first play's picture comes as fast as a later one's; then a click on the first row plays
    // it in the preview.
    EXPECT_TRUE(spinUntil([&] { return MpvVideoWarmup::warmed(window()); }, std::chrono::seconds(20)));
    QQuickItem* row = topmost(QStringLiteral("channel-row"));
    click(row);
    ASSERT_TRUE(spinUntil([&] { return player->phase() == PlayerPhase::playing; }, std::chrono::seconds(40)))
        << "phase " << qPrintable(player->property("phase").toString());
    EXPECT_EQ(textOf(QStringLiteral("info-name")), QStringLiteral("Canal 0"));
    QQuickItem* box = find(QStringLiteral("player-box"));
    ASSERT_TRUE(box);
    EXPECT_TRUE(
        spinUntil([&] { return litShare(window()->grabWindow(), box) > 0.3; }, std::chrono::seconds(10)));

    // A second click on the same row does not load the stream again.
    const int loads = clipRequests("/live/u/p/0.ts");
    EXPECT_GE(loads, 1);
    click(topmost(QStringLiteral("channel-row")));
    QTest::qWait(1500);
    EXPECT_EQ(clipRequests("/live/u/p/0.ts"), loads);
    EXPECT_EQ(player->phase(), PlayerPhase::playing);

    if (shotsFolder().isEmpty()) return;
    shoot(QStringLiteral("classic-live-wide"));
    window()->resize(1000, 700);
    shoot(QStringLiteral("classic-two-rows"));
    window()->resize(800, 600);
    shoot(QStringLiteral("classic-narrow"));
    ASSERT_TRUE(topmost(QStringLiteral("categories-menu")));
    click(topmost(QStringLiteral("categories-menu")));
    EXPECT_TRUE(spinUntil([&] { return topmost(QStringLiteral("sidebar-list")) != nullptr; }));
    shoot(QStringLiteral("classic-drawer"));
    QTest::keyClick(window(), Qt::Key_Escape);
    window()->resize(1280, 760);
    home->setProperty("tab", 1);
    shoot(QStringLiteral("classic-movies"));
    home->setProperty("tab", 2);
    shoot(QStringLiteral("classic-series"));
    home->setProperty("tab", 0);
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
    shoot(QStringLiteral("classic-arabic"));
    window()->resize(800, 600);
    shoot(QStringLiteral("classic-arabic-narrow"));
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"en")));
    window()->resize(1280, 760);

    // The loading block of a list on its way, then the error of a server out of reach.
    QCoro::Task<void> selecting = services().controller->selectSource(slowSource->id());
    Q_UNUSED(selecting);
    EXPECT_TRUE(
        spinUntil([&] { return services().controller->loadProgress()->active(); }, std::chrono::seconds(20)));
    QTest::qWait(1500);
    shoot(QStringLiteral("classic-loading"));
    offline = true;
    QCoro::Task<void> failing = services().controller->selectSource(cutSource->id());
    Q_UNUSED(failing);
    EXPECT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::error; },
                          std::chrono::seconds(30)));
    shoot(QStringLiteral("classic-offline"));
}
