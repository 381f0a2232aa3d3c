// Movie and series details in the real program: the root view over a generated provider list on
// a loopback server that also answers the panel's detail actions. The classic info pane shows a
// movie's details after its searching notice; the gallery's detail page shows a series' plot
// from the panel's series list, and after a restart from the cache file. With VEXILO_MEDIA_SHOTS
// set (scripts/screenshot-media-info.sh) the same test saves screenshots on a private X server.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/app/app_controller.h"
#include "app/player/player_preferences.h"
#include "app/screens/home/gallery/gallery_item_list_model.h"
#include "app/screens/home/gallery/gallery_model.h"
#include "app/screens/home/gallery/gallery_page_state.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_views_model.h"
#include "core/lists/channel_index.h"
#include "core/sources/xtream_api.h"
#include "loopback_provider_list.h"
#include "main_window_fixture.h"
#include "tests/support/loopback_panel_media.h"
#include "tests/support/program_screenshot.h"

namespace {

constexpr const char* mediaShotsVariable = "VEXILO_MEDIA_SHOTS";
constexpr const char* mediaShotsChild = "VEXILO_MEDIA_SHOTS_UNDER_XVFB";

class MediaInfoInProgramTest : public MainWindowWithListTest {
protected:
    void SetUp() override
    {
        MainWindowWithListTest::SetUp();
        QByteArray list = loopbackProviderList(server.url(), 600, 5, [](int) { return QString(); });
        // Two shows of two episodes each, so the series tab has something to show.
        const QByteArray origin = server.url().toString(QUrl::RemovePath | QUrl::StripTrailingSlash).toUtf8();
        for (int i = 0; i < 4; ++i)
            list += "#EXTINF:-1 group-title=\"SERIES | Drama\"," +
                    QByteArray(i < 2 ? "Harbour Lights" : "Winter Crown") + " S01E0" +
                    QByteArray::number(i % 2 + 1) + "\n" + origin + "/series/subscriber4821/Xk93hQ2pLm/" +
                    QByteArray::number(900 + i) + ".mkv\n";
        server.route("/lista.m3u", HttpResponse::text(list));
        const PlaylistSourcePtr stored = source();
        seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
        seed(QStringLiteral("selected_source"), stored->id());
    }

    QString shotsFolder() const
    {
        return qEnvironmentVariableIsSet(mediaShotsChild) ? qEnvironmentVariable(mediaShotsVariable)
                                                          : QString();
    }
    void shoot(const QString& name)
    {
        if (shotsFolder().isEmpty()) return;
        QTest::qWait(400);
        const QImage image = window()->grabWindow();
        ASSERT_FALSE(image.isNull());
        const QString file = QDir(shotsFolder()).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(file, "PNG")) << file.toStdString();
        std::printf("%s\n", qPrintable(file));
    }
    // Wide, narrow and Arabic: each shot taken three times.
    void shootAll(const QString& name)
    {
        if (shotsFolder().isEmpty()) return;
        window()->resize(1280, 800);
        shoot(name + QStringLiteral("-wide"));
        window()->resize(700, 800);
        shoot(name + QStringLiteral("-narrow"));
        window()->resize(1280, 800);
        runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
        shoot(name + QStringLiteral("-arabic"));
        runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"en")));
    }

    bool startLoaded()
    {
        return start() &&
               spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }) &&
               spinUntil([&] { return home() && home()->index(); }, std::chrono::seconds(30));
    }
    HomeController* home() const
    {
        QQuickItem* screen = find(QStringLiteral("home-screen"));
        return screen ? qobject_cast<HomeController*>(screen->property("home").value<QObject*>()) : nullptr;
    }
    bool visibleText(const QString& name, const QString& text) const
    {
        const QQuickItem* item = find(name);
        return item && item->isVisible() && item->property("text").toString().contains(text);
    }
    bool shown(const QString& name) const
    {
        const QQuickItem* item = find(name);
        return item && item->isVisible();
    }
    int actionCount(const QString& action) const
    {
        int count = 0;
        for (const HttpRequest& request : server.requests())
            count += QUrlQuery(request.url()).queryItemValue(QStringLiteral("action")) == action;
        return count;
    }
    void giveSeriesTitles()
    {
        QStringList titles;
        for (const SeriesPtr& series : home()->index()->catalog().series)
            titles << series->title;
        panel.setSeriesTitles(titles);
    }
    void rerunUnderXvfbWhenShooting(const char* testName)
    {
        if (qEnvironmentVariable(mediaShotsVariable).isEmpty() || qEnvironmentVariableIsSet(mediaShotsChild))
            return;
        ASSERT_TRUE(QDir().mkpath(qEnvironmentVariable(mediaShotsVariable)));
        rerunTestUnderXvfb(mediaShotsChild, QString::fromLatin1(testName), true);
    }

    LoopbackPanelMedia panel{server};
};

} // namespace

