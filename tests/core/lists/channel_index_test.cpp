/*
 * Checks an index built over a playlist: its categories, the lists without adult groups, lookup by
 * key, the series of an episode, and title search. Much of it hangs on size. Up to 20,000 entries
 * the index answers lookups at once; above that it is big, and keys, shows and search texts are
 * prepared by the tasks prefetch, warmShows and warmSearch, which the tests run through runTask.
 * Entries builds the playlists, and 20,001 filler channels are enough to make an index big.
 */
#include <gtest/gtest.h>

#include "core/lists/channel_index.h"
#include "core/lists/search_capped.h"
#include "core/models/library_keys.h"
#include "tests/support/run_task.h"

#include <QThreadPool>

namespace {

// The "all" label heads the categories of its kind, and the last label gathers the entries without
// a group.
const IndexLabels labels{"en", "All channels", "All movies", "All series", "Uncategorized"};

// Builds playlists entry by entry: panel URLs "http://<host>/<kind>/u/p/<id>.ts".
class Entries {
public:
    // An id of 0 means the next running number, from 100001 up, so automatic ids stay clear of the
    // small ones a test sets itself. Kind and id make the key, such as movie:7; the host does not
    // enter it, so two hosts can yield the same key.
    ChannelPtr add(const char* kind, const QString& name, std::optional<QString> group = {}, int id = 0,
                   const QString& host = QStringLiteral("h"))
    {
        ChannelFields fields;
        fields.name = name;
        fields.url = QStringLiteral("http://%1/%2/u/p/%3.ts")
                         .arg(host, QLatin1StringView(kind))
                         .arg(id ? id : ++m_nextId + 100000);
        fields.group = std::move(group);
        const ChannelPtr entry = Channel::create(fields);
        m_list.append(entry);
        return entry;
    }

    // Takes the URL as it is, for entries that do not follow the panel layout.
    ChannelPtr addUrl(const QString& url, const QString& name = QStringLiteral("x"))
    {
        ChannelFields fields;
        fields.name = name;
        fields.url = url;
        const ChannelPtr entry = Channel::create(fields);
        m_list.append(entry);
        return entry;
    }

    // An entry whose URL has no panel layout: its key is the trimmed URL.
    ChannelPtr addPlain(const QString& name)
    {
        return addUrl(QStringLiteral("http://h/plain/") + name, name);
    }

    // `count` entries of a kind named "<kind> <n>" in one group.
    void fill(const char* kind, int count, const QString& group = QStringLiteral("Filler"))
    {
        // Series entries need a name with season and episode. They all share the title "Filler",
        // so any number of them folds into a single show.
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("%1 %2").arg(QLatin1StringView(kind)).arg(i);
            add(kind,
                QLatin1StringView(kind) == u"series" ? QStringLiteral("Filler S01E%1").arg(i + 1) : name,
                group);
        }
    }

    // Builds a new index from the entries added so far, so call it after the last add. The shared
    // pointer lets a running job or a function value outlive the caller's own handle.
    std::shared_ptr<ChannelIndex> index() const
    {
        return ChannelIndex::create(std::make_shared<const Playlist>(m_list), labels);
    }

private:
    QList<ChannelPtr> m_list;
    int m_nextId = 0;
};

// An entry outside any playlist. Finding it must go by its URL or name, since its pointer is
// unknown to the index.
ChannelPtr entryWithUrl(const QString& url, const QString& name = QStringLiteral("x"))
{
    ChannelFields fields;
    fields.name = name;
    fields.url = url;
    return Channel::create(fields);
}

template <typename T> QStringList labelsOf(const QList<LibraryCategory<T>>& categories)
{
    QStringList out;
    for (const auto& c : categories)
        out.append(c.label);
    return out;
}

QStringList names(const QList<ChannelPtr>& entries)
{
    QStringList out;
    for (const auto& e : entries)
        out.append(e->name());
    return out;
}

} // namespace

