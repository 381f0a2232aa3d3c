/*
 * Drives the category grid page with real clicks and key events over a home controller loaded from
 * generated playlists, then checks what the page shows and what reached the controller. The first
 * tests cover the search field, the size breakpoints, the empty text, the sort menu and opening a
 * movie. The last one runs a table of remote and mouse gestures on the first tile and compares
 * selection, favorite and organize requests before and after each. A test loads the controller
 * first, since the page is bound to it, and settles the window after each input before reading the
 * page.
 */
#include <QKeyEvent>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <optional>

#include "app/l10n/app_l10n_context.h"
#include "app/screens/home/gallery_grid_proxy.h"
#include "app/screens/home/home_library.h"
#include "app/screens/home/gallery_model.h"
#include "app/screens/home/home_views_model.h"
#include "app/tv/tv_hold_to_favorite.h"
#include "tests/app/screens/home/home_fixture.h"
#include "tests/support/qml_window.h"

// The category grid page over the home's gallery, offscreen: keys, the search field's focus,
// the breakpoints of the page, list mode and the scroll memory's key.

namespace {

// Builds a playlist of one group with channels named "Channel 0" upwards. The count is what a test
// chooses: above or below the search cap, or just enough to fill a few tiles.
QByteArray categoryGridList(int count)
{
    QByteArray text = "#EXTM3U\n";
    for (int i = 0; i < count; ++i)
        text += "#EXTINF:-1 group-title=\"News\",Channel " + QByteArray::number(i) +
                "\nhttp://127.0.0.1:9/live/" + QByteArray::number(i) + ".ts\n";
    return text;
}

// The page inside an organize scope that carries an action while `organize` holds.
QmlWindow categoryGridWindow(HomeController& home, bool searching, int width, int height, bool organize = false)
{
    // Size, organize action and search mode are written into the QML source as text. The
    // controller is only referenced by the context, so it must outlive the returned window.
    return QmlWindow("AppWindow { width: " + QByteArray::number(width) +
                         "; height: " + QByteArray::number(height) +
                         "\n OrganizeScope { anchors.fill: parent; organize: " +
                         (organize ? "function (channel) {}" : "null") +
                         "\n GalleryCategoryGrid { objectName: \"page\"; anchors.fill: parent; focus: true;"
                         " home: homeState; view: 0; startSearching: " +
                         (searching ? "true" : "false") + " }\n}\n}",
                     [&](QQmlEngine& engine) {
                         auto* l10n = new AppL10nContext(engine, &engine);
                         // Fixed to English because the tests compare visible texts such as the
                         // cap notice word for word.
                         l10n->setFixedLocale(AppLocale::fromTag(u"en"));
                         engine.rootContext()->setContextProperty("homeState", &home);
                     });
}

void categoryGridType(QWindow* window, const char* text)
{
    // The keys go to the window and not to the field, so the text arrives only if the search field
    // really has the focus.
    for (const char* c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

bool categoryGridShown(const QmlWindow& view, const QString& name)
{
    // An item that does not exist and one that is hidden both count as not shown.
    QQuickItem* item = view.item(name);
    return item && item->isVisible();
}

} // namespace

class GalleryCategoryGridTest : public HomeControllerTest {};

TEST_F(GalleryCategoryGridTest, OpenedForSearchingTheFieldTakesFocusAndLeavingClearsTheQuery)
{
    // 1200 channels, all matching "channel", exceed the limit of 960 named in the notice.
    HomeController& h = startLoaded(categoryGridList(1200));
    QmlWindow view = categoryGridWindow(h, true, 1000, 700);
    ASSERT_TRUE(view.window());
    view.settle();
    QQuickItem* field = view.item("grid-search-field");
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->hasActiveFocus());
    // The page's filter model is read directly, so the query and its results can be checked
    // without counting the cells that happen to be created.
    auto* proxy = view.item("page")->property("proxy").value<GalleryGridProxy*>();
    ASSERT_TRUE(proxy);

    categoryGridType(view.window(), "channel");
    view.settle();
    EXPECT_EQ(proxy->query(), "channel");
    EXPECT_TRUE(categoryGridShown(view, "grid-search-capped"));
    EXPECT_EQ(view.item("grid-search-capped")->property("text").toString(), "Over 960: type more letters");
    // Adds to the text already typed. "channel 11" is found in Channel 11, 110 to 119 and 1100 to
    // 1199, which is 1 + 10 + 100 = 111 names, so the notice goes away.
    categoryGridType(view.window(), " 11");
    view.settle();
    EXPECT_FALSE(categoryGridShown(view, "grid-search-capped"));
    EXPECT_EQ(proxy->shownItems().titleAt(0), "Channel 11");

    // The toggle leaves the search and clears the query.
    EXPECT_TRUE(categoryGridShown(view, "grid-title-pad"));
    // At a height of 700 the title row stays during a search and its toggle can end it, so the
    // separate close button is not needed.
    EXPECT_FALSE(categoryGridShown(view, "grid-search-close"));
    view.click(view.item("grid-search"));
    view.settle();
    EXPECT_FALSE(categoryGridShown(view, "grid-search-pad"));
    EXPECT_EQ(proxy->query(), "");
    // Clearing the query brings back the full list, not just the first 960.
    EXPECT_EQ(proxy->count(), 1200);

    // Searching again focuses the empty field after the frame.
    view.click(view.item("grid-search"));
    view.settle();
    // Uses the pointer taken at the start, so the test relies on the field surviving while the
    // search is closed.
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_EQ(field->property("text").toString(), "");

    // The scroll memory's key: source, tab and view id.
    EXPECT_EQ(view.item("page")->property("scrollKey").toString(),
              "grid-" + h.sourceIdText() + "-" + h.tabName() + "-" + h.views().views().at(0).id());
}

TEST_F(GalleryCategoryGridTest, CompactHeightHidesTheTitleRowWhileSearchingAndTheInfoPanelNeeds600)
{
    HomeController& h = startLoaded(categoryGridList(30));
    // 239 is one pixel below the height where the title row fits a search, and 600 is exactly the
    // width that allows the information panel.
    QmlWindow view = categoryGridWindow(h, true, 600, 239);
    ASSERT_TRUE(view.window());
    view.settle();
    EXPECT_FALSE(categoryGridShown(view, "grid-title-pad"));
    EXPECT_TRUE(categoryGridShown(view, "grid-search-close"));
    EXPECT_TRUE(categoryGridShown(view, "grid-info-pad"));
    // The grid is laid out 240 high although the window has only 239.
    EXPECT_EQ(view.item("grid-grid")->height(), 240);

    // Both sizes cross their limit at once: the height of 240 brings the title row back and the
    // width of 599 drops the panel.
    view.window()->resize(599, 240);
    view.settle();
    EXPECT_TRUE(categoryGridShown(view, "grid-title-pad"));
    EXPECT_FALSE(categoryGridShown(view, "grid-search-close"));
    EXPECT_FALSE(categoryGridShown(view, "grid-info-pad"));

    // The close button leaves the search.
    view.window()->resize(800, 200);
    view.settle();
    // The window is 200 high here, which is what makes the close button available.
    view.click(view.item("grid-search-close"));
    view.settle();
    EXPECT_FALSE(categoryGridShown(view, "grid-search-pad"));
    // The low height hides the title row only during a search; once closed, the row returns at the
    // same 200.
    EXPECT_TRUE(categoryGridShown(view, "grid-title-pad"));

    // The view toggle shows the list, and back.
    view.window()->resize(800, 600);
    view.settle();
    view.click(view.item("grid-view"));
    view.settle();
    ASSERT_TRUE(view.item("grid-list"));
    // The two bodies replace each other, so the grid item is gone and not just hidden; code
    // holding a pointer to it must look it up again.
    EXPECT_FALSE(view.item("grid-grid"));
    EXPECT_EQ(view.item("grid-info")->property("kind").toString(), "plain");
}

TEST_F(GalleryCategoryGridTest, TheEmptyViewShowsItsTextAndTheSortMenuItsOrders)
{
    HomeController& h = startLoaded(categoryGridList(3));
    QmlWindow view = categoryGridWindow(h, false, 900, 600);
    ASSERT_TRUE(view.window());
    view.settle();
    // Without startSearching the field is hidden until the search button is pressed, and typing
    // before that would not reach it.
    EXPECT_FALSE(categoryGridShown(view, "grid-search-pad"));
    view.click(view.item("grid-search"));
    view.settle();
    categoryGridType(view.window(), "zzz");
    view.settle();
    ASSERT_TRUE(view.item("grid-empty"));
    EXPECT_EQ(view.item("grid-empty")->property("text").toString(), texts->homeNoChannelMatches());

    view.click(view.item("grid-sort"));
    view.settle();
    // Looked up as a plain QObject because a menu is a popup and not a visual item.
    QObject* menu = view.find<QObject>("grid-sort-menu");
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->property("visible").toBool());
    EXPECT_EQ(menu->property("count").toInt(), 3);
}

