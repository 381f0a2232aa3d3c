// The classic movie, series and history lists in the real program on a real X server (Xvfb),
// over a loopback list and a seeded library: the movie tab's continue card says "1 h 15 min
// left" and plays its movie when tapped, a series opens on the season being watched with its
// chips and episode badges, and a history line is removed before the whole history is cleared
// through the question and the empty text shows. With VEXILO_HOME_SHOTS set it saves the three
// panels (wide, narrow and Arabic), one remote-control frame and the gallery's detail page.
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/library/library_controller.h"
#include "app/player/player_controller.h"
#include "app/screens/home/gallery_model.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_views_model.h"
#include "app/tv/television_scope.h"
#include "core/library/library_time.h"
#include "core/models/library_keys.h"
#include "tests/app/main/xvfb/library_xvfb_fixture.h"
#include "tests/support/media_clips.h"
#include "tests/support/program_screenshot.h"

namespace {

constexpr const char* libraryListsChild = "VEXILO_LIBRARY_LISTS_UNDER_XVFB";

class LibraryListsUnderX : public LibraryUnderXTest {
protected:
    // The list area is tall enough for the continue row from 1000 high.
    void shootTall(const QString& name)
    {
        window()->resize(1280, 1000);
        shoot(name + QStringLiteral("-wide"));
        window()->resize(700, 1000);
        shoot(name + QStringLiteral("-narrow"));
        window()->resize(1280, 1000);
        runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
        shoot(name + QStringLiteral("-arabic"));
        runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"en")));
    }
    QString textOf(QQuickItem* item) const { return item ? item->property("text").toString() : QString(); }
    QQuickItem* within(QQuickItem* root, const QString& name) const
    {
        if (!root) return nullptr;
        for (QQuickItem* one : itemsNamed(root, name))
            if (one->isVisible()) return one;
        return nullptr;
    }
};

} // namespace