TEST(ChannelIndex, LabelsTheCategoriesOfEachKind)
{
    Entries e;
    const auto news = e.add("live", "BBC", QStringLiteral("News"));
    const auto loose = e.add("live", "Local");
    e.add("movie", "Heat", QStringLiteral("Action"));
    e.add("series", "Dark S01E01", QStringLiteral("Drama"));
    e.add("series", "Dark S01E02");
    const auto index = e.index();

    // An entry without a group is listed twice, under "All channels" and under "Uncategorized".
    EXPECT_EQ(labelsOf(index->live()), (QStringList{"All channels", "News", "Uncategorized"}));
    EXPECT_EQ(index->live()[0].items, (QList<ChannelPtr>{news, loose}));
    EXPECT_EQ(index->live()[2].items, QList<ChannelPtr>{loose});
    // Movies get no "Uncategorized", as each one here has a group. Nor do series: the second Dark
    // episode has no group, but the show is already filed under Drama.
    EXPECT_EQ(labelsOf(index->movies()), (QStringList{"All movies", "Action"}));
    EXPECT_EQ(labelsOf(index->series()), (QStringList{"All series", "Drama"}));
    EXPECT_EQ(index->series()[0].items.size(), 1);
}

TEST(ChannelIndex, KeepsAdultGroupsOutOfTheSafeLists)
{
    Entries e;
    const auto news = e.add("live", "BBC", QStringLiteral("News"));
    // Matched despite the spaces around the name, and reported below with those spaces kept.
    // "Adult Swim" contains the word too, yet it is not an adult group.
    const auto adult = e.add("live", "Hot", QStringLiteral(" XXX Adultos "));
    const auto cartoons = e.add("live", "Cartoons", QStringLiteral("Adult Swim"));
    const auto loose = e.add("live", "Local");
    const auto film = e.add("movie", "Heat", QStringLiteral("Action"));
    e.add("movie", "Night", QStringLiteral("+18 Movies"));
    // One episode in an adult group is enough to keep the whole show out of the safe list, so only
    // Lost remains there.
    e.add("series", "Dark S01E01", QStringLiteral("Drama"));
    e.add("series", "Dark S01E02", QStringLiteral("Erotic"));
    e.add("series", "Lost S01E01", QStringLiteral("Drama"));
    const auto index = e.index();

    EXPECT_EQ(index->adultGroups(), (QSet<QString>{" XXX Adultos ", "+18 Movies", "Erotic"}));
    EXPECT_TRUE(index->hasAdultContent());
    EXPECT_EQ(index->liveSafe(), (QList<ChannelPtr>{news, cartoons, loose}));
    EXPECT_EQ(index->moviesSafe(), QList<ChannelPtr>{film});
    ASSERT_EQ(index->seriesSafe().size(), 1); // Dark has one adult group among its two
    EXPECT_EQ(index->seriesSafe()[0]->title, "Lost");
    EXPECT_TRUE(index->isAdultChannel(*adult));
    EXPECT_FALSE(index->isAdultChannel(*cartoons));
    // An entry without a group is not adult.
    EXPECT_FALSE(index->isAdultChannel(*loose));

    Entries clean;
    clean.add("live", "BBC", QStringLiteral("News"));
    clean.add("live", "Cartoons", QStringLiteral("Adult Swim"));
    const auto cleanIndex = clean.index();
    EXPECT_FALSE(cleanIndex->hasAdultContent());
    // The catalog's own list, not a copy.
    EXPECT_EQ(cleanIndex->liveSafe().constData(), cleanIndex->catalog().live.constData());
}

TEST(ChannelIndex, IsBigAboveTwentyThousandEntriesCountingEpisodes)
{
    Entries big;
    big.fill("live", 15000);
    big.fill("movie", 4000);
    // 15,000 + 4,000 + 1,001 is 20,001, one above the limit. The series entries form one show, so
    // counting shows instead of episodes would stay at 19,001. The second playlist has exactly
    // 20,000 and is not big.
    big.fill("series", 1001);
    EXPECT_TRUE(big.index()->isBig());

    Entries small;
    small.fill("live", 15000);
    small.fill("movie", 4000);
    small.fill("series", 1000);
    EXPECT_FALSE(small.index()->isBig());
}

