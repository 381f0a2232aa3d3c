// The up-next overlay over a real clip played to its end by a player controller, on the test's
// own X server: the next card with its countdown ring, then the suggestions, grabbed.
#include "app/player/player_controller.h"
#include "app/player/player_preferences.h"
#include "app/widgets/player/up_next_ui.h"
#include "tests/support/english_player_window.h"
#include "tests/support/item_tree.h"
#include "video_view_fixture.h"

using namespace std::chrono_literals;

namespace {

ChannelPtr upNextViewEntry(const QString& name, const QString& url)
{
    ChannelFields fields;
    fields.name = name;
    fields.url = url;
    return Channel::create(fields);
}

} // namespace

// Serves an HLS clip, plays it through a `PlayerController`, and shows player and overlay in one
// QML window. Tests choose what the overlay offers by setting the window's `upNext` property, then
// look items up by name.
class UpNextViewTest : public VideoViewTest {
protected:
    void SetUp() override
    {
        VideoViewTest::SetUp();
        // 12 s: a clip shorter than 10 s never counts as having ended near its end.
        const QDir hls(MediaClips::hlsFolder());
        // The segments sit beside the playlist under the names they have on disk, so relative
        // names in the playlist resolve to them.
        serve("/movie/user/pass/7.m3u8", hls.filePath(QStringLiteral("index.m3u8")));
        for (int i = 0; i < MediaClips::hlsSegmentCount(); ++i)
            serve(QStringLiteral("/movie/user/pass/seg%1.ts").arg(i).toUtf8(),
                  hls.filePath(QStringLiteral("seg%1.ts").arg(i)));
        PlayerControllerOptions options;
        // The controller and the window both refer to this one object by pointer. It is declared
        // before them, so it is destroyed after them.
        options.preferences = &preferences;
        controller = std::make_unique<PlayerController>([this](EngineKind) { return makeEngine(); }, options);
        // The Loader builds the overlay only once there is a player, an `upNext` value and
        // `overlayShown` agrees. As `upNext` starts as null, nothing reads
        // `root.preferences.autoplayNext` before the preferences are set below.
        window = englishPlayerWindow(
            "Window { id: root; width: 1280; height: 720; color: \"black\"\n"
            "    property QtObject player: null\n"
            "    property QtObject preferences: null\n"
            "    property var upNext: null\n"
            "    MpvVideoView { anchors.fill: parent; engine: root.player ? root.player.engineObject : null "
            "}\n"
            "    Loader {\n"
            "        anchors.fill: parent\n"
            "        active: root.player !== null && root.upNext !== null\n"
            "                && UpNextUi.overlayShown({hasEntry: root.player.hasCurrent, ended: "
            "root.player.ended,\n"
            "                                          inCredits: root.player.inCredits,\n"
            "                                          upNextHidden: root.player.upNextHidden, canPlay: "
            "true},\n"
            "                                         root.upNext)\n"
            "        sourceComponent: UpNextOverlay {\n"
            "            player: root.player\n"
            "            upNext: root.upNext\n"
            "            ended: root.player.ended\n"
            "            paused: !root.player.ended && !root.player.playing\n"
            "            autoplay: root.preferences.autoplayNext && !root.player.autoNextCancelled\n"
            "        }\n"
            "    }\n"
            "}\n",
            l10n, controller.get());
        ASSERT_NE(window->window(), nullptr);
        window->window()->setProperty("preferences", QVariant::fromValue<QObject*>(&preferences));
    }

    void TearDown() override
    {
        // The window goes first because its bindings read the controller and draw from its engine.
        // The controller follows while the server and temporary folder of the base fixture are
        // still there.
        window.reset();
        controller.reset();
        VideoViewTest::TearDown();
    }

    // Through the item tree, which a replaced overlay has already left.
    QQuickItem* find(const QString& key) const { return itemNamed(window->window()->contentItem(), key); }
    // A missing item counts as not shown, so the same check serves for expecting an item and for
    // expecting its absence.
    bool shows(const QString& key) const
    {
        QQuickItem* item = find(key);
        return item && item->isVisible();
    }

