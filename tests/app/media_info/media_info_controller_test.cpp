/*
 * Checks how the controller answers from what it holds and when it asks the panel. The tests
 * follow one path: lookup() reports a status without loading, ensure() starts a load if one is
 * due, and settle() runs the event loop until the status is no longer loading. The loopback server
 * remembers its requests, so counting them by action shows whether an answer came from memory,
 * from the cache file or from the panel. Both clocks are fields of the fixture and move only when
 * a test moves them.
 */
#include "app/media_info/media_info_controller.h"

#include "app/media_info/media_info_exception.h"
#include "core/library/panel_media_readers.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <simdjson.h>

using namespace std::chrono_literals;

namespace {

ChannelPtr mediaEntry(const QString& name, const QString& url)
{
    ChannelFields fields;
    fields.name = name;
    fields.url = url;
    return Channel::create(fields);
}

// The single episode carries the stream address, which is all that ties the show to a panel.
SeriesPtr mediaShow(const QString& title, const ChannelPtr& firstEpisode)
{
    auto series = std::make_shared<Series>();
    series->title = title;
    Episode episode;
    episode.channel = firstEpisode;
    series->episodes << episode;
    return series;
}

class MediaInfoControllerTest : public TempDirTest {
protected:
    MediaInfoControllerTest()
    {
        // The replies are read when a request arrives, so a test changes the next answer by
        // assigning movieReply or seriesReply, without a new route. Any action other than
        // get_series gets the movie reply.
        server.route("/player_api.php", [this](const HttpRequest& request) {
            const QString action = QUrlQuery(request.url()).queryItemValue("action");
            if (action == "get_series") return seriesReply;
            return movieReply;
        });
    }

    std::unique_ptr<MediaInfoController> makeController(std::shared_ptr<MediaInfoCache> cache = nullptr,
                                                        std::shared_ptr<HttpMediaInfoLoader> loader = nullptr)
    {
        // The clocks read the fixture's fields at each call, so moving a field moves the time of a
        // controller already built. It must not outlive the fixture.
        MediaInfoClocks clocks;
        clocks.monotonic = [this] { return monotonicNow; };
        clocks.utc = [this] { return utcNow; };
        // Each default cache is a new object over the same directory, so a second controller finds
        // the files of the first, as after a restart.
        if (!cache) cache = std::make_shared<FileMediaInfoCache>(path("media"));
        if (!loader) loader = std::make_shared<HttpMediaInfoLoader>();
        return std::make_unique<MediaInfoController>(loader, cache, nullptr, clocks);
    }

    QString streamUrl(const QString& kind, const QString& file) const
    {
        return server.url(QStringLiteral("/%1/user/pass/%2").arg(kind, file)).toString();
    }

    // Waits until the controller has no load under way for the entry.
    void settle(MediaInfoController& media, const ChannelPtr& entry, const SeriesPtr& series = nullptr)
    {
        // qWaitFor keeps the event loop running, which the replies need. It returns at once when
        // nothing is loading, so ensure() has to come first. A timeout here fails the test but
        // leaves only this helper.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return media.lookup(entry, series).status != MediaInfoStatus::loading; }, 20000));
    }

    int actionCount(const QString& action) const
    {
        int count = 0;
        // The comparison adds 1 for each request with that action and 0 for the others.
        for (const HttpRequest& request : server.requests())
            count += QUrlQuery(request.url()).queryItemValue("action") == action;
        return count;
    }

