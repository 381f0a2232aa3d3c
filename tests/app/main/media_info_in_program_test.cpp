// Movie and series details in the real program: the root view over a generated provider list on
// a loopback server that also answers the panel's detail actions. The classic info pane shows a
// movie's details after its searching notice; the gallery's detail page shows a series' plot
// from the panel's series list, and after a restart from the cache file. With VEXILO_MEDIA_SHOTS
// set (scripts/screenshot-media-info.sh) the same test saves screenshots on a private X server.
// A movie's page fills its similar titles once its group's details are warmed; a series' page
// shows the panel's episode titles and pictures and the cast's photos from a loopback https
// photo service, or the cast's initials when the build names no service.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/app/app_controller.h"
#include "app/player/player_preferences.h"
#include "app/screens/home/gallery/gallery_item_list_model.h"
#include "app/screens/home/gallery_model.h"
#include "app/screens/home/gallery_page_state.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_views_model.h"
#include "core/lists/channel_index.h"
#include "core/sources/xtream_api.h"
#include "loopback_provider_list.h"
#include "main_window_fixture.h"
#include "core/util/service_host.h"
#include "tests/support/loopback_panel_media.h"
#include "tests/support/program_screenshot.h"
#include "tests/support/test_pictures.h"
#include "tests/support/test_tls.h"

namespace {

// Runs the real program over a list written in SetUp and checks what the movie and series pages
// show. Each test stores the view to use, starts the program, waits for the catalog, then acts
// through the home controller's models rather than by clicks. Results are read from the item tree
// by object name and from the server's request log. Stored settings and the photo host must be in
// place before the start, while the panel's series titles can be given only afterwards, as they
// are taken from the loaded catalog.
constexpr const char* mediaShotsVariable = "VEXILO_MEDIA_SHOTS";
constexpr const char* mediaShotsChild = "VEXILO_MEDIA_SHOTS_UNDER_XVFB";

class MediaInfoInProgramTest : public MainWindowWithListTest {
protected:
    void SetUp() override
    {
        MainWindowWithListTest::SetUp();
        // The entries below are appended to this generated list, and the route is registered once
        // the list is complete. Their paths start with a slash, so the origin is cut back to
        // scheme, host and port.
        QByteArray list = loopbackProviderList(server.url(), 600, 5, [](int) { return QString(); });
        // Two shows of two episodes each, so the series tab has something to show.
        const QByteArray origin = server.url().toString(QUrl::RemovePath | QUrl::StripTrailingSlash).toUtf8();
        // Six movies of one group, so the similar titles have a group to warm.
        for (int i = 0; i < 6; ++i)
            list += "#EXTINF:-1 group-title=\"VOD | Faro\",Lighthouse Story " + QByteArray::number(i + 1) + " (" +
                    QByteArray::number(1980 + 7 * i) + ")\n" + origin + "/movie/subscriber4821/Xk93hQ2pLm/" +
                    QByteArray::number(770 + i) + ".mkv\n";
        // Show and episode both come from i: 0 and 1 give Harbour Lights S01E01 and S01E02, 2 and
        // 3 give Winter Crown S01E01 and S01E02, with stream ids 900 to 903.
        for (int i = 0; i < 4; ++i)
            list += "#EXTINF:-1 group-title=\"SERIES | Drama\"," +
                    QByteArray(i < 2 ? "Harbour Lights" : "Winter Crown") + " S01E0" +
                    QByteArray::number(i % 2 + 1) + "\n" + origin + "/series/subscriber4821/Xk93hQ2pLm/" +
                    QByteArray::number(900 + i) + ".mkv\n";
        server.route("/lista.m3u", HttpResponse::text(list));
        // One source object supplies both the stored list and the selected id, so the two settings
        // cannot name different sources.
        const PlaylistSourcePtr stored = source();
        seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
        seed(QStringLiteral("selected_source"), stored->id());
    }

