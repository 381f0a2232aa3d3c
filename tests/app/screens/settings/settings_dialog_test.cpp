// The settings dialog and its playlists, playback and language sections, offscreen over a real
// application controller with lists on a loopback server.
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/l10n/app_l10n_context.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/player/player_preferences.h"
#include "app/screens/settings/pip_system_info.h"
#include "tests/support/app_controller_fixture.h"
#include "tests/support/item_tree.h"
#include "tests/support/qml_window.h"

namespace {

// A platform with picture-in-picture whose permission the test sets.
class SettingsPipPlatform final : public PipPlatform {
public:
    // Read anew at each diagnostics call, so a test can change it while the dialog is open and
    // have the next reading see it.
    QVariant permission = false;
    int settingsOpened = 0;

    void update(const PipState&) override {}
    QCoro::Task<bool> enter() override { co_return false; }
    void exit() override {}
    void closeParked() override {}
    QCoro::Task<void> openSystemSettings() override
    {
        // Counted so that a test can tell that the button reached the platform; no system window
        // is opened.
        ++settingsOpened;
        co_return;
    }
    QCoro::Task<QVariantMap> diagnostics() override
    {
        co_return QVariantMap{{QStringLiteral("permission"), permission}};
    }
};

} // namespace

// Adds a window and preferences to the application controller's fixture. A test makes the
// controller first, then calls show, then openSettings; the helpers below look things up by object
// name in that window.
class SettingsDialogTest : public AppControllerTest {
protected:
    std::unique_ptr<PlayerPreferences> preferences;
    std::unique_ptr<QmlWindow> view;
    // Belongs to the QML engine inside the view, so it is valid only as long as that view; show
    // makes a new one each time.
    AppL10nContext* l10n = nullptr;

    void TearDown() override
    {
        // The window goes first, because its QML holds plain pointers to the controller and the
        // preferences.
        view.reset();
        AppControllerTest::TearDown();
    }

