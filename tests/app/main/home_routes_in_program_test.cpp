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

// Both tests store a source with a snapshot, start the program and wait for the loaded phase
// before they touch the home. They then reach its objects from outside, by properties: the
// home-screen item gives the home, and the home gives its selection and its player. A missing link
// or an empty playlist comes back as null, which the tests assert on for what they depend on. One
// test follows the navigator's depth, the other the serial of the short message.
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
    // The coroutine runs up to its first suspension when called, so the page is already pushed and
    // the depth can be checked without spinning. Waiting for the task here instead could block the
    // test before it changes the view.
    QCoro::connect(std::move(opening), navigator, [](bool) {});
    ASSERT_EQ(navigator->property("depth").toInt(), 2);

    // Takes whichever style is not in use, so the call below is a real change: a home in enhanced
    // goes to classic, and any other goes to enhanced.
    const HomeViewStyle other = services().controller->homeView() == HomeViewStyle::enhanced
                                    ? HomeViewStyle::classic
                                    : HomeViewStyle::enhanced;
    runTask(services().controller->setHomeView(other));
    EXPECT_TRUE(spinUntil([&] { return navigator->property("depth").toInt() == 1; }))
        << "the player page stayed over the new view";
    // The popped page is deleted later.
    EXPECT_TRUE(spinUntil([&] {
        // Objects given to deleteLater can outlast a nested event loop, so each pass delivers the
        // pending deletions itself before looking for the page.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return find(QStringLiteral("player-fullscreen")) == nullptr;
    }));
}

TEST_F(HomeRoutesInProgram, APopOutWindowThatCannotStartSaysSo)
{
    // The window's program is missing: its process cannot start.
    options.popOutProgram = path(QStringLiteral("missing/vexilotv"));
    storeSourceWithSnapshot(3);
    ASSERT_TRUE(start());
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
    SelectionRoutine* routine = selection();
    ASSERT_NE(routine, nullptr);
    const ChannelPtr channel = firstChannel();
    ASSERT_NE(channel, nullptr);
    routine->select(channel);

    // Read before the request, so that a message shown earlier cannot end the wait: only a higher
    // serial counts.
    const int serial = ShortMessage::instance()->serial();
    routine->requestOpenInWindow();
    ASSERT_TRUE(spinUntil([serial] { return ShortMessage::instance()->serial() > serial; }, std::chrono::seconds(30)))
        << "the failure showed nothing";
    EXPECT_EQ(ShortMessage::instance()->text(), currentL10n().homeOpenWindowFailed());
}