    QString shotsFolder() const
    {
        // Only the child process on the private X server gets a folder. The parent has the shots
        // variable too but not the child's marker, so it gets an empty string and saves nothing.
        return qEnvironmentVariableIsSet(mediaShotsChild) ? qEnvironmentVariable(mediaShotsVariable)
                                                          : QString();
    }
    void shoot(const QString& name)
    {
        if (shotsFolder().isEmpty()) return;
        // Runs the event loop for a moment so that a resize, a language change or a running
        // animation reaches the screen before the grab.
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
        // Returns before touching the window, so a plain run never changes its size or language
        // here.
        if (shotsFolder().isEmpty()) return;
        window()->resize(1280, 800);
        shoot(name + QStringLiteral("-wide"));
        window()->resize(700, 800);
        shoot(name + QStringLiteral("-narrow"));
        // Back to wide before the language changes, so the Arabic shot differs from the wide one
        // in language alone. English is restored at the end for whatever the test does next.
        window()->resize(1280, 800);
        runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
        shoot(name + QStringLiteral("-arabic"));
        runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"en")));
    }

    bool startLoaded()
    {
        // The steps run in this order and stop at the first failure. A loaded playlist is not
        // enough: the home screen and its channel index are waited for separately, because the
        // tests read the catalog through them.
        return start() &&
               spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }) &&
               spinUntil([&] { return home() && home()->index(); }, std::chrono::seconds(30));
    }
    HomeController* home() const
    {
        // Looked up anew on each call and null while there is no home screen. A pointer kept
        // across a restart would belong to the closed program, so take it again after each start.
        QQuickItem* screen = find(QStringLiteral("home-screen"));
        return screen ? qobject_cast<HomeController*>(screen->property("home").value<QObject*>()) : nullptr;
    }
    bool visibleText(const QString& name, const QString& text) const
    {
        // A missing or hidden item counts as not showing the text. The match is on a part of the
        // text, so "7.6" is also found inside a longer rating line.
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
        // Counts over the server's whole log, which goes on through a restart of the program. A
        // request without an action has an empty value here and adds nothing; each match adds one.
        int count = 0;
        for (const HttpRequest& request : server.requests())
            count += QUrlQuery(request.url()).queryItemValue(QStringLiteral("action")) == action;
        return count;
    }
    void giveSeriesTitles()
    {
        // Needs a loaded index. The titles come from the catalog itself, so the panel's series
        // carry the same names as those the program built from the list.
        QStringList titles;
        for (const SeriesPtr& series : home()->index()->catalog().series)
            titles << series->title;
        panel.setSeriesTitles(titles);
    }
    void rerunUnderXvfbWhenShooting(const char* testName)
    {
        // An empty variable counts as unset. The child returns here as well, since its marker is
        // set; otherwise it would start a further child. After the rerun the parent goes on with
        // the test body itself, without saving shots.
        if (qEnvironmentVariable(mediaShotsVariable).isEmpty() || qEnvironmentVariableIsSet(mediaShotsChild))
            return;
        ASSERT_TRUE(QDir().mkpath(qEnvironmentVariable(mediaShotsVariable)));
        rerunTestUnderXvfb(mediaShotsChild, QString::fromLatin1(testName), true);
    }

    // Opens the detail page of a title of the catalog.
    void openDetail(const GalleryItemPtr& item)
    {
        // Opens the page through the model, so the title does not have to be scrolled into view or
        // even be on the current tab.
        GalleryModel& gallery = home()->views().gallery();
        gallery.openGalleryItem(item, GalleryItems());
    }
    // Every item under the window's content through the item tree (a Repeater's items have no
    // object parent).
    QList<QQuickItem*> allItems() const
    {
        QList<QQuickItem*> items{window()->contentItem()};
        // The list grows while it is walked: each item's children are appended and reached later,
        // level by level. The size is read again on each round, and an index is used because
        // appending can move the list's storage and break iterators.
        for (qsizetype i = 0; i < items.size(); ++i) items += items[i]->childItems();
        return items;
    }
    QList<QQuickItem*> itemsNamed(const QString& name) const
    {
        QList<QQuickItem*> named;
        for (QQuickItem* item : allItems())
            if (item->objectName() == name) named.append(item);
        return named;
    }
    int castPhotos() const
    {
        // A photo counts only when its item is both visible and ready, so one still loading, or
        // hidden behind the initials, adds nothing.
        int count = 0;
        for (QQuickItem* item : itemsNamed(QStringLiteral("cast-photo")))
            count += item->isVisible() && item->property("ready").toBool();
        return count;
    }
    int castInitials() const
    {
        int count = 0;
        for (QQuickItem* item : itemsNamed(QStringLiteral("cast-initials")))
            count += item->isVisible();
        return count;
    }

    // Keeps using the fixture's server, which is a base class member and therefore constructed
    // before the panel and destroyed after it.
    LoopbackPanelMedia panel{server};
};

