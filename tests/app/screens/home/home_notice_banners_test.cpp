// The home's banners and the home view setting on screen.
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/l10n/app_l10n_context.h"
#include "tests/app/app/app_controller_fixture.h"
#include "tests/support/item_tree.h"
#include "tests/support/qml_window.h"

namespace {

// The banners over a stand-in for the home's notices that notes each call.
QByteArray homeBannersWindow(int width)
{
    return R"(
        AppWindow {
            width: )" +
           QByteArray::number(width) + R"(
            height: 600
            property string calls: ""
            property alias notices: fake
            QtObject {
                id: fake
                property bool syncVisible: true
                property string syncText: "We couldn’t update your playlist."
                property bool limitedVisible: true
                property string limitedText: "Your list has 9 channels; this device can show 5."
                property bool introVisible: true
                function retrySync() { calls += "retry;" }
                function dismissSync() { calls += "dismiss;" }
                function dismissIntro() { calls += "intro;" }
            }
            HomeNoticeBanners { width: parent.width; notices: fake }
        })";
}

QRectF homeBannersRect(QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

TEST(HomeNoticeBanners, OneRowFrom600ButtonsUnderTheTextBelowAndEveryButtonReachesTheNotices)
{
    for (const int width : {599, 600}) {
        SCOPED_TRACE(width);
        QmlWindow view(homeBannersWindow(width),
                       [](QQmlEngine& engine) { new AppL10nContext(engine, &engine); });
        ASSERT_NE(view.window(), nullptr);
        view.settle();
        const struct {
            const char* banner;
            const char* button;
            const char* call;
        } banners[] = {{"list-sync-notice", "list-sync-retry", "retry;"},
                       {"list-sync-notice", "list-sync-dismiss", "dismiss;"},
                       {"organizer-intro-notice", "organizer-intro-notice-ok", "intro;"},
                       {"organizer-intro-notice", "organizer-intro-notice-close", "intro;"}};
        for (const auto& b : banners) {
            SCOPED_TRACE(b.button);
            QQuickItem* banner = view.item(b.banner);
            QQuickItem* button = view.item(b.button);
            ASSERT_TRUE(banner && button);
            QQuickItem* text = nullptr;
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
                EXPECT_GE(r.top(), t.bottom());
            } else {
                EXPECT_NEAR(r.center().y(), t.center().y(), 1);
                EXPECT_GE(r.left(), t.right());
            }
            view.window()->setProperty("calls", QString());
            view.click(button);
            EXPECT_EQ(view.window()->property("calls").toString(), b.call);
        }
        // In their order, 8 apart; a hidden one takes no space.
        QQuickItem* sync = view.item("list-sync-notice");
        QQuickItem* limited = view.item("list-limited-notice");
        QQuickItem* intro = view.item("organizer-intro-notice");
        EXPECT_LT(sync->y(), limited->y());
        EXPECT_LT(limited->y(), intro->y());
        view.window()->property("notices").value<QObject*>()->setProperty("limitedVisible", false);
        view.settle();
        EXPECT_EQ(intro->y(), limited->y());
        EXPECT_EQ(limited->height(), 0);
    }
}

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
    ASSERT_TRUE(
        spinUntil([&] { return store->getString("home_view") == std::optional<QString>("classic"); }));
    view.settle();
    EXPECT_TRUE(classicCheck->isVisible());
    EXPECT_FALSE(enhancedCheck->isVisible());
    EXPECT_TRUE(
        itemNamed(view.window()->contentItem(), "home-view-setting-classic")->property("selected").toBool());

    // The current row again: stored once more.
    runTask(store->remove("home_view"));
    view.click(itemNamed(view.window()->contentItem(), "home-view-setting-classic"));
    ASSERT_TRUE(
        spinUntil([&] { return store->getString("home_view") == std::optional<QString>("classic"); }));
}

TEST_F(HomeViewPickerTest, AbsentWhereNoChoiceIsAllowed)
{
    AppControllerServices s = services();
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
    EXPECT_FALSE(view.item("home-view-picker")->isVisible());
}
