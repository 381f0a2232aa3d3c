/*
 * Drives the welcome screen in the running program and checks what a user's input leaves behind in
 * the controller, the store and the layout. Each test prepares server routes, options or seeded
 * settings first, then calls start(), since the program reads them from there on. Input goes
 * through type() and click(), which act on items by object name and run their handlers at once.
 * Results that depend on the network, a dialog or a resize are therefore awaited with spinUntil,
 * while plain field changes are checked straight away.
 */
#include <algorithm>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/l10n/message_functions.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/player/player_preferences.h"
#include "app/stores/save_tracking_store.h"
#include "app/tv/television_scope.h"
#include "core/sources/xtream_source.h"
#include "main_window_fixture.h"
#include "tests/support/remote_walk.h"

namespace {

// Expected texts come from the program's own message tables, so a test names the language it
// expects and not a copy of the wording.
const AppLocalizations& tableOf(const char16_t* code)
{
    return lookupAppLocalizations(AppLocale::fromTag(code));
}

} // namespace

// The welcome screen inside the real program, with playlists served on loopback.
class WelcomeScreenTest : public MainWindowWithListTest {
protected:
    // The window takes a new size at once but hands it to its items from the event loop; the
    // positioners then lay out on the next frame.
    void waitForSize(QSizeF size)
    {
        // A failed assertion here ends just this helper; the calling test carries on and measures
        // whatever layout is there.
        ASSERT_TRUE(spinUntil([&] { return window()->contentItem()->size() == size; }));
        settleRemoteWindow(window());
    }
    void type(const QString& field, const QString& text)
    {
        // Sets the whole text as a property, replacing what was there. No key events are sent, so
        // the field needs no focus.
        QObject* input = find<QObject>(field);
        ASSERT_NE(input, nullptr) << field.toStdString();
        input->setProperty("text", text);
    }
    void click(const QString& name)
    {
        QQuickItem* item = find(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        // Emitting the signal does no hit test, so a hidden button would react as well; this check
        // rules that out. The enabled state is not checked here, and tests that care about it ask
        // for it themselves.
        ASSERT_TRUE(item->isVisible()) << name.toStdString();
        QMetaObject::invokeMethod(item, "clicked");
    }
    // Returns the outcome where the other helpers assert, so that the caller's own ASSERT_TRUE
    // stops the test before it reads a source that was not stored.
    bool homeShown()
    {
        return spinUntil([&] { return find(QStringLiteral("home-screen")) != nullptr; });
    }
    // The rectangle as drawn: mapping to the scene applies the item's scale, which width() and
    // height() leave out. A name that is not found gives an empty rectangle at 0,0.
    QRectF sceneRect(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
    }
};

TEST_F(WelcomeScreenTest, ATypedLinkIsStoredAndSelectedAndTheHomeScreenFollows)
{
    server.route("/lista.m3u", HttpResponse::text(channelList(6)));
    ASSERT_TRUE(start());
    // The blanks around the name must be gone from the stored source, which is expected to be
    // called "Casa".
    type(QStringLiteral("source-name"), QStringLiteral("  Casa "));
    type(QStringLiteral("m3u-url"), server.url(QStringLiteral("/lista.m3u")).toString());
    click(QStringLiteral("add-source-submit"));
    ASSERT_TRUE(homeShown());
    AppController& controller = *services().controller;
    ASSERT_EQ(controller.sources().size(), 1);
    const PlaylistSourcePtr stored = controller.sources().first();
    EXPECT_EQ(controller.selected(), stored);
    EXPECT_EQ(stored->name(), QStringLiteral("Casa"));
    // The id is made by the program, so its form is checked and not its value: exactly 16
    // upper-case hexadecimal digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{16}$")).match(stored->id()).hasMatch())
        << stored->id().toStdString();
    // The home screen may show before the parsed playlist is in the controller, hence a wait of
    // its own.
    ASSERT_TRUE(spinUntil([&] { return controller.playlist() != nullptr; }));
    EXPECT_EQ(controller.playlist()->channels().size(), 6);
}

TEST_F(WelcomeScreenTest, EnterInTheGuideFieldSubmits)
{
    server.route("/lista.m3u", HttpResponse::text(channelList(2)));
    ASSERT_TRUE(start());
    type(QStringLiteral("m3u-url"), server.url(QStringLiteral("/lista.m3u")).toString());
    QQuickItem* guide = find(QStringLiteral("m3u-epg-url"));
    ASSERT_NE(guide, nullptr);
    // The key is sent to the window, which hands it to the item with active focus, so the guide
    // field must have it first. The field stays empty: a guide link is not required to submit.
    guide->forceActiveFocus();
    QTest::keyClick(window(), Qt::Key_Return);
    ASSERT_TRUE(homeShown());
    EXPECT_EQ(services().controller->sources().size(), 1);
}

TEST_F(WelcomeScreenTest, AnXtreamAccountIsCheckedExportedAndStored)
{
    server.route("/player_api.php", HttpResponse::text(R"({"user_info":{"auth":1,"status":"Active"}})"));
    server.route("/get.php", HttpResponse::text(channelList(3)));
    ASSERT_TRUE(start());
    click(QStringLiteral("add-source-kind-xtream"));
    EXPECT_FALSE(find(QStringLiteral("m3u-url"))->isVisible());
    // Typed without a scheme, as host and port alone; the form has to accept it in that shape.
    type(QStringLiteral("xtream-server"), QStringLiteral("127.0.0.1:%1").arg(server.port()));
    type(QStringLiteral("xtream-user"), QStringLiteral(" ana "));
    type(QStringLiteral("xtream-pass"), QStringLiteral("pw "));
    click(QStringLiteral("add-source-submit"));
    ASSERT_TRUE(homeShown());
    ASSERT_EQ(services().controller->sources().size(), 1);
    // The cast checks that the source was stored as an account, with its user and password, and
    // not as a plain link to the exported list.
    auto account = std::dynamic_pointer_cast<const XtreamSource>(services().controller->sources().first());
    ASSERT_TRUE(account);
    EXPECT_EQ(account->username(), QStringLiteral("ana"));
    EXPECT_EQ(account->password(), QStringLiteral("pw"));
    // The account is checked once; the home may already be asking the panel for its categories.
    const QList<HttpRequest> sent = server.requests();
    // Category requests use the same path but carry an action parameter, so a request without one
    // is counted as the account check.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const HttpRequest& request) {
                                return request.path == "/player_api.php" && !request.target.contains("action=");
                            }),
              1);
    EXPECT_EQ(server.requestCount("/get.php"), 1);
}

