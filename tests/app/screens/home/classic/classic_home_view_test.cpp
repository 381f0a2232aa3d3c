// The classic view over the home state and a real application controller, offscreen: the
// arrangement and the top bar at the breakpoints, lite mode, the locked category, and the
// placeholders for a failed or running load.
#include <QQmlContext>
#include <QQuickItem>

#include "app/app/throttled_progress.h"
#include "app/l10n/app_l10n_context.h"
#include "tests/app/screens/home/home_fixture.h"
#include "tests/support/item_tree.h"
#include "tests/support/qml_window.h"

namespace {

// Two live groups and an adult one.
QByteArray classicViewPlaylist()
{
    // An entry is an #EXTINF line followed by its URL, so add("News", "News One", "live/u/p/2.ts")
    // writes the group and name first and then the address ending in that path. The film's path
    // begins with movie/ where the others begin with live/.
    QByteArray text = "#EXTM3U\n";
    const auto add = [&](const char* group, const char* name, const char* path) {
        text += QByteArray("#EXTINF:-1 group-title=\"") + group + "\"," + name + "\nhttp://panel.test/" +
                path + "\n";
    };
    add("Sports", "Sport One", "live/u/p/1.ts");
    add("News", "News One", "live/u/p/2.ts");
    add("Adults", "Night One", "live/u/p/3.ts");
    add("Cinema", "Film", "movie/u/p/11.mkv");
    return text;
}

// Adds the classic layout and a window to the home controller fixture. A test sets lite and the
// parental fields, calls startLoaded with a playlist, and then show, which needs the home state to
// exist; resize afterwards moves the same window across breakpoints.
class ClassicHomeViewTest : public HomeControllerTest {
protected:
    bool lite = false;
    std::unique_ptr<QmlWindow> view;

    // lite is copied when the services are asked for, so a test has to set it before the home
    // state is built.
    HomeServices homeServices() override
    {
        HomeServices s = HomeControllerTest::homeServices();
        s.lite = lite;
        return s;
    }

    void SetUp() override
    {
        HomeControllerTest::SetUp();
        // The store comes from the base SetUp, and the choice must be saved before the home state
        // reads it, or the tests could run against another layout.
        runTask(store->setString(QStringLiteral("home_view"), QStringLiteral("classic")));
    }
    void TearDown() override
    {
        // The window's QML points at the home state and the controller without owning them, so the
        // window goes first, then the home state, then what the base fixture holds.
        view.reset();
        home.reset();
        HomeControllerTest::TearDown();
    }

    void show(int width, int height = 760)
    {
        // These are plain pointers taken at the time of the call. The fixture owns all three
        // objects, and the QML text reaches them by the context names set below.
        HomeController* state = home.get();
        AppController* app = controller.get();
        ParentalController* lock = &parental;
        view = std::make_unique<QmlWindow>(
            QByteArray("AppWindow {\n"
                       "    width: ") +
                QByteArray::number(width) + "; height: " + QByteArray::number(height) +
                "\n"
                "    ClassicHomeView {\n"
                "        anchors.fill: parent\n"
                "        home: homeState; controller: appController; parental: lockState\n"
                "        notices: homeState.notices\n"
                "    }\n"
                "}\n",
            [state, app, lock](QQmlEngine& engine) {
                new AppL10nContext(engine, &engine);
                engine.rootContext()->setContextProperty(QStringLiteral("homeState"), state);
                engine.rootContext()->setContextProperty(QStringLiteral("appController"), app);
                engine.rootContext()->setContextProperty(QStringLiteral("lockState"), lock);
            });
        ASSERT_NE(view->window(), nullptr);
        view->settle();
    }
    // Keeps the window, its items and its height, so the live layout has to adapt; show would
    // build a new tree instead.
    void resize(int width)
    {
        view->window()->resize(width, view->window()->height());
        turn();
        view->settle();
    }

    QQuickItem* item(const QString& name) const
    {
        return visibleItemNamed(view->window()->contentItem(), name);
    }
    // An item squeezed to zero width can still report itself visible, so the width is checked too.
    // A missing item also gives false.
    bool shown(const QString& name) const
    {
        QQuickItem* found = item(name);
        return found && found->isVisible() && found->width() > 0;
    }
};

} // namespace

