// The player's controls bar over a real clip played by a player controller, on the test's own
// X server: element keys per host and width, the mute button, the menus and where focus goes.
#include <QSignalSpy>

#include "app/l10n/app_localizations_lookup.h"
#include "app/player/player_controller.h"
#include "app/player/player_preferences.h"
#include "tests/support/english_player_window.h"
#include "tests/support/item_tree.h"
#include "video_view_fixture.h"

using namespace std::chrono_literals;

// The fixture plays a clip with two audio tracks through a player controller and lays the controls
// bar over its picture. SetUp ends once the controller is playing and lists both tracks, so a test
// can read tracks and open menus at once. The bar's refocus signal gives focus to "view-focus",
// the item that the focus checks compare with.
class PlayerControlsViewTest : public VideoViewTest {
protected:
    void SetUp() override
    {
        VideoViewTest::SetUp();
        serve("/movie/user/pass/5.mkv", MediaClips::mkvWithTracks());
        PlayerControllerOptions options;
        // The controller gets a pointer, so the preferences must outlive it. They do: the member
        // is declared before the controller, and TearDown resets the controller explicitly.
        options.preferences = &preferences;
        controller = std::make_unique<PlayerController>([this](EngineKind) { return makeEngine(); }, options);
        window = englishPlayerWindow(
            "Window { id: root; width: 1280; height: 720; color: \"black\"\n"
            "    property QtObject player: null\n"
            "    MpvVideoView { anchors.fill: parent; engine: player ? player.engineObject : null }\n"
            "    FocusScope { objectName: \"view-focus\"; id: viewFocus; anchors.fill: parent; focus: true "
            "}\n"
            "    PlayerControls { objectName: \"controls\"; anchors.fill: parent; player: root.player\n"
            "        title: \"Película\"; canOpenInWindow: true\n"
            "        onRefocus: viewFocus.forceActiveFocus() }\n"
            "}\n",
            l10n, controller.get());
        ASSERT_NE(window->window(), nullptr);
        // Nothing waits for the task itself. The waits below watch the controller's state, while
        // the task is kept in the fixture.
        tasks.push_back(controller->play(Channel::create(movieFields())));
        ASSERT_TRUE(spinUntil([&] { return controller->phase() == PlayerPhase::playing; }, 15s));
        // The track list gets a wait of its own, because the playing phase alone is not taken as a
        // sign that both audio tracks are known.
        ASSERT_TRUE(spinUntil([&] { return controller->tracks().audio.size() == 2; }, 5s));
        controls = window->item(QStringLiteral("controls"));
        ASSERT_NE(controls, nullptr);
    }

    void TearDown() override
    {
        // The window goes first because its items hold a plain pointer to the controller. The base
        // fixture comes last.
        window.reset();
        controller.reset();
        VideoViewTest::TearDown();
    }

    // The URL names the path that SetUp serves the clip under, so the two must change together.
    ChannelFields movieFields() const
    {
        ChannelFields fields;
        fields.name = QStringLiteral("Película");
        fields.url = server.url(QStringLiteral("/movie/user/pass/5.mkv")).toString();
        return fields;
    }

    // Through the item tree: menu entries are made by repeaters and live in the popup layer.
    QQuickItem* entry(const QString& key) const { return itemNamed(window->window()->contentItem(), key); }

    // An item that was not created counts as not shown, just like an invisible one. A mistyped key
    // in a "hidden" list would therefore pass unnoticed.
    bool shows(const QString& key) const
    {
        QQuickItem* item = window->item(key);
        return item && item->isVisible();
    }

    PlayerPreferences preferences;
    std::unique_ptr<PlayerController> controller;
    std::unique_ptr<AppL10nContext> l10n;
    std::unique_ptr<QmlWindow> window;
    // Owned by the window, so it dangles once TearDown has reset that.
    QQuickItem* controls = nullptr;
    std::vector<QCoro::Task<void>> tasks;
};

