/*
 * Shows the gallery's frame over a loaded home controller and checks how it adapts to the window's
 * size, which page it is on and what its buttons do. A test loads the playlist first, then builds
 * the window, and after each click or resize lets both the event loop and the window settle.
 * Results are read from named items, from the page state and from the fixture's records of
 * requests and dialogs. The fullscreen route is replaced by a counter, so opening a channel can be
 * observed without a player. A last small fixture tests the reload button alone, without any
 * source.
 */
#include <QFont>
#include <QImage>
#include <QQmlContext>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/l10n/app_l10n_context.h"
#include "app/screens/home/gallery_model.h"
#include "app/screens/home/gallery_page_state.h"
#include "app/screens/home/home_views_model.h"
#include "app/theme/app_palette.h"
#include "tests/app/screens/home/home_fixture.h"
#include "tests/support/item_tree.h"
#include "tests/support/qml_window.h"

// The gallery view's frame offscreen: rail or bottom bar by width, the header's buttons, the
// guide page, back, the reload button, and a live card opening the fullscreen route.

namespace {

QByteArray galleryFrameList()
{
    // Two live groups of six channels, one movie and one series episode, told apart by their
    // paths. The numbers in the live paths do not overlap: 0 to 5 for News, 10 to 15 for Sport.
    QByteArray text = "#EXTM3U\n";
    const auto add = [&text](const QByteArray& group, const QByteArray& name, const QByteArray& path) {
        text += "#EXTINF:-1 group-title=\"" + group + "\"," + name + "\nhttp://127.0.0.1:9/" + path + "\n";
    };
    for (int i = 0; i < 6; ++i)
        add("News", "News " + QByteArray::number(i), "live/u/p/" + QByteArray::number(i) + ".ts");
    for (int i = 0; i < 6; ++i)
        add("Sport", "Sport " + QByteArray::number(i), "live/u/p/" + QByteArray::number(10 + i) + ".ts");
    add("Drama", "Movie A", "movie/u/p/100.mkv");
    add("Comedy", "Show S01E01", "series/u/p/200.mkv");
    return text;
}

bool galleryFrameShown(QQuickItem* item)
{
    // An item squeezed to no width or height may still report itself visible, so its size is
    // checked as well.
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

// Whether some pixel of the item, as the window draws it, is near the accent: bright on the
// dark header, not the style's dark grey.
bool galleryFrameDrawsAccent(QQuickWindow* window, QQuickItem* item)
{
    // Looks at drawn pixels because a colour property would not show what the control style really
    // paints.
    const QImage image = window->grabWindow();
    // The item's rectangle is moved to window coordinates and rounded outwards, so partly covered
    // edge pixels are included. The loops then clamp it to the image, as pixelColor needs valid
    // coordinates.
    const QRect area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
    const QColor accent = QColor::fromRgba(AppPalette::primary);
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Brightness and saturation are tested before the hue, because a grey has no
            // meaningful hue; the tolerance of 20 degrees allows for blended edges.
            if (c.valueF() > 0.6 && c.hsvSaturationF() > 0.4 && std::abs(c.hsvHue() - accent.hsvHue()) < 20)
                return true;
        }
    return false;
}

} // namespace

class GalleryFrameViewTest : public HomeControllerTest {
protected:
    // Counts how often the home asked for the fullscreen route.
    int routesOpened = 0;
    std::unique_ptr<QmlWindow> view;

    HomeServices homeServices() override
    {
        // Keeps the base fixture's services and replaces only the route. The replacement finishes
        // at once with false, so no test waits for a player to close.
        HomeServices s = HomeControllerTest::homeServices();
        s.fullscreenRoute = [this](PlayerFullscreenRequest) -> QCoro::Task<bool> {
            ++routesOpened;
            co_return false;
        };
        return s;
    }