    // The window with the dialogs' host; the application controller must exist.
    void show(int width = 1280, int height = 800)
    {
        // This deletes any earlier preferences, so an earlier view must already be gone when show
        // is called a second time, as the autoplay test takes care of. The new object reads from
        // the same store.
        preferences = std::make_unique<PlayerPreferences>(store);
        AppController* app = controller.get();
        PlayerPreferences* prefs = preferences.get();
        view = std::make_unique<QmlWindow>(
            "AppWindow { width: " + QByteArray::number(width) + "; height: " + QByteArray::number(height) +
                "\nSettingsDialogHost { objectName: \"host\"; anchors.fill: parent\n"
                "controller: appController; preferences: playerPreferences } }",
            [&, app, prefs](QQmlEngine& engine) {
                // The engine is the parent and so the owner. The two context properties give the
                // QML text above the names it binds its controller and preferences to.
                l10n = new AppL10nContext(engine, &engine);
                engine.rootContext()->setContextProperty(QStringLiteral("appController"), app);
                engine.rootContext()->setContextProperty(QStringLiteral("playerPreferences"), prefs);
            });
        ASSERT_NE(view->window(), nullptr);
        // The language follows the preferences, as the root view makes it.
        QObject::connect(prefs, &PlayerPreferences::changed, l10n,
                         [this, prefs] { l10n->setFixedLocale(prefs->appLocale()); });
    }
    void openSettings(const QString& section = {})
    {
        QMetaObject::invokeMethod(view->find<QObject>("host"), "showSettingsDialog", Q_ARG(QString, section));
        // A popup counts as opened only when its opening transition has ended, so clicks made
        // after this do not meet a moving dialog.
        ASSERT_TRUE(spinUntil([&] { return dialog() && dialog()->property("opened").toBool(); }));
        view->settle();
    }
    // Null when there is no dialog in the window; the tests wait for that to know that it has
    // closed.
    QObject* dialog() const { return find<QObject>("settings-dialog"); }
    template <typename T = QQuickItem> T* find(const QString& name) const
    {
        // Ownership is searched first, which also reaches objects that are not items, such as
        // popups. The visual tree comes second, for items whose owner is not under the window. A
        // name found in neither gives null.
        if (T* found = view->window()->findChild<T*>(name)) return found;
        return qobject_cast<T*>(itemNamed(view->window()->contentItem(), name));
    }
    bool popupOpen(const QString& name) const
    {
        QObject* popup = find<QObject>(name);
        return popup && popup->property("opened").toBool();
    }
    bool shown(const QString& name) const
    {
        // isVisible counts the parents too, so an item inside a hidden section is not shown.
        QQuickItem* item = find(name);
        return item && item->isVisible();
    }
    void click(const QString& name)
    {
        QQuickItem* item = find(name);
        // A failure here ends this helper but not the test, so the name is printed to tell which
        // click was missed.
        ASSERT_TRUE(item && item->isVisible()) << name.toStdString();
        view->click(item);
        view->settle();
    }
    QString text(const QString& name) const
    {
        QQuickItem* item = find(name);
        // A marker rather than an empty string, so that a missing item is not taken for one
        // without text.
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }
    QString section() const
    {
        return dialog()->property("settingsState").value<QObject*>()->property("section").toString();
    }
    // Two link lists on the server, the second selected and loaded.
    void twoSources()
    {
        server.route("/a.m3u", HttpResponse::text(channelList(3)));
        server.route("/b.m3u", HttpResponse::text(channelList(4)));
        // The ids become part of the object names, as in playlist-card- followed by the id, which
        // is how the tests reach one playlist's buttons.
        storeSources({link(QStringLiteral("AAAAAAAAAAAAAAAA"), QStringLiteral("/a.m3u")),
                      link(QStringLiteral("BBBBBBBBBBBBBBBB"), QStringLiteral("/b.m3u"))},
                     QStringLiteral("BBBBBBBBBBBBBBBB"));
        make();
        runTask(controller->init());
        ASSERT_TRUE(settled(PlaylistPhase::loaded));
    }
};

TEST_F(SettingsDialogTest, OpensAtTheGivenSectionAndTheWidthSwapsNavigationAndSegments)
{
    make();
    runTask(controller->init());
    show(1280);
    openSettings();
    EXPECT_EQ(section(), "playlists");
    EXPECT_TRUE(shown("settings-playlists"));
    click("settings-close");
    // Waiting for the dialog to be gone, not just closing, makes the next openSettings build a new
    // one at its own section.
    ASSERT_TRUE(spinUntil([&] { return dialog() == nullptr; }));

    openSettings("playback");
    EXPECT_TRUE(shown("settings-playback"));
    EXPECT_TRUE(shown("settings-subtitle"));
    QQuickItem* body = find("settings-body");
    ASSERT_TRUE(body);
    // The window's width gives the body's, one for one below the dialog's 980.
    const qreal windowFor720 = 900 + (720 - [&] {
                                   // Measures the body at a window width of 900 and adds what is
                                   // missing to 720. With a body of 700, for example, the window
                                   // would need 920.
                                   view->window()->setWidth(900);
                                   view->settle();
                                   return body->width();
                               }());
    // Goes under the limit and back, so the swap is checked in both directions and the chosen
    // section must survive each.
    for (const int bodyWidth : {720, 719, 720}) {
        SCOPED_TRACE(bodyWidth);
        view->window()->setWidth(int(windowFor720) - (720 - bodyWidth));
        view->settle();
        // Confirms that window and body really change one for one; without it a failure below
        // could come from a wrong width.
        ASSERT_EQ(body->width(), bodyWidth);
        const bool side = bodyWidth >= 720;
        EXPECT_EQ(shown("settings-navigation"), side);
        EXPECT_EQ(shown("settings-segments"), !side);
        const QString selected = side ? "settings-nav-playback" : "settings-segment-playback";
        EXPECT_TRUE(find(selected)->property("selected").toBool());
        EXPECT_EQ(section(), "playback");
        EXPECT_TRUE(shown("settings-playback"));
    }
    // A segment chooses its section.
    view->window()->setWidth(int(windowFor720) - 1);
    // One pixel under the limit, so that the segments are on screen to be clicked.
    view->settle();
    click("settings-segment-language");
    EXPECT_EQ(section(), "language");
    EXPECT_TRUE(shown("settings-language"));
}