TEST_F(GalleryCategoryGridTest, AMovieFillsTheOnDemandPaneAndOpensItsDetailPage)
{
    QByteArray list = "#EXTM3U\n";
    for (int i = 0; i < 3; ++i)
        list += "#EXTINF:-1 group-title=\"Drama\",Film " + QByteArray::number(i) +
                "\nhttp://127.0.0.1:9/movie/u/p/" + QByteArray::number(i) + ".mkv\n";
    HomeController& h = startLoaded(list);
    // The tab is switched before the page is built, so view 0 is the movies' view from the start.
    h.setTab(HomeController::Tab::movies);
    turn();
    QmlWindow view = categoryGridWindow(h, false, 1000, 700);
    ASSERT_TRUE(view.window());
    view.settle();
    ASSERT_TRUE(view.item("vod-title"));
    // The pane is filled from the first movie although nothing has been focused or clicked.
    EXPECT_EQ(view.item("vod-title")->property("text").toString(), "Film 0");
    // Nothing takes the focus (or scrolls the grid) on a desktop until the user does.
    EXPECT_EQ(view.item("grid-grid")->property("contentY").toReal(),
              view.item("grid-grid")->property("originY").toReal());

    QSignalSpy opened(view.item("page"), SIGNAL(detailOpened()));
    QList<QQuickItem*> cards;
    // The grid's cells are children of its contentItem, which can hold other items too, so they
    // are picked by object name. Any card will do, as the test checks that a page opens and not
    // which one.
    for (QQuickItem* child : view.item("grid-grid")->property("contentItem").value<QQuickItem*>()->childItems())
        if (child->objectName() == "gallery-card") cards.append(child);
    ASSERT_FALSE(cards.isEmpty());
    view.click(cards.first());
    EXPECT_EQ(opened.count(), 1);
    EXPECT_TRUE(h.views().gallery().hasDetail());
}

