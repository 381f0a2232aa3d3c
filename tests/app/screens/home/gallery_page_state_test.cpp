/*
 * Covers how the gallery decides which page to show, in two layers. The rules tests pass hand-set
 * GalleryPageInputs to free functions, so precedence, navigation marks and texts are checked
 * without a home. The fixture tests load a playlist and take a GalleryPageState through openings,
 * tab switches, steps back and a change of source, comparing its flags and page name on the way.
 * Openings that return a task are run with runTask, and turn() lets the home follow before the
 * checks.
 */
#include <gtest/gtest.h>

#include "app/screens/home/gallery_model.h"
#include "app/screens/home/gallery_page_state.h"
#include "app/screens/home/home_views_model.h"
#include "tests/app/screens/home/home_fixture.h"

// The gallery's page flags: which page shows, the navigation's selection, the header's title and
// texts, and the moves between pages over a loaded home.

namespace {

// Asks for English by its tag, so the literal texts expected below do not depend on the language
// of the machine.
const AppLocalizations& galleryPageEnglish()
{
    return lookupAppLocalizations(AppLocale::fromTag(u"en"));
}

// Live channels in two groups and an adult one, movies and a series, kinds from the links.
QByteArray galleryPagePlaylist()
{
    QByteArray text = "#EXTM3U\n";
    const auto add = [&text](const QByteArray& group, const QByteArray& name, const QByteArray& path) {
        text += "#EXTINF:-1 group-title=\"" + group + "\"," + name + "\nhttp://127.0.0.1:9/" + path + "\n";
    };
    add("News", "News One", "live/u/p/1.ts");
    add("News", "News Two", "live/u/p/2.ts");
    add("Sport", "Sport One", "live/u/p/3.ts");
    add("Adults", "Night One", "live/u/p/4.ts");
    add("Drama", "Movie A", "movie/u/p/10.mkv");
    add("Drama", "Movie B", "movie/u/p/11.mkv");
    add("Comedy", "Show S01E01", "series/u/p/100.mkv");
    add("Comedy", "Show S01E02", "series/u/p/101.mkv");
    return text;
}

} // namespace

TEST(GalleryPageRulesTest, PagePrecedence)
{
    // The starting point from which each case departs. The liveTab flag keeps its default, which
    // has to be true: the "guide over grid" case expects the guide without setting it.
    const auto loaded = [] {
        GalleryPageInputs in;
        in.phase = PlaylistPhase::loaded;
        in.viewsExist = in.hasIndex = true;
        return in;
    };
    struct Case {
        const char* what;
        std::function<void(GalleryPageInputs&)> change;
        GalleryPage page;
    };
    // The order under test is error, loading, detail, history, guide, grid, front. A case for one
    // page also raises flags of pages below it, so a swapped check in galleryPageOf gives another
    // page and fails.
    const Case cases[] = {
        {"front", [](GalleryPageInputs&) {}, GalleryPage::front},
        {"error wins over every flag",
         [](GalleryPageInputs& in) {
             in.phase = PlaylistPhase::error;
             in.hasDetail = in.showHistory = in.showGrid = true;
         },
         GalleryPage::error},
        {"loading", [](GalleryPageInputs& in) { in.phase = PlaylistPhase::loading; }, GalleryPage::loading},
        {"idle loads", [](GalleryPageInputs& in) { in.phase = PlaylistPhase::idle; }, GalleryPage::loading},
        {"detail over history",
         [](GalleryPageInputs& in) { in.hasDetail = in.showHistory = in.showGrid = true; },
         GalleryPage::detail},
        {"history over guide and grid",
         [](GalleryPageInputs& in) { in.showHistory = in.showGuide = in.showGrid = true; },
         GalleryPage::history},
        {"guide over grid", [](GalleryPageInputs& in) { in.showGuide = in.showGrid = true; },
         GalleryPage::guide},
        {"guide only on the live tab",
         [](GalleryPageInputs& in) {
             in.showGuide = true;
             in.liveTab = false;
         },
         GalleryPage::front},
        {"grid", [](GalleryPageInputs& in) { in.showGrid = true; }, GalleryPage::grid},
        {"grid needs views",
         [](GalleryPageInputs& in) {
             // A flag alone is not enough: without views there is nothing for the grid to show,
             // and the front page takes its place. History depends on the index in the same way.
             in.showGrid = true;
             in.viewsExist = false;
         },
         GalleryPage::front},
        {"history needs an index",
         [](GalleryPageInputs& in) {
             in.showHistory = true;
             in.hasIndex = in.viewsExist = false;
         },
         GalleryPage::front},
    };
    for (const Case& c : cases) {
        // Each case gets fresh inputs, so flags raised by one cannot leak into the next.
        GalleryPageInputs in = loaded();
        c.change(in);
        EXPECT_EQ(galleryPageOf(in), c.page) << c.what;
    }
}

