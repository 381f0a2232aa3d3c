/*
 * Checks the gallery's list models and the model that fills them with cards and shelves. The first
 * two tests feed hand-made lists straight into the item and row models and compare the rows these
 * announce as changed. The others load a playlist and its panel data from a local scripted server,
 * start a HomeController on it and read cards, shelves, chips and history from its gallery. After
 * changing the tab, the library or the lock they call turn() or run a task before they look, so
 * that the gallery has rebuilt by then.
 */
#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <map>

#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/home/gallery/gallery_item_list_model.h"
#include "app/screens/home/gallery_model.h"
#include "app/screens/home/home_views_model.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_library.h"
#include "core/m3u/m3u_chunked_parser.h"
#include "core/models/library_keys.h"
#include "core/sources/xtream_source.h"
#include "tests/support/app_controller_fixture.h"
#include "tests/support/run_task.h"
#include "tests/support/scripted_engine.h"
#include "tests/app/screens/home/home_fixture.h"
#include "tests/support/fake_player_clock.h"
#include "tests/support/home_fakes.h"

using namespace std::chrono_literals;

namespace {

// Reads through titleAt, which needs no card, so comparing titles does not disturb a test that
// counts the cards a lazy list has built.
QStringList galleryTitles(const GalleryItems& items)
{
    QStringList titles;
    for (qsizetype i = 0; i < items.size(); ++i)
        titles.append(items.titleAt(i));
    return titles;
}

// Items of the given titles, each with a logo named after it, as a fresh build makes them.
GalleryItems galleryChangeItems(const QStringList& titles, const QString& changedLogoOf = {})
{
    QList<GalleryItemPtr> items;
    for (const QString& title : titles) {
        auto item = std::make_shared<GalleryItem>();
        item->title = title;
        // Only the logo can differ between two lists of the same titles. With changedLogoOf "C",
        // card C gets "C-new.png" while A, B and D keep "A.png", "B.png" and "D.png", so a
        // comparison by title alone would miss the change.
        item->logo = title == changedLogoOf ? title + QStringLiteral("-new.png") : title + QStringLiteral(".png");
        items.append(item);
    }
    return GalleryItems::ofItems(items);
}

} // namespace

// A rebuild announces only the rows whose card shows something else: equal cards built anew,
// moved-in rows and rows past the end are not re-read by the cards that stay.
TEST(GalleryItemListModelChanges, OnlyRowsThatShowSomethingElseAreAnnounced)
{
    GalleryItemListModel model;
    // The tester checks the model's indexes and signals against Qt's model contract at each change
    // and, in Fatal mode, ends the program at the first breach instead of only logging it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto changedRows = [&model](const GalleryItems& items) {
        // A spy records only what is emitted after its construction, so it has to exist before
        // setItems. Being local to the lambda, it starts empty for each step and no step sees the
        // signals of another.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setItems(items);
        QList<int> rows;
        // One dataChanged signal can cover a span of rows, from the index in argument 0 to the one
        // in argument 1. Spelling the span out makes a single signal for rows 1 to 2 equal to two
        // signals of one row each: both give {1, 2}. How the model groups its signals is therefore
        // left open.
        for (const QList<QVariant>& call : std::as_const(changed))
            for (int row = call.at(0).toModelIndex().row(); row <= call.at(1).toModelIndex().row(); ++row)
                rows << row;
        return rows;
    };
    const QStringList abcd{"A", "B", "C", "D"};
    model.setItems(galleryChangeItems(abcd));
    struct Case {
        const char* what;
        GalleryItems items;
        QList<int> announced;
    };
    // The steps build on each other: each list is compared with the one before it, so reordering
    // them changes the expected rows. The swap goes from A, B, C, D to A, C, B, D, and rows 0 and
    // 3 still match. The last step goes from A, C, B, D, E, F to Z, C: row 0 differs, row 1 is
    // still C, and the other four rows are removed, not announced.
    const Case cases[] = {
        {"the same cards built anew", galleryChangeItems(abcd), {}},
        {"one card's picture changes", galleryChangeItems(abcd, "C"), {2}},
        {"two cards swap", galleryChangeItems({"A", "C", "B", "D"}), {1, 2}},
        {"the list grows at its end", galleryChangeItems({"A", "C", "B", "D", "E", "F"}), {}},
        {"the list shrinks and its first card changes", galleryChangeItems({"Z", "C"}), {0}},
    };
    for (const Case& step : cases) {
        // The cards shown have read their rows, as a shelf's cards do.
        for (int row = 0; row < model.rowCount(); ++row)
            model.data(model.index(row), GalleryItemListModel::headlineRole);
        EXPECT_EQ(changedRows(step.items), step.announced) << step.what;
    }
    // Announcing a row is only half of the change: the model must also serve the new card from
    // then on. The logo is derived from the title, so Z gives "Z.png".
    EXPECT_EQ(model.data(model.index(0), GalleryItemListModel::logoRole).toString(), "Z.png");

    // Rows no card has read: only a new title is announced (the one field read without a card).
    M3uChunkedParser parser(std::nullopt, {});
    // Two channels with different names, so that exchanging them changes the title of both rows.
    parser.add("#EXTM3U\n#EXTINF:-1,One\nhttp://example.test/1.ts\n#EXTINF:-1,Two\nhttp://example.test/2.ts\n");
    const PlaylistPtr playlist = parser.finish();
    const auto lazy = [&playlist](bool swapped) {
        // This is a copy of the playlist's list, so the swap below leaves the playlist in its
        // order, and a later call with false starts from One, Two again.
        QList<ChannelPtr> entries = playlist->channels();
        if (swapped) std::swap(entries[0], entries[1]);
        // The card is made by this function only when a row is asked for it. Each call of the
        // lambda yields a list with no cards built, which is the state the next checks need.
        return GalleryItems::ofChannels(entries, [](const ChannelPtr& channel) {
            auto item = std::make_shared<GalleryItem>();
            item->title = channel->name();
            item->channel = channel;
            return item;
        });
    };
    // Replaces the cards of the steps above outside the spy, so that the next two comparisons are
    // between unread lists only. The first repeats the titles One, Two and announces nothing; the
    // second turns them into Two, One and announces both rows.
    model.setItems(lazy(false));
    EXPECT_EQ(changedRows(lazy(false)), QList<int>());
    EXPECT_EQ(changedRows(lazy(true)), QList<int>({0, 1}));
}