    PlayerPreferences preferences;
    std::unique_ptr<PlayerController> controller;
    std::unique_ptr<AppL10nContext> l10n;
    std::unique_ptr<QmlWindow> window;
    // Holds the `play()` coroutine while the test spins the event loop and watches the
    // controller's state instead of waiting for the task.
    std::vector<QCoro::Task<void>> tasks;
};

TEST_F(UpNextViewTest, CardWithItsRingThenSuggestionsAtTheEndOfAClip)
{
    const QString url = server.url(QStringLiteral("/movie/user/pass/7.m3u8")).toString();
    // An entry in `next` makes the overlay show the card; further down, a value with suggestions
    // alone makes it show the list.
    UpNext next;
    next.next = upNextViewEntry(QStringLiteral("Siguiente"), url);
    next.title = QStringLiteral("El puerto de invierno");
    next.episode = EpisodePosition{1, 2};
    window->window()->setProperty("upNext", upNextToVariant(next));

    // The last seconds of the clip.
    tasks.push_back(controller->play(upNextViewEntry(QStringLiteral("Película"), url), 9500ms));
    // Starting at 9.5 s of a 12 s clip leaves about 2.5 s to play, enough to see the playing phase
    // first and then reach a real end within the limit.
    ASSERT_TRUE(spinUntil([&] { return controller->phase() == PlayerPhase::playing; }, 15s));
    EXPECT_FALSE(shows(QStringLiteral("upnext-card"))) << "a 12-second clip has no credits";
    ASSERT_TRUE(spinUntil([&] { return controller->ended(); }, 15s));
    ASSERT_TRUE(window->settle());

    for (const char* key :
         {"upnext-card", "upnext-seconds", "upnext-play", "upnext-cancel", "upnext-disable-autoplay"})
        EXPECT_TRUE(shows(QString::fromLatin1(key))) << key;
    // The countdown is already running when it is read, so a range is accepted: anything from 30
    // down to 25 allows for a slow machine.
    const int seconds = find(QStringLiteral("upnext-seconds"))->property("text").toInt();
    EXPECT_GE(seconds, 25);
    EXPECT_LE(seconds, 30);
    QQuickItem* card = find(QStringLiteral("upnext-card"));
    ASSERT_NE(card, nullptr);
    const QRectF cardRect = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    EXPECT_LE(cardRect.width(), 380);
    // In the 1280x720 window the card's right edge belongs at 1268 and its bottom edge at 608,
    // each within half a pixel.
    EXPECT_NEAR(cardRect.right(), 1280 - 12, 0.5);
    EXPECT_NEAR(cardRect.bottom(), 720 - 112, 0.5);
    const QImage cardGrab = grab(*window, QStringLiteral("upnext-card"));
    ASSERT_FALSE(cardGrab.isNull());
    // The card's dark body over the picture.
    const QColor body =
        cardGrab.pixelColor(cardRect.center().toPoint() + QPoint(0, int(cardRect.height() / 2) - 4));
    // The sample lies in the middle column, 4 pixels above the card's bottom edge: for a card 200
    // high, 96 below its centre. Lightness runs from 0 to 255, so below 80 is clearly dark.
    EXPECT_LT(body.lightness(), 80);

    UpNext suggestions;
    for (int i = 0; i < 4; ++i) {
        UpNextSuggestion suggestion;
        // The added query, `?n=0` to `?n=3`, gives each suggestion a different address on the same
        // path.
        suggestion.channel =
            upNextViewEntry(QStringLiteral("Otra %1").arg(i), url + QStringLiteral("?n=%1").arg(i));
        suggestion.title = QStringLiteral("Otra película %1").arg(i);
        suggestions.suggestions.append(suggestion);
    }
    // The player is still at its end, so changing this property alone has to swap the card for the
    // suggestions. The names are looked up afresh afterwards, since items of the card may be gone.
    window->window()->setProperty("upNext", upNextToVariant(suggestions));
    ASSERT_TRUE(window->settle());
    EXPECT_TRUE(shows(QStringLiteral("upnext-suggestions")));
    EXPECT_TRUE(shows(QStringLiteral("upnext-replay")));
    EXPECT_FALSE(shows(QStringLiteral("upnext-card")));
    EXPECT_FALSE(grab(*window, QStringLiteral("upnext-suggestions")).isNull());
}
