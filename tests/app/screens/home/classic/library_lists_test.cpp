// The classic view's movie, series and history lists over the real home and a seeded library,
// offscreen: the continue-watching row, badges and bars, search, the series page and its
// seasons, history lines and clearing, detached rows, and the remote's focus and holds.
#include <QKeyEvent>
#include <QQmlContext>
#include <QQuickItem>

#include "app/l10n/app_l10n_context.h"
#include "app/screens/home/home_views_model.h"
#include "app/tv/tv_hold_to_favorite.h"
#include "core/models/library_keys.h"
#include "tests/app/screens/home/home_fixture.h"
#include "tests/support/item_tree.h"
#include "tests/support/qml_window.h"

using namespace std::chrono_literals;

namespace {

// Sends one raw key event, so a test can put press, auto-repeat and release together itself, which
// a held key needs. sendEvent delivers before it returns, so the event can live on the stack.
void libraryListsKey(QQuickWindow* window, QEvent::Type type, int key, bool repeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
    QCoreApplication::sendEvent(window, &event);
}

// The expected counts and labels in the tests come from this list: three movies, a series with two
// seasons of two episodes each, and "Plain Tale", whose name has no season or episode number.
QByteArray libraryListsPlaylist()
{
    QByteArray text = "#EXTM3U\n";
    const auto add = [&](const char* group, const char* name, const char* path) {
        text += QByteArray("#EXTINF:-1 group-title=\"") + group + "\"," + name + "\nhttp://panel.test/" + path +
                "\n";
    };
    add("News", "News One", "live/u/p/1.ts");
    add("Drama", "Long Film", "movie/u/p/10.mkv");
    add("Drama", "Short Film", "movie/u/p/11.mkv");
    add("Comedy", "Other Film", "movie/u/p/12.mkv");
    add("Comedy", "Show S01E01", "series/u/p/100.mkv");
    add("Comedy", "Show S01E02", "series/u/p/101.mkv");
    add("Comedy", "Show S02E01", "series/u/p/102.mkv");
    add("Comedy", "Show S02E02", "series/u/p/103.mkv");
    add("Comedy", "Plain Tale", "series/u/p/200.mkv");
    return text;
}

// A test first calls startLoaded(), then records progress or favorites in the library, and only
// then calls show(). The lookups by name read the loaded home's index, and show() hands the
// current home to QML, so neither works before loading. Later changes reach the screen through
// rebuild() or a spinUntil() wait.
class LibraryListsTest : public HomeControllerTest {
protected:
    std::unique_ptr<QmlWindow> view;

    void SetUp() override
    {
        HomeControllerTest::SetUp();
        // Stored before the test body loads its playlist, so the classic view is already the
        // chosen one by then.
        runTask(store->setString(QStringLiteral("home_view"), QStringLiteral("classic")));
    }
    void TearDown() override
    {
        // The QML context holds plain pointers to the home and the controllers without owning
        // them, so the window must go before the home, and both before the base fixture takes down
        // the rest.
        view.reset();
        home.reset();
        HomeControllerTest::TearDown();
    }

    void show(int width = 1280, int height = 1000)
    {
        // Taken as plain pointers so the lambda can capture them by value; the objects must
        // outlive the view.
        HomeController* state = home.get();
        AppController* app = controller.get();
        ParentalController* lock = &parental;
        view = std::make_unique<QmlWindow>(
            QByteArray("AppWindow {\n    width: ") + QByteArray::number(width) +
                "; height: " + QByteArray::number(height) +
                "\n"
                "    ClassicHomeView {\n"
                "        anchors.fill: parent; focus: true\n"
                "        home: homeState; controller: appController; parental: lockState\n"
                "        notices: homeState.notices\n"
                "    }\n"
                "    HomeQuestions { home: homeState }\n"
                "}\n",
            [state, app, lock](QQmlEngine& engine) {
                new AppL10nContext(engine, &engine);
                // These three names must match the ones in the QML text above, or its bindings
                // would find nothing.
                engine.rootContext()->setContextProperty(QStringLiteral("homeState"), state);
                engine.rootContext()->setContextProperty(QStringLiteral("appController"), app);
                engine.rootContext()->setContextProperty(QStringLiteral("lockState"), lock);
            });
        // A fatal assertion returns from this function only, so settle() is not reached without a
        // window.
        ASSERT_NE(view->window(), nullptr);
        view->settle();
    }