namespace {

// The two long presses differ in how they are recognised: heldOk sends one press and waits,
// repeatedOk sends auto-repeat presses without waiting.
enum class CategoryGridGesture { shortOk, heldOk, repeatedOk, rightClick };

// One row of the gesture table: the setup, the gesture, then the effects expected of it. An effect
// marked false is checked too, so a gesture that does two things fails.
struct CategoryGridGestureCase {
    const char* name;
    bool television;
    bool organizer; // the organize scope carries an action
    bool listMode;
    CategoryGridGesture gesture;
    bool plays;
    bool favorite;
    bool organizes;
};

void categoryGridKey(QWindow* window, QEvent::Type type, bool repeat)
{
    // Built by hand because a key click sends press and release together and cannot carry the
    // auto-repeat flag. sendEvent delivers at once, so a caller can check the state between the
    // two halves.
    QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
    QCoreApplication::sendEvent(window, &event);
}

// The first cell or row of the shown body.
QQuickItem* categoryGridFirstTile(const QmlWindow& view)
{
    // List mode has no grid item, so whichever body exists is searched.
    QQuickItem* body = view.item("grid-list") ? view.item("grid-list") : view.item("grid-grid");
    if (!body) return nullptr;
    QQuickItem* first = nullptr;
    // Child order need not follow the screen order, so the topmost tile is chosen and, within a
    // row, the leftmost: of (200, 0) and (0, 0) the second wins.
    for (QQuickItem* child : body->property("contentItem").value<QQuickItem*>()->childItems())
        if ((child->objectName() == "gallery-card" || child->objectName() == "grid-row") &&
            (!first || child->y() < first->y() || (child->y() == first->y() && child->x() < first->x())))
            first = child;
    return first;
}

} // namespace

