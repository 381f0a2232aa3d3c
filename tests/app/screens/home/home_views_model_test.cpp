/*
 * Drives the home screen's views and library object end to end: a playlist is served over local
 * HTTP, loaded by a real controller, and turned into an index from which the home builds its
 * views. The library's rules are swapped for recording spies, so the tests check both what the
 * home shows and what it hands to the rules. State lives in the fixture: the library, parental
 * lock, organizer and clock are changed through it, and the views are read again after turn(). The
 * lock, guide and rules go in before the home starts, because the first views are built from them.
 * The clearing tests add a QML window for the dialog, and the last test compares a long-lived home
 * with a new one over the same library.
 */
#include <QAbstractItemModelTester>
#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <functional>

#include "app/habits/viewing_habits_controller.h"
#include "app/l10n/app_l10n_context.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/home/home_channel_list_model.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_library.h"
#include "app/screens/home/home_views_model.h"
#include "core/m3u/m3u_chunked_parser.h"
#include "core/models/library_keys.h"
#include "tests/support/app_controller_fixture.h"
#include "tests/support/scripted_engine.h"
#include "tests/app/screens/home/home_fixture.h"
#include "tests/support/fake_player_clock.h"
#include "tests/support/home_fakes.h"
#include "tests/support/qml_window.h"

using namespace std::chrono_literals;

namespace {

// The row of the first entry with that url, or -1 when the model holds none. Roles are read by
// row, so tests find the row by url instead of assuming the list's order.
int homeViewsRowOfUrl(const HomeChannelListModel& model, const QString& url)
{
    const auto& list = model.list();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i)->url() == url) return int(i);
    return -1;
}

// Four live channels (one adult), three movies (one adult), two series (one adult), with
// panel-shaped links so that the kind comes from the link.
QByteArray homeViewsPlaylist(bool adult = true, const QByteArray& header = {})
{
    // With no header the first line is exactly "#EXTM3U" and a newline. The reorder test replaces
    // that very text to slip an entry in at the top, so a change here would make its replace match
    // nothing.
    QByteArray text = "#EXTM3U" + (header.isEmpty() ? QByteArray() : " " + header) + "\n";
    // Each call writes two lines, the #EXTINF line with attributes and name, then the url. The
    // path's first segment (live, movie or series) settles the kind; group-title settles the
    // group.
    const auto add = [&text](const QByteArray& attributes, const QByteArray& name, const QByteArray& path) {
        text += "#EXTINF:-1 " + attributes + "," + name + "\nhttp://127.0.0.1:9/" + path + "\n";
    };
    add("tvg-id=\"news1\" group-title=\"News\"", "News One", "live/u/p/1.ts");
    add("tvg-id=\"news2\" group-title=\"News\"", "News Two", "live/u/p/2.ts");
    // Groups are listed by first appearance in the file, so this entry puts Adults between News
    // and Sport. Tests that compare view ids in order depend on its place.
    if (adult) add("tvg-id=\"night1\" group-title=\"Adults\"", "Night One", "live/u/p/3.ts");
    add("tvg-id=\"sport1\" group-title=\"Sport\"", "Sport One", "live/u/p/4.ts");
    add("group-title=\"Drama\"", "Movie A", "movie/u/p/10.mkv");
    add("group-title=\"Drama\"", "Movie B", "movie/u/p/11.mkv");
    add("group-title=\"Comedy\"", "Movie C", "movie/u/p/13.mkv");
    if (adult) add("group-title=\"Adults\"", "Movie X", "movie/u/p/12.mkv");
    // The episode names fold into series by title: Show gets two episodes, Other and Hot one each.
    // Four entries thus become three series, and the movie entries above make four movies when the
    // adult one is in.
    add("group-title=\"Comedy\"", "Show S01E01", "series/u/p/100.mkv");
    add("group-title=\"Comedy\"", "Show S01E02", "series/u/p/101.mkv");
    add("group-title=\"Comedy\"", "Other S01E01", "series/u/p/103.mkv");
    if (adult) add("group-title=\"Adults\"", "Hot S01E01", "series/u/p/102.mkv");
    return text;
}

// Keeps the list's order, so that comparing the names also checks sorting.
QStringList homeViewsNames(const QList<ChannelPtr>& entries)
{
    QStringList names;
    for (const ChannelPtr& entry : entries)
        names.append(entry->name());
    return names;
}

QStringList homeViewsIds(const QList<HomeView>& views)
{
    QStringList ids;
    for (const HomeView& view : views)
        ids.append(view.id());
    return ids;
}

// A programme read from a channel's name at `start`, and one from the guide itself.
EpgGuidePtr homeViewsGuide(const QList<std::pair<QString, QDateTime>>& events)
{
    // Channels and programme lists are filled side by side under the same id, which must match a
    // tvg-id in the playlist for the guide to reach a channel.
    QList<EpgChannel> channels;
    EpgProgrammeLists lists;
    for (const auto& [id, start] : events) {
        channels.append(EpgChannel{id, {id}, std::nullopt});
        // Ends an hour before the event begins. For a start of 20:00 this one runs 18:00 to 19:00
        // and the event 20:00 to 21:00, so the two never overlap.
        Programme regular{EpgTime::fromDateTime(start.addSecs(-7200)),
                          EpgTime::fromDateTime(start.addSecs(-3600)),
                          QStringLiteral("Regular"),
                          std::nullopt,
                          std::nullopt,
                          std::nullopt};
        Programme event{EpgTime::fromDateTime(start),
                        EpgTime::fromDateTime(start.addSecs(3600)),
                        QStringLiteral("Event"),
                        std::nullopt,
                        std::nullopt,
                        std::nullopt};
        // This flag alone sets the event apart for the events view. The regular programme keeps
        // the default, and a guide holding nothing but such programmes yields no events view.
        event.fromChannelName = true;
        // Earlier programme first, so the list is in start order.
        lists.append({id, {regular, event}});
    }
    return std::make_shared<const EpgGuide>(channels, lists);
}