// Shelves out of sight take their new fields and cards after those in sight, a shelf per turn of
// the event loop, the nearest first; one that comes into sight takes them at once, and the next
// change first tells what the last one left.
TEST(GalleryRowsModelChanges, ShelvesOutOfSightFollowAfterThoseInSight)
{
    GalleryRowsModel rows;
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto shelves = [](const QString& version) {
        QList<GalleryRow> list;
        // The version goes into the label and the card titles, while the view number and the
        // string "view|0" to "view|5" stay the same. A new version therefore counts as the same
        // six shelves with new contents, changed in place, not as shelves removed and inserted.
        for (int i = 0; i < 6; ++i) {
            const QString name = version + QString::number(i);
            list.append({name, galleryChangeItems({name + QStringLiteral("a"), name + QStringLiteral("b")}), i,
                         QStringLiteral("view|") + QString::number(i)});
        }
        return list;
    };
    rows.setRows(shelves(QStringLiteral("old")));
    // The card models are fetched once and asked again after later changes. That also requires the
    // rows model to keep the model of a shelf: if it made another, these pointers would go on
    // showing old titles.
    QList<GalleryItemListModel*> cards;
    for (int row = 0; row < rows.count(); ++row)
        cards << rows.itemsAt(row);
    const auto firstTitles = [&] {
        QStringList titles;
        for (GalleryItemListModel* model : std::as_const(cards))
            titles << model->items().titleAt(0);
        return titles;
    };
    // Takes the first row of each signal, so the list gives the order in which the shelves were
    // told and not just which ones.
    QList<int> announced;
    QObject::connect(&rows, &QAbstractItemModel::dataChanged, &rows,
                     [&](const QModelIndex& from) { announced << from.row(); });

    rows.setShownRows(2, 3);
    // The range in sight has to be set before this call, since it decides which shelves change
    // within it. Here rows 2 and 3 do, and the other four still show their old cards when setRows
    // returns.
    rows.setRows(shelves(QStringLiteral("new")));
    EXPECT_EQ(firstTitles(), QStringList({"old0a", "old1a", "new2a", "new3a", "old4a", "old5a"}));
    EXPECT_EQ(announced, QList<int>({2, 3}));
    // A turn: the next nearest.
    QCoreApplication::sendPostedEvents(&rows, QEvent::MetaCall);
    // Rows 1 and 4 are both one row away from the range 2 to 3, and the lower one goes first. Just
    // the calls queued for the rows model were delivered here, not a whole run of the event loop,
    // so the single step can be seen.
    EXPECT_EQ(announced, QList<int>({2, 3, 1}));
    // Scrolled to the last: it follows at once.
    rows.setShownRows(5, 5);
    EXPECT_EQ(firstTitles(), QStringList({"old0a", "new1a", "new2a", "new3a", "old4a", "new5a"}));
    ASSERT_TRUE(spinUntil([&] { return firstTitles().filter(QStringLiteral("old")).isEmpty(); }));
    // With row 5 in sight, rows 4 and 0 are left. Row 4 is one away and row 0 five away, so 4
    // comes first, although 0 was closer to the former range.
    EXPECT_EQ(announced, QList<int>({2, 3, 1, 5, 4, 0}));

    // The next change while shelves wait: they are told first, then it changes them.
    rows.setShownRows(0, 0);
    // Only row 0 is in sight, so it takes the third version at once and rows 1 to 5 are left
    // waiting. Clearing the record afterwards removes row 0's signal, and what follows belongs to
    // the next change.
    rows.setRows(shelves(QStringLiteral("third")));
    announced.clear();
    QList<GalleryRow> fewer = shelves(QStringLiteral("fourth")).mid(0, 4);
    rows.setRows(fewer);
    // Rows 4 and 5 are told too, although the fourth version has just four shelves: what is
    // waiting is settled before any row is removed. Only the first five signals are compared,
    // since those of the fourth version itself follow them.
    EXPECT_EQ(announced.mid(0, 5), QList<int>({1, 2, 3, 4, 5}));
    ASSERT_TRUE(spinUntil([&] {
        for (int row = 0; row < rows.count(); ++row)
            if (rows.itemsAt(row)->items().titleAt(0) != fewer.at(row).label + QStringLiteral("a")) return false;
        return true;
    }));
    // The loop above waited for the cards. The labels are read through data(), as a view reads
    // them, because new cards under an old label would otherwise go unnoticed.
    for (int row = 0; row < rows.count(); ++row)
        EXPECT_EQ(rows.data(rows.index(row), GalleryRowsModel::labelRole).toString(), fewer.at(row).label);
}