    // Looks through live channels and movies first, then through the episodes of each series, and
    // returns the first exact name match. An unknown name is recorded as a test failure and gives
    // null.
    ChannelPtr entry(const QString& name) const
    {
        const Catalog& catalog = home->index()->catalog();
        for (const QList<ChannelPtr>* list : {&catalog.live, &catalog.movies})
            for (const ChannelPtr& candidate : *list)
                if (candidate->name() == name) return candidate;
        for (const SeriesPtr& series : catalog.series)
            for (const Episode& episode : series->episodes)
                if (episode.channel->name() == name) return episode.channel;
        ADD_FAILURE() << name.toStdString();
        return nullptr;
    }
    // Dereferences the entry, so the name must be in the loaded playlist.
    QString key(const QString& name) const { return contentKey(*entry(name)); }

    // Only shown items count.
    QQuickItem* within(QQuickItem* root, const QString& name) const
    {
        // Accepting null lets lookups be nested: a missing row gives a missing child, and the
        // expectation fails instead of the test crashing.
        if (!root) return nullptr;
        for (QQuickItem* one : itemsNamed(root, name))
            if (one->isVisible()) return one;
        return nullptr;
    }
    QQuickItem* item(const QString& name) const { return within(view->window()->contentItem(), name); }
    // Stricter than item(): an item that is visible but has collapsed to zero width does not count
    // as shown.
    bool shown(const QString& name) const
    {
        QQuickItem* found = item(name);
        return found && found->isVisible() && found->width() > 0;
    }
    QString textOf(QQuickItem* found) const { return found ? found->property("text").toString() : QString(); }
    void click(QQuickItem* target)
    {
        // Emits the item's clicked signal directly instead of sending a mouse event, so position,
        // overlap and the enabled state play no part. What is tested is the handler behind the
        // signal.
        ASSERT_TRUE(target);
        QMetaObject::invokeMethod(target, "clicked");
        turn();
        view->settle();
    }
    void search(const QString& text)
    {
        // Writes the text straight into the field, without key events. The field must be on
        // screen, since the lookup result is used unchecked.
        item(QStringLiteral("library-search"))->setProperty("text", text);
        view->settle();
    }
    void openTab(HomeController::Tab tab)
    {
        home->setTab(tab);
        turn();
        view->settle();
    }
    // Changes nothing itself; call it after a change to let the view catch up.
    void rebuild()
    {
        turn();
        view->settle();
    }
};

} // namespace

TEST_F(LibraryListsTest, TheMovieTabShowsTheContinueCardBadgesAndBarsAndItsCardPlays)
{
    startLoaded(libraryListsPlaylist());
    runTask(library.recordWatched("a", key("Long Film")));
    // Stopped at 20 of 95 minutes, which leaves 75 and gives the card's "1 h 15 min left". Short
    // Film ends at its full 10 minutes as completed, and Other Film stops at 14 s, one second too
    // early to count as in progress.
    runTask(library.recordProgress("a", key("Long Film"), 95min, false, true, 20min));
    runTask(library.recordProgress("a", key("Short Film"), 10min, true, true, 10min));
    runTask(library.recordProgress("a", key("Other Film"), 10min, false, true, 14s));
    show();
    openTab(HomeController::Tab::movies);

    ASSERT_TRUE(spinUntil([&] { return shown("continue-row"); }));
    QQuickItem* card = item("continue-" + key("Long Film"));
    ASSERT_TRUE(card);
    EXPECT_EQ(textOf(within(card, "continue-remaining")), "1 h 15 min left");
    EXPECT_TRUE(within(card, "continue-progress"));
    EXPECT_EQ(textOf(within(card, "continue-detail")), "Drama");

    // Badges and bars: in progress, watched, and untouched below 15 s.
    QQuickItem* longRow = item("movie-" + key("Long Film"));
    QQuickItem* shortRow = item("movie-" + key("Short Film"));
    QQuickItem* otherRow = item("movie-" + key("Other Film"));
    ASSERT_TRUE(longRow && shortRow && otherRow);
    EXPECT_EQ(textOf(within(longRow, "in-progress")), "20:00");
    EXPECT_TRUE(within(longRow, "progress-bar"));
    EXPECT_TRUE(within(shortRow, "watched"));
    EXPECT_FALSE(within(shortRow, "progress-bar"));
    EXPECT_FALSE(within(otherRow, "in-progress") || within(otherRow, "watched") || within(otherRow, "progress-bar"));

    // Search: blanks show all, upper case finds any case, and the row hides while searching.
    search("   ");
    EXPECT_TRUE(shown("continue-row"));
    // Reads the count property of the rows object rather than counting visible items, so the
    // result does not depend on how many rows fit in the window.
    EXPECT_EQ(item("movie-list")->findChild<QObject*>("movie-rows")->property("count").toInt(), 3);
    search("LONG");
    EXPECT_FALSE(shown("continue-row"));
    EXPECT_EQ(item("movie-list")->findChild<QObject*>("movie-rows")->property("count").toInt(), 1);
    search("");
    // The card clicked below sits in this row, so the test waits for it to return after the search
    // is cleared.
    ASSERT_TRUE(spinUntil([&] { return shown("continue-row"); }));

    // The star, then the card plays its movie.
    click(item("fav-" + key("Short Film")));
    EXPECT_TRUE(spinUntil([&] { return library.isFavorite("a", key("Short Film")); }));
    click(item("continue-" + key("Long Film")));
    EXPECT_TRUE(spinUntil([&] { return home->selected() && home->selected()->name() == "Long Film"; }));
}

