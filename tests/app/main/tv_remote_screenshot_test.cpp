// Screenshots of remote-control mode, for a person to look at: the program started with
// --television on a private X server, driven with remote keys only, with the focus ring on the
// form's submit, on a dialog button, on a shelf card and on the fullscreen player's controls, a
// menu of theirs and the up-next card, at 1920×1080, at 1280×720 and in Arabic. Skipped unless
// VEXILO_TV_SHOTS names the output folder.
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/parental/parental_controller.h"
#include "app/tv/tv_keyboard.h"
#include "core/util/whole_file.h"
#include "tests/support/program_screenshot.h"
#include "tv_main_window_fixture.h"

namespace {

// Names the folder the pictures go to. Unset and empty are treated alike: outFolder() is an empty
// string either way, and the tests skip on that.
constexpr const char* tvShotsVariable = "VEXILO_TV_SHOTS";
// Marks a process that is already the rerun under Xvfb. underXvfb() hands this name to the
// launcher and looks for it again, so the rerun takes the pictures itself instead of launching a
// further one.
constexpr const char* tvShotsChild = "VEXILO_TV_SHOTS_UNDER_XVFB";

// A test here skips without an output folder, then asks underXvfb() whether it is the process that
// should draw, then runs one scene: shootAll, shootKeyboard or shootPlayer. The scenes return void
// because the ASSERT_ macros leave the function with a bare return. A failed step therefore ends
// the scene, and nothing follows it in the test body.
class TvRemoteScreenshots : public TvMainWindowWithListTest {
protected:
    QString outFolder() const { return qEnvironmentVariable(tvShotsVariable); }

    // The name is the scene's prefix plus a suffix, such as tv-1280-ar-shelf-card. Scenes that
    // share a folder need different prefixes or suffixes to keep their pictures apart.
    void shoot(const QString& name) { saveWindowScreenshot(window(), outFolder(), name); }