// A panel on the loopback server: four live channels (one adult), three movies (one rated 7.26,
// one adult), a series of ten episodes rated by the panel, and a small series.
class GalleryModelTest : public HomeControllerTest {
protected:
    // The rules that start() installs read these two lists whenever they are called. Assigning one
    // tells the gallery nothing by itself: a test must then cause a rebuild, by emitting
    // library.changed() or switching the tab, and let it run with turn().
    QList<ChannelPtr> suggested;
    QList<ContinueItem> continuing;

    void SetUp() override
    {
        AppControllerTest::SetUp();
        const auto url = [this](const char* path) { return server.url(path).toString().toUtf8(); };
        QByteArray list = "#EXTM3U\n";
        const auto add = [&list](const QByteArray& attributes, const QByteArray& name,
                                 const QByteArray& link) {
            list += "#EXTINF:-1 " + attributes + "," + name + "\n" + link + "\n";
        };
        // The tvg-id ties a channel to the guide a test passes in: "one", "two" and "three" have
        // programmes there and "night" has none. The number at the end of a link matches a
        // stream_id of the panel below, so movie/user/secret/10.mkv gets the rating given for
        // stream 10.
        add("tvg-id=\"one\" group-title=\"News\"", "News One", url("/live/user/secret/1.ts"));
        add("tvg-id=\"two\" group-title=\"News\"", "Same Title", url("/live/user/secret/2.ts"));
        add("tvg-id=\"three\" group-title=\"Sport\"", "Sport Three", url("/live/user/secret/3.ts"));
        add("tvg-id=\"night\" group-title=\"Adults\"", "Night", url("/live/user/secret/4.ts"));
        add("group-title=\"Drama\"", "Movie A", url("/movie/user/secret/10.mkv"));
        add("group-title=\"Drama\"", "Movie B", url("/movie/user/secret/11.mkv"));
        add("group-title=\"Adults\"", "Movie X", url("/movie/user/secret/12.mkv"));
        // The number is padded to two digits, giving S01E01 to S01E10 with the links 101 to 110.
        // The constData() pointer refers to a temporary that lives until the whole add call is
        // done, so url() can still read it.
        for (int e = 1; e <= 10; ++e)
            add("group-title=\"Comedy\"", "Show S01E" + QByteArray::number(e).rightJustified(2, '0'),
                url(("/series/user/secret/" + QByteArray::number(100 + e) + ".mkv").constData()));
        add("group-title=\"Comedy\"", "Small S01E01", url("/series/user/secret/200.mkv"));
        // With these 45 live channels the history can hold more than the 40 cards that a row may
        // show, which the history test relies on.
        for (int i = 0; i < 45; ++i)
            add("group-title=\"Extra\"", "Extra " + QByteArray::number(i),
                url(("/live/user/secret/" + QByteArray::number(300 + i) + ".ts").constData()));
        server.route("/get.php", HttpResponse::text(list));
        // The panel's categories match the list's groups, so regrouping by them changes nothing.
        QByteArray liveStreams = R"([{"stream_id":1,"category_id":"1"},{"stream_id":2,"category_id":"1"},)"
                                 R"({"stream_id":3,"category_id":"2"},{"stream_id":4,"category_id":"3"})";
        // The four streams above are written without the closing bracket, so each further one
        // starts with its comma and the bracket comes after the loop. The ids 300 to 344 repeat
        // those in the links.
        for (int i = 0; i < 45; ++i)
            liveStreams += R"(,{"stream_id":)" + QByteArray::number(300 + i) + R"(,"category_id":"4"})";
        liveStreams += "]";
        // Keyed by the action parameter of the request. The empty key answers a request that names
        // no action, with the account's state.
        const std::map<QString, QByteArray> panel{
            {"", R"({"user_info":{"auth":1,"status":"Active"}})"},
            {"get_live_categories", R"([{"category_id":"1","category_name":"News"},)"
                                    R"({"category_id":"2","category_name":"Sport"},)"
                                    R"({"category_id":"3","category_name":"Adults"},)"
                                    R"({"category_id":"4","category_name":"Extra"}])"},
            {"get_vod_categories", R"([{"category_id":"10","category_name":"Drama"},)"
                                   R"({"category_id":"11","category_name":"Adults"}])"},
            {"get_series_categories", R"([{"category_id":"20","category_name":"Comedy"}])"},
            {"get_live_streams", liveStreams},
            {"get_vod_streams",
             R"([{"stream_id":10,"category_id":"10","rating":"7.26","added":"1700000000"},)"
             R"({"stream_id":11,"category_id":"10"},{"stream_id":12,"category_id":"11"}])"},
            {"get_series",
             R"([{"series_id":1,"name":"Show","category_id":"20","rating":"8.5",)"
             R"("last_modified":"1700000500"},{"series_id":2,"name":"Small","category_id":"20"}])"},
        };
        // The map is captured by value because the route is called long after SetUp has returned.
        // An action the map does not hold gets an empty JSON array, so the panel reads as having
        // nothing there instead of failing.
        server.route("/player_api.php", [panel](const HttpRequest& request) {
            const QString action = QUrlQuery(request.url()).queryItemValue("action");
            const auto answer = panel.find(action);
            return HttpResponse::text(answer == panel.end() ? QByteArray("[]") : answer->second);
        });
    }