TEST(ChannelIndex, SmallIndexFindsEntriesByKey)
{
    Entries e;
    const auto first = e.add("movie", "Heat", {}, 7);
    // Same kind and id on another host, hence the same key as the entry before.
    const auto later = e.add("movie", "Heat (copy)", {}, 7, QStringLiteral("other"));
    const auto live = e.add("live", "BBC", {}, 1);
    const auto episode = e.add("series", "Dark S01E01", {}, 9);
    const auto plain = e.addPlain("one");
    const auto index = e.index();
    ASSERT_FALSE(index->isBig());

    const KeyLookup byKey = index->byKey();
    EXPECT_EQ(byKey("movie:7"), later); // a later entry with the same key replaces an earlier one
    EXPECT_EQ(byKey("live:1"), live);
    EXPECT_EQ(byKey("series:9"), episode);
    EXPECT_EQ(byKey("movie:8"), nullptr);
    // Without a panel layout there is no kind and id, so the key comes from the URL.
    EXPECT_EQ(byKey(contentKey(*plain)), plain);

    // Same key from another host and other credentials.
    EXPECT_TRUE(index->containsChannel(*entryWithUrl("https://elsewhere:81/movie/me/pw/7.mkv")));
    // This entry lost its place in the key table to the later one, but its key is still there, and
    // that is what counts.
    EXPECT_TRUE(index->containsChannel(*first));
    EXPECT_FALSE(index->containsChannel(*entryWithUrl("http://h/movie/u/p/8.ts")));
    // A small index already knows its keys, so prefetching has nothing to add and answers no.
    EXPECT_FALSE(runTask(index->prefetch({"movie:7"})));
}

TEST(ChannelIndex, BigIndexFindsKeysOnlyOncePrefetched)
{
    Entries e;
    e.fill("live", 20001);
    const auto first = e.add("movie", "Heat", {}, 7);
    e.add("movie", "Heat (copy)", {}, 7, QStringLiteral("other"));
    const auto episode = e.add("series", "Dark S01E01", {}, 9);
    const auto index = e.index();
    ASSERT_TRUE(index->isBig());

    // Taken before any prefetch and used throughout: the function reads what the index knows at
    // the time of the call, so it must see keys found later.
    const KeyLookup byKey = index->byKey();
    EXPECT_EQ(byKey("movie:7"), nullptr);
    // One key found is enough for yes, even though movie:404 does not exist.
    EXPECT_TRUE(runTask(index->prefetch({"movie:7", "movie:404"})));
    EXPECT_EQ(byKey("movie:7"), first); // the first entry in catalog order
    EXPECT_EQ(byKey("movie:404"), nullptr);
    // Keys asked before give no at once; a key found among new ones gives yes.
    EXPECT_FALSE(runTask(index->prefetch({"movie:7", "movie:404"})));
    // A new key that is not in the playlist also gives no: the answer tells whether something was
    // found, not whether a search took place.
    EXPECT_FALSE(runTask(index->prefetch({"live:999999"})));
    EXPECT_TRUE(runTask(index->prefetch({"movie:7", "series:9"})));
    EXPECT_EQ(byKey("series:9"), episode);
}

// A library's thousands of keys are looked up on a worker; a few asked meanwhile are looked up
// at once, and neither answer loses the other's.
TEST(ChannelIndex, BigIndexPrefetchesManyKeysBesideAFew)
{
    Entries e;
    e.fill("live", 20001);
    QList<ChannelPtr> movies;
    for (int id = 1; id <= 400; ++id)
        movies.append(e.add("movie", QStringLiteral("Movie %1").arg(id), {}, id));
    const auto index = e.index();
    ASSERT_TRUE(index->isBig());

    // 601 keys: one that no entry has, as the ids end at 400, and 300 real ones, each given twice,
    // so repeats must do no harm.
    QStringList many{"movie:404"};
    for (int id = 1; id <= 300; ++id)
        many << QStringLiteral("movie:%1").arg(id) << QStringLiteral("movie:%1").arg(id);
    // Guards the test itself: a shorter list would be looked up on the caller and leave nothing
    // running beside the second request.
    ASSERT_GT(many.size(), ChannelIndex::prefetchOnCaller);
    // A QCoro task starts when it is created, so this lookup is already under way when the short
    // one is made.
    QCoro::Task<bool> bulk = index->prefetch(many);
    // movie:350 is only in the short list, and movie:2 to movie:300 only in the long one. Both
    // answers are therefore yes, whichever ends first.
    EXPECT_TRUE(runTask(index->prefetch({"movie:350", "movie:1"})));
    EXPECT_TRUE(runTask(std::move(bulk)));

    const KeyLookup byKey = index->byKey();
    for (int id = 1; id <= 300; ++id)
        EXPECT_EQ(byKey(QStringLiteral("movie:%1").arg(id)), movies.at(id - 1)) << id;
    EXPECT_EQ(byKey("movie:350"), movies.at(349));
    // This movie is in the playlist but was never asked for, so the big index does not know its
    // key yet.
    EXPECT_EQ(byKey("movie:301"), nullptr);
    // The missing movie:404 is remembered as well, so a repeated request finds nothing new.
    EXPECT_FALSE(runTask(index->prefetch(many)));
    // A single new key among hundreds already asked must still be noticed.
    many.append(QStringLiteral("movie:400"));
    EXPECT_TRUE(runTask(index->prefetch(many)));
    EXPECT_EQ(byKey("movie:400"), movies.last());
}