    // Walks from the welcome page through the language dialog, the source form, the gallery, the
    // settings and the downloads dialog. The steps depend on each other: every walk starts from
    // where the previous one left the focus, so moving a step changes what the later ones begin
    // with.
    void shootAll(const QString& prefix, QSize size, const QString& language)
    {
        ASSERT_TRUE(QDir().mkpath(outFolder()));
        server.route("/lista.m3u", HttpResponse::text(channelList(40)));
        // Settings are seeded before start(), so the program finds them when it comes up. An empty
        // language leaves app_language unseeded.
        if (!language.isEmpty()) seed(QStringLiteral("app_language"), language);
        const QString films = path(QStringLiteral("Films"));
        ASSERT_TRUE(tryMakePrivateFolder(films));
        seed(QStringLiteral("downloads_folder"), films);
        options.television = true;
        ASSERT_TRUE(start());
        window()->resize(size);
        ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("welcome-tv")) != nullptr; }));

        ASSERT_TRUE(walkToNamed(window(), QStringLiteral("welcome-language")));
        pressRemoteKey(window(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] {
            QObject* dialog = find<QObject>(QStringLiteral("language-dialog"));
            // "opened" turns true when the popup's opening transition is over, while "visible" is
            // already true during it. Waiting for "opened" keeps a half-faded dialog out of the
            // picture. The lookup asks for a QObject because a Qt Quick popup is not a QQuickItem.
            return dialog && dialog->property("opened").toBool();
        }));
        pressRemoteKey(window(), Qt::Key_Right);
        shoot(prefix + QStringLiteral("-dialog-button"));
        pressRemoteKey(window(), Qt::Key_Back);
        // A dialog that is gone counts as closed, and so does one still there but hidden, so the
        // wait holds whether or not the object outlives its closing. It is looked up afresh on
        // every try, which leaves no pointer to go stale.
        ASSERT_TRUE(spinUntil([&] {
            QObject* dialog = find<QObject>(QStringLiteral("language-dialog"));
            return !dialog || !dialog->property("visible").toBool();
        }));

        ASSERT_TRUE(walkToNamed(window(), QStringLiteral("m3u-url")));
        typeWithKeys(window(), server.url(QStringLiteral("/lista.m3u")).toString());
        ASSERT_TRUE(walkToNamed(window(), QStringLiteral("add-source-submit")));
        shoot(prefix + QStringLiteral("-form-submit"));
        pressRemoteKey(window(), Qt::Key_Return);
        // The list is loaded before its cards exist as items, so the phase is waited for first and
        // a card after it.
        ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
        ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("gallery-card")) != nullptr; }));
        // The first load is organized and its shelves made anew: the walk starts after that.
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem* notice = find(QStringLiteral("organizer-intro-notice"));
            return notice && notice->isVisible();
        }));
        settleFrames();
        ASSERT_TRUE(walkToNamed(window(), QStringLiteral("gallery-card")));
        // The next card along the row, which runs leftwards in Arabic.
        pressRemoteKey(window(), language == QStringLiteral("ar") ? Qt::Key_Left : Qt::Key_Right);
        // A guarded pointer, because the card could be destroyed while the picture is saved; it
        // then reads as null instead of dangling. The check after the shot confirms that the focus
        // is still on the card that was meant to be pictured, and being an EXPECT_ it lets the
        // scene go on.
        const QPointer<QQuickItem> card = window()->activeFocusItem();
        shoot(prefix + QStringLiteral("-shelf-card"));
        EXPECT_EQ(window()->activeFocusItem(), card.data()) << focusedAt().toStdString();

        // Up from the top of the content: the header.
        for (int i = 0; i < 8 && !focusInside(QStringLiteral("gallery-header")); ++i)
            pressRemoteKey(window(), Qt::Key_Up);
        settleFrames();
        shoot(prefix + QStringLiteral("-header"));

        // The settings' sections with their whole labels, and the downloads dialog's options.
        ASSERT_TRUE(walkToNamed(window(), QStringLiteral("header-settings")));
        pressRemoteKey(window(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("settings-nav-parental")) != nullptr; }));
        ASSERT_TRUE(walkToNamed(window(), QStringLiteral("settings-nav-parental")));
        settleFrames();
        shoot(prefix + QStringLiteral("-settings"));
        pressRemoteKey(window(), Qt::Key_Back);
        // The settings count as left once their section item no longer exists. The walk to the
        // downloads button waits for that, so it does not start among the settings' own items.
        ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("settings-nav-parental")) == nullptr; }));
        ASSERT_TRUE(walkToNamed(window(), QStringLiteral("downloads-button")));
        pressRemoteKey(window(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] {
            QObject* dialog = find<QObject>(QStringLiteral("downloads-dialog"));
            return dialog && dialog->property("opened").toBool();
        }));
        ASSERT_TRUE(walkToNamed(window(), QStringLiteral("format-mp4")));
        settleFrames();
        shoot(prefix + QStringLiteral("-downloads"));
        pressRemoteKey(window(), Qt::Key_Back);
    }

    // The on-screen keyboard over the welcome form (its pages) and over a PIN prompt's field.
    void shootKeyboard(const QString& prefix, QSize size, const QString& language)
    {
        ASSERT_TRUE(QDir().mkpath(outFolder()));
        if (!language.isEmpty()) seed(QStringLiteral("app_language"), language);
        options.television = true;
        ASSERT_TRUE(start());
        window()->resize(size);
        ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("welcome-tv")) != nullptr; }));
        TvKeyboard* keyboard = TvKeyboard::instance();
        // Walks to the field, presses Return and waits for the panel to show and the frames to
        // settle. It reports failure as false for the caller's ASSERT_TRUE, since an ASSERT_
        // cannot be used inside a lambda that returns a value.
        const auto openOn = [&](const QString& field) {
            if (!walkToNamed(window(), field)) return false;
            pressRemoteKey(window(), Qt::Key_Return);
            return spinUntil([&] { return keyboard->panelShown(); }) && settleFrames();
        };
        // Looks for the page's key in the bottom row of the current layout and presses it by its
        // label. Success is judged by the page the layout ends on, not by the press.
        const auto showPage = [&](const QString& page) {
            // The page key's label is copied: pressing it changes the page, which makes every
            // key row anew.
            QString label;
            for (const TvKey& key : keyboard->layout()->keys().constLast())
                if (key.action == TvKeyAction::page && key.value == page) label = key.label;
            // No key for the page means no press. That still succeeds if the keyboard is already
            // on that page, and fails the comparison below if it is not.
            if (!label.isEmpty()) pressPanelKey(window(), label);
            return keyboard->layout()->page() == page && settleFrames();
        };

        ASSERT_TRUE(openOn(QStringLiteral("m3u-url")));
        typeWithPanel(window(), QStringLiteral("http://"));
        settleFrames();
        shoot(prefix + QStringLiteral("-keyboard-url"));
        ASSERT_TRUE(showPage(QStringLiteral("symbols")));
        shoot(prefix + QStringLiteral("-keyboard-symbols"));
        pressRemoteKey(window(), Qt::Key_Back);

        ASSERT_TRUE(openOn(QStringLiteral("source-name")));
        shoot(prefix + QStringLiteral("-keyboard-letters"));
        for (const char* page : {"cyrillic", "arabic", "accents"}) {
            // A page the current layout does not offer is passed over without failing, so the
            // number of pictures can differ between languages.
            if (!keyboard->layout()->pages().contains(QLatin1String(page))) continue;
            ASSERT_TRUE(showPage(QLatin1String(page)));
            shoot(prefix + QStringLiteral("-keyboard-") + QLatin1String(page));
        }
        pressRemoteKey(window(), Qt::Key_Back);

        // Emitting the controller's signal directly brings up the prompt without first setting up
        // something that is locked. The two digits typed later are left unsubmitted.
        emit services().parental->pinRequested(QStringLiteral("PIN"));
        ASSERT_TRUE(spinUntil([&] { return find<QObject>(QStringLiteral("pin-dialog")) != nullptr; }));
        ASSERT_TRUE(openOn(QStringLiteral("pin-field")));
        typeWithPanel(window(), QStringLiteral("12"));
        settleFrames();
        shoot(prefix + QStringLiteral("-keyboard-pin"));
        pressRemoteKey(window(), Qt::Key_Back);
    }

    // A movie playing full screen: the ring on play/pause (paused, so the controls stay), on a
    // choice of the fit menu, and on the up-next card's button at the end.
    void shootPlayer(const QString& prefix, QSize size, const QString& language)
    {
        using namespace std::chrono_literals;
        ASSERT_TRUE(QDir().mkpath(outFolder()));
        if (!language.isEmpty()) seed(QStringLiteral("app_language"), language);
        const QString films = path(QStringLiteral("Films"));
        ASSERT_TRUE(tryMakePrivateFolder(films));
        seed(QStringLiteral("downloads_folder"), films);
        // This helper brings the program up, so the seeding has to come before it.
        startOnAMovieCard(size);
        // An ASSERT_ that fails inside a called function returns from that function alone. Without
        // this check the scene would carry on with no movie card to press.
        if (HasFatalFailure()) return;
        // The title page's Play, a pink button with the ring around it.
        pressRemoteKey(window(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return focusInside(QStringLiteral("detail-play")); }));
        // The loading item has to exist and be hidden; a missing one means the page is not ready
        // yet.
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem* loading = find(QStringLiteral("detail-loading"));
            return loading && !loading->isVisible();
        }));
        settleFrames();
        shoot(prefix + QStringLiteral("-detail-play"));
        // Download: the control that replaces it takes the focus.
        for (QQuickItem* item : find(QStringLiteral("detail-page"))->findChildren<QQuickItem*>())
            if (item->objectName().startsWith(QStringLiteral("download-info-")) && item->activeFocusOnTab() &&
                item->isVisible()) {
                // The name is copied because pressing the control replaces it, and the item may
                // not be there to ask afterwards.
                const QString start = item->objectName();
                ASSERT_TRUE(walkToNamed(window(), start));
                pressRemoteKey(window(), Qt::Key_Return);
                // The result is not checked: if the focus stays where it was, the picture is taken
                // all the same.
                spinUntil([&] { return !focusInside(start); });
                settleFrames();
                shoot(prefix + QStringLiteral("-detail-download"));
                // Stops at the first match. The list being walked holds plain pointers collected
                // before the press, and some may no longer be valid after it. With no match at all
                // the scene goes on without this picture.
                break;
            }
        // The download step moved the focus away, so Play has to be reached again before Return.
        ASSERT_TRUE(walkToNamed(window(), QStringLiteral("detail-play")));
        pressRemoteKey(window(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return playerShown(); }));
        // Starting playback can outlast the default wait, hence 30 seconds. The player is tested
        // for null first, as it may not exist on the early tries.
        ASSERT_TRUE(spinUntil([&] { return player() && player()->phase() == PlayerPhase::playing; }, 30s));
        pressRemoteKey(window(), Qt::Key_Down);
        ASSERT_TRUE(spinUntil([&] { return focusInside(QStringLiteral("player-play-pause")); }))
            << focusedAt().toStdString() << (controlsShown() ? " (controls shown) " : " ")
            << player()->phaseName().toStdString() << ' ' << player()->playing();
        pressRemoteKey(window(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return !player()->playing(); }));
        settleFrames();
        shoot(prefix + QStringLiteral("-player-controls"));

        ASSERT_TRUE(walkToNamed(window(), QStringLiteral("fit-menu")));
        // The walk's arrows on the seek bar seek; paused, the seek's loader goes 800 ms later.
        ASSERT_TRUE(spinUntil([&] { return !player()->seeking(); }));
        pressRemoteKey(window(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] {
            QObject* popup = find<QObject>(QStringLiteral("fit-menu-popup"));
            return popup && popup->property("opened").toBool();
        }));
        pressRemoteKey(window(), Qt::Key_Down);
        settleFrames();
        shoot(prefix + QStringLiteral("-player-fit-menu"));
        pressRemoteKey(window(), Qt::Key_Back);
        ASSERT_TRUE(spinUntil([&] { return !find<QObject>(QStringLiteral("fit-menu-popup"))->property("visible").toBool(); }));

        // Leaves one second to play: a film of 60000 ms is sent to 59000. The up-next card then
        // comes soon, and the wait for it allows 30 seconds.
        player()->requestSeekTo(player()->durationMs() - 1000);
        pressRemoteKey(window(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return focusInside(QStringLiteral("upnext-card")); }, 30s));
        settleFrames();
        shoot(prefix + QStringLiteral("-player-up-next"));
    }

    // Waits until four frames have been presented after the call, so that changes made just before
    // it have reached the screen. Returns false if they do not come within the default wait;
    // several callers ignore that and take the picture anyway.
    bool settleFrames()
    {
        int swapped = 0;
        const auto connection = QObject::connect(window(), &QQuickWindow::frameSwapped, [&swapped] { ++swapped; });
        const bool done = spinUntil([&] {
            // A scene with nothing changing draws no new frames, so the count would stand still
            // without asking for one. The requests stop once four have been counted.
            if (swapped < 4) window()->update();
            return swapped >= 4;
        });
        // The lambda writes to a local variable by reference, so the connection must be gone
        // before this function returns.
        QObject::disconnect(connection);
        return done;
    }

    // True means this process should take the pictures. Otherwise the test is run again on a
    // private X server with a screen of the given size, and false tells the caller to return at
    // once. The name must match the TEST_F exactly, since it forms the test to run: "FullHd"
    // becomes TvRemoteScreenshots.FullHd.
    bool underXvfb(const char* test, QSize screen)
    {
        if (qEnvironmentVariableIsSet(tvShotsChild)) return true;
        rerunTestUnderXvfb(tvShotsChild, QStringLiteral("TvRemoteScreenshots.") + QLatin1String(test), true,
                           screen);
        return false;
    }
};

} // namespace

