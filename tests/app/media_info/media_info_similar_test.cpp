/*
 * Checks which movies and shows the controller offers as similar, how often it computes them and
 * how it loads details ahead of need. The server gives every movie the same genre and cast and
 * notes the id and time of each request, so the tests can check order and spacing. Candidates come
 * from the title's own group or from movies whose details are known; storing a result therefore
 * changes later rankings and drops the remembered ones. The last test compares the indexed ranking
 * with a plain one written out in the test.
 */
#include "app/media_info/media_info_controller.h"
#include "core/epg/channel_name.h"

#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

ChannelPtr similarEntry(const QString& name, const QString& url, std::optional<QString> group)
{
    ChannelFields fields;
    fields.name = name;
    fields.url = url;
    fields.group = std::move(group);
    return Channel::create(fields);
}

SeriesPtr similarShow(const QString& title, QStringList groups, const QString& url)
{
    auto series = std::make_shared<Series>();
    series->title = title;
    series->groups = std::move(groups);
    Episode episode;
    // With no groups, value(0) gives an empty text, so the episode then has an empty group and not
    // a missing one.
    episode.channel = similarEntry(title + QStringLiteral(" S01E01"), url, series->groups.value(0));
    series->episodes << episode;
    return series;
}

QStringList similarNames(const QList<ChannelPtr>& movies)
{
    QStringList names;
    for (const ChannelPtr& movie : movies) names.append(movie->name());
    return names;
}

class MediaInfoSimilarTest : public TempDirTest {
protected:
    // The handler writes the two lists that the tests read, so both sides take askedMutex. The
    // time is noted when the request arrives, before the delay of the reply.
    MediaInfoSimilarTest()
    {
        server.route("/player_api.php", [this](const HttpRequest& request) {
            const QUrlQuery query(request.url());
            const QString id = query.queryItemValue("vod_id");
            QMutexLocker lock(&askedMutex);
            asked.append(id);
            askedAt.append(clock.elapsed());
            HttpResponse reply = HttpResponse::text(R"({"info":{"genre":"Drama","cast":"Ana Gil"}})");
            reply.headerDelayMs = replyDelayMs;
            return reply;
        });
        clock.start();
    }

    std::unique_ptr<MediaInfoController> makeController()
    {
        return std::make_unique<MediaInfoController>(std::make_shared<HttpMediaInfoLoader>(),
                                                     std::make_shared<FileMediaInfoCache>(path("media")));
    }

    QString movieUrl(int id) const { return server.url(QStringLiteral("/movie/u/p/%1.mkv").arg(id)).toString(); }

    // Returns a copy made under the lock, so the caller can compare it while requests still come
    // in.
    QStringList askedIds()
    {
        QMutexLocker lock(&askedMutex);
        return asked;
    }

    LoopbackHttpServer server;
    QMutex askedMutex;
    QStringList asked;
    QList<qint64> askedAt;
    QElapsedTimer clock;
    int replyDelayMs = 0;
};

} // namespace

TEST_F(MediaInfoSimilarTest, WarmingLoadsTwelveOfTheGroupNearestYearFirstOneAtATime)
{
    auto media = makeController();
    // With replies held for 60 ms, requests sent one after another arrive at least that far apart;
    // requests sent together would arrive almost at once.
    replyDelayMs = 60;
    const ChannelPtr heat = similarEntry("Heat (1995)", movieUrl(1), "Crimen");
    QList<ChannelPtr> pool{heat};
    // Fourteen of the group, 0 to 13 years apart, listed farthest first.
    for (int k = 13; k >= 0; --k)
        pool.append(similarEntry(QStringLiteral("Film %1 (%2)").arg(k).arg(1995 + k), movieUrl(100 + k), "Crimen"));
    pool.append(similarEntry("HEAT (1995)", movieUrl(2), "Crimen"));                          // same name
    pool.append(similarEntry("Far (1995)", "http://other.test/movie/u/p/3.mkv", "Crimen")); // another panel
    pool.append(similarEntry("Else (1995)", movieUrl(4), "Drama"));                         // another group
    pool.append(similarEntry("None (1995)", movieUrl(5), std::nullopt));
    // Same group and year, but a live stream is not a movie and must not be asked for.
    pool.append(similarEntry("Live (1995)", server.url("/live/u/p/6.ts").toString(), "Crimen"));

    media->warmSimilarMovies(heat, pool);
    media->warmSimilarMovies(heat, pool); // once per movie
    ASSERT_TRUE(QTest::qWaitFor([&] { return askedIds().size() >= 12 && media->version() >= 12; }, 30000));
    // Room for about five more replies of 60 ms, so that a thirteenth request or a second round
    // would show up.
    QTest::qWait(300);
    QStringList expected;
    // The nearest years come first although they stand last in the pool: 100 for 1995, 101 for
    // 1996, up to 111 for 2006. Films 112 and 113 are beyond the twelve.
    for (int k = 0; k < 12; ++k) expected.append(QString::number(100 + k));
    EXPECT_EQ(askedIds(), expected);
    // Each request waits for the one before it.
    QMutexLocker lock(&askedMutex);
    // The limit is 50 and not 60 to leave some play in the timing. The lock is held to the end of
    // the test, so askedIds() must not be called from here on.
    for (qsizetype i = 1; i < askedAt.size(); ++i) EXPECT_GE(askedAt[i] - askedAt[i - 1], 50) << i;
}

