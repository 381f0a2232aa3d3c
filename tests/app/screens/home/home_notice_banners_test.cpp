// The home's banners and the home view setting on screen.
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/l10n/app_l10n_context.h"
#include "app/organize/channel_organizer.h"
#include "tests/app/screens/home/home_notices_fixture.h"
#include "tests/support/item_tree.h"
#include "tests/support/qml_window.h"

namespace {

// Scene coordinates put items with different parents into one system, so their rectangles can be
// compared directly. An item's own x and y count from its parent only.
QRectF homeBannersRect(QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

// The banners over the home's own notices, every one of them up.
class HomeNoticeBanners : public HomeNoticesTest {
protected:
    QmlWindow bannersWindow(int width)
    {
        // The width becomes part of the QML source, so each width needs a window of its own. The
        // window is built directly in the caller's variable by this return.
        return QmlWindow("AppWindow { width: " + QByteArray::number(width) +
                             "; height: 600\n"
                             "HomeNoticeBanners { width: parent.width; notices: testNotices } }",
                         [this](QQmlEngine& engine) {
                             new AppL10nContext(engine, &engine);
                             // The QML source above refers to testNotices by name, so the two
                             // spellings must stay the same.
                             engine.rootContext()->setContextProperty(QStringLiteral("testNotices"), &notices());
                         });
    }
};

// Two windows around the breakpoint check the layout without clicking anything, which leaves the
// banners up for the third window. That one then works through the buttons in an order that
// matters: retry needs the sync banner, and dismissing it comes after.
TEST_F(HomeNoticeBanners, OneRowFrom600ButtonsUnderTheTextBelowAndEveryButtonReachesTheNotices)
{
    startWithEveryNotice();
    // The two sides of the breakpoint: 599 takes the stacked branch below, 600 the single row.
    for (const int width : {599, 600}) {
        SCOPED_TRACE(width);
        QmlWindow view = bannersWindow(width);
        ASSERT_NE(view.window(), nullptr);
        view.settle();
        // A banner with two buttons has two entries, one for each button. The limited banner has
        // none here; its place and its text are checked after the loop.
        const struct {
            const char* banner;
            const char* button;
        } banners[] = {{"list-sync-notice", "list-sync-retry"},
                       {"list-sync-notice", "list-sync-dismiss"},
                       {"organizer-intro-notice", "organizer-intro-notice-ok"},
                       {"organizer-intro-notice", "organizer-intro-notice-close"}};
        for (const auto& b : banners) {
            SCOPED_TRACE(b.button);
            QQuickItem* banner = view.item(b.banner);
            QQuickItem* button = view.item(b.button);
            ASSERT_TRUE(banner && button);
            QQuickItem* text = nullptr;
            // The search returns Text items at other depths too. Only one whose grandparent is the
            // banner counts as its message, so a change in the banner's nesting makes the
            // assertion below fail although the layout may still be right.
            for (QQuickItem* candidate : banner->findChildren<QQuickItem*>())
                if (candidate->inherits("QQuickText") && candidate->parentItem()->parentItem() == banner)
                    text = candidate;
            ASSERT_TRUE(text);
            const QRectF t = homeBannersRect(text);
            const QRectF r = homeBannersRect(button);
            // Inside its box, which leaves 8 below.
            EXPECT_GE(r.top(), homeBannersRect(banner).top());
            EXPECT_LE(r.bottom(), homeBannersRect(banner).bottom() - 8);
            if (width < 600) {
                // Stacked: the button starts at or under the lower edge of the text.
                EXPECT_GE(r.top(), t.bottom());
            } else {
                // In one row: the vertical centres agree within 1 pixel and the button starts
                // where the text ends or further right.
                EXPECT_NEAR(r.center().y(), t.center().y(), 1);
                EXPECT_GE(r.left(), t.right());
            }
        }
        // In their order, with the home's texts.
        QQuickItem* sync = view.item("list-sync-notice");
        QQuickItem* limited = view.item("list-limited-notice");
        QQuickItem* intro = view.item("organizer-intro-notice");
        // These y values count from the parent, so the comparison relies on the banners sharing
        // one.
        EXPECT_LT(sync->y(), limited->y());
        EXPECT_LT(limited->y(), intro->y());
        EXPECT_EQ(sync->property("text").toString(), notices().syncText());
        // The saved copy was made with 5 entries kept and 4 omitted: 5 + 4 = 9 in the list, 5 on
        // this device.
        EXPECT_EQ(limited->property("text").toString(), "Your list has 9 channels; this device can show 5.");
    }

    QmlWindow view = bannersWindow(600);
    ASSERT_NE(view.window(), nullptr);
    view.settle();
    QQuickItem* sync = view.item("list-sync-notice");
    QQuickItem* limited = view.item("list-limited-notice");
    QQuickItem* intro = view.item("organizer-intro-notice");
    // Retry refreshes again, which fails again over the same copy.
    const int requests = server.requestCount("/a.m3u");
    view.click(view.item("list-sync-retry"));
    // Setting up has already asked for this path, so only a count above the one taken before the
    // click shows that the button sent a request.
    ASSERT_TRUE(spinUntil([&] { return server.requestCount("/a.m3u") > requests; }));
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    // A retry takes the notice down first and the failure brings it back. Without this wait the
    // dismiss button could be clicked while its banner is hidden.
    ASSERT_TRUE(spinUntil([&] { return notices().syncVisible(); }));
    // Dismissed, the banner goes and takes no space.
    view.settle();
    view.click(view.item("list-sync-dismiss"));
    EXPECT_FALSE(notices().syncVisible());
    view.settle();
    EXPECT_FALSE(sync->isVisible());
    EXPECT_EQ(sync->height(), 0);
    // The next banner must start exactly where the dismissed one did. Spacing left behind would
    // show up as a difference here, even with a height of 0.
    EXPECT_EQ(limited->y(), sync->y());

    // Either button of the introduction stores that it was seen.
    const QString introSeen = QString::fromLatin1(ChannelOrganizer::introSeenKey);
    for (const char* button : {"organizer-intro-notice-ok", "organizer-intro-notice-close"}) {
        SCOPED_TRACE(button);
        // The pass for the first button leaves "yes" in the store. Each pass therefore removes the
        // key and sets the organized state again, or the banner would not come back for the second
        // button.
        runTask(store->remove(introSeen));
        organizer->set(true, organizedGroups({}));
        turn();
        view.settle();
        ASSERT_TRUE(intro->isVisible());
        view.click(view.item(button));
        // The click does not wait for the write, so the stored value is polled for.
        ASSERT_TRUE(spinUntil([&] { return store->getString(introSeen) == std::optional<QString>("yes"); }));
        turn();
        view.settle();
        EXPECT_FALSE(intro->isVisible());
    }
}

// Uses the set-up of AppControllerTest unchanged, under a suite name of its own.
class HomeViewPickerTest : public AppControllerTest {};

TEST_F(HomeViewPickerTest, TheCheckFollowsTheStoredViewAndTappingTheCurrentRowStoresItAgain)
{
    make();
    runTask(controller->init());
    AppController* app = controller.get();
    QmlWindow view("AppWindow { width: 600; height: 500\n"
                   "HomeViewPicker { width: 520; controller: appController } }",
                   [app](QQmlEngine& engine) {
                       new AppL10nContext(engine, &engine);
                       engine.rootContext()->setContextProperty(QStringLiteral("appController"), app);
                   });
    ASSERT_NE(view.window(), nullptr);
    view.settle();
    ASSERT_TRUE(view.item("home-view-picker")->isVisible());
    QQuickItem* enhancedCheck = itemNamed(view.window()->contentItem(), "home-view-setting-check-enhanced");
    QQuickItem* classicCheck = itemNamed(view.window()->contentItem(), "home-view-setting-check-classic");
    ASSERT_TRUE(enhancedCheck && classicCheck);
    // Nothing stored: enhanced.
    EXPECT_TRUE(enhancedCheck->isVisible());
    EXPECT_FALSE(classicCheck->isVisible());

    view.click(itemNamed(view.window()->contentItem(), "home-view-setting-classic"));
    // The check marks are looked at only after the choice has reached the store.
    ASSERT_TRUE(
        spinUntil([&] { return store->getString("home_view") == std::optional<QString>("classic"); }));
    view.settle();
    EXPECT_TRUE(classicCheck->isVisible());
    EXPECT_FALSE(enhancedCheck->isVisible());
    EXPECT_TRUE(
        itemNamed(view.window()->contentItem(), "home-view-setting-classic")->property("selected").toBool());

    // The current row again: stored once more.
    runTask(store->remove("home_view"));
    // The key was removed by hand just before, so "classic" can only come back through this click.
    // Without the removal the wait below would be met by the value of the first click.
    view.click(itemNamed(view.window()->contentItem(), "home-view-setting-classic"));
    ASSERT_TRUE(
        spinUntil([&] { return store->getString("home_view") == std::optional<QString>("classic"); }));
}

TEST_F(HomeViewPickerTest, AbsentWhereNoChoiceIsAllowed)
{
    AppControllerServices s = services();
    // Has to be set before make(), which takes the services.
    s.homeViewChoiceAllowed = false;
    make(s);
    AppController* app = controller.get();
    QmlWindow view("AppWindow { width: 600; height: 500\n"
                   "HomeViewPicker { width: 520; controller: appController } }",
                   [app](QQmlEngine& engine) {
                       new AppL10nContext(engine, &engine);
                       engine.rootContext()->setContextProperty(QStringLiteral("appController"), app);
                   });
    ASSERT_NE(view.window(), nullptr);
    // The picker is still created and found by name. Absent means that it is not visible, so a
    // lookup alone would prove nothing.
    EXPECT_FALSE(view.item("home-view-picker")->isVisible());
}