// Holding OK in TV mode runs the favorite, or the organize dialog of a live channel while the
// organizer is on; a short OK opens; a right click organizes only while the organizer is on.
TEST_F(GalleryCategoryGridTest, HoldingOkAndRightClickFavoriteOrOrganizeCellsAndRows)
{
    using G = CategoryGridGesture;
    const CategoryGridGestureCase cases[] = {
        {"tv short OK opens", true, true, false, G::shortOk, true, false, false},
        {"tv held OK, organizer off: favorite", true, false, false, G::heldOk, false, true, false},
        {"tv repeated OK, organizer off, list: favorite", true, false, true, G::repeatedOk, false, true, false},
        {"tv repeated OK, organizer on: organize", true, true, false, G::repeatedOk, false, false, true},
        {"tv held OK, organizer on, list: organize", true, true, true, G::heldOk, false, false, true},
        {"right click, organizer on: organize", false, true, false, G::rightClick, false, false, true},
        {"right click on a row, organizer on: organize", false, true, true, G::rightClick, false, false, true},
        {"right click, organizer off: nothing", false, false, false, G::rightClick, false, false, false},
    };
    // One controller serves all cases and keeps its selection and favorites between them, which is
    // why each case compares with values taken at its own start.
    HomeController& h = startLoaded(categoryGridList(12));
    for (const CategoryGridGestureCase& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.organizeAsked.clear();
        // Television mode lasts for one round of the loop. It is declared before the window, so
        // the window is destroyed first, while the mode still holds.
        std::optional<TelevisionMode> tv;
        if (c.television) tv.emplace();
        QmlWindow view = categoryGridWindow(h, false, 1000, 700, c.organizer);
        ASSERT_TRUE(view.window());
        view.settle();
        if (c.listMode) {
            view.click(view.item("grid-view"));
            view.settle();
        }
        auto* proxy = view.item("page")->property("proxy").value<GalleryGridProxy*>();
        // The model's first item must be the channel of the tile found below, as the gesture acts
        // on the tile and the checks use this channel.
        const ChannelPtr first = proxy->shownItems().channelAt(0);
        ASSERT_TRUE(first);
        const bool wasFavorite = h.homeLibrary().isFavoriteChannel(*first);
        // Playing is detected as a change of the selected name, so a case that plays needs a first
        // channel that is not selected yet.
        const QString wasSelected = h.selectedName();
        QQuickItem* tile = categoryGridFirstTile(view);
        ASSERT_TRUE(tile);
        // On television the first tile takes the focus by itself, which lets the key events below
        // reach it without a click.
        if (c.television) { EXPECT_TRUE(tile->hasActiveFocus()); }

        switch (c.gesture) {
        case G::shortOk:
            categoryGridKey(view.window(), QEvent::KeyPress, false);
            // Opening has to wait for the release, because at the press it is not yet known
            // whether OK will be held.
            EXPECT_EQ(h.selectedName(), wasSelected) << "not on the press";
            categoryGridKey(view.window(), QEvent::KeyRelease, false);
            break;
        case G::heldOk:
        case G::repeatedOk:
            categoryGridKey(view.window(), QEvent::KeyPress, false);
            if (c.gesture == G::repeatedOk) {
                categoryGridKey(view.window(), QEvent::KeyPress, true);
                categoryGridKey(view.window(), QEvent::KeyPress, true);
            } else {
                // No repeats are sent here, so the hold must be recognised by time alone, within
                // two seconds.
                EXPECT_TRUE(QTest::qWaitFor([] { return TvHoldToFavorite::isSwallowing(); }, 2000));
            }
            EXPECT_TRUE(TvHoldToFavorite::isSwallowing()) << "the rest of the press reaches no dialog";
            categoryGridKey(view.window(), QEvent::KeyRelease, false);
            // This state is static and shared between windows; the release must clear it or the
            // next case would start with its keys swallowed.
            EXPECT_FALSE(TvHoldToFavorite::isSwallowing());
            break;
        case G::rightClick: {
            const QPointF centre = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
            QTest::mouseClick(view.window(), Qt::RightButton, {}, centre.toPoint());
            break;
        }
        }
        turn();
        view.settle();
        EXPECT_EQ(h.selectedName() != wasSelected, c.plays);
        if (c.plays) { EXPECT_EQ(h.selectedName(), first->name()); }
        EXPECT_EQ(h.homeLibrary().isFavoriteChannel(*first) != wasFavorite, c.favorite);
        // Fatal on a mismatch, since the lines below read the first entry.
        ASSERT_EQ(dialogs.organizeAsked.size(), c.organizes ? 1 : 0);
        if (c.organizes) {
            EXPECT_EQ(dialogs.organizeAsked[0].first, first->name());
            EXPECT_TRUE(dialogs.organizeAsked[0].second) << "with the favorite action";
        }
    }
}