TEST_F(MediaInfoSimilarTest, MemoAnswersTheSamePoolUntilAResultIsStored)
{
    auto media = makeController();
    const ChannelPtr heat = similarEntry("Heat (1995)", movieUrl(1), "Crimen");
    // Each call builds a new list with new entries of the same content. The group is written in
    // several ways, with capitals and an accent, which must count as one.
    const auto makePool = [&] {
        return QList<ChannelPtr>{heat,
                                 similarEntry("Ronin 1998", movieUrl(11), "CRIMEN"),
                                 similarEntry("Casino (1995)", movieUrl(12), "crimen"),
                                 similarEntry("Alpha (1996)", movieUrl(13), "Crímen"),
                                 similarEntry("Far (2020)", movieUrl(14), "Crimen"),
                                 similarEntry("Heat - 1995", movieUrl(15), "Crimen"),
                                 similarEntry("Other (1995)", movieUrl(16), "Drama")};
    };
    const QList<ChannelPtr> pool = makePool();
    // Group and a year within two score 4; group alone 2; the same name is the title itself.
    EXPECT_EQ(similarNames(media->similarMovies(heat, pool)), (QStringList{"Alpha (1996)", "Casino (1995)", "Ronin 1998"}));
    // Alpha and Casino are one and zero years away and tie, so their names decide, against the
    // order of the pool. Ronin follows at three years; Far, 25 years away, is left out.
    EXPECT_EQ(media->similarComputations(), 1u);
    media->similarMovies(heat, pool);
    EXPECT_EQ(media->similarComputations(), 1u);

    // A new list, even one made where a freed one was, is computed again.
    {
        const QList<ChannelPtr> passing = makePool();
        media->similarMovies(heat, passing);
    }
    // The same content in another list does not count as the same pool.
    EXPECT_EQ(media->similarComputations(), 2u);
    const QList<ChannelPtr> next = makePool();
    media->similarMovies(heat, next);
    EXPECT_EQ(media->similarComputations(), 3u);
    media->similarMovies(heat, next);
    EXPECT_EQ(media->similarComputations(), 3u);

    // A stored result forgets every answer; details now add genres and cast.
    const ChannelPtr other = pool.back();
    media->ensure(other, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return media->version() == 1; }, 20000));
    media->similarMovies(heat, next);
    // The list is the very one just answered, so only the stored result can have caused this
    // computation.
    EXPECT_EQ(media->similarComputations(), 4u);
    EXPECT_TRUE(media->knownMovieUrls().contains(other->url()));
}

TEST_F(MediaInfoSimilarTest, KnownMoviesOfOtherGroupsJoinByTheirDetails)
{
    auto media = makeController();
    const ChannelPtr heat = similarEntry("Heat", movieUrl(1), "Crimen");
    const QList<ChannelPtr> pool{heat, similarEntry("Uno", movieUrl(21), "Drama"), similarEntry("Dos", movieUrl(22), "Cine"),
                                 similarEntry("Tres", movieUrl(23), std::nullopt), similarEntry("Cuatro", movieUrl(24), "Cine")};
    // The title itself is loaded too: its own genre and cast are what the others are matched
    // against. Their groups differ from "Crimen", so without details none of them would be a
    // candidate.
    for (const ChannelPtr& movie : pool) media->ensure(movie, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return media->version() == 5; }, 20000));
    // Drama and the same cast member: 5 each; "Cuatro" too; the title itself never.
    EXPECT_EQ(similarNames(media->similarMovies(heat, pool)), (QStringList{"Cuatro", "Dos", "Tres", "Uno"}));
    // Genres are kept folded: the panel sent "Drama".
    EXPECT_EQ(media->movieProfile(*heat).genres, QStringList{"drama"});
}

