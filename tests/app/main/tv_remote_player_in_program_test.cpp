// The program started with --television, a movie's page and its playback driven with remote keys
// only (arrows, OK and Back; never a pointer event): OK on a movie's card opens its detail page,
// whose every control is reached with the arrows; OK on Play plays it full screen, and Back
// leaves the player and then the page.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app/app_controller.h"
#include "app/player/player_controller.h"
#include "app/screens/home/home_controller.h"
#include "app/tv/tv_keyboard.h"
#include "loopback_provider_list.h"
#include "tv_main_window_fixture.h"
#include "tests/support/loopback_panel_media.h"
#include "tests/support/media_clips.h"
#include "tests/support/remote_walk.h"

using namespace std::chrono_literals;

namespace {

class TvRemotePlayerInProgramTest : public TvMainWindowWithListTest {
protected:
    QString focusedAt() const { return describeItem(window()->activeFocusItem()); }
    PlayerController* player() const
    {
        QQuickItem* screen = find(QStringLiteral("home-screen"));
        auto* home = screen ? qobject_cast<HomeController*>(screen->property("home").value<QObject*>()) : nullptr;
        return home ? &home->player() : nullptr;
    }
    bool playerShown() const
    {
        QQuickItem* page = find(QStringLiteral("player-fullscreen"));
        return page && page->isVisible();
    }
};

} // namespace

TEST_F(TvRemotePlayerInProgramTest, OkOnAMovieCardOpensItsPageWhoseControlsAreWalkedAndPlayLeadsToThePlayer)
{
    // This seed's list has movies (some seeds give live channels only).
    server.route("/lista.m3u", HttpResponse::text(loopbackProviderList(server.url(), 300, 2,
                                                                       [](int) { return QString(); })));
    // Every movie plays a minute-long clip; anything else is missing.
    server.route("*", [clip = MediaClips::readAll(MediaClips::minuteMp4())](const HttpRequest& request) {
        if (!request.path.contains("/movie/")) return HttpResponse::text("missing", 404);
        HttpResponse response;
        response.body = clip;
        response.honourRange = true;
        return response;
    });
    const PlaylistSourcePtr stored = source();
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
    seed(QStringLiteral("selected_source"), stored->id());
    ASSERT_TRUE(start());
    window()->resize(1280, 720);
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("gallery-card")) != nullptr; }));

    // The movies tab, then OK on a movie's card: its page, with the focus on Play.
    ASSERT_TRUE(spinUntil([&] {
        window()->update();
        QQuickItem* live = find(QStringLiteral("rail-live"));
        QQuickItem* movies = find(QStringLiteral("rail-movies"));
        return live && movies && movies->mapToScene({0, 0}).y() > live->mapToScene({0, 0}).y();
    }));
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("rail-movies"))) << focusedAt().toStdString();
    pressRemoteKey(window(), Qt::Key_Return);
    // The tab's own cards, not the live ones still shown while it is rebuilt.
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem* card = find(QStringLiteral("gallery-card"));
        return card && card->property("isVod").toBool();
    }));
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("gallery-card")));
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem* focused = window()->activeFocusItem();
        return focused && focused->objectName() == QStringLiteral("detail-play");
    })) << focusedAt().toStdString();
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem* loading = find(QStringLiteral("detail-loading"));
        return loading && !loading->isVisible();
    }));
    settleRemoteWindow(window());
    const RemoteWalk page = walkWithRemote(window(), 300);
    EXPECT_TRUE(page.complete()) << page.report().toStdString();
    for (const char* name : {"detail-play", "detail-favorite"})
        EXPECT_TRUE(page.reachedName(QLatin1String(name))) << name << ": " << page.report().toStdString();

    // OK on Play: the movie plays full screen.
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("detail-play")));
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return playerShown(); }));
    ASSERT_TRUE(spinUntil([&] { return player() && player()->phase() == PlayerPhase::playing; }, 30s));

    // Back leaves the player for the movie's page, and Back again leaves that.
    pressRemoteKey(window(), Qt::Key_Back);
    ASSERT_TRUE(spinUntil([&] { return !playerShown(); }));
    EXPECT_TRUE(spinUntil([&] { return find(QStringLiteral("detail-page")) != nullptr; }));
    pressRemoteKey(window(), Qt::Key_Back);
    EXPECT_TRUE(spinUntil([&] { return find(QStringLiteral("detail-page")) == nullptr; }));
}
