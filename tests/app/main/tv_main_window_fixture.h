#pragma once

#include <chrono>

#include "app/app/app_controller.h"
#include "app/player/player_controller.h"
#include "app/screens/home/home_controller.h"
#include "app/tv/tv_keyboard.h"
#include "loopback_provider_list.h"
#include "main_window_fixture.h"
#include "tests/support/media_clips.h"
#include "tests/support/remote_walk.h"

// The program started with --television over the loopback list. The on-screen keyboard outlives
// the window: a test that stops with it open closes it.
class TvMainWindowWithListTest : public MainWindowWithListTest {
protected:
    void SetUp() override
    {
        MainWindowWithListTest::SetUp();
        options.television = true;
    }
    void TearDown() override
    {
        TvKeyboard::instance()->dismiss();
        MainWindowWithListTest::TearDown();
    }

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
    bool controlsShown() const
    {
        QQuickItem* view = find(QStringLiteral("player-view"));
        return view && view->property("controlsVisible").toBool();
    }
    // Whether the focus lies inside the element named `name`.
    bool focusInside(const QString& name) const
    {
        for (const QQuickItem* item = window()->activeFocusItem(); item; item = item->parentItem())
            if (item->objectName() == name) return true;
        return false;
    }

    // A few live channels and movies each alone in its group, so none has a next one: the end
    // of any of them suggests the others.
    QByteArray moviesWithoutNext() const
    {
        const QByteArray origin = server.url().toString(QUrl::RemovePath | QUrl::StripTrailingSlash).toUtf8();
        QByteArray text = "#EXTM3U\n";
        for (int i = 1; i <= 3; ++i)
            text += "#EXTINF:-1 group-title=\"Noticias\",Canal " + QByteArray::number(i) + "\n" + origin +
                    "/live/u/p/" + QByteArray::number(i) + ".ts\n";
        const char* const titles[] = {"Río rojo (1990)", "Luz de agosto (1991)", "El faro (1992)",
                                      "Norte (1993)", "Marea (1994)"};
        for (int i = 0; i < 5; ++i)
            text += "#EXTINF:-1 group-title=\"VOD | Grupo " + QByteArray::number(i) + "\"," + titles[i] + "\n" +
                    origin + "/movie/u/p/" + QByteArray::number(100 + i) + ".mp4\n";
        return text;
    }

    // Movies that play a minute-long clip; the program started on them in a window of `size`,
    // the movies tab chosen and a movie's card focused, by remote keys. `list` replaces the
    // generated provider list.
    void startOnAMovieCard(QSize size = {1280, 720}, const QByteArray& list = {})
    {
        // This seed's list has movies (some seeds give live channels only).
        startOnTheGallery(size, !list.isEmpty() ? list
                                                : loopbackProviderList(server.url(), 300, 2,
                                                                       [](int) { return QString(); }));
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(walkToNamed(window(), QStringLiteral("rail-movies"))) << focusedAt().toStdString();
        pressRemoteKey(window(), Qt::Key_Return);
        // The tab's own cards, not the live ones still shown while it is rebuilt.
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem* card = find(QStringLiteral("gallery-card"));
            return card && card->property("isVod").toBool();
        }));
        ASSERT_TRUE(walkToNamed(window(), QStringLiteral("gallery-card")));
    }

    // The program started in a window of `size` on the gallery of `list`, whose movies and live
    // channels play a minute-long clip (anything else is missing).
    void startOnTheGallery(QSize size, const QByteArray& list)
    {
        server.route("/lista.m3u", HttpResponse::text(list));
        server.route("*", [clip = MediaClips::readAll(MediaClips::minuteMp4())](const HttpRequest& request) {
            if (!request.path.contains("/movie/") && !request.path.contains("/live/"))
                return HttpResponse::text("missing", 404);
            HttpResponse response;
            response.body = clip;
            response.honourRange = true;
            return response;
        });
        const PlaylistSourcePtr stored = source();
        seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
        seed(QStringLiteral("selected_source"), stored->id());
        ASSERT_TRUE(start());
        window()->resize(size);
        ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
        ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("gallery-card")) != nullptr; }));
        ASSERT_TRUE(spinUntil([&] {
            window()->update();
            QQuickItem* live = find(QStringLiteral("rail-live"));
            QQuickItem* movies = find(QStringLiteral("rail-movies"));
            return live && movies && movies->mapToScene({0, 0}).y() > live->mapToScene({0, 0}).y();
        }));
    }

    // The first of three live channels (and a few movies, none of them next to another) playing
    // full screen, opened with OK on its card.
    void playALiveChannel(QSize size = {1280, 720})
    {
        using namespace std::chrono_literals;
        startOnTheGallery(size, moviesWithoutNext());
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(walkToNamed(window(), QStringLiteral("gallery-card")));
        ASSERT_FALSE(window()->activeFocusItem()->property("isVod").toBool()) << focusedAt().toStdString();
        pressRemoteKey(window(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return playerShown(); })) << focusedAt().toStdString();
        ASSERT_TRUE(spinUntil([&] { return player() && player()->phase() == PlayerPhase::playing; }, 30s));
        ASSERT_TRUE(player()->isLive());
    }

    // From a movie's card: OK opens its page, OK on Play plays it full screen.
    void playFocusedMovie()
    {
        using namespace std::chrono_literals;
        pressRemoteKey(window(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem* focused = window()->activeFocusItem();
            return focused && focused->objectName() == QStringLiteral("detail-play");
        })) << focusedAt().toStdString();
        pressRemoteKey(window(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return playerShown(); }));
        ASSERT_TRUE(spinUntil([&] { return player() && player()->phase() == PlayerPhase::playing; }, 30s));
    }
};