TEST(GalleryPageRulesTest, NavigationSelectionTitlesAndTexts)
{
    const AppLocalizations& l10n = galleryPageEnglish();
    GalleryPageInputs in;
    in.phase = PlaylistPhase::loaded;
    in.viewsExist = in.hasIndex = true;
    struct Nav {
        bool grid, history, guide;
        int tab;
        std::optional<HomeViewKind> kind;
        int bar;
        const char* rail;
    };
    // The bar numbers the tabs 0 to 2, favorites 3 and history 4, and falls back to the tab for
    // anything else. The rail has entries of its own for search and guide. A group grid on tab 2
    // therefore marks 2 on the bar, while on the rail nothing is selected.
    const Nav navs[] = {
        {false, false, false, 0, std::nullopt, 0, "rail-live"},
        {false, false, false, 1, std::nullopt, 1, "rail-movies"},
        {false, false, false, 2, std::nullopt, 2, "rail-series"},
        {true, false, false, 1, HomeViewKind::favorites, 3, "rail-favorites"},
        {true, false, false, 0, HomeViewKind::all, 0, "rail-search"},
        {true, false, false, 2, HomeViewKind::group, 2, ""},
        {false, true, false, 1, std::nullopt, 4, "rail-history"},
        // The guide page: the bar has no guide, so it marks the live tab.
        {false, false, true, 0, std::nullopt, 0, "rail-guide"},
    };
    for (const Nav& n : navs) {
        SCOPED_TRACE(testing::Message() << "grid " << n.grid << " history " << n.history << " guide "
                                        << n.guide << " tab " << n.tab);
        // The inputs object is shared by all rows of the table, so each row has to set every flag
        // it depends on, the ones that are off too.
        in.showGrid = n.grid;
        in.showHistory = n.history;
        in.showGuide = n.guide;
        in.liveTab = n.tab == 0;
        EXPECT_EQ(galleryBarIndex(in, n.tab, n.kind), n.bar);
        EXPECT_EQ(galleryRailSelected(in, n.tab, n.kind), QString::fromLatin1(n.rail));
    }

    struct Title {
        GalleryPage page;
        int tab;
        bool series;
        QString title;
    };
    // On the detail page the title follows the kind of the item and not the tab: with tab 0 in
    // both rows it is Movies or Series by the flag alone. The grid, front and loading pages take
    // the name of the tab.
    const Title titles[] = {
        {GalleryPage::detail, 0, false, "Movies"},
        {GalleryPage::detail, 0, true, "Series"},
        {GalleryPage::history, 1, false, "History"},
        {GalleryPage::guide, 0, false, "TV guide"},
        {GalleryPage::grid, 1, false, "Movies"},
        {GalleryPage::front, 0, false, "Live TV"},
        {GalleryPage::loading, 2, false, l10n.homeTabSeries()},
    };
    for (const Title& t : titles)
        EXPECT_EQ(galleryPageTitle(t.page, t.tab, t.series, l10n), t.title)
            << galleryPageName(t.page).toStdString();

    struct Texts {
        HomeViewKind kind;
        int tab;
        QString empty, noMatch;
    };
    // The text for no match depends on the tab alone. The text for an empty grid depends on the
    // view for history and favorites, and for other views on the tab: group, all and events differ
    // here only because their tabs do.
    const Texts texts[] = {
        {HomeViewKind::history, 1, l10n.libraryHistoryEmpty(), "No matching movies."},
        {HomeViewKind::favorites, 0, l10n.favoritesEmptyChannels(), "No matching channels."},
        {HomeViewKind::favorites, 1, l10n.favoritesEmptyMovies(), "No matching movies."},
        {HomeViewKind::favorites, 2, l10n.favoritesEmptySeries(), "No matching series."},
        {HomeViewKind::group, 0, "This list has no live channels.", "No matching channels."},
        {HomeViewKind::all, 1, "This playlist doesn’t include any movies.", "No matching movies."},
        {HomeViewKind::events, 2, "This playlist doesn’t include any series.", "No matching series."},
    };
    for (const Texts& t : texts)
        EXPECT_EQ(galleryGridTexts(t.kind, t.tab, l10n), (GalleryGridTexts{t.empty, t.noMatch}))
            << homeViewKindName(t.kind).toStdString() << " " << t.tab;
}