// A photo service over https on its own loopback port, trusted by this process alone, with a
// summary of an actress for every name and her picture.
class PhotoServiceInProgramTest : public MediaInfoInProgramTest {
protected:
    void SetUp() override
    {
        // The order matters: the identity is trusted before anything connects, the photo server is
        // made next because its port is part of the host setting, and the program's own set-up
        // follows.
        TestTlsIdentity::loopback().trustInThisProcess();
        photos = std::make_unique<LoopbackHttpServer>(TestTlsIdentity::loopback());
        // The build's setting, read when the program's services are made.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The test's name decides: only a test with "CastPhotos" in its name gets a photo service.
        // Renaming a test can therefore switch the service on or off without any other change.
        if (test.find("CastPhotos") != std::string::npos)
            overridePhotoServiceHost(QStringLiteral("127.0.0.1:%1").arg(photos->port()));
        MediaInfoInProgramTest::SetUp();
        const QByteArray picture = photos->url(QStringLiteral("/thumb/person.png")).toString().toUtf8();
        photos->route("/thumb/person.png", HttpResponse::text(labelledPng(120, 120, 200, QStringLiteral("AS")))
                                                .withHeader("Content-Type", "image/png"));
        photos->route("/episode.png", HttpResponse::text(labelledPng(320, 180, 30, QStringLiteral("E")))
                                          .withHeader("Content-Type", "image/png"));
        // The two pictures have routes of their own; other paths get this one summary, whichever
        // name is asked for. Its thumbnail points back to this server, so the photo too is fetched
        // over its https.
        photos->route("*", HttpResponse::text(R"({"type":"standard","description":"Spanish actress",)"
                                              R"("thumbnail":{"source":")" + picture + R"("}})"));
        panel.setEpisodeImage(photos->url(QStringLiteral("/episode.png")).toString());
    }
    void TearDown() override
    {
        MediaInfoInProgramTest::TearDown();
        // The override is not part of the fixture and would outlive it: the next test in this
        // process would start with the address of a server that is gone.
        overridePhotoServiceHost(std::nullopt);
    }
    int summaryRequests() const
    {
        // Counts summary requests only. The person and episode pictures come from the same server
        // and would otherwise raise the number.
        int count = 0;
        for (const HttpRequest& request : photos->requests())
            count += request.path.startsWith("/api/rest_v1/page/summary/");
        return count;
    }
    SeriesPtr openFirstSeries()
    {
        // The panel must know the titles before the page opens, because opening it is what asks
        // for the details.
        giveSeriesTitles();
        const SeriesPtr series = home()->index()->catalog().series.first();
        openDetail(home()->views().gallery().itemOfShow(series, std::nullopt));
        return series;
    }

    std::unique_ptr<LoopbackHttpServer> photos;
};

} // namespace