TEST_F(LibraryListsTest, ANextEpisodeCardAndADetachedCard)
{
    startLoaded(libraryListsPlaylist());
    runTask(library.recordWatched("a", key("Show S01E01")));
    // The first episode is completed, 40 of 40 minutes, so the card offers the second one. That
    // episode has no progress of its own, hence the "next" mark and no bar.
    runTask(library.recordProgress("a", key("Show S01E01"), 40min, true, true, 40min));
    show();
    openTab(HomeController::Tab::series);
    QQuickItem* card = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (card = item("continue-" + key("Show S01E02"))) != nullptr; }));
    EXPECT_EQ(textOf(within(card, "continue-detail")), "Season 1 · Episode 2 · next");
    EXPECT_TRUE(within(card, "continue-next"));
    EXPECT_FALSE(within(card, "continue-progress"));

    // Reports the episode's address as playing in another window. The card pointer from before is
    // used again after the rebuild, so the row must update this card in place, not replace it.
    launcher.set({entry("Show S01E02")->url()});
    rebuild();
    ASSERT_TRUE(spinUntil([&] { return textOf(within(card, "continue-detail")) == "In another window"; }));
    EXPECT_FALSE(within(card, "continue-next"));
    EXPECT_FALSE(card->isEnabled());
    // Cleared first, so that a selection found afterwards can only come from the click.
    home->setSelected(nullptr);
    // The signal is emitted even though the card is disabled, so this checks that the handler
    // itself refuses to select a detached entry.
    click(card);
    EXPECT_FALSE(home->selected());
}

TEST_F(LibraryListsTest, ASeriesOpensOnThePlayingSeasonAndStaysOpenAcrossRebuilds)
{
    startLoaded(libraryListsPlaylist());
    // Progress alone does not choose the season: with 5 minutes watched in season 2, the page
    // still opens on season 1 until an episode of season 2 is selected.
    runTask(library.recordProgress("a", key("Show S02E01"), 40min, false, true, 5min));
    show();
    openTab(HomeController::Tab::series);
    // Hides the fixture's show() for the rest of this test, so the window has to be open already.
    // Series rows and their stars use this key, while episode rows use the entry's URL.
    const QString show = showKey(u"Show");

    // Nothing playing: season 1, chips for both seasons.
    click(item("series-" + show));
    ASSERT_TRUE(spinUntil([&] { return shown("series-detail"); }));
    EXPECT_TRUE(shown("season-1") && shown("season-2"));
    EXPECT_TRUE(item("season-1")->property("selected").toBool());
    EXPECT_TRUE(shown("episode-" + entry("Show S01E01")->url()));
    // Only the chosen season's episodes are listed, so a row from the other season must be absent.
    EXPECT_FALSE(shown("episode-" + entry("Show S02E01")->url()));
    click(item("series-back"));

    // Opened while an episode of season 2 is selected: season 2, with its badge and bar.
    home->setSelected(entry("Show S02E02"));
    rebuild();
    click(item("series-" + show));
    ASSERT_TRUE(spinUntil([&] { return shown("episode-" + entry("Show S02E01")->url()); }));
    EXPECT_TRUE(item("season-2")->property("selected").toBool());
    // The selected episode is S02E02, but S02E01 holds the recorded progress, so the badge and bar
    // are looked for there.
    QQuickItem* row = item("episode-" + entry("Show S02E01")->url());
    EXPECT_EQ(textOf(within(row, "in-progress")), "5:00");
    EXPECT_TRUE(within(row, "progress-bar"));

    // A favorite toggled (a rebuild) keeps the page open on its season.
    click(item("fav-" + show));
    ASSERT_TRUE(spinUntil([&] { return library.isFavorite("a", show); }));
    rebuild();
    EXPECT_TRUE(shown("series-detail"));
    EXPECT_TRUE(item("season-2")->property("selected").toBool());

    // A series without season numbers: no chips, a play badge and the episode's own name.
    click(item("series-back"));
    click(item("series-" + showKey(u"Plain Tale")));
    ASSERT_TRUE(spinUntil([&] { return shown("episode-" + entry("Plain Tale")->url()); }));
    EXPECT_FALSE(shown("season-1"));
    QQuickItem* plain = item("episode-" + entry("Plain Tale")->url());
    EXPECT_TRUE(within(plain, "episode-play"));
    EXPECT_EQ(textOf(within(plain, "library-row-title")), "Plain Tale");
}