class GalleryPageStateTest : public HomeControllerTest {
protected:
    GalleryPageState& state() { return home->galleryPage(); }
    GalleryModel& gallery() { return home->views().gallery(); }
    int viewOf(const QString& id)
    {
        // The result is a position in the current list of views, so it has to be looked up after
        // loading. If the id is missing the test is marked as failed and -1 comes back.
        const QList<HomeView>& views = home->views().views();
        for (qsizetype i = 0; i < views.size(); ++i)
            if (views.at(i).id() == id) return int(i);
        ADD_FAILURE() << "no view " << id.toStdString();
        return -1;
    }
    // Opens a movie's detail page from the current tab's first movie.
    void openMovie(const QString& name)
    {
        for (const ChannelPtr& movie : home->index()->catalog().movies)
            if (movie->name() == name) gallery().openGalleryItem(gallery().itemOfChannel(movie), {});
        // If no movie has the name, nothing was opened and this fails, provided no detail page was
        // open before. An ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(gallery().hasDetail());
    }
    // Filled by position: grid, history, guide, detail, then the page name. More than one flag can
    // be set at a time, and the name tells which of them wins.
    struct Flags {
        bool grid, history, guide, detail;
        QString page;
    };
    void expectFlags(const Flags& f)
    {
        EXPECT_EQ(state().showGrid(), f.grid);
        EXPECT_EQ(state().showHistory(), f.history);
        EXPECT_EQ(state().showGuide(), f.guide);
        EXPECT_EQ(state().hasDetail(), f.detail);
        EXPECT_EQ(state().pageName(), f.page);
    }
};

TEST_F(GalleryPageStateTest, FlagsAfterEachOperation)
{
    startLoaded(galleryPagePlaylist());
    // The key is made of the source's id and the tab, so the front pages of two tabs or two
    // playlists never share one.
    EXPECT_EQ(state().frontKey(), "portada-a-live");
    expectFlags({false, false, false, false, "front"});

    // The all view opens searching, on the grid page.
    runTask(state().openFullKind(HomeViewKind::all));
    turn();
    expectFlags({true, false, false, false, "grid"});
    EXPECT_TRUE(state().gridStartsSearching());
    // The two keys differ in how they name the view: gridKey uses its number in the list,
    // gridScrollKey its id. The id stays the same when the number shifts because views come or go.
    EXPECT_EQ(state().gridKey(), "grid-a-live-" + QString::number(viewOf("all")));
    EXPECT_EQ(state().gridScrollKey(), "grid-a-live-all");
    // The grid plays through its own view's channels.
    ASSERT_TRUE(home->zapList());
    // All four live channels of the playlist, the one in the Adults group included, as nothing is
    // locked here.
    EXPECT_EQ(home->zapList()->size(), 4);

    // History and guide each turn the grid off, and each other.
    state().showHistoryPage();
    expectFlags({false, true, false, false, "history"});
    EXPECT_EQ(state().historyKey(), "historial-live");
    state().showGuidePage();
    expectFlags({false, false, true, false, "guide"});
    EXPECT_EQ(state().guideKey(), "guide-a");

    // A group view without search; the guide goes.
    runTask(state().openFullView(viewOf("group|News")));
    turn();
    expectFlags({true, false, false, false, "grid"});
    EXPECT_FALSE(state().gridStartsSearching());
    EXPECT_EQ(state().gridViewLabel(), "News");

    // The guide page from the movies tab comes back to live.
    home->setTab(HomeController::Tab::movies);
    turn();
    state().showGuidePage();
    turn();
    // The guide exists only on the live tab, so opening it from movies has to change the tab as
    // well. Without that the flag would be set and the front page would still show.
    EXPECT_EQ(home->tab(), HomeController::Tab::live);
    expectFlags({false, false, true, false, "guide"});

    // A tab switch resets them all, the detail item too.
    state().gotoTab(1);
    turn();
    openMovie("Movie A");
    // The grid is opened and a movie on top of it, so that the tab switch below has both a flag
    // and a detail item to clear.
    runTask(state().openFullKind(HomeViewKind::all));
    turn();
    openMovie("Movie B");
    EXPECT_EQ(state().pageName(), "detail");
    EXPECT_EQ(state().title(), "Movies");
    state().gotoTab(2);
    turn();
    expectFlags({false, false, false, false, "front"});
    EXPECT_EQ(home->viewIndex(), 0);
    EXPECT_EQ(state().frontKey(), "portada-a-series");

    // No favorites view: nothing opens.
    const bool hasFavorites =
        std::any_of(home->views().views().begin(), home->views().views().end(),
                    [](const HomeView& v) { return v.kind == HomeViewKind::favorites; });
    // Runs only while the loaded home has no favorites view. Asking for a kind that no view has
    // must leave the front page as it was.
    if (!hasFavorites) {
        runTask(state().openFullKind(HomeViewKind::favorites));
        expectFlags({false, false, false, false, "front"});
    }
}