    void show(int width, int height, qreal textScale = 1)
    {
        // Hands the home and controller to QML as plain pointers, so startLoaded has to run before
        // this. It may be called again in one test: the new window is built first and then
        // replaces the old one, so items found earlier must not be used afterwards.
        view = std::make_unique<QmlWindow>(
            "AppWindow { width: " + QByteArray::number(width) + "; height: " + QByteArray::number(height) +
                "\n GalleryBody { anchors.fill: parent; focus: true; home: homeState; controller: app;"
                " parental: parentalState; textScale: " +
                QByteArray::number(textScale) + " } }",
            [&](QQmlEngine& engine) {
                auto* texts = new AppL10nContext(engine, &engine);
                texts->setFixedLocale(AppLocale::fromTag(u"en"));
                engine.rootContext()->setContextProperty("homeState", home.get());
                engine.rootContext()->setContextProperty("app", controller.get());
                engine.rootContext()->setContextProperty("parentalState", &parental);
            });
        settle();
    }
    void resize(int width, int height)
    {
        view->window()->resize(width, height);
        settle();
    }
    void settle()
    {
        // Lets pending controller work run first, so that the window settles on the updated state.
        turn();
        view->settle();
    }
    QQuickItem* find(const QString& name) const { return itemNamed(view->window()->contentItem(), name); }
    bool shown(const QString& name) const { return galleryFrameShown(find(name)); }
    GalleryPageState& state() { return home->galleryPage(); }
};

TEST_F(GalleryFrameViewTest, RailFromSevenHundredTwentyAndTheGuideEntryOnTallWindows)
{
    startLoaded(galleryFrameList());
    // One pixel below the limit: 719 gives the bottom bar and 720 the rail.
    show(719, 800);
    EXPECT_TRUE(shown("gallery-bottom-bar"));
    EXPECT_FALSE(shown("gallery-rail"));
    EXPECT_TRUE(shown("header-search"));
    EXPECT_FALSE(shown("gallery-title")) << "the compact header has no title";

    resize(720, 800);
    EXPECT_TRUE(shown("gallery-rail"));
    EXPECT_FALSE(shown("gallery-bottom-bar"));
    // The search button moves with the layout, from the header into the rail, and is never shown
    // in both places.
    EXPECT_TRUE(shown("rail-search"));
    EXPECT_FALSE(shown("header-search"));
    EXPECT_EQ(find("gallery-title")->property("text").toString(), "Live TV");

    // Same width, so only the height decides whether the rail has room for the guide entry.
    resize(1000, 500);
    EXPECT_FALSE(shown("rail-guide"));
    resize(1000, 600);
    EXPECT_TRUE(shown("rail-guide"));

    // The search entry opens the all view on the grid page, and back closes it.
    view->click(find("rail-search"));
    settle();
    EXPECT_EQ(state().pageName(), "grid");
    ASSERT_TRUE(shown("gallery-back"));
    view->click(find("gallery-back"));
    settle();
    EXPECT_EQ(state().pageName(), "front");
    EXPECT_TRUE(shown("gallery-brand"));
}

TEST_F(GalleryFrameViewTest, NarrowingOnTheGuidePageKeepsItAndBackLeavesIt)
{
    startLoaded(galleryFrameList());
    // Starts on movies so that the check for the live tab below proves that opening the guide
    // switches to it.
    home->setTab(HomeController::Tab::movies);
    show(1280, 800);
    view->click(find("rail-guide"));
    settle();
    EXPECT_EQ(state().pageName(), "guide");
    EXPECT_EQ(home->tab(), HomeController::Tab::live);
    EXPECT_TRUE(shown("guide-a"));
    QQuickItem* panel = find("gallery-guide-panel");
    ASSERT_TRUE(panel);
    QObject* model = panel->property("model").value<QObject*>();
    ASSERT_TRUE(model);
    // 6 News and 6 Sport channels; the movie and the episode are not counted.
    EXPECT_EQ(model->property("channelCount").toInt(), 12) << "the live tab's all view";

    resize(600, 800);
    EXPECT_EQ(state().pageName(), "guide");
    EXPECT_TRUE(shown("gallery-bottom-bar"));
    // The bottom bar marks its first entry while the guide is open, though the guide was opened
    // from the rail.
    EXPECT_EQ(find("gallery-bottom-bar")->property("selectedIndex").toInt(), 0);

    // The system's back leaves the guide page; a second back is the screen's.
    view->window()->requestActivate();
    // Key events go to the item with active focus, so the body gets it before the back key is
    // sent.
    find("gallery-body")->forceActiveFocus();
    view->press(Qt::Key_Back);
    settle();
    EXPECT_EQ(state().pageName(), "front");
    // On the front page back() has nothing to leave and returns false, which passes the key on to
    // the screen.
    EXPECT_FALSE(state().back());
}