TEST_F(TvRemoteScreenshots, FullHd)
{
    // The folder is checked before underXvfb(), so a plain run of the test suite skips without
    // launching an X server.
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << tvShotsVariable << " to an output folder";
    // The screen is larger than the window, 2000×1200 around 1920×1080, so the whole window fits
    // on it. The 1280×720 tests use 1600×1000 for the same reason.
    if (!underXvfb("FullHd", {2000, 1200})) return;
    shootAll(QStringLiteral("tv-1920"), {1920, 1080}, {});
}

TEST_F(TvRemoteScreenshots, Hd)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << tvShotsVariable << " to an output folder";
    if (!underXvfb("Hd", {1600, 1000})) return;
    shootAll(QStringLiteral("tv-1280"), {1280, 720}, {});
}

TEST_F(TvRemoteScreenshots, Arabic)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << tvShotsVariable << " to an output folder";
    if (!underXvfb("Arabic", {1600, 1000})) return;
    // The language also turns the step along the shelf from Right to Left.
    shootAll(QStringLiteral("tv-1280-ar"), {1280, 720}, QStringLiteral("ar"));
}

TEST_F(TvRemoteScreenshots, KeyboardFullHd)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << tvShotsVariable << " to an output folder";
    if (!underXvfb("KeyboardFullHd", {2000, 1200})) return;
    // Shares its prefix with FullHd and PlayerFullHd. The pictures do not overwrite each other
    // because the suffixes differ: these all begin with -keyboard-.
    shootKeyboard(QStringLiteral("tv-1920"), {1920, 1080}, {});
}

