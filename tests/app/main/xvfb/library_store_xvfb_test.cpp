// The library kept across a restart of the real program, on a real X server (Xvfb) as the
// classic play test runs: a movie starred in the classic movie list and played to 0:24 of a
// two-minute clip from a loopback server (the last 90 s count as credits, so not later), then
// the window closed as the program closes it. The stores then hold the favorites, history and progress; after
// a restart the star is filled, the movie is in the history, its row shows the bar, and selecting it resumes
// three seconds before where it stopped. With VEXILO_HOME_SHOTS set it also saves screenshots of the movie
// list and the gallery's detail page after the restart there.
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/library/library_controller.h"
#include "app/player/player_controller.h"
#include "app/player/player_preferences.h"
#include "app/screens/home/gallery_model.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_views_model.h"
#include "tests/app/main/xvfb/library_xvfb_fixture.h"
#include "tests/support/media_clips.h"
#include "tests/support/program_screenshot.h"

namespace {

constexpr const char* libraryStoreChild = "VEXILO_LIBRARY_STORE_UNDER_XVFB";
const QString libraryMovieKey = QStringLiteral("movie:10");

class LibraryStoreUnderX : public LibraryUnderXTest {
protected:
    PlayerController* player() const { return home() ? &home()->player() : nullptr; }
    QQuickItem* movieRow() const { return visible(QStringLiteral("movie-") + libraryMovieKey); }

    // Starts the program on the movie tab and waits for the movie's row.
    void startOnMovies()
    {
        ASSERT_TRUE(start());
        window()->resize(1280, 800);
        ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; },
                              std::chrono::seconds(30)));
        ASSERT_TRUE(spinUntil([&] { return home() != nullptr; }));
        home()->setTab(HomeController::Tab::movies);
        ASSERT_TRUE(spinUntil([&] { return movieRow() != nullptr; }));
    }

    std::chrono::milliseconds position() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(player()->playback().position);
    }
};

} // namespace

TEST_F(LibraryStoreUnderX, AStarredMoviePartlyPlayedIsRememberedAfterARestart)
{
    if (!qEnvironmentVariableIsSet(libraryStoreChild)) {
        rerunTestUnderXvfb(
            libraryStoreChild,
            QStringLiteral("LibraryStoreUnderX.AStarredMoviePartlyPlayedIsRememberedAfterARestart"),
            !shotsFolder().isEmpty());
        return;
    }

    HttpResponse clip;
    clip.body = MediaClips::readAll(MediaClips::twoMinuteMp4());
    clip.honourRange = true;
    clip.withHeader("Content-Type", "video/mp4");
    QByteArray list = "#EXTM3U\n";
    for (int i = 0; i < 2; ++i)
        list += "#EXTINF:-1 group-title=\"News\",Canal " + QByteArray::number(i) + "\n" +
                server.url(QStringLiteral("/live/u/p/%1.ts").arg(i)).toString().toUtf8() + "\n";
    for (int i = 0; i < 3; ++i) {
        const QString path = QStringLiteral("/movie/u/p/%1.mp4").arg(10 + i);
        server.route(path.toUtf8(), clip);
        list += "#EXTINF:-1 group-title=\"Cine\",Película " + QByteArray::number(i) + "\n" +
                server.url(path).toString().toUtf8() + "\n";
    }
    server.route("/lista.m3u", HttpResponse::text(list));
    const PlaylistSourcePtr stored = source();
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
    seed(QStringLiteral("selected_source"), stored->id());
    seed(QStringLiteral("home_view"), QStringLiteral("classic"));

    // Star the movie, play it to 0:24 and close the window.
    startOnMovies();
    click(visible(QStringLiteral("fav-") + libraryMovieKey));
    ASSERT_TRUE(spinUntil([&] { return services().library->isFavorite(stored->id(), libraryMovieKey); }));
    click(movieRow());
    ASSERT_TRUE(spinUntil(
        [&] {
            return player()->phase() == PlayerPhase::playing && player()->playback().duration.count() > 0;
        },
        std::chrono::seconds(40)));
    player()->requestTogglePause();
    player()->requestSeekTo(24000);
    ASSERT_TRUE(
        spinUntil([&] { return std::abs(position().count() - 24000) < 600; }, std::chrono::seconds(20)))
        << position().count();
    window()->close();
    program->finish();

    for (const char* key : {"library_favorites", "library_history", "library_progress"})
        EXPECT_TRUE(storedSetting(QLatin1String(key)).value_or(QString()).contains(libraryMovieKey)) << key;

    // Restart: the star, the history, the bar and the resume point.
    program.reset();
    l10n.reset();
    engine.reset();
    startOnMovies();
    EXPECT_TRUE(movieRow()->property("favorite").toBool());
    EXPECT_NEAR(movieRow()->property("progress").toDouble(), 0.2, 0.02);
    const WatchHistory history = services().library->history(stored->id());
    ASSERT_FALSE(history.isEmpty());
    EXPECT_EQ(history.entries().first().key, libraryMovieKey);
    shootThree(QStringLiteral("library-movies"));

    click(movieRow());
    ASSERT_TRUE(spinUntil([&] { return player()->phase() == PlayerPhase::playing && position().count() > 0; },
                          std::chrono::seconds(40)));
    EXPECT_NEAR(double(position().count()), 21000.0, 1500.0);

    if (shotsFolder().isEmpty()) return;
    // The gallery's detail page of the movie.
    runTask(services().controller->setHomeView(HomeViewStyle::enhanced));
    ASSERT_TRUE(spinUntil([&] { return home() != nullptr && !home()->disposed(); }));
    home()->setTab(HomeController::Tab::movies);
    GalleryModel& gallery = home()->views().gallery();
    const ChannelPtr movie = home()->index()->channelOf(libraryMovieKey);
    ASSERT_TRUE(movie);
    gallery.openGalleryItem(gallery.itemOfChannel(movie), {});
    ASSERT_TRUE(spinUntil([&] { return visible(QStringLiteral("detail-page")) != nullptr; }));
    shootThree(QStringLiteral("library-detail"));
}