// The library's rules replaced by spies that note what the home gave them.
struct HomeViewsSpy {
    // What the suggestions rule offers before the hidden test is applied to it.
    QList<ChannelPtr> suggestionAnswer;
    int suggestionCalls = 0;
    // Kept after the call so that a test can ask it about entries the rule was never offered.
    HomeLibraryRules::Hidden suggestionHidden;
    HomeLibraryRules::Lookup suggestionLookup;
    int continueCalls = 0;
    // Set when the continue-watching rule runs, so a test must get the home to ask that rule,
    // through continueFor(), before calling this. The lookup below follows the same order.
    HiddenTest continueHidden;
    std::optional<KeyLookup> continueLookup;
    QList<ChannelPtr> movieList;
    QList<ChannelPtr> moviePool;
    QSet<QString> watched;
    SeriesPtr series;
    QList<SeriesPtr> related;
    QSet<QString> excluded;

    HomeLibraryRules rules()
    {
        // The lambdas write into this object through its address, so the spy must stay in place
        // and alive for as long as the rules may be called.
        HomeLibraryRules r;
        r.suggestions = [this](const ViewingHabitsController&, const QString&,
                               const HomeLibraryRules::Lookup& lookup,
                               const HomeLibraryRules::Hidden& hidden) {
            ++suggestionCalls;
            suggestionLookup = lookup;
            suggestionHidden = hidden;
            QList<ChannelPtr> shown = suggestionAnswer;
            // Filters a copy, so the prepared answer stays whole for the next rebuild. With News
            // One and Night One prepared and the lock on, the home receives News One alone.
            shown.removeIf([&](const ChannelPtr& entry) { return hidden(*entry); });
            return shown;
        };
        r.continueWatching = [this](const KeyLookup& lookup, const HiddenTest& hidden,
                                    const QList<HistoryEntry>&, const ProgressOfKey&,
                                    const SeriesOfEpisode&) {
            ++continueCalls;
            continueLookup = lookup;
            continueHidden = hidden;
            // One blank item on each call makes the result's size tell whether the rule was asked:
            // 1 when it was, 0 when the home decided by itself not to ask.
            return QList<ContinueItem>{ContinueItem{}};
        };
        // Records the home's choice of lists and returns a blank UpNext. The caller still gets a
        // value, which sets a rule that was asked apart from an entry the home refuses.
        r.afterMovie = [this](const QList<ChannelPtr>& list, const ChannelPtr&, const QList<ChannelPtr>& pool,
                              const QSet<QString>& keys) {
            movieList = list;
            moviePool = pool;
            watched = keys;
            return UpNext{};
        };
        r.afterEpisode = [this](const SeriesPtr& s, const ChannelPtr&, const QList<SeriesPtr>& rel,
                                const QSet<QString>& excl) {
            series = s;
            related = rel;
            excluded = excl;
            return UpNext{};
        };
        return r;
    }
};

} // namespace

// Fixture that wires the spies and a switchable organizer into a controller and home. start() must
// run, or a test must build the home itself, before the helpers below are used, since they read
// through home. The helpers that search by name also need the home to have an index.
class HomeViewsTest : public HomeControllerTest {
protected:
    // Shared with the controller through services(), so a test can switch organizing on or off
    // while the controller is running.
    std::shared_ptr<FakeOrganizer> organizer = std::make_shared<FakeOrganizer>();
    HomeViewsSpy spy;

    AppControllerServices services() override
    {
        // The qualified call takes the base set of services, without coming back to this override,
        // and then swaps in the organizer.
        AppControllerServices s = AppControllerTest::services();
        s.organizer = organizer;
        return s;
    }

    // The list stored as source "a", selected and loaded, and the home started on it.
    HomeController& start(const QByteArray& list = homeViewsPlaylist(), bool withGuide = false)
    {
        // The route must answer before init() loads the source. Calling start() again simply
        // replaces what the address serves.
        server.route("/a.m3u", HttpResponse::text(list));
        // Each start reads its list from the server, not from an earlier start's copy.
        QDir(path(QStringLiteral("playlists"))).removeRecursively();
        // With a guide the source also names a guide address. The tests hand the guide itself to
        // epgLoader before calling start(), and the wait below ends once the controller has it.
        PlaylistSourcePtr source =
            withGuide ? std::make_shared<M3uUrlSource>(QStringLiteral("a"), QStringLiteral("Lista a"),
                                                       server.url("/a.m3u").toString(),
                                                       server.url("/guide.xml").toString())
                      : link("a", "/a.m3u");
        storeSources({source}, QStringLiteral("a"));
        make();
        runTask(controller->init());
        // EXPECT rather than ASSERT, because gtest's fatal checks return without a value and so
        // cannot be used in a function that returns a reference.
        EXPECT_TRUE(settled(PlaylistPhase::loaded));
        if (withGuide) {
            EXPECT_TRUE(spinUntil([&] { return controller->guide() != nullptr; }));
        }
        home = std::make_unique<HomeController>(homeServices());
        // The rules go in between construction and start(), so that whatever the first build asks
        // already reaches the spies.
        home->homeLibrary().setRules(spy.rules());
        home->start();
        turn();
        return *home;
    }

    HomeViewsModel& views() { return home->views(); }
    HomeLibrary& homeLibrary() { return home->homeLibrary(); }
    // Dereferences the current index, so the home must have one. A reload can put another in its
    // place, so don't keep the reference across it.
    const ChannelIndex& index() { return *home->index(); }

    // Looks through live channels, then movies, then the episodes inside each series, and returns
    // the first match. Names in the playlist above are unique, so the order matters only for lists
    // that repeat one. A miss records a failure and returns null.
    ChannelPtr entry(const QString& name)
    {
        const Catalog& catalog = home->index()->catalog();
        for (const QList<ChannelPtr>* list : {&catalog.live, &catalog.movies})
            for (const ChannelPtr& candidate : *list)
                if (candidate->name() == name) return candidate;
        for (const SeriesPtr& series : catalog.series)
            for (const Episode& episode : series->episodes)
                if (episode.channel->name() == name) return episode.channel;
        ADD_FAILURE() << "no entry " << name.toStdString();
        return nullptr;
    }
    // Returns null after recording a failure when no series has that title, so callers that
    // dereference the result must name one that exists.
    SeriesPtr show(const QString& title)
    {
        for (const SeriesPtr& series : home->index()->catalog().series)
            if (series->title == title) return series;
        ADD_FAILURE() << "no series " << title.toStdString();
        return nullptr;
    }
    // Dereferences the found entry, so the name must be in the loaded list. For an episode this is
    // the episode's own key, not the show key its series is starred under.
    QString key(const QString& name) { return contentKey(*entry(name)); }