TEST(ChannelIndex, BigIndexContainsChannelBeforeAndAfterItsKeyTable)
{
    Entries e;
    e.fill("live", 20001);
    const auto movie = e.add("movie", "Heat", {}, 7);
    const auto plain = e.addPlain("one");
    // The panel path sits behind the "?", an odd place for it. The entry must still be found
    // through a plain URL with the same kind and id.
    e.addUrl(QStringLiteral("http://h/x?y=1/series/u/p/77.mkv"));
    const auto other = entryWithUrl("https://elsewhere:81/movie/me/pw/7.mkv");
    const auto oddCopy = entryWithUrl("http://o/series/a/b/77");
    const auto missing = entryWithUrl("http://h/movie/u/p/8.ts");
    // Spaces and a tab around the URL must not matter, as the key is made from the trimmed text.
    const auto untrimmed = entryWithUrl(QStringLiteral("  ") + plain->url() + QStringLiteral("\t"));

    const auto index = e.index();
    ASSERT_TRUE(index->isBig());
    // The first calls walk the list while the key table is built on a worker.
    EXPECT_TRUE(index->containsChannel(*other));
    EXPECT_TRUE(index->containsChannel(*movie));
    EXPECT_TRUE(index->containsChannel(*untrimmed));
    EXPECT_TRUE(index->containsChannel(*oddCopy)); // its id is not the segment before the first "?"
    EXPECT_FALSE(index->containsChannel(*missing));
    // Waits until the global pool has no more work, so the calls below come after the key table is
    // built. They repeat questions from above, since the walk and the table have to agree.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(index->containsChannel(*other));
    EXPECT_TRUE(index->containsChannel(*untrimmed));
    EXPECT_TRUE(index->containsChannel(*oddCopy));
    EXPECT_FALSE(index->containsChannel(*missing));
}

TEST(ChannelIndex, FindsTheSeriesOfAnEpisode)
{
    Entries small;
    const auto episode = small.add("series", "Dark S01E01", QStringLiteral("Drama"), 9);
    // Two spaces in the name, but the key below has one: show keys are lowercase with runs of
    // spaces reduced.
    small.add("series", "The  Office S01E01");
    const auto smallIndex = small.index();
    const SeriesPtr dark = smallIndex->catalog().series[0];
    // By URL: the entry's name may no longer parse.
    EXPECT_EQ(smallIndex->showOfEpisode(*entryWithUrl(episode->url(), QStringLiteral("renamed"))), dark);
    // The name fits Dark, but no entry has this URL, so a small index finds no show.
    EXPECT_EQ(smallIndex->showOfEpisode(*entryWithUrl("http://h/series/u/p/1.ts", "Dark S01E01")), nullptr);
    EXPECT_EQ(smallIndex->showsByKey().value("show:dark"), dark);
    EXPECT_EQ(smallIndex->showsByKey().value("show:the office"), smallIndex->catalog().series[1]);
    EXPECT_FALSE(runTask(smallIndex->warmShows()));

    Entries big;
    big.fill("live", 20001);
    big.add("series", "Dark S01E01");
    // Without season and episode in its name, the entry makes a show of its own.
    big.add("series", "Lost");
    auto bigIndex = big.index();
    const SeriesPtr bigDark = bigIndex->catalog().series[0];
    const SeriesPtr bigLost = bigIndex->catalog().series[1];
    // A URL the playlist does not have, and a name with other case, spacing and episode. The big
    // index finds the show by the title in the name.
    const auto someEpisode = entryWithUrl("http://x/series/a/b/1.ts", QStringLiteral(" dark  S02E05"));
    // Fetched before warming. It gives nothing until the shows are ready, and the same function
    // value must then start to answer.
    const auto showOf = bigIndex->showOfEpisodeFunction();
    EXPECT_EQ(showOf(*someEpisode), nullptr);
    EXPECT_TRUE(bigIndex->showsByKey().isEmpty());

    // Calls while the job runs share it; once done there is nothing left to warm. A busy machine
    // can let the worker finish before the first call awaits it: that call then ends at once and
    // leaves the second nothing to share.
    auto first = bigIndex->warmShows();
    const bool firstEndedAtOnce = first.isReady();
    auto second = bigIndex->warmShows();
    bigIndex.reset(); // the running job and the function value keep the index
    EXPECT_TRUE(runTask(std::move(first)));
    // The second call says yes only if it joined the running job. If the first had already ended,
    // nothing was left to warm and the answer is no.
    EXPECT_EQ(runTask(std::move(second)), !firstEndedAtOnce);
    // The test gave up its own pointer above, so this also shows that the function keeps the index
    // alive.
    EXPECT_EQ(showOf(*someEpisode), bigDark);
    // A name without season and episode is taken whole.
    EXPECT_EQ(showOf(*entryWithUrl("http://x/series/a/b/2.ts", QStringLiteral(" LOST "))), bigLost);
}