TEST_F(GalleryPageStateTest, BackClosesOneLevelThenLeavesItToTheScreen)
{
    startLoaded(galleryPagePlaylist());
    state().gotoTab(1);
    turn();
    runTask(state().openFullView(viewOf("all")));
    turn();
    openMovie("Movie A");
    // Three levels are stacked now: the movie's detail page over the all view's grid over the
    // front page of the movies tab. Each back() removes the top one and returns true; on the front
    // page it returns false.
    EXPECT_TRUE(state().canGoBack());
    EXPECT_EQ(state().barIndex(), 1);

    EXPECT_TRUE(state().back());
    expectFlags({true, false, false, false, "grid"});
    EXPECT_TRUE(state().back());
    expectFlags({false, false, false, false, "front"});
    EXPECT_FALSE(state().canGoBack());
    EXPECT_FALSE(state().back()) << "the enclosing back handling runs";

    // The header's back leaves history and guide in one step.
    state().showHistoryPage();
    state().headerBack();
    expectFlags({false, false, false, false, "front"});
}

TEST_F(GalleryPageStateTest, ALockedViewAsksForThePinAndARefusalChangesNothing)
{
    parental.setLocked(true);
    startLoaded(galleryPagePlaylist());
    const int adults = viewOf("group|Adults");
    // A locked group stays in the list of views and is only marked, which is why it can be found
    // and opened by number at all.
    ASSERT_TRUE(home->views().views().at(adults).locked);
    const int before = home->viewIndex();

    dialogs.pinAnswer = false;
    runTask(state().openFullView(adults));
    turn();
    // The PIN is asked for before anything changes, so after a refusal both the page and the
    // current view are what they were.
    EXPECT_EQ(dialogs.pinMessages.size(), 1);
    EXPECT_TRUE(dialogs.pinMessages.last().contains("Adults"));
    expectFlags({false, false, false, false, "front"});
    EXPECT_EQ(home->viewIndex(), before);

    // Accepted: the view opens on the grid page.
    dialogs.pinAnswer = true;
    runTask(state().openFullView(adults));
    turn();
    // A second question, so the earlier refusal is not remembered and each attempt asks again.
    EXPECT_EQ(dialogs.pinMessages.size(), 2);
    expectFlags({true, false, false, false, "grid"});
    EXPECT_EQ(home->viewId(), "group|Adults");
}

TEST_F(GalleryPageStateTest, ASourceSwitchDropsTheDetailItem)
{
    // Sources a and b carry the same playlist, so Movie A exists in both. The detail item must go
    // because the source changed, not because its movie is missing.
    startLoaded(galleryPagePlaylist(), galleryPagePlaylist());
    state().gotoTab(1);
    turn();
    openMovie("Movie A");
    EXPECT_EQ(state().pageName(), "detail");

    // A reload of the same playlist keeps it.
    runTask(controller->reload());
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    turn();
    EXPECT_TRUE(gallery().hasDetail());

    runTask(controller->selectSource(QStringLiteral("b")));
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    turn();
    EXPECT_FALSE(gallery().hasDetail());
    EXPECT_EQ(state().pageName(), "front");
    // The tab outlives the change of source: the key now names source b but still the movies tab.
    EXPECT_EQ(state().frontKey(), "portada-b-movies");
}

TEST_F(GalleryPageStateTest, WidthClassesAndTheGuideEntry)
{
    startLoaded(galleryPagePlaylist());
    struct Size {
        qreal available, width, height;
        bool tv, wide, guide;
    };
    // Wide begins at 720, with 719 just below it. The guide entry also needs height: at a width of
    // 1000 it is missing at 500 and present at 600, and a television has it at 500 too. Available
    // and window width are equal in each row, so these cases do not show which of them decides.
    const Size sizes[] = {
        {719, 719, 800, false, false, false},  {720, 720, 800, false, true, true},
        {1000, 1000, 500, false, true, false}, {1000, 1000, 600, false, true, true},
        {1000, 1000, 500, true, true, true},
    };
    for (const Size& s : sizes) {
        // One state object serves all sizes and keeps what it was given, so all four values are
        // set again for each row before anything is read.
        state().setAvailableWidth(s.available);
        state().setWindowWidth(s.width);
        state().setWindowHeight(s.height);
        state().setTelevision(s.tv);
        EXPECT_EQ(state().wide(), s.wide) << s.width << "x" << s.height;
        EXPECT_EQ(state().guideEntry(), s.guide) << s.width << "x" << s.height << " tv " << s.tv;
    }
}
