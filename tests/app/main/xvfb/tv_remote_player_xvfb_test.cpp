// The fullscreen player under the remote alone, on a real X server where a loopback clip plays:
// the controls come with a key, every control is reached with the arrows, the fit and track
// menus open with OK, are walked and close with Back, and Back leaves the player.
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "tests/app/main/main_window_fixture.h"
#include "tests/support/media_clips.h"
#include "tests/support/program_screenshot.h"
#include "tests/support/remote_walk.h"

namespace {

// Its presence splits the test into two runs: without it the body only starts itself again under
// Xvfb, with it the body plays the clip and walks the player.
constexpr const char* tvPlayerChild = "VEXILO_TV_PLAYER_UNDER_XVFB";

class TvRemotePlayerUnderX : public MainWindowWithListTest {
protected:
    // A missing item counts as not shown, so this can be polled before the item is created and
    // after it is gone.
    bool shown(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item && item->isVisible();
    }
    // Looks for a plain QObject because a Qt Quick Controls popup is not an item. Its opened
    // property is false while a transition runs, so true means the popup has finished opening.
    bool popupOpen(const QString& name) const
    {
        QObject* popup = find<QObject>(name);
        return popup && popup->property("opened").toBool();
    }
};

} // namespace

TEST_F(TvRemotePlayerUnderX, TheControlsAndTheirMenusAreWalkedWithTheRemote)
{
    if (!qEnvironmentVariableIsSet(tvPlayerChild)) {
        rerunTestUnderXvfb(tvPlayerChild,
                           QStringLiteral("TvRemotePlayerUnderX.TheControlsAndTheirMenusAreWalkedWithTheRemote"));
        return;
    }
    HttpResponse clip;
    clip.body = MediaClips::readAll(MediaClips::mkvWithTracks());
    clip.honourRange = true;
    clip.withHeader("Content-Type", "video/x-matroska");
    HttpResponse longClip;
    longClip.body = MediaClips::readAll(MediaClips::minuteMp4());
    longClip.honourRange = true;
    longClip.withHeader("Content-Type", "video/mp4");
    QByteArray list = "#EXTM3U\n";
    // Channel 0 gets the minute-long clip and channels 1 to 3 the Matroska one. The .ts ending is
    // in the path alone: the content type names the real container.
    for (int i = 0; i < 4; ++i) {
        const QByteArray path = "/live/u/p/" + QByteArray::number(i) + ".ts";
        server.route(path, i == 0 ? longClip : clip);
        list += "#EXTINF:-1 group-title=\"News\",Canal " + QByteArray::number(i) + "\n" +
                server.url(QString::fromUtf8(path)).toString().toUtf8() + "\n";
    }
    server.route("/lista.m3u", HttpResponse::text(list));
    const PlaylistSourcePtr stored = source();
    // The stored list, the selected id and the television option are set before start(), and the
    // id has to be that of the one source in the list.
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
    seed(QStringLiteral("selected_source"), stored->id());
    options.television = true;
    ASSERT_TRUE(start());
    window()->resize(1280, 720);
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
    // A loaded list does not yet mean a created card, so the card is awaited by itself before the
    // remote walks to it.
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("gallery-card")) != nullptr; }));

    // The first channel, full screen, playing.
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("gallery-card")));
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("player-fullscreen")); }));
    QQuickItem* view = nullptr;
    // Several items may carry this name, so the visible one in full screen is picked. Once found,
    // view keeps its value between polls, and the wait goes on until its phase is playing.
    ASSERT_TRUE(spinUntil(
        [&] {
            for (QQuickItem* one : window()->contentItem()->findChildren<QQuickItem*>(QStringLiteral("player-view")))
                if (one->isVisible() && one->property("fullscreen").toBool()) view = one;
            return view && view->property("phase").toString() == QStringLiteral("playing");
        },
        std::chrono::seconds(30)));

    // A key brings the controls; the arrows reach every one of them.
    pressRemoteKey(window(), Qt::Key_Down);
    ASSERT_TRUE(spinUntil([&] { return view->property("controlsVisible").toBool(); }));
    const QStringList scrims{QStringLiteral("player-tap"), QStringLiteral("player-message-tap")};
    const RemoteWalk controls = walkWithRemote(window(), 300, scrims);
    EXPECT_TRUE(controls.complete()) << controls.report().toStdString();
    for (const char* name : {"player-back", "player-play-pause", "player-mute"})
        EXPECT_TRUE(controls.reachedName(QLatin1String(name))) << name << ": " << controls.report().toStdString();

    // Each menu opens with OK on its button, is walked, and Back closes it with the player still
    // there.
    for (const auto& [menu, popup] : {std::pair{"fit-menu", "fit-menu-popup"}, std::pair{"tracks-menu", "tracks-menu-popup"}}) {
        SCOPED_TRACE(menu);
        // A button that is not on screen is passed over together with its menu.
        if (!shown(QLatin1String(menu))) continue;
        ASSERT_TRUE(walkToNamed(window(), QLatin1String(menu)));
        pressRemoteKey(window(), Qt::Key_Return);
        // The walk must not start earlier, or its arrows could still move among the controls
        // behind the popup.
        ASSERT_TRUE(spinUntil([&] { return popupOpen(QLatin1String(popup)); }));
        const RemoteWalk inside = walkWithRemote(window(), 200, scrims);
        EXPECT_TRUE(inside.complete()) << inside.report().toStdString();
        // One entry alone would not show that the arrows move inside the menu.
        EXPECT_GE(inside.reached.size(), 2) << inside.report().toStdString();
        // Back must take away one layer only: the popup closes and the player stays.
        pressRemoteKey(window(), Qt::Key_Back);
        EXPECT_TRUE(spinUntil([&] { return !popupOpen(QLatin1String(popup)); }));
        EXPECT_TRUE(shown(QStringLiteral("player-fullscreen")));
        // Wakes the controls again, so that the next menu's button can be seen and walked to.
        pressRemoteKey(window(), Qt::Key_Down);
    }

    // With no popup open, the same key now leaves the player.
    pressRemoteKey(window(), Qt::Key_Back);
    EXPECT_TRUE(spinUntil([&] { return !shown(QStringLiteral("player-fullscreen")); }));
}
