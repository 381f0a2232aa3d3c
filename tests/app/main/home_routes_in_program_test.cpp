// The home's ways out of its own screen, in the running program: the fullscreen player route
// closing when the home view changes, and a pop-out window that cannot start saying so.
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/main/home_fullscreen_route.h"
#include "app/player/player_controller.h"
#include "app/widgets/player/player_route.h"
#include "app/widgets/short_message.h"
#include "main_window_fixture.h"

class HomeRoutesInProgram : public MainWindowWithListTest {
protected:
    QObject* home() const
    {
        QQuickItem* screen = find(QStringLiteral("home-screen"));
        return screen ? screen->property("home").value<QObject*>() : nullptr;
    }
    SelectionRoutine* selection() const
    {
        QObject* found = home();
        return found ? found->property("selection").value<SelectionRoutine*>() : nullptr;
    }
    ChannelPtr firstChannel() const
    {
        const PlaylistPtr playlist = services().controller->playlist();
        return playlist && !playlist->channels().empty() ? playlist->channels().front() : nullptr;
    }
};

TEST_F(HomeRoutesInProgram, ChangingTheHomeViewClosesTheFullscreenPlayer)
{
    storeSourceWithSnapshot(3);
    ASSERT_TRUE(start());
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
    QQuickItem* navigator = find(QStringLiteral("root-navigator"));
    ASSERT_NE(navigator, nullptr);
    ASSERT_NE(home(), nullptr);

    PlayerFullscreenRequest request;
    request.item = firstChannel();
    request.player = qobject_cast<PlayerController*>(home()->property("player").value<QObject*>());
    QCoro::Task<bool> opening = openHomeFullscreenRoute(std::move(request));
    QCoro::connect(std::move(opening), navigator, [](bool) {});
    ASSERT_EQ(navigator->property("depth").toInt(), 2);

    const HomeViewStyle other = services().controller->homeView() == HomeViewStyle::enhanced
                                    ? HomeViewStyle::classic
                                    : HomeViewStyle::enhanced;
    runTask(services().controller->setHomeView(other));
    EXPECT_TRUE(spinUntil([&] { return navigator->property("depth").toInt() == 1; }))
        << "the player page stayed over the new view";
    // The popped page is deleted later.
    EXPECT_TRUE(spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return find(QStringLiteral("player-fullscreen")) == nullptr;
    }));
}

// Off: the temporary folder did not fail as meant and the launcher started this test program
// as a window; it needs a launcher seam in the root view.
TEST_F(HomeRoutesInProgram, DISABLED_APopOutWindowThatCannotStartSaysSo)
{
    storeSourceWithSnapshot(3);
    ASSERT_TRUE(start());
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
    SelectionRoutine* routine = selection();
    ASSERT_NE(routine, nullptr);
    const ChannelPtr channel = firstChannel();
    ASSERT_NE(channel, nullptr);
    routine->select(channel);

    // No temporary folder can be made: the window's request file has nowhere to go.
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", path(QStringLiteral("missing/folder")).toUtf8());
    const int serial = ShortMessage::instance()->serial();
    routine->requestOpenInWindow();
    const bool shown = spinUntil([serial] { return ShortMessage::instance()->serial() > serial; });
    if (savedTemp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTemp);
    ASSERT_TRUE(shown);
    EXPECT_EQ(ShortMessage::instance()->text(), currentL10n().homeOpenWindowFailed());
}