TEST_F(SettingsDialogTest, WithoutSourcesOnlyTheAddButton)
{
    make();
    runTask(controller->init());
    show();
    openSettings();
    EXPECT_TRUE(shown("settings-add-playlist"));
    EXPECT_TRUE(itemsNamed(view->window()->contentItem(), "settings-playlists").size() == 1);
    QQuickItem* playlists = find("settings-playlists");
    int cards = 0;
    // A card's name ends in its source's id, so the cards are counted by the common start of their
    // names.
    for (QQuickItem* child : playlists->childItems())
        if (child->objectName().startsWith("playlist-card-")) ++cards;
    EXPECT_EQ(cards, 0);
}

TEST_F(SettingsDialogTest, CancelChangesNothingDeletingMovesTheMarkAndTheLastClosesTheDialog)
{
    twoSources();
    show();
    openSettings();
    EXPECT_EQ(text("playlist-subtitle-AAAAAAAAAAAAAAAA"), "M3U link");
    EXPECT_EQ(text("playlist-subtitle-BBBBBBBBBBBBBBBB"), "M3U link · In use");

    click("remove-playlist-BBBBBBBBBBBBBBBB");
    ASSERT_TRUE(spinUntil([&] { return popupOpen("playlist-remove-dialog"); }));
    click("playlist-remove-cancel");
    // The search must find nothing at all: the question is removed from the window, not just
    // hidden.
    ASSERT_TRUE(spinUntil([&] { return !find<QObject>("playlist-remove-dialog"); }));
    EXPECT_EQ(controller->sources().size(), 2);
    EXPECT_EQ(controller->selected()->id(), "BBBBBBBBBBBBBBBB");

    // The selected one: the mark goes to the first left.
    click("remove-playlist-BBBBBBBBBBBBBBBB");
    ASSERT_TRUE(spinUntil([&] { return shown("playlist-remove-confirm"); }));
    click("playlist-remove-confirm");
    // The controller's list and the card on screen are waited for separately, since the view may
    // follow the controller a little later.
    ASSERT_TRUE(spinUntil([&] { return controller->sources().size() == 1; }));
    ASSERT_TRUE(spinUntil([&] { return !find("playlist-card-BBBBBBBBBBBBBBBB"); }));
    EXPECT_EQ(text("playlist-subtitle-AAAAAAAAAAAAAAAA"), "M3U link · In use");
    EXPECT_TRUE(dialog()->property("opened").toBool());

    // The last one: the dialog closes.
    click("remove-playlist-AAAAAAAAAAAAAAAA");
    ASSERT_TRUE(spinUntil([&] { return shown("playlist-remove-confirm"); }));
    click("playlist-remove-confirm");
    ASSERT_TRUE(spinUntil([&] { return dialog() == nullptr; }));
    EXPECT_TRUE(controller->sources().isEmpty());
}