TEST_F(GalleryFrameViewTest, ALiveCardOpensOneFullscreenRoute)
{
    startLoaded(galleryFrameList());
    show(1280, 800);
    QQuickItem* shelf = find("gallery-shelf-News");
    ASSERT_TRUE(shelf);
    QQuickItem* list = itemNamed(shelf, "shelf-list-News");
    ASSERT_TRUE(list);
    QQuickItem* card = nullptr;
    // The list's contentItem may also hold items without size or hidden ones, so the first visible
    // child with a width is taken.
    for (QQuickItem* child : list->property("contentItem").value<QQuickItem*>()->childItems())
        if (child->isVisible() && child->width() > 0) card = card ? card : child;
    ASSERT_TRUE(card);
    view->click(card);
    settle();
    // One click must give one route and one engine request; a second of either would mean that the
    // channel was opened twice.
    EXPECT_EQ(routesOpened, 1);
    ASSERT_EQ(engineLog->requests.size(), 1);
    EXPECT_TRUE(engineLog->requests.last().url.contains("/live/"));
    EXPECT_EQ(state().pageName(), "front") << "a live channel does not change the page";
}

TEST_F(GalleryFrameViewTest, ReloadButtonWithoutASourceWhileLoadingAndAfter)
{
    startLoaded(galleryFrameList());
    show(1280, 800);
    QQuickItem* reload = find("header-reload");
    ASSERT_TRUE(reload);
    EXPECT_TRUE(reload->isEnabled());
    EXPECT_FALSE(find("header-reload-busy")->isVisible());

    // A slow answer keeps the list loading; the button stays enabled but shows progress.
    server.route("/a.m3u", [](const HttpRequest&) {
        HttpResponse r = HttpResponse::text(galleryFrameList());
        // Holding back the response headers for 600 ms keeps the loading phase long enough for the
        // checks below.
        r.headerDelayMs = 600;
        return r;
    });
    // The button has the focus when loading starts, which is what allows it to get the focus back
    // at the end.
    reload->forceActiveFocus();
    view->click(reload);
    // Wait for the phase first; settling straight after the click could still show the old state.
    ASSERT_TRUE(spinUntil([&] { return controller->phase() == PlaylistPhase::loading; }));
    settle();
    EXPECT_TRUE(reload->isEnabled());
    EXPECT_TRUE(find("header-reload-busy")->isVisible());
    EXPECT_TRUE(galleryFrameDrawsAccent(view->window(), find("header-reload-busy")))
        << "the busy circle is drawn in the accent";
    EXPECT_EQ(state().pageName(), "loading");
    // Pressed again while the list is loading; the request count at the end shows that it had no
    // effect.
    view->click(reload);
    // Focus moves away while loading; it comes back once the load ends.
    find("gallery-body")->forceActiveFocus();
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    settle();
    EXPECT_FALSE(find("header-reload-busy")->isVisible());
    // Focus may return some turns after the loaded phase, so it is waited for.
    EXPECT_TRUE(spinUntil([&] { return reload->hasActiveFocus(); }));
    // One request from startLoaded and one from the first press.
    EXPECT_EQ(server.requestCount("/a.m3u"), 2) << "pressing while loading does nothing";
}

TEST_F(GalleryFrameViewTest, TheHeaderPicksPlaylistsThroughTheHomesPicker)
{
    // The second list adds a source "b", so the menu has something to switch to.
    startLoaded(galleryFrameList(), galleryFrameList());
    show(1280, 800);
    QQuickItem* picker = find("source-picker");
    ASSERT_TRUE(picker);
    EXPECT_TRUE(shown("source-picker-name"));
    EXPECT_EQ(find("source-picker-name")->property("text").toString(), "Lista a");

    // Its menu: the sources, the selected one checked, then the add item.
    view->click(picker);
    settle();
    QQuickItem* other = find("source-picker-item-b");
    ASSERT_TRUE(other);
    EXPECT_TRUE(find("source-picker-item-a")->property("checked").toBool());
    view->click(other);
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    // The loaded phase alone does not prove the switch, so the selected source is checked as well.
    EXPECT_TRUE(spinUntil([&] { return controller->selectedSourceId() == "b"; }));
    // Choosing a source closed the menu, so it is opened again for the add item.
    view->click(picker);
    settle();
    ASSERT_TRUE(find("source-picker-add"));
    view->click(find("source-picker-add"));
    settle();
    EXPECT_EQ(dialogs.addSourceRequests, QStringList{QString()}) << "the add-playlist form";

    // Compact: the icon alone.
    resize(719, 800);
    EXPECT_TRUE(shown("source-picker"));
    EXPECT_FALSE(shown("source-picker-name"));
}

