/*
 * Drives GalleryGridProxy over a real HomeController and checks the grid layout functions on their
 * own. A playlist is served and loaded, the home builds its views, and a proxy is given the
 * gallery object and then a view index; query, sort and focus then decide which items it shows and
 * which one the information panel describes. After a tab change, a dirty mark or a favorite toggle
 * the tests call turn() before looking, so that the rebuild has happened. The panel fixture adds
 * ratings and dates, which the playlist alone does not carry.
 */
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <map>

#include "app/screens/home/gallery/gallery_grid_layout.h"
#include "app/screens/home/gallery_grid_proxy.h"
#include "app/screens/home/home_library.h"
#include "app/screens/home/gallery/gallery_item_list_model.h"
#include "app/screens/home/gallery_model.h"
#include "app/screens/home/home_views_model.h"
#include "core/models/library_keys.h"
#include "core/sources/xtream_source.h"
#include "tests/app/screens/home/home_fixture.h"

// The category grid's search and sort over the home's real gallery, fed by a loopback playlist.

namespace {

// Reads the titles in shown order, so one list comparison checks the filter and the sort together.
QStringList gridProxyTitles(const GalleryGridProxy& proxy)
{
    QStringList titles;
    for (qsizetype i = 0; i < proxy.shownItems().size(); ++i)
        titles.append(proxy.shownItems().titleAt(i));
    return titles;
}

// Live channels with the given names, in the group "News" unless a name says "group|name".
QByteArray gridProxyList(const QStringList& names)
{
    // Each link carries the index of its entry, which keeps the links distinct even for equal
    // names. That matters because a focused item is found again by its link.
    QByteArray text = "#EXTM3U\n";
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Only a name with exactly one bar sets its group; the text after the last bar is the
        // title in either case.
        const QStringList parts = names[i].split(QLatin1Char('|'));
        const QByteArray group = parts.size() == 2 ? parts[0].toUtf8() : QByteArray("News");
        text += "#EXTINF:-1 group-title=\"" + group + "\"," + parts.last().toUtf8() +
                "\nhttp://127.0.0.1:9/live/" + QByteArray::number(i) + ".ts\n";
    }
    return text;
}

// Returns a position in the current list of views, so look it up again after a tab change. If the
// label is not found the test is marked as failed but goes on with view 0, because a fatal
// assertion cannot be used in a function that returns a value.
int gridProxyViewLabelled(HomeController& home, const QString& label)
{
    const QList<HomeView>& views = home.views().views();
    for (qsizetype i = 0; i < views.size(); ++i)
        if (views[i].label == label) return int(i);
    ADD_FAILURE() << "no view " << label.toStdString();
    return 0;
}

int gridProxyViewOf(HomeController& home, HomeViewKind kind)
{
    const QList<HomeView>& views = home.views().views();
    for (qsizetype i = 0; i < views.size(); ++i)
        if (views[i].kind == kind) return int(i);
    ADD_FAILURE() << "no view of kind " << homeViewKindName(kind).toStdString();
    return 0;
}

} // namespace

class GalleryGridProxyTest : public HomeControllerTest {
protected:
    std::unique_ptr<GalleryGridProxy> grid;

    // The fixture owns one proxy at a time: a second call destroys the earlier one, and references
    // returned before it must no longer be used. A test that needs several proxies at once creates
    // them as locals.
    GalleryGridProxy& open(HomeController& h, HomeViewKind kind = HomeViewKind::all)
    {
        grid = std::make_unique<GalleryGridProxy>();
        grid->setGalleryObject(&h.views().gallery());
        grid->setView(gridProxyViewOf(h, kind));
        return *grid;
    }
};