TEST_F(SettingsDialogTest, ASavedEditClosesTheFormAndALoadUpdatesTheOpenSection)
{
    twoSources();
    show();
    openSettings();
    // Edits the playlist that is not in use, so saving a new name needs no change of the selected
    // one.
    click("edit-playlist-AAAAAAAAAAAAAAAA");
    ASSERT_TRUE(spinUntil([&] { return shown("edit-source-AAAAAAAAAAAAAAAA"); }));
    EXPECT_EQ(text("add-source-dialog-title"), "Edit playlist");
    QObject* name = find<QObject>("source-name");
    ASSERT_TRUE(name);
    // The form of the source: its fields filled.
    EXPECT_EQ(name->property("text").toString(), "Lista AAAAAAAAAAAAAAAA");
    // The text is set directly; typing is not what is tested here, only that the saved name
    // reaches the card.
    name->setProperty("text", QStringLiteral("Salón"));
    click("add-source-submit");
    ASSERT_TRUE(spinUntil([&] { return !find<QObject>("add-source-dialog"); }, std::chrono::seconds(20)));
    EXPECT_EQ(text("playlist-title-AAAAAAAAAAAAAAAA"), "Salón");
    EXPECT_TRUE(dialog()->property("opened").toBool());

    // A playlist added elsewhere while the dialog is open shows at once.
    server.route("/c.m3u", HttpResponse::text(channelList(2)));
    // Adding a playlist also selects it, so the In use mark passes from the second one to the new
    // one, without the dialog being opened again.
    runTask(controller->addSource(link(QStringLiteral("CCCCCCCCCCCCCCCC"), QStringLiteral("/c.m3u"))));
    view->settle();
    EXPECT_EQ(text("playlist-subtitle-CCCCCCCCCCCCCCCC"), "M3U link · In use");
    EXPECT_EQ(text("playlist-subtitle-BBBBBBBBBBBBBBBB"), "M3U link");
}

TEST_F(SettingsDialogTest, TheAddButtonOpensAnEmptyForm)
{
    make();
    runTask(controller->init());
    show();
    openSettings();
    click("settings-add-playlist");
    ASSERT_TRUE(spinUntil([&] { return shown("add-source-form"); }));
    EXPECT_EQ(text("add-source-dialog-title"), "Add playlist");
    EXPECT_TRUE(find<QObject>("source-name")->property("text").toString().isEmpty());
}

TEST_F(SettingsDialogTest, PlaybackAutoplayAndTheHomeViewPicker)
{
    // Both rounds share one store. The first finds no autoplay value; the second finds the maybe
    // left at the end of the first, and the switch must be on each time.
    for (const bool choiceAllowed : {true, false}) {
        SCOPED_TRACE(choiceAllowed);
        AppControllerServices s = services();
        s.homeViewChoiceAllowed = choiceAllowed;
        make(s);
        show();
        openSettings("playback");
        EXPECT_EQ(shown("home-view-picker"), choiceAllowed);
        QQuickItem* autoplay = find("autoplay-switch");
        ASSERT_TRUE(autoplay);
        EXPECT_TRUE(text("autoplay-switch-subtitle").contains("30 seconds"));
        // Unset, or anything but "off": on.
        EXPECT_TRUE(autoplay->property("checked").toBool());
        click("autoplay-switch");
        // The write ends later than the click, so the stored value is waited for before the switch
        // is read.
        ASSERT_TRUE(spinUntil(
            [&] { return store->getString("player_autoplay_next") == std::optional<QString>("off"); }));
        view->settle();
        EXPECT_FALSE(autoplay->property("checked").toBool());
        runTask(store->setString("player_autoplay_next", "maybe"));
        // The window must go before the next round replaces the controller and the preferences
        // that its QML points to.
        view.reset();
        // This system has no picture-in-picture: no switch.
        EXPECT_FALSE(PipCoordinator::instance()->supported());
    }
    // A third window, over the maybe stored by the second round, to check the same reading once
    // more.
    show();
    openSettings("playback");
    EXPECT_TRUE(find("autoplay-switch")->property("checked").toBool());
    EXPECT_FALSE(shown("pip-block"));
    EXPECT_FALSE(find("pip-switch"));
}