TEST_F(WelcomeScreenTest, FieldMessagesAndALoadFailureKeepTheWelcomeScreenAndTheFields)
{
    server.route("/missing.m3u", HttpResponse::text("no", 404));
    ASSERT_TRUE(start());
    click(QStringLiteral("add-source-submit"));
    // No wait is needed: an empty link is turned down inside the click, before any request.
    EXPECT_EQ(textOf(QStringLiteral("m3u-url-message")), tableOf(u"en").errorUrlEmpty());

    const QString link = server.url(QStringLiteral("/missing.m3u")).toString();
    type(QStringLiteral("m3u-url"), link);
    click(QStringLiteral("add-source-submit"));
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("form-error"))->isVisible(); }));
    // The status code belongs to the expected message too, so it is built from the same failure
    // kind and the 404 the route answers with.
    EXPECT_EQ(textOf(QStringLiteral("form-error-text")),
              loadErrorMessage(PlaylistLoadException(PlaylistLoadFailure::notFound, 404)));
    EXPECT_EQ(textOf(QStringLiteral("m3u-url")), link);
    EXPECT_FALSE(find(QStringLiteral("m3u-url-message"))->isVisible());
    EXPECT_TRUE(find(QStringLiteral("add-source-submit"))->isEnabled());
    EXPECT_NE(find(QStringLiteral("welcome-screen")), nullptr);
    EXPECT_TRUE(services().controller->sources().isEmpty());
}