    // Points into the model's current views, so fetch it again after a tab change or anything else
    // that rebuilds them. Null means the view isn't offered, which several tests check for.
    const HomeView* view(const QString& id)
    {
        for (const HomeView& v : views().views())
            if (v.id() == id) return &v;
        return nullptr;
    }
    // Turns after the switch, so that the views read next belong to the new tab.
    void tab(HomeController::Tab t)
    {
        home->setTab(t);
        turn();
    }
};

// Runs the four combinations of lock and adult content. Only lock on with adult entries present
// may change what is shown; a lock over a list without them must leave the views as they are.
TEST_F(HomeViewsTest, TheLockHidesAdultEntriesOnlyWhenOnAndPresent)
{
    const struct {
        bool lock;
        bool adult;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lock " << c.lock << " adult " << c.adult);
        // The home works on the controller, so it goes first. Both are made again by start() for
        // each case.
        home.reset();
        controller.reset();
        parental.setLocked(c.lock);
        start(homeViewsPlaylist(c.adult));
        const bool hides = c.lock && c.adult;
        // Favorites, history and suggestions offer every kind, the adult ones included.
        QStringList names{"News One", "Sport One", "Movie A", "Show S01E01"};
        if (c.adult)
            names << "Night One"
                  << "Movie X"
                  << "Hot S01E01";
        for (const QString& name : names) {
            // Toggled in the order of names, which fixes the newest-first result expected below:
            // News One, Sport One, then Night One come back reversed.
            runTask(library.toggleFavorite("a", key(name)));
            runTask(library.recordWatched("a", key(name)));
        }
        // The loop above starred an episode under its own key. The series tab lists shows by show
        // key, so the shows themselves are starred here.
        runTask(library.toggleFavorite("a", showKey(u"Show")));
        if (c.adult) runTask(library.toggleFavorite("a", showKey(u"Hot")));
        spy.suggestionAnswer = {entry("News One")};
        if (c.adult) spy.suggestionAnswer.append(entry("Night One"));
        turn();

        // Live tab.
        const HomeView* all = view("all");
        ASSERT_TRUE(all);
        // isSharedWith checks that both lists use the same storage, not merely equal contents. It
        // proves the view takes the index's ready-made list instead of filtering a copy on each
        // rebuild.
        EXPECT_TRUE(all->channels->isSharedWith(hides ? index().liveSafe() : index().live().first().items));
        // Newest first.
        EXPECT_EQ(homeViewsNames(*view("favorites")->channels),
                  hides || !c.adult ? QStringList({"Sport One", "News One"})
                                    : QStringList({"Night One", "Sport One", "News One"}));
        // News One and Sport One make 2, and Night One makes 3 when it is present and not hidden.
        // The watched movies and episodes don't count on this tab.
        EXPECT_EQ(view("history")->history->size(), hides || !c.adult ? 2 : 3);
        ASSERT_TRUE(view("suggestions"));
        EXPECT_EQ(homeViewsNames(*view("suggestions")->channels),
                  hides || !c.adult ? QStringList({"News One"}) : QStringList({"News One", "Night One"}));
        EXPECT_EQ(spy.suggestionLookup(key("Sport One")), entry("Sport One"));
        if (c.adult) {
            EXPECT_EQ(homeLibrary().isHidden(*entry("Night One"), index()), hides);
            const HomeView* adults = view("group|Adults");
            ASSERT_TRUE(adults);
            EXPECT_EQ(adults->locked, hides);
            // A locked group still tells how many entries it has, while its channel list is left
            // empty. The count therefore can't be taken from the list's size.
            EXPECT_EQ(adults->count(), 1);
            EXPECT_EQ(adults->channels->size(), hides ? 0 : 1);
            EXPECT_EQ(views().listFor(*adults).panel,
                      hides ? HomeViewsModel::Panel::locked : HomeViewsModel::Panel::channels);
            EXPECT_EQ(homeSidebarEntry(*adults).icon, hides ? "lock" : "");
        }
        for (const HomeView& v : views().views())
            if (v.id() != "group|Adults") {
                EXPECT_FALSE(v.locked) << v.id().toStdString();
            }

        // Movies: the all view, favorites, history and what continue watching may show.
        tab(HomeController::Tab::movies);
        EXPECT_TRUE(view("all")->channels->isSharedWith(hides ? index().moviesSafe()
                                                              : index().movies().first().items));
        EXPECT_EQ(view("favorites")->channels->size(), hides || !c.adult ? 1 : 2);
        EXPECT_EQ(view("history")->history->size(), hides || !c.adult ? 1 : 2);
        // This call also stores the hidden test that the next lines use, so it must come before
        // them.
        EXPECT_EQ(homeLibrary().continueFor(*view("all"), home->index(), true).size(), 1);
        if (c.adult) {
            EXPECT_EQ(spy.continueHidden(*entry("Movie X")), hides);
        }
        EXPECT_FALSE(spy.continueHidden(*entry("Movie A")));

        // Series: favorite shows by show key.
        tab(HomeController::Tab::series);
        // Show alone gives 1, and Hot makes it 2. The starred episode keys add nothing here.
        EXPECT_EQ(view("favorites")->shows->size(), hides || !c.adult ? 1 : 2);
        EXPECT_EQ(view("history")->history->size(), hides || !c.adult ? 1 : 2);
        if (c.adult) {
            EXPECT_EQ(view("group|Adults")->locked, hides);
        }
        // The library outlives the home and controller that each case resets, so its history and
        // favorites are emptied by hand. Otherwise the next case's toggles would remove stars
        // instead of adding them.
        runTask(library.clearHistory("a"));
        // The keys are copied out first, because each toggle changes the book being walked.
        const QStringList favorites = library.favorites("a").toList();
        for (const QString& favorite : favorites)
            runTask(library.toggleFavorite("a", favorite));
    }
}