TEST_F(SettingsDialogTest, ADeniedPermissionShowsTheHintUntilTheUserReturnsWithIt)
{
    auto owned = std::make_unique<SettingsPipPlatform>();
    // Kept before the platform moves into the coordinator, which then owns it; the pointer is good
    // as long as the coordinator lives.
    SettingsPipPlatform* platform = owned.get();
    PipCoordinator coordinator(std::move(owned));
    coordinator.setSupported(true);
    make();
    show();
    openSettings("playback");
    // Gives the open section a coordinator of its own in place of the application's, which does
    // not support picture-in-picture here.
    find("settings-playback")->setProperty("pip", QVariant::fromValue(&coordinator));
    view->settle();
    // The permission comes from an asynchronous call, so the hint can appear later than the
    // switch; both are waited for.
    ASSERT_TRUE(spinUntil([&] { return shown("pip-switch") && shown("pip-permission-off"); }));
    EXPECT_TRUE(shown("pip-open-settings"));
    click("pip-open-settings");
    EXPECT_TRUE(spinUntil([&] { return platform->settingsOpened == 1; }));
    click("pip-switch");
    ASSERT_TRUE(spinUntil([&] { return store->getString("player_pip") == std::optional<QString>("off"); }));

    // Granted in the system's settings, then back in the foreground: read again.
    platform->permission = true;
    // The signal is sent by hand, as nothing here really takes the application to the background
    // and back. The platform already answers with the granted permission by now.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(spinUntil([&] { return !shown("pip-permission-off"); }));
    EXPECT_FALSE(shown("pip-open-settings"));
    // The switch was turned off above, yet it stays on screen: the choice and the system's support
    // are separate things.
    EXPECT_TRUE(shown("pip-switch"));
    // Its support gone: the block goes.
    coordinator.setSupported(false);
    view->settle();
    EXPECT_FALSE(shown("pip-block"));
}

TEST_F(SettingsDialogTest, ALanguageIsStoredAndTheOpenDialogTurnsToIt)
{
    make();
    show();
    openSettings("language");
    EXPECT_EQ(text("settings-title"), "Settings");
    click("language-it");
    ASSERT_TRUE(spinUntil([&] { return store->getString("app_language") == std::optional<QString>("it"); }));
    const AppLocalizations& italian = lookupAppLocalizations(AppLocale::fromTag(u"it"));
    // The new language travels from the click to the preferences, then through the connection made
    // in show to the texts of the open window. The expected title is looked up, not written out,
    // so a changed translation does not break the test.
    EXPECT_TRUE(spinUntil([&] { return text("settings-title") == italian.settingsTitle(); }));
    EXPECT_TRUE(dialog()->property("opened").toBool());
    // The texts change in place: the dialog is not rebuilt, so its section and the selected entry
    // stay as they were.
    EXPECT_EQ(section(), "language");
    EXPECT_EQ(find("settings-nav-language")->property("selected").toBool(), true);
}

TEST_F(SettingsDialogTest, TelevisionFitsTheSectionAndDropsTheSubtitle)
{
    // Declared before the window is made and held to the end of the test, so that the dialog is
    // built and measured in television mode.
    TelevisionMode television;
    make();
    runTask(controller->init());
    show(1280, 720);
    openSettings("language");
    EXPECT_FALSE(shown("settings-subtitle"));
    QQuickItem* content = find("settings-content");
    QQuickItem* page = find("settings-page");
    ASSERT_TRUE(content && page);
    // Scaled down to the content's height, never up, and never scrolled.
    const QRectF shownRect = page->mapRectToItem(content, QRectF(0, 0, page->width(), page->height()));
    // The mapped rectangle includes the scaling, so this is the height as drawn. Half a pixel is
    // allowed for rounding.
    EXPECT_LE(shownRect.height(), content->height() + 0.5);
    // The scale may sit on the page or on its parent, so the product of the two is what must not
    // exceed 1.
    EXPECT_LE(page->scale() * page->parentItem()->scale(), 1.0);
}