TEST_F(WelcomeScreenTest, CancellingASlowLoadFromTheProgressBlockKeepsTheFormUsable)
{
    // Headers, then no body: the load turns slow and waits.
    HttpResponse silent = HttpResponse::text(channelList(2));
    silent.stallAfterBytes = 0;
    server.route("/lenta.m3u", silent);
    // A short limit makes the load count as slow after 150 ms, so the test soon reaches that
    // state. It has to be set before start().
    options.playlistLimits.slowNotice = std::chrono::milliseconds(150);
    ASSERT_TRUE(start());
    const QString link = server.url(QStringLiteral("/lenta.m3u")).toString();
    type(QStringLiteral("m3u-url"), link);
    click(QStringLiteral("add-source-submit"));
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("list-progress-cancel")) != nullptr; }));
    EXPECT_FALSE(find(QStringLiteral("add-source-submit"))->isEnabled());
    // Read as soon as the cancel button exists, so the button and the slow title must appear
    // together.
    EXPECT_EQ(textOf(QStringLiteral("list-progress-title")), tableOf(u"en").homeLoadSlow());
    // No byte of the body has come, so there are no channels to count and the line still speaks of
    // connecting.
    EXPECT_EQ(textOf(QStringLiteral("list-progress-channels")), tableOf(u"en").homeLoadConnecting());

    click(QStringLiteral("list-progress-cancel"));
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("form-error"))->isVisible(); }));
    EXPECT_EQ(textOf(QStringLiteral("form-error-text")),
              loadErrorMessage(PlaylistLoadException(PlaylistLoadFailure::cancelled)));
    // The progress block may be destroyed or merely hidden once the load ends; either is accepted.
    QQuickItem* cancel = find(QStringLiteral("list-progress-cancel"));
    EXPECT_TRUE(!cancel || !cancel->isVisible());
    EXPECT_TRUE(find(QStringLiteral("add-source-submit"))->isEnabled());
    EXPECT_TRUE(find(QStringLiteral("m3u-url"))->isEnabled());
    EXPECT_EQ(textOf(QStringLiteral("m3u-url")), link);
    EXPECT_TRUE(services().controller->sources().isEmpty());
    EXPECT_NE(find(QStringLiteral("welcome-screen")), nullptr);
}

TEST_F(WelcomeScreenTest, TheNoticesShowWhileAPanelLinkIsTyped)
{
    ASSERT_TRUE(start());
    // A panel link without a type parameter brings up the complete-list notice, and the empty
    // guide field brings up the guide one. Below, a single letter in the guide field hides the
    // second, and type=m3u_plus in the link hides the first.
    type(QStringLiteral("m3u-url"), QStringLiteral("panel.test/get.php?username=a&password=b"));
    EXPECT_TRUE(find(QStringLiteral("complete-list-notice"))->isVisible());
    EXPECT_TRUE(find(QStringLiteral("panel-guide-notice"))->isVisible());
    EXPECT_TRUE(find(QStringLiteral("complete-list-switch"))->property("checked").toBool());
    type(QStringLiteral("m3u-epg-url"), QStringLiteral("g"));
    EXPECT_FALSE(find(QStringLiteral("panel-guide-notice"))->isVisible());
    type(QStringLiteral("m3u-url"), QStringLiteral("panel.test/get.php?username=a&password=b&type=m3u_plus"));
    EXPECT_FALSE(find(QStringLiteral("complete-list-notice"))->isVisible());
}

