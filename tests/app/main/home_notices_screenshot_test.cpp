// Screenshots of the home's questions and banners, for a person to look at: the real program on
// a private X server with a panel playlist on a loopback server, so that it offers the complete
// list and then the panel's guide, and then asks for the view; and a home whose refresh fails
// over a saved copy cut short, with every banner up. Skipped unless VEXILO_HOME_SHOTS names the
// output folder (scripts/screenshot-home.sh sets it).
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/player/player_preferences.h"
#include "main_window_fixture.h"
#include "tests/support/private_x_server.h"
#include "tests/support/program_screenshot.h"

namespace {

constexpr const char* homeNoticeShotsVariable = "VEXILO_HOME_SHOTS";

class HomeNoticesScreenshots : public MainWindowTest {
protected:
    LoopbackHttpServer server;

    QString outFolder() const { return qEnvironmentVariable(homeNoticeShotsVariable); }

    void shoot(const QString& name) { saveWindowScreenshot(window(), outFolder(), name); }

    // Each shot at the wide and narrow sizes, in English and in Arabic.
    void shootAll(const QString& name, int narrow = 700)
    {
        for (const char* language : {"en", "ar"}) {
            runTask(services().preferences->setAppLocale(AppLocale::fromTag(QString::fromLatin1(language))));
            const QString suffix =
                QString::fromLatin1(language) == QLatin1String("ar") ? QStringLiteral("-arabic") : QString();
            window()->resize(1280, 760);
            shoot(name + suffix + QStringLiteral("-wide"));
            window()->resize(narrow, 860);
            shoot(name + suffix + QStringLiteral("-narrow"));
        }
        runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"en")));
        window()->resize(1280, 760);
    }

    // The test again in a child with a private X server; false when this is that child.
    bool rerunInPrivateXServer(const char* test)
    {
        if (PrivateXServer::requested()) return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VEXILO_TEST_X_SERVER"), QStringLiteral("private"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=HomeNoticesScreenshots.") + QLatin1String(test)});
        EXPECT_TRUE(child.waitForStarted(10000));
        EXPECT_TRUE(child.waitForFinished(170000));
        EXPECT_EQ(child.exitCode(), 0);
        return true;
    }

    bool opened(const QString& name)
    {
        return spinUntil(
            [&] {
                QObject* dialog = find<QObject>(name);
                return dialog && dialog->property("opened").toBool();
            },
            std::chrono::seconds(20));
    }

    void press(const QString& button)
    {
        QQuickItem* item = find(button);
        ASSERT_TRUE(item) << button.toStdString();
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }
};

} // namespace

TEST_F(HomeNoticesScreenshots, OffersTheListsAndTheViewChoice)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << homeNoticeShotsVariable << " to an output folder";
    if (rerunInPrivateXServer("OffersTheListsAndTheViewChoice")) return;
    ASSERT_TRUE(QDir().mkpath(outFolder()));

    server.route("/get.php", HttpResponse::text(channelList(40)));
    const PlaylistSourcePtr source = std::make_shared<M3uUrlSource>(
        QStringLiteral("0123456789ABCDEF"), QStringLiteral("Casa"),
        server.url(QStringLiteral("/get.php?username=u&password=p&type=m3u")).toString());
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({source})));
    seed(QStringLiteral("selected_source"), source->id());
    ASSERT_TRUE(start());
    // The narrow shots go below the window's usual minimum, where the cards stack.
    window()->setMinimumSize(QSize(600, 500));

    ASSERT_TRUE(opened(QStringLiteral("complete-list-dialog")));
    shootAll(QStringLiteral("offer-complete-list"));
    press(QStringLiteral("complete-list-keep"));

    ASSERT_TRUE(opened(QStringLiteral("panel-guide-dialog")));
    shootAll(QStringLiteral("offer-panel-guide"));
    press(QStringLiteral("panel-guide-decline"));

    ASSERT_TRUE(opened(QStringLiteral("home-view-dialog")));
    shootAll(QStringLiteral("view-choice"));
    press(QStringLiteral("home-view-classic"));
    shoot(QStringLiteral("view-choice-classic-chosen-wide"));
    press(QStringLiteral("home-view-confirm"));
    ASSERT_TRUE(spinUntil([&] { return !find<QObject>(QStringLiteral("home-view-dialog")); }));
}

TEST_F(HomeNoticesScreenshots, ShowsEveryBannerOverACutShortCopy)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << homeNoticeShotsVariable << " to an output folder";
    if (rerunInPrivateXServer("ShowsEveryBannerOverACutShortCopy")) return;
    ASSERT_TRUE(QDir().mkpath(outFolder()));

    // The saved copy opens, one the loader had cut to 25 of 40 entries, and a refresh fails over
    // it. The organizer is on, and its first organization brings its introduction.
    server.route("/lista.m3u", HttpResponse::text("busy", 503));
    const PlaylistSourcePtr source = std::make_shared<M3uUrlSource>(
        QStringLiteral("0123456789ABCDEF"), QStringLiteral("Casa"), server.url(QStringLiteral("/lista.m3u")).toString());
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({source})));
    seed(QStringLiteral("selected_source"), source->id());
    seed(QStringLiteral("home_view"), QStringLiteral("classic"));
    seed(QStringLiteral("organizer_enabled"), QStringLiteral("on"));
    M3uChunkedParser parser(25, {});
    parser.add(channelList(40));
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                               .filePath(QStringLiteral("playlists"));
    ASSERT_TRUE(tryMakePrivateFolder(folder));
    QFile file(QDir(folder).filePath(QStringLiteral("playlist_") + playlistCacheKey(*source) +
                                     QStringLiteral(".vlist")));
    ASSERT_TRUE(openPrivateFile(file, QIODevice::WriteOnly | QIODevice::Truncate));
    writePlaylistBinarySync(file, *parser.finish());
    file.close();

    ASSERT_TRUE(start());
    window()->setMinimumSize(QSize(560, 500));
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
    runTask(services().controller->reload());
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const char* name : {"list-sync-notice", "list-limited-notice", "organizer-intro-notice"}) {
                QQuickItem* banner = find(QLatin1String(name));
                if (!banner || !banner->isVisible()) return false;
            }
            return true;
        },
        std::chrono::seconds(30)))
        << "sync " << find(QStringLiteral("list-sync-notice"))->isVisible() << ", limited "
        << find(QStringLiteral("list-limited-notice"))->isVisible() << ", introduction "
        << find(QStringLiteral("organizer-intro-notice"))->isVisible();
    shootAll(QStringLiteral("banners"));
    // Below 600 the buttons go under the text.
    window()->resize(599, 860);
    shoot(QStringLiteral("banners-599"));
}