TEST_F(ClassicHomeViewTest, TheBodyAndTopBarFollowTheBreakpoints)
{
    startLoaded(classicViewPlaylist());
    // Confirms that the stored "classic" choice took effect before any item is looked for.
    ASSERT_FALSE(home->gallery());
    show(1280);
    struct Case {
        int width;
        bool drawer;
        bool pickerName;
        bool oneRow;
    };
    // Three breakpoints, each tried one pixel below and exactly on it: at 900 the sidebar replaces
    // the drawer button, at 1100 the source name appears, and at 1200 the top bar becomes one row.
    // The player and the channel panel stay at all six widths.
    for (const Case& c :
         {Case{899, true, false, false}, Case{900, false, false, false}, Case{1099, false, false, false},
          Case{1100, false, true, false}, Case{1199, false, true, false}, Case{1200, false, true, true}}) {
        SCOPED_TRACE(c.width);
        resize(c.width);
        EXPECT_EQ(shown(QStringLiteral("categories-menu")), c.drawer);
        EXPECT_EQ(shown(QStringLiteral("sidebar-list")), !c.drawer);
        EXPECT_EQ(shown(QStringLiteral("source-picker-name")), c.pickerName);
        EXPECT_EQ(item(QStringLiteral("top-bar"))->property("oneRow").toBool(), c.oneRow);
        EXPECT_TRUE(shown(QStringLiteral("player-area")));
        EXPECT_TRUE(shown(QStringLiteral("home-channel-panel")));
    }
    // The drawer holds the sidebar once opened; choosing there closes it and opens the view.
    resize(800);
    // Emits the signal by name, so the result does not depend on where the button lies or on a
    // pointer hit.
    QMetaObject::invokeMethod(item(QStringLiteral("categories-menu")), "clicked");
    ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("sidebar-entry-2")); }));
    QMetaObject::invokeMethod(item(QStringLiteral("sidebar-entry-2")), "clicked");
    EXPECT_TRUE(spinUntil([&] { return home->viewIndex() == 2; }));
    // Without a download controller or a PIN: no downloads button and no lock.
    EXPECT_FALSE(shown(QStringLiteral("downloads-button")));
    EXPECT_FALSE(shown(QStringLiteral("parental-lock")));
    // Setting the field alone tells no binding about it; the changed signal is what makes the view
    // read it again.
    parental.pin = true;
    emit parental.changed();
    EXPECT_TRUE(spinUntil([&] { return shown(QStringLiteral("parental-lock")); }));
}

TEST_F(ClassicHomeViewTest, LiteShowsNoPreview)
{
    lite = true;
    startLoaded(classicViewPlaylist());
    // 1000 is wide enough for the sidebar and 800 is not. The full view shows the player on both
    // sides of that breakpoint, so its absence here comes from lite mode and not from the width.
    show(1000);
    EXPECT_TRUE(shown(QStringLiteral("sidebar-list")));
    EXPECT_TRUE(shown(QStringLiteral("home-channel-panel")));
    EXPECT_FALSE(shown(QStringLiteral("player-area")));
    resize(800);
    EXPECT_FALSE(shown(QStringLiteral("sidebar-list")));
    EXPECT_TRUE(shown(QStringLiteral("categories-menu")));
    EXPECT_TRUE(shown(QStringLiteral("home-channel-panel")));
    EXPECT_FALSE(shown(QStringLiteral("player-area")));
}