// One bar goes through the cases in turn. The same preview flags at 1280 show "tracks-menu" and at
// 440 hide it, which singles out the width as the reason.
TEST_F(PlayerControlsViewTest, ElementKeysFollowTheHostAndTheWidth)
{
    struct Case {
        const char* name;
        double width;
        bool fullscreen, showTitle, canOpenInWindow, hasFavorite;
        QStringList shown, hidden;
    };
    const QList<Case> cases{
        {"preview, wide",
         1280,
         false,
         false,
         true,
         false,
         {"seek-slider", "volume-slider", "tracks-menu", "fit-menu", "player-open-in-window",
          "player-fullscreen-toggle", "player-skip-back"},
         {"player-top-bar", "player-pip", "live-time"}},
        {"preview, 440",
         440,
         false,
         false,
         true,
         false,
         {"seek-slider", "volume-slider", "player-fullscreen-toggle"},
         {"tracks-menu", "fit-menu"}},
        {"fullscreen route",
         1280,
         true,
         false,
         false,
         true,
         {"player-top-bar", "player-back", "player-favorite", "player-title", "tracks-menu", "fit-menu"},
         {"player-open-in-window"}},
        {"pop-out",
         900,
         false,
         true,
         false,
         false,
         {"player-top-bar", "player-title", "player-fullscreen-toggle"},
         {"player-back", "player-favorite", "player-open-in-window"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case sets all four flags and the width, so nothing carries over from the case
        // before. A new flag in the table needs its line here too.
        controls->setProperty("fullscreen", c.fullscreen);
        controls->setProperty("showTitle", c.showTitle);
        controls->setProperty("canOpenInWindow", c.canOpenInWindow);
        controls->setProperty("hasFavorite", c.hasFavorite);
        window->window()->setWidth(int(c.width));
        // The bar has to take in the new flags and width before its items are looked up.
        ASSERT_TRUE(window->settle());
        for (const QString& key : c.shown)
            EXPECT_TRUE(shows(key)) << key.toStdString();
        for (const QString& key : c.hidden)
            EXPECT_FALSE(shows(key)) << key.toStdString();
    }
    // The last case left the window 900 wide, and the pixel read at the end counts on 1280.
    window->window()->setWidth(1280);

    // Volume 0 without mute shows the off icon and offers to unmute.
    runTask(controller->setVolume(0));
    ASSERT_TRUE(window->settle());
    QQuickItem* mute = window->item(QStringLiteral("player-mute"));
    ASSERT_NE(mute, nullptr);
    EXPECT_EQ(mute->property("iconName").toString(), "volume-off");
    EXPECT_EQ(mute->property("label").toString(), l10n->l10n().playerUnmute());

    const QImage image = grab(*window, QStringLiteral("player-controls"));
    // Half of 1280 is 640, and 200 lies in the upper part of the 720 high window, away from the
    // bar. The window itself is black, so another colour must come from the picture.
    EXPECT_NE(image.pixelColor(640, 200), QColor(Qt::black)) << "the picture plays under the bar";
}

// Each round opens a menu by its "open" method and ends it differently: by a track, by a fit, or
// by Escape. Each must leave focus on "view-focus".
TEST_F(PlayerControlsViewTest, MenuChoicesReachTheControllerAndFocusReturns)
{
    QQuickItem* focus = window->item(QStringLiteral("view-focus"));
    ASSERT_NE(focus, nullptr);

    // Choosing the audio track that is already selected selects it again (and stores it).
    const QString selected = controller->tracks().selectedAudio.value_or(QString());
    // Without a selected track the key would be just "audio-", and the lookup below would fail for
    // a misleading reason.
    ASSERT_FALSE(selected.isEmpty());
    QMetaObject::invokeMethod(window->item(QStringLiteral("tracks-menu")), "open");
    ASSERT_TRUE(window->settle());
    QQuickItem* choice = entry(QStringLiteral("audio-") + selected);
    ASSERT_NE(choice, nullptr);
    window->click(choice);
    EXPECT_TRUE(spinUntil([&] { return preferences.audioLanguage() == "es"; }, 5s));
    ASSERT_TRUE(window->settle());
    EXPECT_EQ(window->focused(), focus);

    // The current fit still goes to the fit action.
    QSignalSpy chosen(controls, SIGNAL(fitChosen(QString)));
    // The spy is set up before the menu opens. It takes the signal by its text signature, because
    // the bar is known here as a plain QQuickItem.
    QMetaObject::invokeMethod(window->item(QStringLiteral("fit-menu")), "open");
    ASSERT_TRUE(window->settle());
    grab(*window, QStringLiteral("player-fit-menu"));
    QQuickItem* original = entry(QStringLiteral("fit-original"));
    ASSERT_NE(original, nullptr);
    window->click(original);
    // This has to be an ASSERT: the next line reads the first emission, which does not exist when
    // the count is 0.
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), "original");
    ASSERT_TRUE(window->settle());
    EXPECT_EQ(window->focused(), focus);

    // A dismissal hands focus back too.
    QMetaObject::invokeMethod(window->item(QStringLiteral("tracks-menu")), "open");
    ASSERT_TRUE(window->settle());
    grab(*window, QStringLiteral("player-tracks-menu"));
    window->press(Qt::Key_Escape);
    ASSERT_TRUE(window->settle());
    EXPECT_EQ(window->focused(), focus);
}