TEST_F(MediaInfoSimilarTest, ShowsRankByGroupsAndYearsLeavingOutTheShowItself)
{
    auto media = makeController();
    const QString url = server.url("/series/u/p/1.mkv").toString();
    const SeriesPtr dark = similarShow("Dark (2017)", {"Ciencia Ficción"}, url);
    const QList<SeriesPtr> pool{dark,
                                similarShow("1899 (2022)", {"Ciencia ficcion"}, url),
                                similarShow("Mindhunter (2017)", {"Drama"}, url),
                                similarShow("Devs (2020)", {"ciencia-ficción", "Drama"}, url),
                                similarShow("Black Mirror (2016)", {"Ciencia Ficción"}, url),
                                similarShow("DARK (2017)", {"Ciencia Ficción"}, url)};
    QStringList titles;
    for (const SeriesPtr& show : media->similarShows(dark, pool)) titles.append(show->title);
    // Accents, capitals and the hyphen do not separate the groups. Black Mirror leads, one year
    // away; 1899 and Devs follow. Mindhunter shares only the year and stays out, and "DARK" is the
    // show itself under another spelling.
    EXPECT_EQ(titles, (QStringList{"Black Mirror (2016)", "1899 (2022)", "Devs (2020)"}));
    media->similarShows(dark, pool);
    EXPECT_EQ(media->similarComputations(), 1u);
    // Without a group there is nothing to compare by, so the answer is empty.
    EXPECT_TRUE(media->similarShows(similarShow("Solo", {}, url), pool).isEmpty());
}

// The pooled ranking (the pool indexed by group and URL, profiles and folded titles kept) gives
// what the plain ranking of the Part gives over the whole pool: the group's movies and those with
// details, in pool order, ranked with fresh profiles.
TEST_F(MediaInfoSimilarTest, PooledRankingEqualsThePlainRankingOverAGeneratedPool)
{
    auto media = makeController();
    // Group texts that fold alike, one that folds to nothing and entries without a group.
    const QList<std::optional<QString>> groups{QString("Crimen"), QString("CRÍMEN"), QString("crimen "),
                                               QString("Drama"), QString("—"), std::nullopt, QString("Cine")};
    QList<ChannelPtr> pool;
    // The steps mix the cases: 230 titles repeat over 700 entries, every eleventh has no year,
    // every thirteenth is on another host, and since 5 and 7 share no factor the groups all come
    // round. Entry 3, for example, is "Film 3 (2001)" in "CRÍMEN".
    for (int i = 0; i < 700; ++i) {
        QString name = QStringLiteral("Film %1 (%2)").arg(i % 230).arg(1980 + (i * 7) % 40);
        if (i % 11 == 0) name = QStringLiteral("Film %1").arg(i % 230);
        const QString url = i % 13 == 0 ? QStringLiteral("http://other.test/movie/u/p/%1.mkv").arg(i) : movieUrl(1000 + i);
        pool.append(similarEntry(name, url, groups[(i * 5) % groups.size()]));
    }
    pool.append(pool[3]); // the same movie twice
    for (int i = 0; i < 700; i += 17)
        if (i % 13 != 0) media->ensure(pool[i], nullptr); // never the other host
    // 42 multiples of 17 lie below 700, and four of them (0, 221, 442 and 663) are also multiples
    // of 13, which leaves 38 movies to load.
    ASSERT_TRUE(QTest::qWaitFor([&] { return media->knownMovieUrls().size() >= 38; }, 30000));

    // The plain reference: it folds every group again, keeps the candidates in pool order and
    // takes a fresh profile for each, with nothing remembered between calls.
    const auto plain = [&](const ChannelPtr& entry, const QList<ChannelPtr>& from) {
        const std::optional<QString>& group = entry->group();
        const QString own = group ? foldSimilarityName(*group) : QString();
        QList<ChannelPtr> candidates;
        for (const ChannelPtr& item : from) {
            // A group that folds to nothing matches no other, not even one that also folds to
            // nothing.
            const bool sameGroup = !own.isEmpty() && item->group() && foldSimilarityName(*item->group()) == own;
            if (sameGroup || media->knownMovieUrls().contains(item->url())) candidates.append(item);
        }
        const QString ownName = normalizeChannelName(entry->nameView());
        return recommendSimilar(
            candidates, [](const ChannelPtr& item) { return item->nameView(); },
            [&](const ChannelPtr& item) { return media->movieProfile(*item); }, media->movieProfile(*entry),
            [&](const ChannelPtr& item) {
                // The title is left out by its address and by its normalized name, so its other
                // copies go as well.
                return item->url() == entry->url() || normalizeChannelName(item->nameView()) == ownName;
            });
    };
    qsizetype shown = 0;
    // The first round uses the pool itself. The second builds a list from iterators, which has
    // storage of its own, where a plain QList copy would share it.
    for (int round = 0; round < 2; ++round) {
        // The second round reads a copy: a new pool, indexed again.
        const QList<ChannelPtr> from = round == 0 ? pool : QList<ChannelPtr>(pool.begin(), pool.end());
        for (int i = 0; i < 700; i += 9) {
            const QList<ChannelPtr> expected = plain(pool[i], from);
            EXPECT_EQ(similarNames(media->similarMovies(pool[i], from)), similarNames(expected)) << i;
            // Titles repeat in the pool, so equal names are not proof enough; this compares the
            // entries themselves.
            EXPECT_EQ(media->similarMovies(pool[i], from), expected) << i;
            shown += expected.size();
        }
    }
    // Two empty answers would be equal as well, so the 156 comparisons must have covered a fair
    // number of results.
    EXPECT_GT(shown, 500);
}