    // The order matters. The guide's answer and the stored source come before the controller is
    // made and initialised. The HomeController is created only when playlist, categories and guide
    // have arrived, and it gets its rules before start(), so that its first shelves are already
    // built from complete data and the test's own lists. The returned reference is to the
    // fixture's home and stays valid until that is replaced.
    HomeController& start(EpgGuidePtr guide = nullptr)
    {
        if (guide) epgLoader->answer(guide);
        storeSources(
            {std::make_shared<XtreamSource>("X", "Panel", server.url("/").toString(), "user", "secret")},
            QStringLiteral("X"));
        make();
        runTask(controller->init());
        // The checks here are EXPECT and not ASSERT, since ASSERT returns without a value and
        // cannot be used in a function that returns something.
        EXPECT_TRUE(settled(PlaylistPhase::loaded));
        EXPECT_TRUE(spinUntil([&] { return controller->categories().has_value(); }));
        if (guide) {
            EXPECT_TRUE(spinUntil([&] { return controller->guide() != nullptr; }));
        }
        home = std::make_unique<HomeController>(homeServices());
        HomeLibraryRules rules;
        rules.suggestions = [this](const ViewingHabitsController&, const QString&,
                                   const HomeLibraryRules::Lookup&,
                                   const HomeLibraryRules::Hidden&) { return suggested; };
        rules.continueWatching = [this](const KeyLookup&, const HiddenTest&, const QList<HistoryEntry>&,
                                        const ProgressOfKey&, const SeriesOfEpisode&) { return continuing; };
        home->homeLibrary().setRules(rules);
        home->start();
        turn();
        return *home;
    }

    GalleryModel& gallery() { return home->views().gallery(); }
    ChannelPtr entry(const QString& name)
    {
        for (const ChannelPtr& candidate : controller->playlist()->channels())
            if (candidate->name() == name) return candidate;
        // A missing name marks the test as failed but still hands out an empty channel, so callers
        // can dereference the result without a check of their own.
        ADD_FAILURE() << "no entry " << name.toStdString();
        return Channel::create({});
    }
    SeriesPtr show(const QString& title)
    {
        // Searches the home's index, so it can be used only after start(). As with entry(), a
        // missing title fails the test and yields an empty object, not null.
        for (const SeriesPtr& series : home->index()->catalog().series)
            if (series->title == title) return series;
        ADD_FAILURE() << "no series " << title.toStdString();
        return std::make_shared<Series>();
    }
    void progress(const QString& name, std::chrono::seconds position, bool ended = false)
    {
        // The length is fixed at 3600 s, so a position of 15 s stands for a progress of 15/3600.
        // The call returns when the record has been made, and the next card that is asked for can
        // show it.
        runTask(library.recordProgress("X", contentKey(*entry(name)), 3600s, ended, true, position));
    }
    const HomeView* view(const QString& id)
    {
        for (const HomeView& v : home->views().views())
            if (v.id() == id) return &v;
        return nullptr;
    }
};