TEST(ChannelIndex, SearchUsesTitlesLoweredOnceAndAgreesWithSearchCapped)
{
    // Runs the same checks on a small and on a big index, which must give equal answers.
    for (const int filler : {0, 20001}) {
        Entries e;
        e.fill("live", filler);
        e.add("live", "ÉLITE Sport 5", QStringLiteral("Sport"));
        e.add("live", "Sport 50", QStringLiteral("Sport"));
        e.add("live", "Hot Sport 5", QStringLiteral("XXX"));
        e.add("live", "élite news");
        e.add("series", "Élite S01E01", QStringLiteral("Drama"));
        const auto index = e.index();
        ASSERT_EQ(index->isBig(), filler > 0);
        // Only a big index has search texts to prepare, and only once: the second call says no for
        // both sizes.
        EXPECT_EQ(runTask(index->warmSearch()), index->isBig());
        EXPECT_FALSE(runTask(index->warmSearch()));

        const auto titleOf = [](const ChannelPtr& c) { return c->name(); };
        // The whole live list, the last category, the safe list and a one-item piece cut from a
        // category. The piece shows that search also takes a list that is not one of the index's
        // own.
        const QList<QList<ChannelPtr>> lists = {index->live()[0].items, index->live().last().items,
                                                index->liveSafe(), index->live()[1].items.mid(0, 1)};
        for (const auto& list : lists) {
            // "5" also matches thousands of filler names such as "live 15", so the big round tests
            // a long result, while "nothing" tests an empty one.
            for (const QString query : {"élite", "sport 5", "5", "nothing"}) {
                // The plain search is the reference. Both the hits and the capped flag must match
                // it.
                const auto expected = searchCapped(list, query, titleOf);
                const auto got = index->search(list, query);
                EXPECT_EQ(names(got.items), names(expected.items)) << query.toStdString();
                EXPECT_EQ(got.capped, expected.capped);
                // The same answer as positions in the list, without copying items.
                const auto positions = index->searchPositions(list, query);
                QList<ChannelPtr> picked;
                // Positions count within the list that was passed in, not within the catalog.
                for (const qsizetype p : positions.items)
                    picked.append(list[p]);
                EXPECT_EQ(names(picked), names(expected.items)) << query.toStdString();
                EXPECT_EQ(positions.capped, expected.capped);
            }
        }
        // Only the first hit is compared, because "Sport 50" and "Hot Sport 5" contain the query
        // as well.
        EXPECT_EQ(names(index->search(index->live()[0].items, u"sport 5").items).mid(0, 1),
                  QStringList{"ÉLITE Sport 5"});
        // Series are searched by show title, here with a lowercase query against a capital
        // accented letter. The title found has lost its S01E01.
        const auto series = index->search(index->series()[0].items, u"élite");
        ASSERT_EQ(series.items.size(), 1);
        EXPECT_EQ(series.items[0]->title, "Élite");
        EXPECT_EQ(index->searchPositions(index->series()[0].items, u"élite").items.size(), 1);
    }
}