TEST_F(ClassicHomeViewTest, ALockedCategoryOpensOnlyWithThePin)
{
    // Set before loading, so the adult category is already locked when the home state is built.
    parental.pin = true;
    parental.isLocked = true;
    startLoaded(classicViewPlaylist());
    show(1280);
    // Looked up by id because the position depends on the entries before it. A missing id gives
    // -1, which the next check refuses along with 0.
    const int adults = int(home->viewIds().indexOf(QStringLiteral("group|Adults")));
    ASSERT_GT(adults, 0);
    // Starts from a known view, so a refused PIN can be told from a change of view.
    home->chooseView(1);
    turn();

    dialogs.pinAnswer = false;
    runTask(home->chooseCategory(adults));
    turn();
    EXPECT_EQ(home->viewIndex(), 1);
    // A refusal asks once and does not prompt again, and the message names the category.
    ASSERT_EQ(dialogs.pinMessages.size(), 1);
    EXPECT_EQ(dialogs.pinMessages.first(), texts->parentalPinForCategory(QStringLiteral("Adults")));

    // The same call with an accepted PIN now moves to the category, so the dialog's answer is what
    // decides.
    dialogs.pinAnswer = true;
    runTask(home->chooseCategory(adults));
    turn();
    EXPECT_EQ(home->viewIndex(), adults);
    // Still locked (the fake PIN dialog does not unlock): the list is the locked placeholder.
    view->settle();
    EXPECT_TRUE(spinUntil([&] { return shown(QStringLiteral("locked-library")); }));
    EXPECT_TRUE(shown(QStringLiteral("locked-unlock")));
}

// The placeholders over a real application controller whose list fails to load (a closed port,
// told as offline while the probe says so) and a progress object fed by hand.
class ClassicPlaceholdersTest : public AppControllerTest {
protected:
    bool offline = true;

    ClassicPlaceholdersTest()
    {
        // The probe is set in the constructor, before the test builds the controller. It reads
        // offline each time it runs, so a test can flip the field later and have the next load
        // judged anew, without another controller: offline true makes the probe answer false.
        loaderOptions.onlineProbe = [this]() -> QCoro::Task<bool> { co_return !offline; };
    }
};

TEST_F(ClassicPlaceholdersTest, LoadErrorButtonsAndLoadingBlock)
{
    storeSources({std::make_shared<M3uUrlSource>(QStringLiteral("a"), QStringLiteral("Lista a"),
                                                 QStringLiteral("http://127.0.0.1:9/a.m3u"))},
                 QStringLiteral("a"));
    make();
    runTask(controller->init());
    ASSERT_TRUE(settled(PlaylistPhase::error));
    ASSERT_EQ(controller->loadErrorFailure(), "offline");
    ThrottledProgress progress;
    int loads = 0;
    // Connected after the first load has failed, so loads counts later ones alone. With progress
    // as the context object the connection ends with this test's locals, while the controller
    // lives on in the fixture.
    QObject::connect(controller.get(), &AppController::phaseChanged, &progress, [&] {
        if (controller->phase() == PlaylistPhase::loading) ++loads;
    });
    // Declared after progress, so the window is destroyed before the object it is bound to. The
    // cancels property on the root counts the requests that reach the outside of the loading item.
    QmlWindow view(R"(
        AppWindow {
            width: 900; height: 700
            property int cancels: 0
            Column {
                anchors.fill: parent
                LoadError { objectName: "error-under-test"; width: parent.width; height: 300; controller: app }
                ListLoading {
                    objectName: "loading-under-test"
                    width: parent.width; height: 400
                    progress: testProgress
                    onCancelRequested: cancels++
                }
            }
        })",
                   [&](QQmlEngine& engine) {
                       new AppL10nContext(engine, &engine);
                       engine.rootContext()->setContextProperty(QStringLiteral("testProgress"), &progress);
                       engine.rootContext()->setContextProperty(QStringLiteral("app"), controller.get());
                   });
    ASSERT_NE(view.window(), nullptr);
    view.settle();
    QObject* root = view.window();
    auto* icon = view.item(QStringLiteral("load-error-icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->property("name").toString(), "wifi-off");
    EXPECT_TRUE(view.item(QStringLiteral("load-error-retry"))->isVisible());
    EXPECT_FALSE(view.item(QStringLiteral("load-error-edit"))->isVisible());

    // Retry loads again; online, the same failure is no longer the device's.
    offline = false;
    QMetaObject::invokeMethod(view.item(QStringLiteral("load-error-retry")), "clicked");
    // The phase is already error at the click, so waiting for the phase alone would end at once;
    // the count proves that a new load started and then failed.
    ASSERT_TRUE(spinUntil([&] { return loads == 1 && controller->phase() == PlaylistPhase::error; }));
    ASSERT_NE(controller->loadErrorFailure(), "offline");
    view.settle();
    // The same icon item as before, so the visible error follows the new failure without being
    // rebuilt by the test.
    EXPECT_EQ(icon->property("name").toString(), "cloud-off");
    EXPECT_TRUE(view.item(QStringLiteral("load-error-edit"))->isVisible());
    // With its only source gone there is no selected id, so the edit button has nothing to act on
    // and must disappear.
    runTask(controller->removeSource(QStringLiteral("a")));
    ASSERT_EQ(controller->selectedSourceId(), "");
    view.settle();
    EXPECT_FALSE(view.item(QStringLiteral("load-error-edit"))->isVisible());

    // Before the first progress value a spinner; then the block, at most 420 wide.
    EXPECT_TRUE(view.item(QStringLiteral("list-loading-spinner"))->isVisible());
    // The numbers agree with each other: 400000 of 1000000 is the fraction 0.4.
    progress.setValue(PlaylistLoadProgress{PlaylistLoadStage::slow, 1200, 400000, 1000000, 0.4});
    view.settle();
    EXPECT_FALSE(view.item(QStringLiteral("list-loading-spinner"))->isVisible());
    QQuickItem* block = view.item(QStringLiteral("list-loading-block"));
    ASSERT_NE(block, nullptr);
    // The loading item is as wide as the 900 window, so the block is held by its own limit and not
    // by lack of room.
    EXPECT_LE(block->width(), 420);
    QQuickItem* cancel = nullptr;
    // Walks the visual children, which can differ from the QObject children that findChild
    // follows. It is a std::function because the lambda calls itself.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
        for (QQuickItem* child : at->childItems()) {
            if (child->objectName() == QStringLiteral("list-progress-cancel")) cancel = child;
            walk(child);
        }
    };
    walk(block);
    ASSERT_NE(cancel, nullptr);
    QMetaObject::invokeMethod(cancel, "clicked");
    EXPECT_EQ(root->property("cancels").toInt(), 1);
}