TEST_F(MediaInfoInProgramTest, ClassicInfoPaneShowsAMoviesDetailsAfterItsSearchingNotice)
{
    rerunUnderXvfbWhenShooting(
        "MediaInfoInProgramTest.ClassicInfoPaneShowsAMoviesDetailsAfterItsSearchingNotice");
    seed(QStringLiteral("home_view"), QStringLiteral("classic"));
    // Holds back the panel's answer for a second and a half, so the searching notice stays up long
    // enough to be seen by the check below.
    panel.setMovieDelayMs(1500);
    ASSERT_TRUE(startLoaded());
    window()->resize(1280, 800);
    HomeController* state = home();
    state->setTab(HomeController::Tab::movies);
    const ChannelPtr movie = state->index()->catalog().movies.first();
    // The panel's plot text depends on the stream id, so finding this plot proves that the details
    // belong to the selected movie and not to another one.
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
    // One selection makes one request; a second one would mean that the pane asked again for
    // details it already had or was waiting for.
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
        // After the tab change the featured row can still be empty or hold titles without a
        // series, so wait until its first item is one before reading it.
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
            // The plot on screen does not prove that the file is written. Closing the program
            // before it exists could leave the second run with neither a panel answer nor a cache.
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
    // Checked after both runs, so the modes also hold after the restart. The mask 0777 drops the
    // file type bits; what remains must be read and write for the owner alone, plus search on the
    // folder.
    ASSERT_EQ(::stat(QFile::encodeName(cacheFile).constData(), &file), 0);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(cacheFile).absolutePath()).constData(), &folder), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST_F(MediaInfoInProgramTest, MovieDetailPageFillsItsSimilarTitlesAfterTheWarmUp)
{
    rerunUnderXvfbWhenShooting("MediaInfoInProgramTest.MovieDetailPageFillsItsSimilarTitlesAfterTheWarmUp");
    seed(QStringLiteral("home_view"), QStringLiteral("enhanced"));
    ASSERT_TRUE(startLoaded());
    window()->resize(1280, 800);
    ChannelPtr movie;
    // This is the third of the six movies added in SetUp: i is 2, so its year is 1980 + 7 * 2 =
    // 1994.
    for (const ChannelPtr& entry : home()->index()->catalog().movies)
        if (entry->name() == QLatin1String("Lighthouse Story 3 (1994)")) movie = entry;
    ASSERT_TRUE(movie);
    openDetail(home()->views().gallery().itemOfChannel(movie));
    ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("detail-similar")); }, std::chrono::seconds(30)));
    // The movie itself and its five group mates were asked, one by one.
    EXPECT_TRUE(spinUntil([&] { return actionCount(QStringLiteral("get_vod_info")) == 6; }));
    // The wait above ends as soon as the count is six. This pause gives a surplus request time to
    // arrive, so the second check can catch it.
    QTest::qWait(300);
    EXPECT_EQ(actionCount(QStringLiteral("get_vod_info")), 6);
    shootAll(QStringLiteral("detail-movie-similar"));
}

TEST_F(PhotoServiceInProgramTest, SeriesDetailPageShowsEpisodeDetailsAndCastPhotos)
{
    rerunUnderXvfbWhenShooting("PhotoServiceInProgramTest.SeriesDetailPageShowsEpisodeDetailsAndCastPhotos");
    seed(QStringLiteral("home_view"), QStringLiteral("enhanced"));
    ASSERT_TRUE(startLoaded());
    window()->resize(1280, 800);
    openFirstSeries();
    // The image item alone is not enough: its inner picture must have finished too. For a QML
    // Image, status 1 is Ready, while 2 is still loading and 3 an error.
    ASSERT_TRUE(spinUntil([&] {
        const QQuickItem* episodes = find(QStringLiteral("episode-image"));
        const QQuickItem* picture =
            episodes ? episodes->findChild<QQuickItem*>(QStringLiteral("network-image-picture")) : nullptr;
        return episodes && episodes->isVisible() && picture && picture->property("status").toInt() == 1;
    }, std::chrono::seconds(30)));
    const QString firstTitle = LoopbackPanelMedia::episodeTitle(QStringLiteral("1"), 1);
    bool titled = false;
    // Goes through the item tree because the episode rows may come from a Repeater. An item
    // without a text property yields an empty string and does not match.
    for (QQuickItem* item : allItems())
        titled = titled || (item->isVisible() && item->property("text").toString().contains(QStringLiteral("The keeper's log, part 1")));
    EXPECT_TRUE(titled) << firstTitle.toStdString();
    ASSERT_TRUE(spinUntil([&] { return castPhotos() == 2; }, std::chrono::seconds(30)));
    EXPECT_EQ(castInitials(), 0);
    // Two people in the cast make two summary requests, one each; the photos themselves are not
    // counted. All episode details come from a single panel request.
    EXPECT_EQ(summaryRequests(), 2);
    EXPECT_EQ(actionCount(QStringLiteral("get_series_info")), 1);
    shootAll(QStringLiteral("detail-series-episodes"));
}

TEST_F(PhotoServiceInProgramTest, WithoutAPhotoServiceTheCastKeepsItsInitials)
{
    // This test's name lacks "CastPhotos", so SetUp set no host for it although the photo server
    // is running and would log a request.
    seed(QStringLiteral("home_view"), QStringLiteral("enhanced"));
    ASSERT_TRUE(startLoaded());
    window()->resize(1280, 800);
    openFirstSeries();
    ASSERT_TRUE(spinUntil([&] { return castInitials() == 2; }, std::chrono::seconds(30)));
    // Nothing signals that a request was not made, so time is given for a late one, or a late
    // photo, before both are checked to be zero.
    QTest::qWait(500);
    EXPECT_EQ(castPhotos(), 0);
    EXPECT_EQ(summaryRequests(), 0);
}