// The home is built but never started, and no source is stored. The index is parsed here and
// handed straight to buildViews(), which shows what the views look like when there is no library
// to read.
TEST_F(HomeViewsTest, WithoutASourceTheLibraryViewsAreEmptyAndNoSuggestionsShow)
{
    make();
    home = std::make_unique<HomeController>(homeServices());
    home->homeLibrary().setRules(spy.rules());
    M3uChunkedParser parser;
    parser.add(homeViewsPlaylist());
    const auto shown =
        ChannelIndex::create(parser.finish(), {"en", "All channels", "All movies", "All series", "None"});
    spy.suggestionAnswer = {shown->catalog().live.first()};

    const QList<HomeView> built = views().buildViews(shown);
    // Favorites and history keep their places even when empty, while no suggestions view appears.
    // The lock is off, yet the Adults group would be listed in either case.
    EXPECT_EQ(homeViewsIds(built),
              QStringList({"all", "favorites", "history", "group|News", "group|Adults", "group|Sport"}));
    EXPECT_TRUE(built.at(1).channels->isEmpty());
    EXPECT_TRUE(built.at(2).history->isEmpty());
    // The rule has an answer ready, so the count of 0 shows that the home never asked, not that
    // nothing was found.
    EXPECT_EQ(spy.suggestionCalls, 0);
    EXPECT_FALSE(homeLibrary().isFavoriteChannel(*shown->catalog().live.first()));
    // With no source there is no book to write to, so no toggle is offered at all.
    EXPECT_FALSE(homeLibrary().favoriteToggle(shown->catalog().live.first(), shown.get()));
    EXPECT_EQ(homeLibrary().watchedCount(*shown->catalog().series.first()), 0);
}