TEST_F(GalleryModelTest, CardsOfMoviesSeriesAndLiveChannels)
{
    // The programmes are placed around the fixture's own clock, not the system's, so their elapsed
    // shares come out exact.
    const EpgTime now = EpgTime::fromDateTime(clock);
    const auto programme = [&](const char* title, std::chrono::minutes before, std::chrono::minutes after,
                               bool named) {
        Programme p{now - before, now + after,  QString::fromUtf8(title),
                    std::nullopt, std::nullopt, std::nullopt};
        p.fromChannelName = named;
        return p;
    };
    // The title of "two" equals its channel's name apart from the spaces around it, and "three" is
    // flagged as taken from the channel name. Neither tells the viewer anything new, so below both
    // are expected to give no title for what is on now.
    EpgProgrammeLists lists{{"one", {programme("The News", 15min, 45min, false)}},
                            {"two", {programme(" Same Title ", 30min, 30min, false)}},
                            {"three", {programme("Match", 10min, 30min, true)}}};
    start(std::make_shared<const EpgGuide>(QList<EpgChannel>{{"one", {"one"}, std::nullopt},
                                                             {"two", {"two"}, std::nullopt},
                                                             {"three", {"three"}, std::nullopt}},
                                           lists));

    // Movies: 14 s is untouched, 15 s in progress, completed is watched without progress.
    const struct {
        std::chrono::seconds position;
        bool ended;
        std::optional<double> progress;
        bool watched;
    } movies[] = {{14s, false, std::nullopt, false},
                  {15s, false, 15.0 / 3600, false},
                  {3600s, true, std::nullopt, true}};
    for (const auto& m : movies) {
        SCOPED_TRACE(m.position.count());
        // All cases use the same movie, so each record has to take the place of the former one:
        // the completed case must lose the progress that the 15 s case gave. The card is asked for
        // again after each record.
        progress("Movie B", m.position, m.ended);
        const GalleryItemPtr item = gallery().itemOfChannel(entry("Movie B"));
        EXPECT_EQ(item->progress.has_value(), m.progress.has_value());
        if (m.progress) {
            EXPECT_DOUBLE_EQ(*item->progress, *m.progress);
        }
        EXPECT_EQ(item->watched, m.watched);
        EXPECT_TRUE(item->isVod);
        EXPECT_FALSE(item->rating);
    }
    const GalleryItemPtr rated = gallery().itemOfChannel(entry("Movie A"));
    ASSERT_TRUE(rated->rating);
    // The panel sends rating and date as strings, "7.26" and "1700000000"; the card holds them as
    // numbers.
    EXPECT_DOUBLE_EQ(*rated->rating, 7.26);
    EXPECT_EQ(rated->added, 1700000000);
    EXPECT_EQ(rated->group, "Drama");

    // Series: 3 of 10 watched, all, none.
    const std::optional<XtreamCategories>& panel = controller->categories();
    const GalleryItemPtr none = gallery().itemOfShow(show("Show"), panel);
    EXPECT_FALSE(none->watched);
    EXPECT_FALSE(none->progress);
    EXPECT_EQ(none->episodeCount, 10);
    ASSERT_TRUE(none->rating);
    EXPECT_DOUBLE_EQ(*none->rating, 8.5);
    for (int e = 1; e <= 3; ++e)
        progress(QStringLiteral("Show S01E%1").arg(e, 2, 10, QLatin1Char('0')), 3600s, true);
    const GalleryItemPtr some = gallery().itemOfShow(show("Show"), panel);
    ASSERT_TRUE(some->progress);
    // Three of the ten episodes are complete, so the progress is 3 / 10 = 0.3. It counts episodes
    // and not the seconds watched. Once all ten are complete the progress is gone and the watched
    // flag takes its place, as for a movie.
    EXPECT_DOUBLE_EQ(*some->progress, 0.3);
    EXPECT_FALSE(some->watched);
    EXPECT_EQ(some->watchedEpisodes, 3);
    for (int e = 4; e <= 10; ++e)
        progress(QStringLiteral("Show S01E%1").arg(e, 2, 10, QLatin1Char('0')), 3600s, true);
    const GalleryItemPtr all = gallery().itemOfShow(show("Show"), panel);
    EXPECT_TRUE(all->watched);
    EXPECT_FALSE(all->progress);
    EXPECT_FALSE(gallery().itemOfShow(show("Small"), std::nullopt)->rating);
    // The panel rates the series and not its episodes, so the card of a single episode has no
    // rating, although the card of Show has 8.5.
    EXPECT_FALSE(gallery().itemOfChannel(entry("Show S01E01"))->rating);

    // Live: a programme with its own title, one titled like the channel, one from the name.
    const GalleryItemPtr news = gallery().itemOfChannel(entry("News One"));
    EXPECT_EQ(news->nowTitle, "The News");
    ASSERT_TRUE(news->liveProgress);
    // The programme began 15 minutes ago and ends in 45, so 15 of 60 minutes have passed: 0.25.
    // The next one, 30 minutes on either side, gives 0.5.
    EXPECT_DOUBLE_EQ(*news->liveProgress, 0.25);
    EXPECT_FALSE(news->isVod);
    const GalleryItemPtr same = gallery().itemOfChannel(entry("Same Title"));
    EXPECT_FALSE(same->nowTitle);
    ASSERT_TRUE(same->liveProgress);
    EXPECT_DOUBLE_EQ(*same->liveProgress, 0.5);
    const GalleryItemPtr named = gallery().itemOfChannel(entry("Sport Three"));
    EXPECT_FALSE(named->nowTitle);
    // Leaving out the title does not leave out the bar: the programme still has a start and an end
    // to measure by. Night, which has no programme in the guide, has neither.
    EXPECT_TRUE(named->liveProgress);
    EXPECT_FALSE(gallery().itemOfChannel(entry("Night"))->liveProgress);

    // A continue-watching entry counts from the first second.
    ContinueItem resume;
    resume.entry = entry("Movie B");
    resume.title = "Movie B";
    // 5 of 100 seconds give 0.05. On the plain card of a movie a position of 14 s still counts as
    // untouched, so this shows that the limit does not apply to continue-watching cards.
    resume.progress = WatchProgress{5s, 100s, {}, false};
    EXPECT_DOUBLE_EQ(*gallery().itemOfContinue(resume)->progress, 0.05);
}