TEST_F(GalleryGridProxyTest, SearchReadsTrimmedQueriesAndShowsTheTextsOfItsView)
{
    HomeController& h = startLoaded(gridProxyList({"Sport One", "News Two", "Sport Three"}));
    GalleryGridProxy& g = open(h);
    EXPECT_EQ(g.count(), 3);
    EXPECT_EQ(g.title(), h.views().views().at(0).label);

    // Blanks are no query.
    g.setQuery(QStringLiteral("   "));
    EXPECT_EQ(g.count(), 3);
    // The counter shows that a blank query is dropped before any search, not merely that it
    // matches everything.
    EXPECT_EQ(g.searchesRun(), 0);

    g.setQuery(QStringLiteral("  SPORT "));
    EXPECT_EQ(gridProxyTitles(g), (QStringList{"Sport One", "Sport Three"}));
    EXPECT_FALSE(g.capped());

    // A rebuild with the same query over the same list does not search again.
    const int searches = g.searchesRun();
    h.markDirty();
    turn();
    EXPECT_EQ(g.searchesRun(), searches);
    EXPECT_EQ(gridProxyTitles(g), (QStringList{"Sport One", "Sport Three"}));

    g.setQuery(QStringLiteral("nothing"));
    EXPECT_EQ(g.count(), 0);
    // The no-match text belongs to a view that has items but none for the query; an empty view
    // keeps its own text, as the favorites show below.
    EXPECT_EQ(g.emptyText(), texts->homeNoChannelMatches());

    // The favorites view is empty: its own text, even while a query is typed.
    GalleryGridProxy& favorites = open(h, HomeViewKind::favorites);
    EXPECT_EQ(favorites.emptyText(), texts->favoritesEmptyChannels());
    favorites.setQuery(QStringLiteral("sport"));
    EXPECT_EQ(favorites.count(), 0);
    EXPECT_EQ(favorites.emptyText(), texts->favoritesEmptyChannels());

    // The playlist holds live channels only, so the movies tab has a gallery without items.
    h.setTab(HomeController::Tab::movies);
    turn();
    GalleryGridProxy& movies = open(h);
    EXPECT_EQ(movies.emptyText(), texts->libraryNoMovies());
}

TEST_F(GalleryGridProxyTest, CapsAt960AndPutsTheNumberFirstUntilANameOrder)
{
    QStringList names;
    for (int i = 0; i < 960; ++i)
        names.append(QStringLiteral("Sport|Sport %1").arg(i));
    // "Sport extra" sits in another group: it is the 961st match in the all view, but does not
    // count in the group "Sport". As the last match in list order it is also the one that the cap
    // drops.
    names += QStringList{"Channels|Channel 15", "Channels|Channel 5", "Channels|Sport extra"};
    HomeController& h = startLoaded(gridProxyList(names));

    // 961 matches in the all view: the first 960 and the notice.
    GalleryGridProxy& all = open(h);
    all.setQuery(QStringLiteral("sport"));
    EXPECT_EQ(all.count(), 960);
    EXPECT_TRUE(all.capped());
    EXPECT_EQ(gridProxyTitles(all).last(), "Sport 959");
    // Exactly 960 in the group: all of them, no notice.
    GalleryGridProxy sport;
    sport.setGalleryObject(&h.views().gallery());
    sport.setView(gridProxyViewLabelled(h, QStringLiteral("Sport")));
    sport.setQuery(QStringLiteral("sport"));
    EXPECT_EQ(sport.count(), 960);
    EXPECT_FALSE(sport.capped());

    GalleryGridProxy channels;
    channels.setGalleryObject(&h.views().gallery());
    channels.setView(gridProxyViewLabelled(h, QStringLiteral("Channels")));
    channels.setQuery(QStringLiteral("5"));
    // "Channel 15" comes first in the list and also contains a 5, yet the channel whose number is
    // 5 goes ahead of it.
    EXPECT_EQ(gridProxyTitles(channels), (QStringList{"Channel 5", "Channel 15"}));
    // Under a name order the sort decides: code unit by code unit.
    channels.setSort(GalleryGridSort::nameAsc);
    // The strings first differ at "1" and "5", and "1" is the smaller code unit, so 15 sorts
    // before 5.
    EXPECT_EQ(gridProxyTitles(channels), (QStringList{"Channel 15", "Channel 5"}));
    channels.setSort(GalleryGridSort::nameDesc);
    EXPECT_EQ(gridProxyTitles(channels), (QStringList{"Channel 5", "Channel 15"}));
    channels.setQuery({});
    // Clearing the query leaves the sort in place: the third channel returns, and the order is
    // still descending.
    EXPECT_EQ(gridProxyTitles(channels), (QStringList{"Sport extra", "Channel 5", "Channel 15"}));
    channels.setSort(GalleryGridSort::original);
    EXPECT_EQ(gridProxyTitles(channels), (QStringList{"Channel 15", "Channel 5", "Sport extra"}));
    // Without panel data: list order and the two name orders.
    EXPECT_EQ(channels.sortOrders(), (QVariantList{0, 1, 2}));
}