TEST_F(MediaInfoInProgramTest, ClassicInfoPaneShowsAMoviesDetailsAfterItsSearchingNotice)
{
    rerunUnderXvfbWhenShooting(
        "MediaInfoInProgramTest.ClassicInfoPaneShowsAMoviesDetailsAfterItsSearchingNotice");
    seed(QStringLiteral("home_view"), QStringLiteral("classic"));
    panel.setMovieDelayMs(1500);
    ASSERT_TRUE(startLoaded());
    window()->resize(1280, 800);
    HomeController* state = home();
    state->setTab(HomeController::Tab::movies);
    const ChannelPtr movie = state->index()->catalog().movies.first();
    const QString streamId = xtreamStreamId(movie->url()).value_or(QString());
    state->setSelected(movie);

    EXPECT_TRUE(spinUntil([&] { return shown(QStringLiteral("vod-info-loading")); }));
    ASSERT_TRUE(spinUntil(
        [&] { return visibleText(QStringLiteral("vod-plot"), LoopbackPanelMedia::moviePlot(streamId)); },
        std::chrono::seconds(20)));
    EXPECT_FALSE(shown(QStringLiteral("vod-info-loading")));
    EXPECT_TRUE(shown(QStringLiteral("vod-genres")));
    EXPECT_TRUE(visibleText(QStringLiteral("vod-rating"), QStringLiteral("7.6")));
    EXPECT_TRUE(find(QStringLiteral("vod-director"))->property("value").toString() ==
                LoopbackPanelMedia::movieDirector());
    EXPECT_EQ(actionCount(QStringLiteral("get_vod_info")), 1);
    shootAll(QStringLiteral("classic-movie"));
}

TEST_F(MediaInfoInProgramTest, DetailPageShowsTheSeriesPlotFromThePanelThenFromTheCache)
{
    rerunUnderXvfbWhenShooting(
        "MediaInfoInProgramTest.DetailPageShowsTheSeriesPlotFromThePanelThenFromTheCache");
    seed(QStringLiteral("home_view"), QStringLiteral("enhanced"));
    QString expectedPlot;
    QString cacheFile;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first start" : "after a restart");
        ASSERT_TRUE(startLoaded());
        window()->resize(1280, 800);
        // After the restart the panel knows no series any more: the plot can only come from the
        // cache file. (The panel categories' loader asks for the series list too, so the request
        // log alone would not tell.)
        if (run == 0)
            giveSeriesTitles();
        else
            panel.setSeriesTitles({});
        HomeController* state = home();
        GalleryModel& gallery = state->views().gallery();
        state->galleryPage().gotoTab(2);
        ASSERT_TRUE(spinUntil([&] {
            const GalleryItemListModel& featured = gallery.featured();
            return featured.rowCount() > 0 && featured.itemAt(0)->series;
        }));
        const SeriesPtr series = gallery.featured().itemAt(0)->series;
        expectedPlot = LoopbackPanelMedia::seriesPlot(series->title);
        gallery.open(&gallery.featured(), 0);
        ASSERT_TRUE(spinUntil([&] { return visibleText(QStringLiteral("detail-plot"), expectedPlot); },
                              std::chrono::seconds(20)));
        if (run == 0) {
            const XtreamApi api = *XtreamApi::fromStreamUrl(series->episodes.first().channel->url());
            cacheFile = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                            .filePath(QStringLiteral("media/series_") + api.hostKey().replace(':', '_') +
                                      QStringLiteral(".json.gz"));
            ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(cacheFile); }));
            program.reset();
            l10n.reset();
            engine.reset();
        } else {
            shootAll(QStringLiteral("detail-series"));
        }
    }
    struct stat file {
    }, folder{};
    ASSERT_EQ(::stat(QFile::encodeName(cacheFile).constData(), &file), 0);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(cacheFile).absolutePath()).constData(), &folder), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}
