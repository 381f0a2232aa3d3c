// Screenshots of the home while its list loads and after the load failed, for a person to look
// at: the real program on a private X server, in both views, with the list on a loopback server
// that stops halfway, answers 404, or cannot be reached while the machine is offline. Skipped
// unless VEXILO_HOME_SHOTS names the output folder (scripts/screenshot-home.sh sets it).
#include <QDir>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/player/player_preferences.h"
#include "main_window_fixture.h"
#include "tests/support/program_screenshot.h"

namespace {

constexpr const char* homeLoadShotsVariable = "VEXILO_HOME_SHOTS";
constexpr const char* homeLoadShotsChild = "VEXILO_HOME_LOAD_SHOTS_UNDER_XVFB";

class HomeLoadScreenshots : public MainWindowWithListTest {
protected:
    QString outFolder() const { return qEnvironmentVariable(homeLoadShotsVariable); }

    bool shown(const QString& name) const
    {
        const QQuickItem* item = find(name);
        return item && item->isVisible() && item->width() > 0;
    }

    // Starts the program on the stored list in `view`, and waits until `element` shows.
    bool startShowing(const QString& view, const QString& element)
    {
        const PlaylistSourcePtr stored = source();
        seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
        seed(QStringLiteral("selected_source"), stored->id());
        seed(QStringLiteral("home_view"), view);
        if (!start()) return false;
        // The narrow shots go below the window's usual minimum.
        window()->setMinimumSize(QSize(600, 500));
        return spinUntil([&] { return shown(element); }, std::chrono::seconds(30));
    }

    // The page wide and 700 wide, in English and in Arabic; then the program stops.
    void shootAll(const QString& name)
    {
        saveWindowScreenshotsInBothLanguages(window(), outFolder(), name, [this](const QString& tag) {
            runTask(services().preferences->setAppLocale(AppLocale::fromTag(tag)));
        });
        runTask(services().preferences->setAppLocale(std::nullopt));
        program.reset();
        l10n.reset();
        engine.reset();
        forgetRememberedAppLocale();
    }
};

} // namespace

TEST_F(HomeLoadScreenshots, ListLoadingAndLoadError)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << homeLoadShotsVariable << " to an output folder";
    if (!qEnvironmentVariableIsSet(homeLoadShotsChild)) {
        rerunTestUnderXvfb(homeLoadShotsChild, QStringLiteral("HomeLoadScreenshots.ListLoadingAndLoadError"), true);
        return;
    }
    ASSERT_TRUE(QDir().mkpath(outFolder()));

    for (const QString& view : {QStringLiteral("classic"), QStringLiteral("enhanced")}) {
        // Half the list arrives, a piece at a time, and the rest never does: the progress block
        // stays up with what came. The pieces come slowly enough that the window, busy with its
        // first frames, does not read them all within one of the progress's quiet spells.
        HttpResponse halfway = HttpResponse::text(channelList(20000));
        halfway.chunkSize = 40'000;
        halfway.chunkDelayMs = 300;
        halfway.stallAfterBytes = halfway.body.size() / 2;
        server.route("/lista.m3u", halfway);
        ASSERT_TRUE(startShowing(view, QStringLiteral("list-loading-block")));
        ASSERT_TRUE(spinUntil([&] { return services().controller->loadProgress()->bytes() > 0; },
                              std::chrono::seconds(20)));
        shootAll(QStringLiteral("list-loading-") + view);

        server.route("/lista.m3u", HttpResponse::text("no", 404));
        ASSERT_TRUE(startShowing(view, QStringLiteral("load-error-view")));
        shootAll(QStringLiteral("load-error-") + view);

        // Offline: the Wi-Fi mark, and no way to edit the playlist.
        options.onlineProbe = []() -> QCoro::Task<bool> { co_return false; };
        server.setListening(false);
        ASSERT_TRUE(startShowing(view, QStringLiteral("load-error-view")));
        shootAll(QStringLiteral("load-error-offline-") + view);
        server.setListening(true);
        options.onlineProbe = []() -> QCoro::Task<bool> { co_return true; };
    }
}