    LoopbackHttpServer server;
    HttpResponse movieReply = HttpResponse::text(R"({"info":{"plot":"A train.","genre":"Drama"}})");
    HttpResponse seriesReply = HttpResponse::text(R"([{"name":"Dark Waters","series_id":7,"plot":"Deep."}])");
    std::chrono::steady_clock::time_point monotonicNow{std::chrono::hours(1000)};
    QDateTime utcNow = QDateTime::fromString(QStringLiteral("2026-03-10T12:00:00Z"), Qt::ISODate);
};

TEST_F(MediaInfoControllerTest, AnswersWhatItHoldsAndLoadsEachMovieOnce)
{
    auto media = makeController();
    const ChannelPtr live = mediaEntry("News", streamUrl("live", "1.ts"));
    const ChannelPtr other = mediaEntry("Clip", "http://cdn.test/clip.mp4");
    const ChannelPtr movie = mediaEntry("Night Train", streamUrl("movie", "42.mkv"));
    // A live stream and an address outside the panel's form can never have details; a movie not
    // yet loaded is merely unavailable.
    EXPECT_EQ(media->lookup(live, nullptr).status, MediaInfoStatus::unsupported);
    EXPECT_EQ(media->lookup(other, nullptr).status, MediaInfoStatus::unsupported);
    EXPECT_EQ(media->lookup(movie, nullptr).status, MediaInfoStatus::unavailable);

    // Connected before ensure(), because the start of the load is signalled too: two signals for
    // one load, while the version goes up once, with the stored result.
    QSignalSpy changes(media.get(), &MediaInfoController::changed);
    media->ensure(movie, nullptr);
    EXPECT_EQ(media->lookup(movie, nullptr).status, MediaInfoStatus::loading);
    settle(*media, movie);
    const MediaInfoResult result = media->lookup(movie, nullptr);
    ASSERT_EQ(result.status, MediaInfoStatus::ready);
    EXPECT_EQ(result.info->plot, QStringLiteral("A train."));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(media->version(), 1u);
    EXPECT_TRUE(media->knownMovieUrls().contains(movie->url()));

    // An answer without details is remembered as such. The repeated calls below ask nothing, so
    // the total stays at two: one request for 42 and one for 43.
    movieReply = HttpResponse::text(R"({"info":{}})");
    const ChannelPtr empty = mediaEntry("Blank", streamUrl("movie", "43.mkv"));
    media->ensure(empty, nullptr);
    settle(*media, empty);
    EXPECT_EQ(media->lookup(empty, nullptr).status, MediaInfoStatus::unavailable);
    media->ensure(empty, nullptr);
    media->ensure(movie, nullptr);
    EXPECT_EQ(media->lookup(empty, nullptr).status, MediaInfoStatus::unavailable);
    EXPECT_EQ(actionCount("get_vod_info"), 2);
    // Only movies with details are listed as known, not those merely asked about.
    EXPECT_FALSE(media->knownMovieUrls().contains(empty->url()));
}

TEST_F(MediaInfoControllerTest, FailedLoadsWaitTwoMinutesOnTheMonotonicClock)
{
    auto media = makeController();
    const ChannelPtr movie = mediaEntry("Night Train", streamUrl("movie", "42.mkv"));
    movieReply = HttpResponse::text("busy", 500);
    media->ensure(movie, nullptr);
    settle(*media, movie);
    EXPECT_EQ(media->lookup(movie, nullptr).status, MediaInfoStatus::unavailable);

    movieReply = HttpResponse::text(R"({"info":{"plot":"Back."}})");
    // At 119 seconds the failure still holds the next load back, and the count stays at one. The
    // further second below makes exactly 120, which is enough.
    monotonicNow += 119s;
    utcNow = utcNow.addDays(-400); // a wall clock set back changes nothing
    media->ensure(movie, nullptr);
    EXPECT_EQ(media->lookup(movie, nullptr).status, MediaInfoStatus::unavailable);
    EXPECT_EQ(actionCount("get_vod_info"), 1);

    monotonicNow += 1s;
    media->ensure(movie, nullptr);
    settle(*media, movie);
    EXPECT_EQ(media->lookup(movie, nullptr).status, MediaInfoStatus::ready);
    EXPECT_EQ(actionCount("get_vod_info"), 2);
}

// A loader that breaks in a way that is not the panel's answer.
class BrokenMediaLoader : public HttpMediaInfoLoader {
public:
    QCoro::Task<std::optional<MediaInfo>> movie(XtreamApi, QString) override
    {
        // Counted before the throw, so calls gives the attempts and not the successes.
        ++calls;
        throw std::runtime_error("broken");
        // Never reached, but it makes the function a coroutine: the exception is then kept in the
        // task and thrown where the task is awaited, not out of the call itself.
        co_return std::nullopt;
    }
    int calls = 0;
};

TEST_F(MediaInfoControllerTest, OtherFailuresAreCaughtAndNotRemembered)
{
    auto loader = std::make_shared<BrokenMediaLoader>();
    auto media = makeController(nullptr, loader);
    const ChannelPtr movie = mediaEntry("Night Train", streamUrl("movie", "42.mkv"));
    media->ensure(movie, nullptr);
    settle(*media, movie);
    // No clock has moved, yet the loader is called again: the two-minute wait belongs to failures
    // reported as the panel's, not to this kind.
    media->ensure(movie, nullptr);
    settle(*media, movie);
    EXPECT_EQ(loader->calls, 2);
    EXPECT_EQ(media->lookup(movie, nullptr).status, MediaInfoStatus::unavailable);
}

TEST_F(MediaInfoControllerTest, SeriesComeFromTheCachedListOrThePanel)
{
    const ChannelPtr episode = mediaEntry("Dark Waters S01E01", streamUrl("series", "900.mkv"));
    const SeriesPtr dark = mediaShow("Dark Waters", episode);
    const SeriesPtr unknown = mediaShow("Nobody Knows", episode);
    {
        auto media = makeController();
        // An episode by itself has nothing to look up; it needs the show whose title is searched
        // in the list.
        EXPECT_EQ(media->lookup(episode, nullptr).status, MediaInfoStatus::unsupported);
        media->ensure(episode, dark);
        EXPECT_EQ(media->lookup(episode, dark).status, MediaInfoStatus::loading);
        settle(*media, episode, dark);
        ASSERT_EQ(media->lookup(episode, dark).status, MediaInfoStatus::ready);
        EXPECT_EQ(media->lookup(episode, dark).info->seriesId, QStringLiteral("7"));
        // The list already loaded answers for every show of the panel, so an unknown title costs
        // no second request.
        EXPECT_EQ(media->lookup(episode, unknown).status, MediaInfoStatus::unavailable);
        EXPECT_EQ(actionCount("get_series"), 1);
        const QString file = FileMediaInfoCache(path("media")).pathFor(server.url().authority().toLower());
        // The status can be ready before the file is written. Without this wait the next block
        // could start with no file and download the list again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(file); }, 20000));
    }
    {
        // A restart: the list comes from the file.
        auto media = makeController();
        media->ensure(episode, dark);
        settle(*media, episode, dark);
        EXPECT_EQ(media->lookup(episode, dark).status, MediaInfoStatus::ready);
        // Still the one request of the first block.
        EXPECT_EQ(actionCount("get_series"), 1);
    }

    auto cache = std::make_shared<FileMediaInfoCache>(path("media"));
    const QString host = server.url().authority().toLower();
    struct Case {
        const char* name;
        QByteArray cachedRecords;
        int downloads;
    };
    const QList<Case> cases = {
        {"a list without series ids is loaded again", R"([{"name":"Dark Waters","plot":"Old."}])", 1},
        {"an empty list is used", "[]", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the panel's file with a list stamped with the current test time, so
        // age cannot be the reason for a download.
        const auto cached = std::make_shared<SeriesInfoMap>(*parseSeriesList(c.cachedRecords));
        runTask(cache->writeSeries(host, cached, utcNow));
        // The server still remembers the requests of earlier blocks and cases, so only the
        // difference counts.
        const int before = actionCount("get_series");
        // A new controller for each case, since one that already holds the list would not look at
        // the file.
        auto media = makeController(cache);
        media->ensure(episode, dark);
        settle(*media, episode, dark);
        EXPECT_EQ(actionCount("get_series") - before, c.downloads);
    }
}

} // namespace