TEST_F(LibraryListsTest, HistoryLinesRemoveAndClearThroughTheQuestion)
{
    startLoaded(libraryListsPlaylist());
    runTask(library.recordWatched("a", key("Short Film")));
    runTask(library.recordWatched("a", key("Long Film")));
    runTask(library.recordProgress("a", key("Long Film"), 95min, false, true, 20min));
    runTask(library.recordProgress("a", key("Short Film"), 10min, true, true, 10min));
    show();
    openTab(HomeController::Tab::movies);
    // The position is looked up by id, so the test does not depend on the order of the views. A
    // missing view gives -1, which the next line catches.
    const int historyView = int(home->viewIds().indexOf("history"));
    ASSERT_GE(historyView, 0);
    home->chooseView(historyView);
    rebuild();

    QQuickItem* longRow = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (longRow = item("history-" + key("Long Film"))) != nullptr; }));
    // Only the ending is compared; the text before the separator is left open.
    EXPECT_TRUE(textOf(within(longRow, "library-row-subtitle")).endsWith(" · Stopped at 20:00"));
    EXPECT_TRUE(within(longRow, "progress-bar"));
    EXPECT_TRUE(textOf(within(item("history-" + key("Short Film")), "library-row-subtitle")).endsWith(" · Watched"));

    click(item("history-remove-" + key("Short Film")));
    ASSERT_TRUE(spinUntil([&] { return !item("history-" + key("Short Film")); }));
    // Removing a line also deletes the stored progress, not just the entry in the list.
    EXPECT_FALSE(library.progressOf("a", key("Short Film")).has_value());

    click(item("history-clear"));
    ASSERT_TRUE(spinUntil([&] {
        // Looked up as a plain object because a popup is not an item in the visual tree, where
        // item() searches. Its opened property turns true only once the opening transition has
        // ended, so the confirm button is not pressed too early.
        QObject* d = view->find("clear-history-dialog");
        return d && d->property("opened").toBool();
    }));
    view->settle();
    // This is the window helper's click, not the fixture's click() used above.
    view->click(view->item("clear-history-confirm"));
    // Waits for the library to be empty first; only then can the rebuilt view show its empty
    // state.
    ASSERT_TRUE(spinUntil([&] { return library.history("a").isEmpty(); }));
    rebuild();
    EXPECT_TRUE(spinUntil([&] { return shown("empty-library"); }));
}

TEST_F(LibraryListsTest, OnARemoteTheListTakesTheFocusTheLastRowStopsAndHoldingOkTogglesTheStar)
{
    // Created before the home and the window, so both are built in television mode, and kept alive
    // until the test ends.
    TelevisionMode tv;
    startLoaded(libraryListsPlaylist());
    show();
    openTab(HomeController::Tab::movies);
    QQuickItem* first = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        first = item("movie-" + key("Long Film"));
        return first && first->hasActiveFocus();
    })) << [&] {
        // Runs only when the wait above fails: it lists the focused item and its parents,
        // innermost first, to show where the focus went instead.
        QStringList chain;
        for (QQuickItem* at = view->window()->activeFocusItem(); at; at = at->parentItem())
            chain << at->objectName() + "/" + at->metaObject()->className();
        return chain.join(" < ").toStdString();
    }();
    // Down to the last row, where Down stays.
    view->press(Qt::Key_Down);
    // Two presses lead from Long Film over Short Film to Other Film; the third has no row left and
    // must not move the focus out of the list.
    view->press(Qt::Key_Down);
    view->press(Qt::Key_Down);
    EXPECT_TRUE(item("movie-" + key("Other Film"))->hasActiveFocus());
    // A star never takes the focus.
    EXPECT_FALSE(item("fav-" + key("Other Film"))->activeFocusOnTab());

    // Holding OK toggles the favorite and selects nothing; a short press selects.
    home->setSelected(nullptr);
    libraryListsKey(view->window(), QEvent::KeyPress, Qt::Key_Return);
    // The auto-repeat event is what makes this a hold. The release that follows must not count as
    // a press as well, or the movie would be selected besides getting its star.
    libraryListsKey(view->window(), QEvent::KeyPress, Qt::Key_Return, true);
    libraryListsKey(view->window(), QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return library.isFavorite("a", key("Other Film")); }));
    EXPECT_FALSE(home->selected());
    // The same key without a repeat in between is a short press, which selects the movie.
    libraryListsKey(view->window(), QEvent::KeyPress, Qt::Key_Return);
    libraryListsKey(view->window(), QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return home->selected() && home->selected()->name() == "Other Film"; }));
}