TEST_F(ClassicHomeViewTest, TheSelectedEntryPlaysInThePreviewAndADetachedOneOffersNoWindow)
{
    startLoaded(classicViewPlaylist());
    show(1280);
    // The pointer is kept and asked again after the entry is detached, so both states are read
    // from one player item.
    QQuickItem* player = item(QStringLiteral("preview-player"));
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(shown(QStringLiteral("info-pick-channel")));

    const ChannelPtr entry = selectAndPlay(QStringLiteral("News One"));
    turn();
    view->settle();
    EXPECT_EQ(item(QStringLiteral("info-name"))->property("text").toString(), QStringLiteral("News One"));
    // The action is a script value: callable while the player may offer a window, and not callable
    // once the entry is already in one.
    EXPECT_TRUE(player->property("openInWindowAction").value<QJSValue>().isCallable());
    EXPECT_FALSE(shown(QStringLiteral("detached-badge")));
    // The pane's star is the favourite control of the entry: it toggles the library's favourite.
    QQuickItem* star = item(QStringLiteral("info-favorite"));
    ASSERT_NE(star, nullptr);
    EXPECT_FALSE(star->property("favorite").toBool());
    QMetaObject::invokeMethod(star, "clicked");
    // Waits for the property, since the star need not change within the click itself.
    EXPECT_TRUE(spinUntil([&] { return star->property("favorite").toBool(); }));

    // Reports the URL of the selected entry as open in a window, so the pane must change for the
    // entry it already shows, with no new selection.
    launcher.set({entry->url()});
    turn();
    view->settle();
    EXPECT_TRUE(shown(QStringLiteral("detached-badge")));
    EXPECT_FALSE(player->property("openInWindowAction").value<QJSValue>().isCallable());
    EXPECT_TRUE(player->property("detached").toBool());
}