TEST_F(GalleryFrameViewTest, TheHeadersTextGrowsWithTheTextScaleUpToOneAndAHalf)
{
    startLoaded(galleryFrameList());
    // Builds a new window for each scale and returns the three font sizes in a fixed order, so the
    // results can be compared index by index. A missing text adds 0 to keep the positions aligned.
    const auto sizes = [this](qreal scale) {
        show(1280, 800, scale);
        std::vector<qreal> out;
        for (const char* key : {"gallery-title", "product-name", "source-picker-name"}) {
            QQuickItem* text = find(key);
            EXPECT_TRUE(text && text->isVisible()) << key;
            out.push_back(text ? text->property("font").value<QFont>().pixelSize() : 0);
        }
        return out;
    };
    const std::vector<qreal> plain = sizes(1);
    const std::vector<qreal> larger = sizes(1.2);
    const std::vector<qreal> capped = sizes(1.5);
    const std::vector<qreal> huge = sizes(3);
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(larger[i], plain[i]);
        // Pixel sizes are whole numbers, so 1.5 times an odd size cannot be met exactly: 15 would
        // give 22.5. The tolerance of 1 covers that rounding.
        EXPECT_NEAR(capped[i], plain[i] * 1.5, 1);
        EXPECT_EQ(huge[i], capped[i]) << "a scale of 3 draws as 1.5";
    }
    // The row keeps its height, and the title stays inside it.
    EXPECT_EQ(find("gallery-header")->height(), 52);
    EXPECT_LE(find("gallery-title")->height(), 52);
}

TEST_F(GalleryFrameViewTest, ALockedViewOnTheGridPageShowsTheHomesLockedPlaceholder)
{
    // Locked before the list is loaded, so the protected group is never seen unlocked.
    parental.setLocked(true);
    startLoaded(galleryFrameList() +
                "#EXTINF:-1 group-title=\"Adults\",Night One\nhttp://127.0.0.1:9/live/u/p/90.ts\n");
    show(1280, 800);
    // The view is found by its id, since its position depends on the other groups; indexOf gives
    // -1 if it is absent, which the next check catches.
    const int adults = int(home->viewIds().indexOf(QStringLiteral("group|Adults")));
    ASSERT_GE(adults, 0);
    // The fake PIN dialog accepts without unlocking: the view opens and stays locked.
    dialogs.pinAnswer = true;
    runTask(state().openFullView(adults));
    settle();
    EXPECT_EQ(state().pageName(), "grid");
    // Accepting the PIN only opened the page. The placeholder below depends on the view still
    // being locked.
    ASSERT_TRUE(state().gridLocked());
    // The name of the locked item comes from the page state, so the test follows the state and not
    // a fixed string.
    EXPECT_TRUE(shown(state().lockedListKey()));
    ASSERT_TRUE(shown("locked-library"));
    EXPECT_EQ(find("locked-library-title")->property("text").toString(),
              texts->parentalCategoryProtected("Adults"));
    view->click(find("locked-unlock"));
    settle();
    // The first message came from openFullView and the second from the button.
    EXPECT_EQ(dialogs.pinMessages.size(), 2) << "its button asks for the PIN again";
}

// Uses the controller's fixture and not the home's, as the button needs only the controller.
class GalleryReloadButtonTest : public AppControllerTest {};

TEST_F(GalleryReloadButtonTest, DisabledWithoutASource)
{
    // Creates the controller with no source added, the one condition this test is about.
    make();
    QmlWindow view(R"(
        AppWindow {
            width: 200; height: 100
            GalleryReloadButton { controller: app }
        })",
                   [&](QQmlEngine& engine) {
                       auto* texts = new AppL10nContext(engine, &engine);
                       texts->setFixedLocale(AppLocale::fromTag(u"en"));
                       engine.rootContext()->setContextProperty("app", controller.get());
                   });
    view.settle();
    // Confirms the precondition, so a disabled button cannot pass for another reason, such as a
    // load in progress.
    ASSERT_EQ(controller->selectedSourceId(), "");
    QQuickItem* reload = itemNamed(view.window()->contentItem(), "header-reload");
    ASSERT_TRUE(reload);
    EXPECT_FALSE(reload->isEnabled());
}