// Each case starts afresh with its own guide, then asks for the events twice to see that the
// second answer reuses the first.
TEST_F(HomeViewsTest, EventsComeFromChannelNamesInStartOrderAndAreCachedPerGuideAndIndex)
{
    // Taken from the fake clock, so the offsets below are ahead of the time the home sees,
    // whatever the real time is.
    const QDateTime base = clock.toUTC();
    const struct {
        const char* name;
        QList<std::pair<QString, QDateTime>> events; // empty: no guide at all
        bool lock;
        QStringList shown; // empty: no events view
    } cases[] = {
        {"no guide", {}, false, {}},
        {"in start order",
         {{"news1", base.addSecs(7200)}, {"night1", base.addSecs(600)}, {"news2", base.addSecs(3600)}},
         false,
         {"Night One", "News Two", "News One"}},
        {"the lock hides the adult one",
         {{"news1", base.addSecs(7200)}, {"night1", base.addSecs(600)}},
         true,
         {"News One"}},
        {"the lock hides them all", {{"night1", base.addSecs(600)}}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        home.reset();
        controller.reset();
        parental.setLocked(c.lock);
        const bool guide = !c.events.isEmpty();
        // A new cache for each case keeps an earlier case's guide from being found again.
        epgCache = std::make_shared<MemoryEpgCache>();
        if (guide) epgLoader->answer(homeViewsGuide(c.events));
        start(homeViewsPlaylist(), guide);
        const HomeView* events = view("events");
        if (c.shown.isEmpty()) {
            EXPECT_FALSE(events);
        } else {
            ASSERT_TRUE(events);
            // Events come straight after the "all" view, which has index 0.
            EXPECT_EQ(home->viewIds().indexOf("events"), 1);
            EXPECT_EQ(events->label, "Scheduled events");
            EXPECT_EQ(homeViewsNames(*events->channels), c.shown);
            EXPECT_TRUE(views().listFor(*events).events);
        }
        if (!guide) continue;
        // The same guide and index: the very list of the first walk.
        const auto first = views().eventsCategory(home->index());
        const auto again = views().eventsCategory(home->index());
        // Both calls must agree on whether there are events, so that the check below can look at
        // one of them and dereference both.
        ASSERT_EQ(first.has_value(), again.has_value());
        if (first) {
            EXPECT_TRUE(first->items.isSharedWith(again->items));
        }
    }

    // A guide without events announced in names gives no events view.
    home.reset();
    controller.reset();
    parental.setLocked(false);
    epgCache = std::make_shared<MemoryEpgCache>();
    // One programme without the channel-name flag, on a channel the list does have. The missing
    // view thus comes from the flag and not from an unmatched id.
    EpgProgrammeLists plain{{"news1",
                             {Programme{EpgTime::fromDateTime(base), EpgTime::fromDateTime(base.addSecs(60)),
                                        "Plain", std::nullopt, std::nullopt, std::nullopt}}}};
    epgLoader->answer(std::make_shared<const EpgGuide>(
        QList<EpgChannel>{EpgChannel{"news1", {"news1"}, std::nullopt}}, plain));
    start(homeViewsPlaylist(), true);
    EXPECT_FALSE(view("events"));
}

// One book holds the favorites of all three tabs, so each tab has to pick out its own kind and
// pass over keys the list can't resolve.
TEST_F(HomeViewsTest, EachTabListsOnlyItsOwnFavoritesAndSkipsUnknownKeys)
{
    start();
    const QString missing = QStringLiteral("http://127.0.0.1:9/live/u/p/999.ts");
    // A live channel, a show, a movie, a key with no entry in the list, and a single episode. Each
    // tab below must find exactly one of the five.
    for (const QString& k : {key("Sport One"), showKey(u"Show"), key("Movie B"), missing, key("Show S01E02")})
        runTask(library.toggleFavorite("a", k));
    turn();
    EXPECT_EQ(homeViewsNames(*view("favorites")->channels), QStringList{"Sport One"});
    EXPECT_EQ(views().listFor(*view("favorites")).panel, HomeViewsModel::Panel::channels);
    tab(HomeController::Tab::movies);
    EXPECT_EQ(homeViewsNames(*view("favorites")->channels), QStringList{"Movie B"});
    tab(HomeController::Tab::series);
    // The show key gives the one row; the key of its second episode adds none.
    ASSERT_EQ(view("favorites")->shows->size(), 1);
    EXPECT_EQ(view("favorites")->shows->first()->title, "Show");
    // The view leaves the unknown key out but doesn't drop it from the book, so the star is still
    // there if a later list has the entry again.
    EXPECT_TRUE(library.favorites("a").contains(missing));

    // Empty favorites and histories say so, per tab.
    const QStringList favorites = library.favorites("a").toList();
    for (const QString& favorite : favorites)
        runTask(library.toggleFavorite("a", favorite));
    turn();
    const struct {
        HomeController::Tab tab;
        const char* view;
        QString text;
    } empties[] = {
        {HomeController::Tab::live, "favorites", texts->favoritesEmptyChannels()},
        {HomeController::Tab::movies, "favorites", texts->favoritesEmptyMovies()},
        {HomeController::Tab::series, "favorites", texts->favoritesEmptySeries()},
        {HomeController::Tab::series, "history", texts->libraryHistoryEmpty()},
    };
    for (const auto& e : empties) {
        tab(e.tab);
        // The empty text depends on the tab as well as the view, which is why favorites appear
        // three times in the table.
        const HomeViewsModel::ListChoice choice = views().listFor(*view(e.view));
        EXPECT_EQ(choice.panel, HomeViewsModel::Panel::empty);
        EXPECT_EQ(choice.emptyText, e.text);
    }
}

// Each rebuild reuses what the last one found: the list must still follow the book, newest first,
// through additions, removals and a key added back.
TEST_F(HomeViewsTest, FavoritesFollowEveryToggleInTheBooksOrder)
{
    start();
    // Each step toggles one key on top of the steps before it. Sport One leaves at the fourth step
    // and returns at the seventh in front of News Two, not in its old place. Movie A enters the
    // book at the fifth without changing the live list.
    const struct {
        const char* toggled;
        QStringList shown;
    } steps[] = {
        {"News One", {"News One"}},
        {"Sport One", {"Sport One", "News One"}},
        {"News Two", {"News Two", "Sport One", "News One"}},
        {"Sport One", {"News Two", "News One"}},
        {"Movie A", {"News Two", "News One"}},
        {"News One", {"News Two"}},
        {"Sport One", {"Sport One", "News Two"}},
        {"News One", {"News One", "Sport One", "News Two"}},
    };
    for (const auto& step : steps) {
        runTask(library.toggleFavorite("a", key(step.toggled)));
        turn();
        EXPECT_EQ(homeViewsNames(*view("favorites")->channels), step.shown) << step.toggled;
    }
    // The movie starred midway was kept in the book all along and shows once its own tab is
    // chosen.
    tab(HomeController::Tab::movies);
    EXPECT_EQ(homeViewsNames(*view("favorites")->channels), QStringList{"Movie A"});
}

// While the organizer is on, a star on a copy is stored under the primary's key. Turning the
// organizer off shows which key was really written.
TEST_F(HomeViewsTest, WithTheOrganizerOnCopiesShareTheirPrimarysStar)
{
    start();
    const ChannelPtr primary = entry("News One");
    const ChannelPtr copy = entry("News Two");
    const LiveOrganizationPtr organization = organizedGroups({{primary, copy}});
    organizer->set(true, organization);
    turn();

    // The copy is toggled, yet the book must end up with the primary's key and nothing else. Both
    // then read as favorites, since the copy is looked up through its primary.
    runTask(homeLibrary().toggleFavoriteChannel(copy));
    EXPECT_EQ(library.favorites("a").toList(), QStringList{contentKey(*primary)});
    EXPECT_TRUE(homeLibrary().isFavoriteChannel(*copy));
    EXPECT_TRUE(homeLibrary().isFavoriteChannel(*primary));
    const std::optional<FavoriteToggle> star = homeLibrary().favoriteToggle(copy, home->index().get());
    ASSERT_TRUE(star);
    EXPECT_EQ(star->key, contentKey(*primary));
    EXPECT_EQ(star->addLabel, "Add to favorites");
    EXPECT_TRUE(star->isFavorite());

    organizer->set(false, nullptr);
    turn();
    EXPECT_TRUE(homeLibrary().isFavoriteChannel(*primary));
    // Without the organizer each channel answers for its own key, and the copy's key was never
    // stored.
    EXPECT_FALSE(homeLibrary().isFavoriteChannel(*copy));

    // With the lock on, an organized entry marked adult hides however its group is called.
    organizer->set(true, organizedGroups({{primary, copy}}, {primary}));
    // Being marked adult is not enough to hide an entry; the lock must be on too.
    EXPECT_FALSE(homeLibrary().isHidden(*copy, index()));
    parental.setLocked(true);
    turn();
    EXPECT_TRUE(homeLibrary().isHidden(*copy, index()));
    // The one favorite is the primary, whose playlist group is News. It disappears because of the
    // organizer's mark, not its group's name.
    EXPECT_TRUE(view("favorites")->channels->isEmpty());
}

// Views are identified by group name. A group that moves keeps its id and the selection follows
// it, while a renamed group counts as one view gone and another come.
TEST_F(HomeViewsTest, AGroupViewKeepsItsIdAcrossAReorderAndARenameIsAnotherView)
{
    HomeController& h = start();
    // The old position is noted to prove later that the view really moved; without that, a
    // selection kept by row would pass as well.
    const qsizetype sport = h.viewIds().indexOf("group|Sport");
    h.chooseView(int(sport));
    turn();
    // The views that come, go or move are inserted and removed where they stand; the rest of the
    // rows (and what shows them) stay.
    QAbstractItemModelTester tester(&views(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&views(), &QAbstractItemModel::modelReset);
    // Reads the ids through the model's own rows, to compare with the home's list of ids. The two
    // must agree after each reload, or a click on a row would pick another view.
    const auto rowIds = [this] {
        QStringList ids;
        for (int row = 0; row < views().rowCount(); ++row)
            ids << views().data(views().index(row), HomeViewsModel::idRole).toString();
        return ids;
    };

    // Sport first in the file: its view moves, the selection follows it.
    QByteArray reordered = homeViewsPlaylist();
    // The new entry makes Sport the first group, so News, Adults, Sport becomes Sport, News,
    // Adults.
    reordered.replace("#EXTM3U\n", "#EXTM3U\n#EXTINF:-1 tvg-id=\"sport0\" group-title=\"Sport\",Sport Zero\n"
                                   "http://127.0.0.1:9/live/u/p/40.ts\n");
    server.route("/a.m3u", HttpResponse::text(reordered));
    runTask(controller->reload());
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    turn();
    EXPECT_NE(h.viewIds().indexOf("group|Sport"), sport);
    EXPECT_EQ(h.viewIndex(), h.viewIds().indexOf("group|Sport"));
    EXPECT_EQ(views().currentIndex(), h.viewIndex());
    EXPECT_EQ(rowIds(), h.viewIds());

    QByteArray renamed = homeViewsPlaylist();
    // The closing quote is part of the match, so only the group's name changes. The channel keeps
    // its name, tvg-id and url, yet its view's id is a new one.
    renamed.replace("group-title=\"Sport\"", "group-title=\"Sports\"");
    server.route("/a.m3u", HttpResponse::text(renamed));
    runTask(controller->reload());
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    turn();
    EXPECT_FALSE(h.viewIds().contains("group|Sport"));
    EXPECT_TRUE(h.viewIds().contains("group|Sports"));
    // The selected id no longer exists, so the selection falls back to the first view.
    EXPECT_EQ(h.viewIndex(), 0);
    EXPECT_EQ(rowIds(), h.viewIds());
    EXPECT_EQ(resets.count(), 0);
}

// The shelf depends on the tab, the view and whether the window is tall. Each case checks both the
// result and that the rule isn't asked when the shelf can't be shown.
TEST_F(HomeViewsTest, ContinueWatchingOnlyAboveATallUnlockedAllViewOfMoviesOrSeries)
{
    // On throughout, so that the Adults case meets a locked group.
    parental.setLocked(true);
    start();
    const struct {
        HomeController::Tab tab;
        const char* view;
        bool tall;
        bool shown;
    } cases[] = {
        {HomeController::Tab::live, "all", true, false},
        {HomeController::Tab::movies, "all", true, true},
        {HomeController::Tab::movies, "all", false, false},
        {HomeController::Tab::movies, "favorites", true, false},
        {HomeController::Tab::movies, "history", true, false},
        {HomeController::Tab::movies, "group|Drama", true, false},
        {HomeController::Tab::movies, "group|Adults", true, false}, // locked
        {HomeController::Tab::series, "all", true, true},
        {HomeController::Tab::series, "all", false, false},
        {HomeController::Tab::series, "group|Comedy", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.tab) << " " << c.view << " tall " << c.tall);
        tab(c.tab);
        const HomeView* v = view(c.view);
        ASSERT_TRUE(v);
        // Switching tabs rebuilds the views, so counting starts again just before the call under
        // test.
        spy.continueCalls = 0;
        EXPECT_EQ(homeLibrary().continueFor(*v, home->index(), c.tall).size(), c.shown ? 1 : 0);
        EXPECT_EQ(spy.continueCalls, c.shown ? 1 : 0);
        if (!c.shown) continue;
        // Entries of another kind are hidden; lookups go through the index.
        const bool movies = c.tab == HomeController::Tab::movies;
        // The hidden test follows the tab: on the movies tab it lets Movie A through and hides the
        // episode, and on the series tab the reverse. Live channels are hidden on both.
        EXPECT_EQ(spy.continueHidden(*entry("Movie A")), !movies);
        EXPECT_EQ(spy.continueHidden(*entry("Show S01E01")), movies);
        EXPECT_TRUE(spy.continueHidden(*entry("News One")));
        EXPECT_EQ((*spy.continueLookup)(key("Movie B")), entry("Movie B"));
    }
    // The series tab is still shown and its "all" view would get the shelf, so the empty result
    // here comes from the missing index alone.
    EXPECT_TRUE(homeLibrary().continueFor(*view("all"), nullptr, true).isEmpty());
}

// Checks what the home gathers for the up-next rules, not what those choose, since the spies
// return blank results.
TEST_F(HomeViewsTest, UpNextGetsTheCategoryListPoolRelatedSeriesAndExclusions)
{
    start();
    // One watched movie and one watched episode of another series, so that the two rules' watched
    // sets can be told apart.
    runTask(library.recordWatched("a", key("Movie B")));
    runTask(library.recordWatched("a", key("Other S01E01")));
    const auto shown = home->index();
    // Live channels have nothing to follow them, and without an index there are no lists to
    // gather. In both cases the home gives no value.
    EXPECT_FALSE(homeLibrary().upNextFor(entry("News One"), shown));
    EXPECT_FALSE(homeLibrary().upNextFor(entry("Movie A"), nullptr));

    ASSERT_TRUE(homeLibrary().upNextFor(entry("Movie A"), shown));
    // Movie A's group, Drama, is the list, with Movie A itself still in it. The pool is wider:
    // with the lock off it has all four movies, Movie X included.
    EXPECT_EQ(homeViewsNames(spy.movieList), QStringList({"Movie A", "Movie B"}));
    EXPECT_EQ(spy.moviePool.size(), 4);
    // The watched set is the source's whole history, so the episode's key is in it even though a
    // movie is asked about.
    EXPECT_EQ(spy.watched, QSet<QString>({key("Movie B"), key("Other S01E01")}));

    // Locked: the adult movie leaves the pool.
    parental.setLocked(true);
    // There is no turn() after the lock changes, so the home must read the lock at the time of the
    // call instead of relying on rebuilt views.
    ASSERT_TRUE(homeLibrary().upNextFor(entry("Movie C"), shown));
    EXPECT_EQ(homeViewsNames(spy.movieList), QStringList{"Movie C"});
    EXPECT_TRUE(spy.moviePool.isSharedWith(shown->moviesSafe()));
    parental.setLocked(false);

    ASSERT_TRUE(homeLibrary().upNextFor(entry("Show S01E01"), shown));
    ASSERT_TRUE(spy.series);
    EXPECT_EQ(spy.series->title, "Show");
    QStringList related;
    for (const SeriesPtr& s : spy.related)
        related.append(s->title);
    // The related list comes from the Comedy group and includes the series being watched. Leaving
    // that one out is up to the rule.
    EXPECT_EQ(related, QStringList({"Show", "Other"}));
    // For episodes the watched keys are turned into show keys: one watched episode of Other
    // excludes the whole series. The watched movie adds nothing, and Show has no history.
    EXPECT_EQ(spy.excluded, QSet<QString>{showKey(u"Other")});
}

// An episode has no star of its own on the home: its star stands for the series.
TEST_F(HomeViewsTest, WatchedCountsAndTheEpisodesStarBelongToTheSeries)
{
    start();
    runTask(library.recordProgress("a", key("Show S01E01"), 3600s, true, true, 3600s));
    EXPECT_EQ(homeLibrary().watchedCount(*show("Show")), 1);
    EXPECT_EQ(homeLibrary().watchedCount(*show("Other")), 0);

    // Asked for the second episode, which has no progress, to show that the key comes from the
    // series and not from what was watched.
    const std::optional<FavoriteToggle> star =
        homeLibrary().favoriteToggle(entry("Show S01E02"), home->index().get());
    ASSERT_TRUE(star);
    EXPECT_EQ(star->key, showKey(u"Show"));
    EXPECT_EQ(star->addLabel, "Add series to favorites");
    EXPECT_EQ(star->removeLabel, "Remove series from favorites");
    EXPECT_FALSE(star->isFavorite());
    // The same star object is asked before and after. Its state is therefore looked up on each
    // call, not fixed when the star was made.
    star->toggle();
    turn();
    EXPECT_TRUE(star->isFavorite());
    EXPECT_TRUE(homeLibrary().isFavoriteShow(*show("Show")));
}

// Rows on screen depend on list models that survive a rebuild. A change to one entry must arrive
// as changed data, without a reset that would make the view start again.
TEST_F(HomeViewsTest, ListModelsKeepTheirRowsAcrossRebuildsAndSignalRowState)
{
    HomeController& h = start();
    auto* all = qobject_cast<HomeChannelListModel*>(views().listModel(0));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->count(), 4);
    // Attached after the first build, so only what later changes cause is counted.
    QSignalSpy resets(all, &QAbstractItemModel::modelReset);
    QSignalSpy changed(all, &QAbstractItemModel::dataChanged);

    // A favorite toggle rebuilds: the same shared list, no reset, the star announced.
    runTask(homeLibrary().toggleFavoriteChannel(entry("Sport One")));
    turn();
    EXPECT_EQ(views().listModel(0), all);
    EXPECT_EQ(resets.size(), 0);
    // At least one, because how many signals announce the change isn't part of the rule.
    EXPECT_GE(changed.size(), 1);
    const int sport = homeViewsRowOfUrl(*all, entry("Sport One")->url());
    EXPECT_TRUE(all->data(all->index(sport), HomeChannelListModel::favoriteRole).toBool());

    // A tab switch and back gives the same view its model again.
    tab(HomeController::Tab::movies);
    tab(HomeController::Tab::live);
    // Fetched again rather than reusing the earlier pointer, since two tab switches lie between.
    auto* again = qobject_cast<HomeChannelListModel*>(views().listModel(0));
    ASSERT_TRUE(again);
    h.setSelected(entry("News Two"));
    turn();
    EXPECT_TRUE(again
                    ->data(again->index(homeViewsRowOfUrl(*again, entry("News Two")->url())),
                           HomeChannelListModel::selectedRole)
                    .toBool());
    EXPECT_EQ(views().data(views().index(0), HomeViewsModel::panelRole).toString(), "channels");
    EXPECT_EQ(views().data(views().index(0), HomeViewsModel::listKeyRole).toString(), "a-live-0");
}