TEST_F(GalleryGridProxyTest, FocusedItemIsFoundAgainByUrlElseTheFirstShown)
{
    HomeController& h = startLoaded(gridProxyList({"Alpha", "Bravo", "Charlie", "Delta"}));
    GalleryGridProxy& g = open(h);
    // Before any focus the panel describes the first row.
    EXPECT_EQ(g.infoRow(), 0);
    EXPECT_EQ(g.infoKind(), "plain");
    g.focusRow(2);
    EXPECT_EQ(g.infoTitle(), "Charlie");

    // A rebuild builds new items: the panel stays on the same channel.
    const GalleryItemPtr before = g.infoItem();
    h.markDirty();
    turn();
    EXPECT_EQ(g.infoRow(), 2);
    EXPECT_EQ(g.infoTitle(), "Charlie");

    // Filtered out: the first shown item; back when the search is left.
    g.setQuery(QStringLiteral("a"));
    // All four names contain an "a", so this query hides nothing; "lt" then leaves only Delta.
    EXPECT_EQ(gridProxyTitles(g), (QStringList{"Alpha", "Bravo", "Charlie", "Delta"}));
    g.setQuery(QStringLiteral("lt"));
    EXPECT_EQ(g.infoTitle(), "Delta");
    g.setQuery({});
    // Showing Delta in the meantime did not replace the remembered focus, which is still Charlie.
    EXPECT_EQ(g.infoTitle(), "Charlie");
    g.setSort(GalleryGridSort::nameDesc);
    // Descending order is Delta, Charlie, Bravo, Alpha: the row follows the channel, not the other
    // way round.
    EXPECT_EQ(g.infoRow(), 1);

    // Favorites: a rebuild that adds an item keeps the focused one wherever it moves.
    runTask(h.homeLibrary().toggleFavoriteChannel(h.index()->catalog().live.at(1)));
    turn();
    GalleryGridProxy& favorites = open(h, HomeViewKind::favorites);
    ASSERT_EQ(favorites.count(), 1);
    favorites.focusRow(0);
    runTask(h.homeLibrary().toggleFavoriteChannel(h.index()->catalog().live.at(3)));
    runTask(h.homeLibrary().toggleFavoriteChannel(h.index()->catalog().live.at(0)));
    turn();
    ASSERT_EQ(favorites.count(), 3);
    EXPECT_EQ(favorites.infoTitle(), "Bravo");
    // The order of the favorites is not fixed here, so the row is checked through the title found
    // at it.
    EXPECT_EQ(gridProxyTitles(favorites).at(favorites.infoRow()), "Bravo");
}

TEST_F(GalleryGridProxyTest, OpeningALiveItemZapsThroughTheShownChannels)
{
    HomeController& h = startLoaded(gridProxyList({"Sport A", "News", "Sport B", "Sport C"}));
    GalleryGridProxy& g = open(h);
    g.setQuery(QStringLiteral("sport"));
    g.setSort(GalleryGridSort::nameDesc);
    // Row 1 counts in the shown order Sport C, Sport B, Sport A, so it means Sport B. A live item
    // returns false, as no detail page opens; a movie returns true in the panel test below.
    EXPECT_FALSE(g.open(1));
    turn();
    ASSERT_TRUE(h.zapList().has_value());
    QStringList zap;
    for (const ChannelPtr& entry : *h.zapList())
        zap.append(entry->name());
    // The zap list takes the filtered and sorted rows: "News" is left out and the order is the one
    // on screen, not that of the playlist.
    EXPECT_EQ(zap, (QStringList{"Sport C", "Sport B", "Sport A"}));
    ASSERT_TRUE(h.selected());
    EXPECT_EQ(h.selected()->name(), "Sport B");
    EXPECT_FALSE(h.views().gallery().hasDetail());
}