TEST_F(WelcomeScreenTest, TheColumnsStandSideBySideFrom880AndStay1080Wide)
{
    ASSERT_TRUE(start());
    QQuickItem* columns = find(QStringLiteral("welcome-columns"));
    ASSERT_NE(columns, nullptr);
    // Resizes at a fixed height and returns the page's width. Asserting on that proves the page
    // has reached the size before the layout around the 879/880 limit is judged.
    const auto widthFor = [&](int width) {
        window()->resize(width, 760);
        waitForSize(QSizeF(width, 760));
        return find(QStringLiteral("welcome-page"))->width();
    };
    ASSERT_EQ(widthFor(879), 879);
    EXPECT_FALSE(columns->property("wide").toBool());
    EXPECT_GT(sceneRect(QStringLiteral("welcome-setup-card")).top(),
              sceneRect(QStringLiteral("welcome-header")).bottom());

    ASSERT_EQ(widthFor(880), 880);
    EXPECT_TRUE(columns->property("wide").toBool());
    const QRectF header = sceneRect(QStringLiteral("welcome-header"));
    const QRectF card = sceneRect(QStringLiteral("welcome-setup-card"));
    // Side by side, the two halves match in width and height, with a gap of 40 between them.
    EXPECT_DOUBLE_EQ(header.width(), card.width());
    EXPECT_DOUBLE_EQ(header.height(), card.height());
    EXPECT_DOUBLE_EQ(card.left() - header.right(), 40);

    widthFor(1600);
    EXPECT_DOUBLE_EQ(columns->width(), 1080);
    // The columns stop at 1080 and are centred: in a 1600 wide window that leaves 260 on either
    // side.
    EXPECT_DOUBLE_EQ(columns->x(), (1600 - 1080) / 2.0);
}

TEST_F(WelcomeScreenTest, InArabicTheButtonsSitTopLeft)
{
    // Seeded before the start, so the first layout is already the right-to-left one.
    seed(QStringLiteral("app_language"), QStringLiteral("ar"));
    ASSERT_TRUE(start());
    const QRectF language = sceneRect(QStringLiteral("welcome-language"));
    EXPECT_LT(language.left(), window()->width() / 2);
    EXPECT_EQ(textOf(QStringLiteral("welcome-language")), QStringLiteral("العربية"));
    // The settings button beside it, at the edge.
    EXPECT_TRUE(find(QStringLiteral("welcome-settings"))->isVisible());
    EXPECT_LT(sceneRect(QStringLiteral("welcome-settings")).left(), language.left());
}

TEST_F(WelcomeScreenTest, TheLanguageDialogStoresTheChoiceAndCloses)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(textOf(QStringLiteral("welcome-language")), QStringLiteral("English"));
    click(QStringLiteral("welcome-language"));
    // Asks for a QObject because a Qt Quick popup is not a QQuickItem.
    ASSERT_TRUE(spinUntil([&] { return find<QObject>(QStringLiteral("language-dialog")) != nullptr; }));
    EXPECT_TRUE(find(QStringLiteral("language-system-check"))->isVisible());

    // Rows in the same order in every interface language.
    QList<qreal> tops;
    // The codes stand in the expected order from top to bottom, which follows the languages' own
    // names (Deutsch, English, Español) and not the codes. A translated name would move rows when
    // the interface language changes, so the check is repeated below in Italian.
    for (const char* code : {"de", "en", "es", "fr", "it", "nl", "pl", "pt", "tr", "ru", "ar"})
        tops.append(sceneRect(QStringLiteral("language-") + QString::fromLatin1(code)).top());
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
    EXPECT_GT(tops.first(), sceneRect(QStringLiteral("language-system")).top());

    click(QStringLiteral("language-it"));
    ASSERT_TRUE(spinUntil([&] { return find<QObject>(QStringLiteral("language-dialog")) == nullptr; }));
    EXPECT_EQ(services().store->getString(QStringLiteral("app_language")), QStringLiteral("it"));
    // The open screen changes its texts on the spot, without a restart.
    EXPECT_EQ(textOf(QStringLiteral("welcome-title")), tableOf(u"it").welcomeTitle());
    EXPECT_EQ(textOf(QStringLiteral("welcome-language")), QStringLiteral("Italiano"));

    click(QStringLiteral("welcome-language"));
    ASSERT_TRUE(spinUntil([&] { return find<QObject>(QStringLiteral("language-dialog")) != nullptr; }));
    EXPECT_TRUE(find(QStringLiteral("language-it-check"))->isVisible());
    EXPECT_FALSE(find(QStringLiteral("language-system-check"))->isVisible());
    tops.clear();
    for (const char* code : {"de", "en", "es", "fr", "it", "nl", "pl", "pt", "tr", "ru", "ar"})
        tops.append(sceneRect(QStringLiteral("language-") + QString::fromLatin1(code)).top());
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
    click(QStringLiteral("language-system"));
    ASSERT_TRUE(spinUntil([&] { return find<QObject>(QStringLiteral("language-dialog")) == nullptr; }));
    // Going back to the system language stores the word "system"; the entry is not removed.
    EXPECT_EQ(services().store->getString(QStringLiteral("app_language")), QStringLiteral("system"));
}