TEST_F(GalleryModelTest, ItemsAreBuiltOnlyWhenReadAndPickedListsShareThem)
{
    start();
    int built = 0;
    QList<ChannelPtr> channels;
    // One channel repeated 3000 times, so rows can be told apart only by their cards. Membership
    // below must go by the card object and not by its channel or title.
    for (int i = 0; i < 3000; ++i)
        channels.append(entry("News One"));
    const GalleryItems items = GalleryItems::ofChannels(channels, [&built](const ChannelPtr& c) {
        ++built;
        auto item = std::make_shared<GalleryItem>();
        item->title = c->name();
        item->channel = c;
        return item;
    });
    EXPECT_EQ(items.size(), 3000);
    EXPECT_EQ(items.titleAt(2999), "News One");
    EXPECT_EQ(items.liveChannels().size(), 3000);
    // Size, titles and the list of live channels all come from the entries themselves. If one of
    // them went through the cards, the count would be up to 3000 here.
    EXPECT_EQ(built, 0);

    const GalleryItemPtr tenth = items.at(10);
    EXPECT_EQ(built, 1);
    // The numbers are positions in the source list: row 0 of the pick is row 10 of the source.
    // That card exists already, so the pick returns the same object and the count stays at 1.
    const GalleryItems picked = items.pick({10, 20});
    EXPECT_EQ(picked.at(0), tenth);
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(picked.contains(tenth));
    EXPECT_FALSE(picked.contains(items.at(11)));
    EXPECT_TRUE(items.contains(items.at(11)));
    // A pick of a pick maps through both.
    EXPECT_EQ(picked.pick({1}).at(0), items.at(20));
    // Three cards so far, for rows 10, 11 and 20. Row 1 of the pick is row 20 of the source, and
    // asking for it both ways builds it once. The repeated reads of row 11 add nothing either.
    EXPECT_EQ(built, 3);
    EXPECT_FALSE(items.contains(std::make_shared<GalleryItem>()));

    // The front page of the live tab builds the cards of its shelves only when they are read.
    GalleryItemListModel& featured = gallery().featured();
    ASSERT_EQ(featured.count(), 12);
    EXPECT_EQ(featured.items().builtCount(), 0);
    // The title role is answered from the entry without a card, while the headline role needs the
    // card and builds that of its own row alone.
    EXPECT_EQ(featured.data(featured.index(1), GalleryItemListModel::titleRole).toString(), "Same Title");
    EXPECT_EQ(featured.items().builtCount(), 0);
    EXPECT_EQ(featured.data(featured.index(0), GalleryItemListModel::headlineRole).toString(), "News One");
    EXPECT_EQ(featured.items().builtCount(), 1);
}

