// Continue watching, up next and "For you" in the real program on a real X server (Xvfb): a
// loopback list of live channels, movies and a series, and a store seeded with a history, its
// progress and viewing events (one channel opened 7 and 14 days ago at this time of day, another
// on three days this month at another time). "For you" lists the two in that order, the movie
// tab's gallery front opens with the continue row, the up-next answer after an episode is the
// next one, opening a live channel logs it, and clearing the history (confirmed) forgets the
// source's log. With VEXILO_HOME_SHOTS set it saves the classic sidebar with "For you", and the
// gallery's movie front and live front there.
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/habits/viewing_habits_controller.h"
#include "app/player/player_preferences.h"
#include "app/screens/home/gallery_model.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_library.h"
#include "app/screens/home/home_views_model.h"
#include "app/screens/home/selection_routine.h"
#include "app/stores/save_tracking_store.h"
#include "core/library/library_time.h"
#include "tests/app/main/xvfb/library_xvfb_fixture.h"
#include "tests/support/program_screenshot.h"

namespace {

constexpr const char* suggestionsChild = "VEXILO_LIBRARY_SUGGESTIONS_UNDER_XVFB";

class LibrarySuggestionsUnderX : public LibraryUnderXTest {
protected:
    const HomeView* viewOfKind(HomeViewKind kind) const
    {
        for (const HomeView& view : home()->views().views())
            if (view.kind == kind) return &view;
        return nullptr;
    }
    QStringList suggestedNames() const
    {
        QStringList names;
        const HomeView* view = viewOfKind(HomeViewKind::suggestions);
        if (view && view->channels)
            for (const ChannelPtr& channel : *view->channels)
                names.append(channel->name());
        return names;
    }
};

QString habitEvent(const char* key, const QDateTime& time)
{
    return QStringLiteral(R"({"k":"%1","t":"%2"})")
        .arg(QLatin1String(key), libraryTimeText(libraryTimeOf(time)));
}

} // namespace

TEST_F(LibrarySuggestionsUnderX, ForYouContinueWatchingAndUpNextFromTheStore)
{
    if (!qEnvironmentVariableIsSet(suggestionsChild)) {
        rerunTestUnderXvfb(
            suggestionsChild,
            QStringLiteral("LibrarySuggestionsUnderX.ForYouContinueWatchingAndUpNextFromTheStore"),
            !shotsFolder().isEmpty());
        return;
    }
    QByteArray list = "#EXTM3U\n";
    for (int i = 0; i < 6; ++i)
        list += "#EXTINF:-1 group-title=\"News\",Canal " + QByteArray::number(i) + "\n" +
                server.url(QStringLiteral("/live/u/p/%1.ts").arg(i)).toString().toUtf8() + "\n";
    for (int i = 0; i < 4; ++i)
        list += "#EXTINF:-1 group-title=\"Cine\",Película " + QByteArray::number(i) + "\n" +
                server.url(QStringLiteral("/movie/u/p/%1.mp4").arg(10 + i)).toString().toUtf8() + "\n";
    for (int i = 1; i <= 3; ++i)
        list += "#EXTINF:-1 group-title=\"Series\",Serie S01E0" + QByteArray::number(i) + "\n" +
                server.url(QStringLiteral("/series/u/p/%1.mp4").arg(100 + i)).toString().toUtf8() + "\n";
    server.route("/lista.m3u", HttpResponse::text(list));
    const PlaylistSourcePtr stored = source();
    const QString id = stored->id();
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
    seed(QStringLiteral("selected_source"), id);
    seed(QStringLiteral("home_view"), QStringLiteral("classic"));
    const QDateTime now = QDateTime::currentDateTime();
    const QString watched = libraryTimeText(libraryTimeOf(now.addSecs(-3600)));
    seed(
        QStringLiteral("library_history"),
        QStringLiteral(R"({"%1":[{"k":"movie:11","t":"%2"},{"k":"series:101","t":"%2"}]})").arg(id, watched));
    seed(QStringLiteral("library_progress"),
         QStringLiteral(R"({"%1":[{"k":"movie:11","p":1200000,"d":6000000,"t":"%2"}]})").arg(id, watched));
    QStringList events{habitEvent("live:2", now.addDays(-14)), habitEvent("live:2", now.addDays(-7))};
    for (int day = 3; day >= 1; --day)
        events.append(habitEvent("live:4", now.addDays(-day).addSecs(6 * 3600)));
    seed(QStringLiteral("habits_log"), QStringLiteral(R"({"%1":[%2]})").arg(id, events.join(u',')));

    ASSERT_TRUE(start());
    window()->resize(1280, 800);
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; },
                          std::chrono::seconds(30)));
    ASSERT_TRUE(spinUntil([&] { return home() != nullptr && home()->index() != nullptr; }));

    // "For you": this time's channel first, then the month's most watched.
    EXPECT_TRUE(spinUntil([&] {
        return suggestedNames() == QStringList{"Canal 2", "Canal 4"};
    })) << qPrintable(suggestedNames().join(u", "));
    shootThree(QStringLiteral("suggestions-classic"));

    // Up next after the first episode: the second.
    const ChannelPtr first = home()->index()->channelOf(QStringLiteral("series:101"));
    ASSERT_TRUE(first);
    const std::optional<UpNext> next = home()->homeLibrary().upNextFor(first, home()->index());
    ASSERT_TRUE(next && next->next);
    EXPECT_EQ(next->next->name(), QStringLiteral("Serie S01E02"));

    // Opening a live channel logs it.
    const ChannelPtr channel = home()->index()->channelOf(QStringLiteral("live:5"));
    ASSERT_TRUE(channel);
    home()->selection().select(channel);
    EXPECT_TRUE(spinUntil([&] {
        return services()
            .store->getString(QStringLiteral("habits_log"))
            .value_or(QString())
            .contains("live:5");
    }));

    // The gallery: the movie tab's front opens with the continue row; the live front with "For you".
    runTask(services().controller->setHomeView(HomeViewStyle::enhanced));
    ASSERT_TRUE(spinUntil([&] { return home() != nullptr && !home()->disposed() && home()->index(); }));
    home()->setTab(HomeController::Tab::movies);
    GalleryModel& gallery = home()->views().gallery();
    const auto firstRowIs = [&](const QString& label) {
        return spinUntil(
            [&] { return !gallery.rows().rows().isEmpty() && gallery.rows().rows().first().label == label; });
    };
    ASSERT_TRUE(firstRowIs(QStringLiteral("Continue watching")));
    EXPECT_EQ(gallery.rows().rows().first().items.size(), 1);
    shootThree(QStringLiteral("suggestions-gallery-movies"));
    home()->setTab(HomeController::Tab::live);
    EXPECT_TRUE(firstRowIs(QStringLiteral("For you")));
    shootThree(QStringLiteral("suggestions-gallery-live"));

    // Clearing the history, confirmed, forgets the log too.
    home()->homeLibrary().requestClearHistory();
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("clear-history-confirm")) != nullptr; }));
    QQuickItem* confirm = find(QStringLiteral("clear-history-confirm"));
    QMetaObject::invokeMethod(confirm, "clicked");
    EXPECT_TRUE(spinUntil([&] { return !services().controller->habits().hasData(id); }));
    EXPECT_FALSE(services().store->getString(QStringLiteral("habits_log")).has_value());
}
