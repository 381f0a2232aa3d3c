// Screenshots of the home screen, for a person to look at: the real program on a private X
// server with a generated provider list on a loopback server (some logos served, others
// failing), a pre-filled library, a fixed clock and a newer version to announce. Skipped unless
// VEXILO_HOME_SHOTS names the output folder (scripts/screenshot-home.sh sets it). Each home
// screen adds its shots here.
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/library/library_controller.h"
#include "app/player/player_preferences.h"
#include "core/models/library_keys.h"
#include "loopback_provider_list.h"
#include "main_window_fixture.h"
#include "tests/support/program_screenshot.h"
#include "tests/support/test_pictures.h"

namespace {

constexpr const char* homeShotsVariable = "VEXILO_HOME_SHOTS";
constexpr const char* homeShotsChild = "VEXILO_HOME_SHOTS_UNDER_XVFB";

QByteArray homeShotsLogo(const QColor& colour)
{
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(colour);
    return pngBytes(image);
}

class HomeScreenshots : public MainWindowTest {
protected:
    LoopbackHttpServer server;

    QString outFolder() const { return qEnvironmentVariable(homeShotsVariable); }

    void shoot(const QString& name) { saveWindowScreenshot(window(), outFolder(), name); }

    // Logos served here, every third one missing.
    QByteArray providerList()
    {
        return loopbackProviderList(server.url(), 600, 7, [this](int n) {
            return server.url(QStringLiteral("/logo/%1.png").arg(n % 3 == 2 ? -1 : n + 1)).toString();
        });
    }
};

} // namespace

TEST_F(HomeScreenshots, LoadedBodyAndUpdateNotice)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << homeShotsVariable << " to an output folder";
    if (!qEnvironmentVariableIsSet(homeShotsChild)) {
        rerunTestUnderXvfb(homeShotsChild, QStringLiteral("HomeScreenshots.LoadedBodyAndUpdateNotice"), true);
        return;
    }
    ASSERT_TRUE(QDir().mkpath(outFolder()));

    for (int i = 0; i < 600; ++i) {
        const QColor colour = QColor::fromHsv((i * 37) % 360, 160, 220);
        server.route(QStringLiteral("/logo/%1.png").arg(i).toUtf8(),
                     HttpResponse::text(homeShotsLogo(colour)));
    }
    server.route("/lista.m3u", HttpResponse::text(providerList()));
    const PlaylistSourcePtr source =
        std::make_shared<M3uUrlSource>(QStringLiteral("0123456789ABCDEF"), QStringLiteral("Casa"),
                                       server.url(QStringLiteral("/lista.m3u")).toString());
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({source})));
    seed(QStringLiteral("selected_source"), source->id());
    // The view is chosen already, so the first-run question stays away from these shots.
    seed(QStringLiteral("home_view"), QStringLiteral("enhanced"));
    // Announced by the first home that sees it.
    seed(QStringLiteral("update_latest"), QStringLiteral("99.0.0"));
    options.clock = [] { return QDateTime(QDate(2026, 3, 1), QTime(20, 30)); };

    ASSERT_TRUE(start());
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; },
                          std::chrono::seconds(30)));
    const PlaylistPtr playlist = services().controller->playlist();
    for (int i = 0; i < 5; ++i)
        runTask(services().library->recordWatched(source->id(), contentKey(*playlist->channels().at(i * 7))));
    runTask(services().library->toggleFavorite(source->id(), contentKey(*playlist->channels().at(3))));
    ASSERT_TRUE(spinUntil([&] {
        return find(QStringLiteral("update-snack-bar")) &&
               find(QStringLiteral("update-snack-bar"))->isVisible();
    }));

    window()->resize(1280, 760);
    shoot(QStringLiteral("home-wide"));
    window()->resize(820, 900);
    shoot(QStringLiteral("home-narrow"));
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
    shoot(QStringLiteral("home-arabic-narrow"));
    window()->resize(1280, 760);
    shoot(QStringLiteral("home-arabic"));

    // The question before the history goes, over the home.
    QObject* screen = find<QObject>(QStringLiteral("home-screen"));
    QObject* home = screen ? screen->property("home").value<QObject*>() : nullptr;
    ASSERT_TRUE(home);
    QMetaObject::invokeMethod(home->property("homeLibrary").value<QObject*>(), "requestClearHistory");
    ASSERT_TRUE(spinUntil([&] {
        QObject* dialog = find<QObject>(QStringLiteral("clear-history-dialog"));
        return dialog && dialog->property("opened").toBool();
    }));
    shoot(QStringLiteral("clear-history-arabic"));
    window()->resize(820, 900);
    shoot(QStringLiteral("clear-history-arabic-narrow"));
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"en")));
    shoot(QStringLiteral("clear-history-narrow"));
    window()->resize(1280, 760);
    shoot(QStringLiteral("clear-history-wide"));
}