TEST_F(TvRemoteScreenshots, KeyboardHd)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << tvShotsVariable << " to an output folder";
    if (!underXvfb("KeyboardHd", {1600, 1000})) return;
    shootKeyboard(QStringLiteral("tv-1280"), {1280, 720}, {});
}

TEST_F(TvRemoteScreenshots, KeyboardRussian)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << tvShotsVariable << " to an output folder";
    if (!underXvfb("KeyboardRussian", {1600, 1000})) return;
    shootKeyboard(QStringLiteral("tv-1280-ru"), {1280, 720}, QStringLiteral("ru"));
}

TEST_F(TvRemoteScreenshots, KeyboardArabic)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << tvShotsVariable << " to an output folder";
    if (!underXvfb("KeyboardArabic", {1600, 1000})) return;
    shootKeyboard(QStringLiteral("tv-1280-ar"), {1280, 720}, QStringLiteral("ar"));
}

TEST_F(TvRemoteScreenshots, PlayerFullHd)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << tvShotsVariable << " to an output folder";
    if (!underXvfb("PlayerFullHd", {2000, 1200})) return;
    shootPlayer(QStringLiteral("tv-1920"), {1920, 1080}, {});
}

TEST_F(TvRemoteScreenshots, PlayerHd)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << tvShotsVariable << " to an output folder";
    if (!underXvfb("PlayerHd", {1600, 1000})) return;
    shootPlayer(QStringLiteral("tv-1280"), {1280, 720}, {});
}

TEST_F(TvRemoteScreenshots, PlayerArabic)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << tvShotsVariable << " to an output folder";
    if (!underXvfb("PlayerArabic", {1600, 1000})) return;
    shootPlayer(QStringLiteral("tv-1280-ar"), {1280, 720}, QStringLiteral("ar"));
}