// Each pair of neighbouring cases moves a value across its limit: height 240 to 239 turns compact
// on, and width 600 to 599 then removes the information panel. While searching, a compact or
// keyboard-covered window gives up the title row, and the search field gets the close button in
// its place. An inset of 0 means no keyboard, so a height of 559 alone changes nothing.
TEST(GalleryGridLayout, BreakpointsAndTheSearchFieldsCloseButton)
{
    struct Case {
        bool tv;
        qreal height;
        qreal width;
        qreal inset;
        bool searching;
        GalleryGridLayout expected;
    };
    // compact, keyboardUp, info, titleRow, closeButton
    const Case cases[] = {
        {false, 240, 600, 0, false, {false, false, true, true, false}},
        {false, 239, 600, 0, false, {true, false, true, true, false}},
        {false, 239, 599, 0, false, {true, false, false, true, false}},
        {false, 239, 600, 0, true, {true, false, true, false, true}},
        {false, 240, 600, 0, true, {false, false, true, true, false}},
        // The keyboard covers the window below a height of 560.
        {false, 559, 900, 300, true, {false, true, false, false, true}},
        {false, 560, 900, 300, true, {false, false, true, true, false}},
        {false, 559, 900, 0, true, {false, false, true, true, false}},
        // TV mode is never compact.
        {true, 100, 900, 300, true, {false, false, true, true, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(galleryGridLayout(c.tv, c.height, c.width, c.inset, c.searching, true), c.expected)
            << c.height << " " << c.width << " " << c.inset << " " << c.searching;
    }
    // The last argument switches the information panel off even where there is ample room.
    EXPECT_FALSE(galleryGridLayout(false, 800, 1200, 0, false, false).info);
}

// Four cells and three gaps fill 4 * 168 + 3 * 4 = 684. At 685 four cells would be wider than 168,
// so a fifth comes in and each shrinks to (685 - 16) / 5 = 133.8.
TEST(GalleryTvGridTest, CellsOfAtMostTheirWidthFillTheRowAtTheirShape)
{
    struct Case {
        qreal width;
        int columns;
    };
    // 168 wide and 4 apart: four cells need 684; a pixel more takes a fifth.
    for (const Case& c : {Case{684, 4}, Case{685, 5}, Case{1000, 6}, Case{100, 1}, Case{0, 1}}) {
        const GalleryTvGrid grid = galleryTvGrid(c.width);
        EXPECT_EQ(grid.columns, c.columns) << c.width;
        // This is the visible width without gaps, while grid.cellWidth is the plain share of the
        // row. At 684 they are 168 and 171; the cell height is 168 / 0.64 + 4 = 266.5, and the
        // card measures 154 by 248.5.
        const qreal cell = (c.width - (c.columns - 1) * 4) / c.columns;
        EXPECT_LE(cell, 168) << c.width;
        EXPECT_DOUBLE_EQ(grid.cellWidth * grid.columns, c.width);
        EXPECT_DOUBLE_EQ(grid.cellHeight, cell / 0.64 + 4);
        EXPECT_DOUBLE_EQ(grid.cardWidth, cell - 14);
        EXPECT_DOUBLE_EQ(grid.cardHeight, cell / 0.64 - 14);
    }
}

// A panel: live channels, movies rated or not and dated or not, a series with a rating.
class GalleryGridPanelTest : public HomeControllerTest {
protected:
    // Both routes and the stored source have to be in place before the controller is made and
    // initialised, because loading asks the server for the playlist and the panel data.
    void SetUp() override
    {
        HomeControllerTest::SetUp();
        const auto url = [this](const QByteArray& path) {
            return server.url(QString::fromUtf8(path)).toString().toUtf8();
        };
        QByteArray list = "#EXTM3U\n";
        const auto add = [&list](const QByteArray& group, const QByteArray& name, const QByteArray& link) {
            list += "#EXTINF:-1 group-title=\"" + group + "\"," + name + "\n" + link + "\n";
        };
        add("News", "News One", url("/live/user/secret/1.ts"));
        // The index gives the stream ids 10 to 14, which tie each movie to its entry in
        // get_vod_streams below. The titles name what that entry holds: no rating, 2.5, 8.1, a
        // rating of "0", and no added date.
        const char* const movies[] = {"Unrated", "Low", "High", "Zero", "Undated"};
        for (int i = 0; i < 5; ++i)
            add("Drama", movies[i], url("/movie/user/secret/" + QByteArray::number(10 + i) + ".mkv"));
        // The episode ids 100 and 101 differ from the series ids 1 and 2 in the panel's answer, so
        // the two are matched by title: "Show S01E01" belongs to "Show".
        add("Comedy", "Show S01E01", url("/series/user/secret/100.mkv"));
        add("Comedy", "Other S01E01", url("/series/user/secret/101.mkv"));
        server.route("/get.php", HttpResponse::text(list));
        const std::map<QString, QByteArray> panel{
            {"", R"({"user_info":{"auth":1,"status":"Active"}})"},
            {"get_live_categories", R"([{"category_id":"1","category_name":"News"}])"},
            {"get_vod_categories", R"([{"category_id":"10","category_name":"Drama"}])"},
            {"get_series_categories", R"([{"category_id":"20","category_name":"Comedy"}])"},
            {"get_live_streams", R"([{"stream_id":1,"category_id":"1"}])"},
            {"get_vod_streams", R"([{"stream_id":10,"category_id":"10","added":"1700000300"},)"
                                R"({"stream_id":11,"category_id":"10","rating":"2.5","added":"1700000100"},)"
                                R"({"stream_id":12,"category_id":"10","rating":"8.1","added":"1700000200"},)"
                                R"({"stream_id":13,"category_id":"10","rating":"0","added":"1700000400"},)"
                                R"({"stream_id":14,"category_id":"10","rating":"5"}])"},
            {"get_series", R"([{"series_id":1,"name":"Show","category_id":"20","rating":"7"},)"
                           R"({"series_id":2,"name":"Other","category_id":"20"}])"},
        };
        // The map is captured by value because the handler answers requests after SetUp has
        // returned. An action that is not in the map gets an empty JSON array, which reads as a
        // list without entries.
        server.route("/player_api.php", [panel](const HttpRequest& request) {
            const QString action = QUrlQuery(request.url()).queryItemValue("action");
            const auto answer = panel.find(action);
            return HttpResponse::text(answer == panel.end() ? QByteArray("[]") : answer->second);
        });
        storeSources(
            {std::make_shared<XtreamSource>("X", "Panel", server.url("/").toString(), "user", "secret")},
            QStringLiteral("X"));
        make();
        runTask(controller->init());
        EXPECT_TRUE(settled(PlaylistPhase::loaded));
        // The loaded phase alone is not enough: the test also waits for the panel's categories
        // before the home starts.
        EXPECT_TRUE(spinUntil([&] { return controller->categories().has_value(); }));
        startHome();
        turn();
    }
};

TEST_F(GalleryGridPanelTest, RatingAndRecentOrdersPutItemsWithoutThemLast)
{
    home->setTab(HomeController::Tab::movies);
    turn();
    GalleryGridProxy grid;
    grid.setGalleryObject(&home->views().gallery());
    grid.setView(gridProxyViewOf(*home, HomeViewKind::all));
    // The panel data adds the orders 3 and 4, rating and recent, to the three that a plain
    // playlist offers.
    EXPECT_EQ(grid.sortOrders(), (QVariantList{0, 1, 2, 3, 4}));
    EXPECT_EQ(gridProxyTitles(grid), (QStringList{"Unrated", "Low", "High", "Zero", "Undated"}));
    EXPECT_EQ(grid.infoKind(), "vod");

    grid.setSort(GalleryGridSort::rating);
    const QStringList rated = gridProxyTitles(grid);
    // The ratings 8.1, 5 and 2.5 come in descending order. A rating of "0" counts as none, so Zero
    // joins Unrated at the end; the order of those two is left open by comparing them as a set.
    EXPECT_EQ(rated.mid(0, 3), (QStringList{"High", "Undated", "Low"}));
    EXPECT_EQ(QSet<QString>(rated.begin() + 3, rated.end()), (QSet<QString>{"Unrated", "Zero"}));

    grid.setSort(GalleryGridSort::recent);
    // The added times end in 400, 300, 200 and 100, newest first, and Undated has none and goes
    // last.
    EXPECT_EQ(gridProxyTitles(grid), (QStringList{"Zero", "Unrated", "High", "Low", "Undated"}));

    // A movie opens its detail page and leaves the zap list alone.
    EXPECT_TRUE(grid.open(0));
    EXPECT_TRUE(home->views().gallery().hasDetail());
    EXPECT_FALSE(home->zapList().has_value());

    // Series: by title, the panel's rating, the whole series in the information pane.
    home->setTab(HomeController::Tab::series);
    turn();
    GalleryGridProxy shows;
    shows.setGalleryObject(&home->views().gallery());
    shows.setView(gridProxyViewOf(*home, HomeViewKind::all));
    shows.setSort(GalleryGridSort::rating);
    EXPECT_EQ(gridProxyTitles(shows), (QStringList{"Show", "Other"}));
    EXPECT_EQ(shows.infoKind(), "vod");
    // Movies and series share the kind "vod", so this flag is what tells them apart.
    EXPECT_TRUE(shows.infoSeries());
    shows.setQuery(QStringLiteral("oth"));
    // Show was the first row and is now filtered out, so the panel moves on to the first item
    // still shown.
    EXPECT_EQ(shows.infoTitle(), "Other");
}