TEST_F(GalleryModelTest, FrontPageRowsPerTab)
{
    // Locked before start(), so that the first shelves are already built without the adult group.
    parental.setLocked(true);
    HomeController& h = start();
    // The chips follow the shelves that open a view, through every change of the shelves.
    const auto chipLabels = [this] {
        QStringList chips;
        // Chips and shelves are both reduced to "label@view number", so comparing the two lists
        // checks names, targets and order at once. Shelves that open no view are skipped on the
        // other side, as they have no chip.
        for (const QVariant& chip : gallery().chips()) {
            const QVariantMap fields = chip.toMap();
            chips.append(fields.value("label").toString() + "@" + fields.value("view").toString());
        }
        return chips;
    };
    const auto shelvesWithViews = [this] {
        QStringList shelves;
        for (const GalleryRow& row : gallery().rows().rows())
            if (row.view) shelves.append(row.label + "@" + QString::number(*row.view));
        return shelves;
    };
    // Live: the all view features; group shelves follow in view order without the locked one.
    EXPECT_TRUE(gallery().hasFeatured());
    EXPECT_EQ(gallery().featuredLabel(), "Featured");
    QStringList labels;
    for (const GalleryRow& row : gallery().rows().rows())
        labels.append(row.label);
    EXPECT_EQ(labels, QStringList({"News", "Sport", "Extra"}));
    // A shelf refers to its view by position in viewIds(), not by the id itself, so the number
    // holds only for the current list of views.
    EXPECT_EQ(gallery().rows().rows().at(0).view, h.viewIds().indexOf("group|News"));
    EXPECT_EQ(chipLabels(), shelvesWithViews());
    EXPECT_EQ(chipLabels().size(), 3);

    // Suggestions come first.
    suggested = {entry("Sport Three")};
    // Assigning the list changes nothing the gallery listens to, so the signal is sent by hand,
    // and turn() lets the rebuild run before the rows are read.
    emit library.changed();
    turn();
    ASSERT_GE(gallery().rows().count(), 1);
    EXPECT_EQ(gallery().rows().rows().first().label, "For you");
    EXPECT_EQ(chipLabels(), shelvesWithViews());
    EXPECT_TRUE(chipLabels().first().startsWith("For you@"));

    // Movies: continue watching first, no shelf for favorites, history or the locked group.
    ContinueItem resume;
    resume.entry = entry("Movie B");
    resume.title = "Movie B";
    // Set before the tab changes, so that the build for the movies tab already finds it and no
    // further signal is needed.
    continuing = {resume};
    runTask(library.toggleFavorite("X", contentKey(*entry("Movie A"))));
    h.setTab(HomeController::Tab::movies);
    turn();
    labels.clear();
    for (const GalleryRow& row : gallery().rows().rows())
        labels.append(row.label);
    EXPECT_EQ(labels, QStringList({"Continue watching", "Drama"}));
    EXPECT_EQ(chipLabels(), shelvesWithViews());
    // Two shelves but one chip: Continue watching opens no view, so only Drama has one.
    EXPECT_EQ(chipLabels().size(), 1);
    EXPECT_FALSE(gallery().rows().rows().first().view);
    // Movie X belongs to the locked group and is missing from the featured cards as well, not just
    // from the shelves.
    EXPECT_EQ(galleryTitles(gallery().featuredRow()->items), QStringList({"Movie A", "Movie B"}));

    // Unlocked, the adult group has its shelf.
    parental.setLocked(false);
    turn();
    labels.clear();
    for (const GalleryRow& row : gallery().rows().rows())
        labels.append(row.label);
    EXPECT_EQ(labels, QStringList({"Continue watching", "Drama", "Adults"}));
    EXPECT_EQ(chipLabels(), shelvesWithViews());
    EXPECT_EQ(chipLabels().size(), 2);
    EXPECT_TRUE(gallery().panelHasRatings());
    EXPECT_TRUE(gallery().panelHasAdded());
}

// A rebuild changes the shelves where they stand: a shelf whose view stays keeps its row and
// its cards' model, a place whose shelf goes shows the one that comes, and neither the shelves
// nor any cards' model is ever reset.
TEST_F(GalleryModelTest, ShelvesChangeWhereTheyStand)
{
    parental.setLocked(true);
    HomeController& h = start();
    GalleryRowsModel& rows = gallery().rows();
    QAbstractItemModelTester rowsTester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy rowsReset(&rows, &QAbstractItemModel::modelReset);
    const auto labels = [&] {
        QStringList shown;
        for (const GalleryRow& row : rows.rows())
            shown << row.label;
        return shown;
    };
    ASSERT_EQ(labels(), QStringList({"News", "Sport", "Extra"}));
    // These are the models of News, Sport and Extra. The checks below compare the pointers,
    // because equal contents would not show whether a model was kept or made again.
    QList<GalleryItemListModel*> cards;
    for (int row = 0; row < rows.count(); ++row)
        cards << rows.itemsAt(row);
    std::vector<std::unique_ptr<QAbstractItemModelTester>> cardTesters;
    QList<std::shared_ptr<QSignalSpy>> cardResets;
    // Testers and spies are QObjects and cannot be copied, so they are held through pointers:
    // unique ones in a std::vector, which accepts elements that can only be moved, and shared ones
    // in a QList, whose elements must be copyable.
    for (GalleryItemListModel* model : std::as_const(cards)) {
        cardTesters.push_back(std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Fatal));
        cardResets << std::make_shared<QSignalSpy>(model, &QAbstractItemModel::modelReset);
    }
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);

    // A suggestions shelf comes first: one row inserted, the others keep theirs.
    suggested = {entry("Sport Three")};
    emit library.changed();
    turn();
    EXPECT_EQ(labels(), QStringList({"For you", "News", "Sport", "Extra"}));
    EXPECT_EQ(inserted.size(), 1);
    // The new shelf moved the others down by one, so row 1 must have the model that row 0 had
    // before, and so on to the last.
    for (int row = 1; row < rows.count(); ++row)
        EXPECT_EQ(rows.itemsAt(row), cards.at(row - 1)) << row;
    EXPECT_EQ(galleryTitles(rows.itemsAt(0)->items()), QStringList({"Sport Three"}));

    // Another tab: the places show its shelves, with their cards, and the rest go.
    GalleryItemListModel* first = rows.itemsAt(0);
    h.setTab(HomeController::Tab::movies);
    turn();
    ASSERT_EQ(labels(), QStringList({"Drama"}));
    // Row 0 had the suggestions before and has Drama now, yet the model is the same object. What
    // is kept here is the place, so the cards have to be replaced inside the model, which the next
    // line checks.
    EXPECT_EQ(rows.itemsAt(0), first);
    EXPECT_EQ(galleryTitles(first->items()), galleryTitles(rows.rows().at(0).items));
    EXPECT_EQ(rows.data(rows.index(0), GalleryRowsModel::labelRole).toString(), "Drama");
    h.setTab(HomeController::Tab::live);
    turn();
    EXPECT_EQ(labels(), QStringList({"For you", "News", "Sport", "Extra"}));
    // Going to one shelf and back to four removes and inserts rows, so pointers are not compared
    // here. What counts is that the cards shown in each row are those of the shelf that stands
    // there.
    for (int row = 0; row < rows.count(); ++row)
        EXPECT_EQ(galleryTitles(rows.itemsAt(row)->items()), galleryTitles(rows.rows().at(row).items)) << row;
    EXPECT_EQ(rowsReset.size(), 0);
    for (const std::shared_ptr<QSignalSpy>& resets : std::as_const(cardResets))
        EXPECT_EQ(resets->size(), 0);
}