// The dialog answers no, so the test ends with the question asked: one message, naming the group.
TEST_F(HomeViewsTest, ALockedViewAsksForThePinWithItsLabel)
{
    parental.setLocked(true);
    HomeController& h = start();
    const int adults = int(h.viewIds().indexOf("group|Adults"));
    dialogs.pinAnswer = false;
    runTask(views().unlockView(adults));
    EXPECT_EQ(dialogs.pinMessages, QStringList{texts->parentalPinForCategory("Adults")});
}

// Adds a viewing-habit log to the fixture, so that clearing has something to remove besides the
// library's history.
class HomeClearHistoryTest : public HomeViewsTest {
protected:
    void SetUp() override
    {
        // The base sets up the store written to next. The log is in place before start() makes the
        // controller, so the controller finds it there.
        HomeViewsTest::SetUp();
        // A viewing-habit log for the source, so that clearing it shows.
        runTask(store->setString("habits_log", R"({"a": [{"k": "k", "t": "2026-03-01T20:00:00Z"}]})"));
    }
};

// One home serves the three cases. Confirming comes last because it wipes the habit log, which is
// written just once in SetUp, and each round begins by requiring that log.
TEST_F(HomeClearHistoryTest, CancelAndDismissKeepEverythingAndClearEmptiesHistoryThenHabits)
{
    const struct {
        const char* press; // a button's key, or "escape"
        bool cleared;
    } cases[] = {{"clear-history-cancel", false}, {"escape", false}, {"clear-history-confirm", true}};
    HomeController& h = start();
    // A favorite that must survive all three rounds: clearing history doesn't touch the stars.
    runTask(library.toggleFavorite("a", key("News One")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        HomeController* state = &h;
        // Each round gets its own window, and homeState is set on the engine's root context, where
        // the QML text finds the home by that name.
        QmlWindow view("AppWindow { width: 1000; height: 700; HomeQuestions { home: homeState } }",
                       [state](QQmlEngine& engine) {
                           new AppL10nContext(engine, &engine);
                           engine.rootContext()->setContextProperty(QStringLiteral("homeState"), state);
                       });
        // Recorded in each round, so that both the history and the saved progress have something
        // to lose.
        runTask(library.recordWatched("a", key("Movie A")));
        runTask(library.recordProgress("a", key("Movie A"), 3600s, false, true, 60s));
        ASSERT_TRUE(controller->habits().hasData("a"));
        QStringList order;
        // Connected after the records above, so that their change signals aren't noted. What lands
        // in order comes from the question's outcome alone.
        const auto a = QObject::connect(&library, &LibraryController::changed, [&] { order << "library"; });
        const auto b = QObject::connect(&controller->habits(), &ViewingHabitsController::changed,
                                        [&] { order << "habits"; });

        // A QCoro task starts running when it is called, so this opens the question and then waits
        // for an answer. It is held here and finished below, once the button has been pressed.
        QCoro::Task<bool> asking = h.homeLibrary().confirmClearHistory();
        // Waits for opened, not just for the dialog to exist, because a key or click sent while it
        // is still opening could miss it.
        ASSERT_TRUE(spinUntil([&] {
            QObject* d = view.find("clear-history-dialog");
            return d && d->property("opened").toBool();
        }));
        view.settle();
        // The questions hold other dialogs too: this one's title.
        EXPECT_EQ(view.find("clear-history-dialog")->property("title").toString(),
                  texts->libraryClearHistoryTitle());
        EXPECT_EQ(view.item("clear-history-confirm")->property("text").toString(), "Clear");
        // Wrapped in QByteArray to compare the text; comparing two char pointers would compare
        // addresses.
        if (QByteArray(c.press) == "escape")
            view.press(Qt::Key_Escape);
        else
            view.click(view.item(c.press));
        EXPECT_EQ(runTask(std::move(asking)), c.cleared);
        // The handlers refer to this round's order list, which is gone when the round ends, while
        // the library and habits go on sending signals.
        QObject::disconnect(a);
        QObject::disconnect(b);

        EXPECT_EQ(library.history("a").isEmpty(), c.cleared);
        EXPECT_EQ(library.progressOf("a", key("Movie A")).has_value(), !c.cleared);
        EXPECT_EQ(controller->habits().hasData("a"), !c.cleared);
        // The library's history goes first and the habits after it, each announced once. A
        // cancelled question announces nothing.
        EXPECT_EQ(order, c.cleared ? QStringList({"library", "habits"}) : QStringList());
        EXPECT_EQ(library.favorites("a").toList(), QStringList{key("News One")});
    }
}

// A big list, whose keys a worker finds, with a heavy user's favorites: each rebuild reuses what
// the last ones looked up and gave the index, so after every change the library views must equal
// those of a home made anew over the same library.
TEST_F(HomeViewsTest, ABigListsLibraryViewsFollowEveryChangeAsANewHomeShowsThem)
{
    QByteArray list = "#EXTM3U\n";
    // Every third entry is a movie: 8000 movies and 16000 live channels. One in 40 is adult, 600
    // in total and of both kinds, for example 3 (a movie) and 43 (live). The others fall into
    // twelve groups of 2000 numbers each.
    for (int i = 0; i < 24000; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray group = i % 40 == 3 ? QByteArray("Adults") : "Group " + QByteArray::number(i / 2000);
        list += "#EXTINF:-1 group-title=\"" + group + "\",Entry " + n + "\nhttp://127.0.0.1:9/" +
                (i % 3 == 0 ? "movie/u/p/" + n + ".mkv" : "live/u/p/" + n + ".ts") + "\n";
    }
    start(list);
    // The test is about the path a big list takes, so a higher limit must fail here instead of
    // quietly testing the ordinary path.
    ASSERT_TRUE(index().isBig());
    // Live channels come first, so positions below 16000 are live and the rest are movies.
    const QList<ChannelPtr> all = home->index()->catalog().live + home->index()->catalog().movies;
    // 61 shares no factor with 24000, so the 400 positions differ and no toggle undoes an earlier
    // one. They wrap once, at i = 394 (24034 becomes 34), and cover both kinds. Position 1708 (i =
    // 28) is Entry 2563, an adult one, so the lock step has something to hide.
    for (int i = 0; i < 400; ++i)
        runTask(library.toggleFavorite("a", contentKey(*all.at(i * 61 % all.size()))));
    // Waits for the workers and then lets the main thread take their results. It is repeated
    // because handling a result can start more work.
    const auto settle = [this] {
        for (int round = 0; round < 3; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            turn();
        }
    };
    // The favorites and history of the shown tab, by entry name.
    const auto shown = [](HomeController& h) {
        // Favorites become one joined line and each history row a line of its own, so that
        // comparing the lines checks order as well as content.
        QStringList lines;
        for (const HomeView& v : h.views().views()) {
            if (v.kind == HomeViewKind::favorites && v.channels)
                lines.append("favorites: " + homeViewsNames(*v.channels).join(','));
            if (v.kind == HomeViewKind::history && v.history)
                for (const HomeHistoryRow& row : *v.history)
                    lines.append("history: " + row.entry->name());
        }
        return lines;
    };
    const auto expectAsNew = [&](const char* step) {
        settle();
        // Built over the same services but with nothing remembered from earlier rebuilds, so its
        // views serve as the expected answer. It takes the tab before start(), to show the same
        // one as the long-lived home.
        HomeController fresh(homeServices());
        fresh.setTab(home->tab());
        fresh.start();
        settle();
        const QStringList expected = shown(fresh);
        EXPECT_EQ(shown(*home), expected) << step;
        // The label "favorites: " is 11 characters long, so anything above that means at least one
        // name was found. Without this, two homes that both showed nothing would agree.
        EXPECT_GT(expected.join(QString()).size(), 11) << step; // found entries, not an empty view
    };
    expectAsNew("started");
    // The steps build on each other and their order counts: each starts from the book, lock and
    // tab the one before left. Positions 5, 7 and 3 are outside the starred set, so those toggles
    // add.
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"one more", [&] { runTask(library.toggleFavorite("a", contentKey(*all.at(5)))); }},
        {"one removed", [&] { runTask(library.toggleFavorite("a", library.favorites("a").toList().at(200))); }},
        {"the first removed", [&] { runTask(library.toggleFavorite("a", library.favorites("a").toList().first())); }},
        {"a key the list lacks", [&] { runTask(library.toggleFavorite("a", QStringLiteral("live:nowhere"))); }},
        {"two before one rebuild",
         [&] {
             // Both books are made before the home rebuilds: the second is no one step from the
             // book the home saw.
             QCoro::Task<bool> first = library.toggleFavorite("a", contentKey(*all.at(7)));
             // Its key is read from the book after the first toggle has begun, and position 300 is
             // well inside a book of about 400.
             QCoro::Task<bool> second = library.toggleFavorite("a", library.favorites("a").toList().at(300));
             runTask(std::move(first));
             runTask(std::move(second));
         }},
        {"watched", [&] { runTask(library.recordWatched("a", contentKey(*all.at(11)))); }},
        {"locked", [&] { parental.setLocked(true); }},
        {"one more while locked", [&] { runTask(library.toggleFavorite("a", contentKey(*all.at(3)))); }},
        {"unlocked", [&] { parental.setLocked(false); }},
        {"movies", [&] { home->setTab(HomeController::Tab::movies); }},
        {"a movie removed", [&] { runTask(library.toggleFavorite("a", library.favorites("a").toList().at(1))); }},
    };
    for (const auto& step : steps) {
        step.change();
        // Compared after each step, not just at the end, because a wrong reuse could be hidden by
        // a later change that rebuilds from scratch.
        expectAsNew(step.name);
    }
}