TEST_F(WelcomeScreenTest, OnATelevisionBothHalvesShrinkToFitAndTheFormTakesTheFocus)
{
    ASSERT_TRUE(start());
    window()->resize(1280, 720);
    // Switched on after the start, so the running screen has to swap its layout for the television
    // one.
    TelevisionScope::instance()->setActive(true);
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("welcome-tv")) != nullptr; }));
    // Lets the event loop run, deferred deletions included, so that the replaced page is gone
    // before it is looked up.
    QTest::qWait(50);
    EXPECT_EQ(find(QStringLiteral("welcome-page")), nullptr);
    // The form focuses its first control once shown.
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem* focused = window()->activeFocusItem();
        return focused && focused->objectName() == QStringLiteral("add-source-kind-m3u");
    }));

    // Side by side, each in its own half, inside the margins; on a low window both scale down
    // (never up) and still fit, so nothing needs to scroll.
    for (const QSize size : {QSize(1280, 720), QSize(1280, 420)}) {
        window()->resize(size);
        // Without this wait the rectangles below could still belong to the previous size.
        waitForSize(size);
        const QRectF screen = sceneRect(QStringLiteral("welcome-tv"));
        const QRectF intro = sceneRect(QStringLiteral("welcome-tv-intro"));
        const QRectF card = sceneRect(QStringLiteral("welcome-setup-card"));
        // Margins of 40 on both sides and a gap of 32: for a 1280 wide screen each half is (1280 -
        // 80 - 32) / 2 = 584, so the card starts at 40 + 584 + 32 = 656.
        const qreal half = (screen.width() - 80 - 32) / 2;
        EXPECT_NEAR(intro.left(), screen.left() + 40, 0.5) << size.height();
        EXPECT_NEAR(card.left(), screen.left() + 40 + half + 32, 0.5) << size.height();
        EXPECT_LE(intro.width(), half + 0.5);
        EXPECT_LE(card.width(), half + 0.5);
        EXPECT_GE(intro.top(), screen.top() + 24 - 0.5);
        EXPECT_LE(intro.bottom(), screen.bottom() - 24 + 0.5) << size.height();
        EXPECT_LE(card.bottom(), screen.bottom() - 24 + 0.5) << size.height();
        const qreal cardScale = find(QStringLiteral("welcome-setup-card"))->scale();
        // At 720 high the intro fits at full size. At 420 high, 372 remain between the margins of
        // 24, so the card has to shrink and its lower edge lands on the margin, at 396.
        if (size.height() == 720) {
            EXPECT_DOUBLE_EQ(find(QStringLiteral("welcome-tv-intro"))->scale(), 1);
        } else {
            EXPECT_LT(cardScale, 1);
            EXPECT_NEAR(card.bottom(), screen.bottom() - 24, 0.5);
        }
    }
    // The language button sits in the intro's half.
    EXPECT_LT(sceneRect(QStringLiteral("welcome-language")).right(), sceneRect(QStringLiteral("welcome-setup-card")).left());
}