TEST_F(GalleryModelTest, EventsAreFeaturedOnTheLiveTab)
{
    const EpgTime now = EpgTime::fromDateTime(clock);
    // The programme starts in an hour, so it is not on yet, and it is flagged as taken from the
    // channel name. With it the featured row holds just the channel that shows it, not the cards
    // of the all view.
    Programme event{now + 60min, now + 120min, "Final", std::nullopt, std::nullopt, std::nullopt};
    event.fromChannelName = true;
    start(std::make_shared<const EpgGuide>(QList<EpgChannel>{{"three", {"three"}, std::nullopt}},
                                           EpgProgrammeLists{{"three", {event}}}));
    ASSERT_TRUE(gallery().featuredRow());
    EXPECT_EQ(galleryTitles(gallery().featuredRow()->items), QStringList{"Sport Three"});
}

TEST_F(GalleryModelTest, HistoryRowsAndOpeningCards)
{
    parental.setLocked(true);
    HomeController& h = start();
    // Recorded in this order, so Sport Three is the most recent and comes first in its row. Night
    // and Movie X belong to the locked group and must not appear.
    for (const char* name : {"Night", "News One", "Movie X", "Movie A", "Show S01E02", "Sport Three"})
        runTask(library.recordWatched("X", contentKey(*entry(name))));
    const QList<GalleryRow> rows = gallery().historyRows(*h.index());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).label, "Live TV");
    EXPECT_EQ(galleryTitles(rows.at(0).items), QStringList({"Sport Three", "News One"}));
    EXPECT_EQ(galleryTitles(rows.at(1).items), QStringList{"Movie A"});
    EXPECT_EQ(rows.at(2).label, texts->homeTabSeries());
    // The series row shows the episode that was watched, under its own name, not a card for the
    // whole series.
    EXPECT_EQ(galleryTitles(rows.at(2).items), QStringList{"Show S01E02"});

    // At most 40 a row.
    for (int i = 0; i < 45; ++i)
        runTask(library.recordWatched("X", contentKey(*entry(QStringLiteral("Extra %1").arg(i)))));
    // 47 unlocked live channels have been watched by now: 45 extra ones, Sport Three and News One.
    // The row keeps the newest 40, from Extra 44 down to Extra 5, and the two older ones fall out
    // with the rest.
    const GalleryItems live = gallery().historyRows(*h.index()).at(0).items;
    EXPECT_EQ(live.size(), 40);
    EXPECT_EQ(live.titleAt(0), "Extra 44");

    // A live card opened from a shelf plays with the shelf's live channels as the zap list.
    GalleryItemListModel* news = gallery().rows().itemsAt(0);
    ASSERT_TRUE(news);
    gallery().open(news, 1);
    // The zap list and the selection are there as soon as open() returns; the request to the
    // engine is checked only after turn().
    ASSERT_TRUE(h.zapList());
    EXPECT_EQ(*h.zapList(), QList<ChannelPtr>({entry("News One"), entry("Same Title")}));
    EXPECT_EQ(h.selected(), entry("Same Title"));
    // It plays through the selection routine.
    turn();
    ASSERT_FALSE(engineLog->requests.isEmpty());
    EXPECT_EQ(engineLog->requests.last().url, entry("Same Title")->url());

    // A movie opens its detail page, and its star toggles the movie's favorite.
    h.setTab(HomeController::Tab::movies);
    turn();
    gallery().open(&gallery().featured(), 0);
    ASSERT_TRUE(gallery().detailItem());
    EXPECT_EQ(gallery().detailItem()->title, "Movie A");
    EXPECT_FALSE(gallery().isFavoriteItem(gallery().detailItem()));
    // The library is changed through a task that has to run first, hence the turn() before the
    // star is read again.
    gallery().toggleFavoriteItem(gallery().detailItem());
    turn();
    EXPECT_TRUE(gallery().isFavoriteItem(gallery().detailItem()));
}