TEST_F(LibraryListsUnderX, ContinueCardSeriesSeasonAndHistoryInTheProgram)
{
    if (!qEnvironmentVariableIsSet(libraryListsChild)) {
        rerunTestUnderXvfb(libraryListsChild,
                           QStringLiteral("LibraryListsUnderX.ContinueCardSeriesSeasonAndHistoryInTheProgram"),
                           !shotsFolder().isEmpty());
        return;
    }
    HttpResponse clip;
    clip.body = MediaClips::readAll(MediaClips::twoMinuteMp4());
    clip.honourRange = true;
    clip.withHeader("Content-Type", "video/mp4");
    QByteArray list = "#EXTM3U\n";
    const auto add = [&](const char* group, const QByteArray& name, const QString& path) {
        server.route(path.toUtf8(), clip);
        list += "#EXTINF:-1 group-title=\"" + QByteArray(group) + "\"," + name + "\n" +
                server.url(path).toString().toUtf8() + "\n";
    };
    add("News", "Canal 1", QStringLiteral("/live/u/p/1.ts"));
    add("Drama", "Película larga", QStringLiteral("/movie/u/p/10.mp4"));
    add("Drama", "Película corta", QStringLiteral("/movie/u/p/11.mp4"));
    add("Comedia", "Otra película", QStringLiteral("/movie/u/p/12.mp4"));
    for (int season = 1; season <= 2; ++season)
        for (int episode = 1; episode <= 3; ++episode)
            add("Series", "Serie S0" + QByteArray::number(season) + "E0" + QByteArray::number(episode),
                QStringLiteral("/series/u/p/%1.mp4").arg(100 + season * 10 + episode));
    server.route("/lista.m3u", HttpResponse::text(list));
    const PlaylistSourcePtr stored = source();
    const QString id = stored->id();
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
    seed(QStringLiteral("selected_source"), id);
    seed(QStringLiteral("home_view"), QStringLiteral("classic"));
    const QString watched = libraryTimeText(libraryTimeOf(QDateTime::currentDateTime().addSecs(-3600)));
    const QString earlier = libraryTimeText(libraryTimeOf(QDateTime::currentDateTime().addSecs(-7200)));
    seed(QStringLiteral("library_history"),
         QStringLiteral(R"({"%1":[{"k":"movie:10","t":"%2"},{"k":"series:121","t":"%2"},)"
                        R"({"k":"movie:11","t":"%3"}]})")
             .arg(id, watched, earlier));
    // 20 of 95 minutes of the long film, an episode of season 2 started, the short film watched.
    seed(QStringLiteral("library_progress"),
         QStringLiteral(R"({"%1":[{"k":"movie:10","p":1200000,"d":5700000,"t":"%2"},)"
                        R"({"k":"series:121","p":300000,"d":2400000,"t":"%2"},)"
                        R"({"k":"movie:11","p":600000,"d":600000,"t":"%2","c":true}]})")
             .arg(id, watched));

    ASSERT_TRUE(start());
    window()->resize(1280, 1000);
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; },
                          std::chrono::seconds(30)));
    ASSERT_TRUE(spinUntil([&] { return home() != nullptr && home()->index() != nullptr; }));

    // The movie tab: the continue card with the time left, the badges and bars of the rows.
    home()->setTab(HomeController::Tab::movies);
    QQuickItem* card = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (card = visible(QStringLiteral("continue-movie:10"))) != nullptr; }));
    // The rows take their badges once the library's answer reaches them: wait for it.
    EXPECT_TRUE(spinUntil([&] {
        return textOf(within(visible(QStringLiteral("continue-movie:10")), QStringLiteral("continue-remaining"))) ==
               QStringLiteral("1 h 15 min left");
    }));
    EXPECT_TRUE(spinUntil(
        [&] { return within(visible(QStringLiteral("movie-movie:10")), QStringLiteral("progress-bar")) != nullptr; }));
    EXPECT_TRUE(spinUntil(
        [&] { return within(visible(QStringLiteral("movie-movie:11")), QStringLiteral("watched")) != nullptr; }));
    shootTall(QStringLiteral("library-lists-movies"));

    // Tapping the card plays the movie.
    card = visible(QStringLiteral("continue-movie:10"));
    ASSERT_TRUE(card);
    click(card);
    EXPECT_TRUE(spinUntil(
        [&] {
            const ChannelPtr current = home()->player().current();
            return current && current->name() == QStringLiteral("Película larga");
        },
        std::chrono::seconds(30)));
    home()->player().requestStop();

    // The series tab: the series opens on season 2, the season of the selected episode.
    home()->setTab(HomeController::Tab::series);
    home()->setSelected(home()->index()->channelOf(QStringLiteral("series:121")));
    QQuickItem* row = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (row = visible(QStringLiteral("series-") + showKey(u"Serie"))) != nullptr; }));
    click(row);
    ASSERT_TRUE(spinUntil([&] { return visible(QStringLiteral("season-2")) != nullptr; }));
    EXPECT_TRUE(visible(QStringLiteral("season-1")));
    EXPECT_TRUE(visible(QStringLiteral("season-2"))->property("selected").toBool());
    const QString episodeUrl = home()->index()->channelOf(QStringLiteral("series:121"))->url();
    const QString episodeName = QStringLiteral("episode-") + episodeUrl;
    ASSERT_TRUE(spinUntil([&] { return visible(episodeName) != nullptr; }));
    EXPECT_TRUE(spinUntil([&] {
        return textOf(within(visible(episodeName), QStringLiteral("in-progress"))) == QStringLiteral("5:00");
    }));
    EXPECT_TRUE(spinUntil(
        [&] { return within(visible(episodeName), QStringLiteral("progress-bar")) != nullptr; }));
    shootTall(QStringLiteral("library-lists-series-page"));

    // The history of the movie tab: a line removed, then all cleared after the question.
    home()->setTab(HomeController::Tab::movies);
    ASSERT_TRUE(spinUntil([&] { return home()->viewIds().contains(QStringLiteral("history")); }));
    home()->chooseView(int(home()->viewIds().indexOf(QStringLiteral("history"))));
    ASSERT_TRUE(spinUntil([&] { return visible(QStringLiteral("history-movie:10")) != nullptr; }));
    EXPECT_TRUE(spinUntil([&] {
        return textOf(within(visible(QStringLiteral("history-movie:10")), QStringLiteral("library-row-subtitle")))
            .endsWith(QStringLiteral(" · Stopped at 20:00"));
    }));
    shootTall(QStringLiteral("library-lists-history"));
    click(visible(QStringLiteral("history-remove-movie:11")));
    ASSERT_TRUE(spinUntil([&] { return visible(QStringLiteral("history-movie:11")) == nullptr; }));
    click(visible(QStringLiteral("history-clear")));
    ASSERT_TRUE(spinUntil([&] { return visible(QStringLiteral("clear-history-confirm")) != nullptr; }));
    click(visible(QStringLiteral("clear-history-confirm")));
    ASSERT_TRUE(spinUntil([&] { return services().library->history(id).isEmpty(); }));
    EXPECT_TRUE(spinUntil([&] { return visible(QStringLiteral("empty-library")) != nullptr; }));

    if (shotsFolder().isEmpty()) return;
    // One remote-control frame: the movie list with its first row focused.
    TelevisionScope::instance()->setActive(true);
    home()->setTab(HomeController::Tab::live);
    home()->setTab(HomeController::Tab::movies);
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem* first = visible(QStringLiteral("movie-movie:10"));
        return first && first->hasActiveFocus();
    }));
    window()->resize(1280, 800);
    shoot(QStringLiteral("library-lists-tv"));
    TelevisionScope::instance()->setActive(false);

    // The gallery's detail page of the long film.
    runTask(services().controller->setHomeView(HomeViewStyle::enhanced));
    ASSERT_TRUE(spinUntil([&] { return home() != nullptr && !home()->disposed() && home()->index(); }));
    home()->setTab(HomeController::Tab::movies);
    GalleryModel& gallery = home()->views().gallery();
    gallery.openGalleryItem(gallery.itemOfChannel(home()->index()->channelOf(QStringLiteral("movie:10"))), {});
    ASSERT_TRUE(spinUntil([&] { return visible(QStringLiteral("detail-page")) != nullptr; }));
    shootThree(QStringLiteral("library-lists-detail"));
}
