// Keep-awake against a private dbus-daemon with a recording screensaver service.
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "app/platform/display_keep_awake.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/run_task.h"

// Every test gets its own bus daemon and recorder. The service is declared after the bus, so it is
// destroyed first.
class DisplayKeepAwakeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.running()) << bus.error().toStdString();
        ASSERT_TRUE(service.registerOn(bus.connect(QStringLiteral("keep-awake-test-service"))));
    }
    // The connection name is the same in each test, so it has to be released before the next test
    // connects to its own bus under it.
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("keep-awake-test-service")); }

    bool serviceHeard(const QStringList& calls)
    {
        // Calls arrive through the event loop, so this waits up to 5 s for exactly this list, in
        // this order.
        return spinUntil([&] { return service.calls == calls; }, std::chrono::seconds(5));
    }

    PrivateSessionBus bus;
    RecordingScreenSaver service;
};

TEST_F(DisplayKeepAwakeTest, OnOnOffHoldsOneInhibitionAndReleasesItsCookie)
{
    DisplayKeepAwake keepAwake(bus.address());
    keepAwake.set(true);
    keepAwake.set(true);
    ASSERT_TRUE(spinUntil([&] { return keepAwake.cookie().has_value(); }));
    keepAwake.set(true);
    // The recorder's first cookie is 7. The repeated set(true) calls, before and after the answer,
    // added no request.
    EXPECT_EQ(keepAwake.cookie(), 7u);
    keepAwake.set(false);
    // The cookie is dropped at once, before the service has heard of the release.
    EXPECT_FALSE(keepAwake.cookie().has_value());
    EXPECT_TRUE(serviceHeard({QStringLiteral("Inhibit"), QStringLiteral("UnInhibit 7")})) << service.calls.join(", ").toStdString();
    // A second off has nothing to release.
    keepAwake.set(false);
    // Gives a stray call time to arrive; checking at once could miss it.
    QTest::qWait(50);
    EXPECT_EQ(service.calls.size(), 2);
}

TEST_F(DisplayKeepAwakeTest, AnOffBeforeTheInhibitAnswerStillReleases)
{
    service.holdReplies = true;
    DisplayKeepAwake keepAwake(bus.address());
    keepAwake.set(true);
    ASSERT_TRUE(serviceHeard({QStringLiteral("Inhibit")}));
    keepAwake.set(false);
    // The request is still unanswered and there is no cookie to release yet, so it counts as
    // inhibiting although it was switched off.
    EXPECT_TRUE(keepAwake.inhibiting());
    service.sendHeldReplies();
    EXPECT_TRUE(serviceHeard({QStringLiteral("Inhibit"), QStringLiteral("UnInhibit 7")})) << service.calls.join(", ").toStdString();
    EXPECT_FALSE(keepAwake.cookie().has_value());
    EXPECT_FALSE(keepAwake.inhibiting());

    // Off and on again before the answer: the inhibition is kept.
    keepAwake.set(true);
    // The third call is the new Inhibit, after Inhibit and UnInhibit 7.
    ASSERT_TRUE(spinUntil([&] { return service.calls.size() == 3; }));
    keepAwake.set(false);
    keepAwake.set(true);
    service.sendHeldReplies();
    ASSERT_TRUE(spinUntil([&] { return keepAwake.cookie().has_value(); }));
    EXPECT_EQ(keepAwake.cookie(), 8u);
    EXPECT_EQ(service.calls.size(), 3);
}

TEST_F(DisplayKeepAwakeTest, WithoutABusAddressNothingIsCalledAndNothingFails)
{
    // Braces, because with parentheses this line would declare a function.
    DisplayKeepAwake keepAwake{QString()};
    keepAwake.set(true);
    keepAwake.set(false);
    keepAwake.set(true);
    QTest::qWait(50);
    EXPECT_TRUE(service.calls.isEmpty());
    EXPECT_FALSE(keepAwake.cookie().has_value());
    EXPECT_FALSE(keepAwake.inhibiting());
    // The process's one follows the environment, which names no bus here.
    DisplayKeepAwake::instance()->set(true);
    EXPECT_FALSE(DisplayKeepAwake::instance()->inhibiting());
}

TEST_F(DisplayKeepAwakeTest, WithoutTheServiceTheRequestFailsQuietly)
{
    PrivateSessionBus empty;
    ASSERT_TRUE(empty.running()) << empty.error().toStdString();
    DisplayKeepAwake keepAwake(empty.address());
    QSignalSpy settled(&keepAwake, &DisplayKeepAwake::settled);
    keepAwake.set(true);
    // The settled signal also comes when a request fails, which gives the test something to wait
    // for.
    ASSERT_TRUE(spinUntil([&] { return settled.size() == 1; }));
    EXPECT_FALSE(keepAwake.cookie().has_value());
    keepAwake.set(false);
    keepAwake.set(true);
    // The failed request must not block later ones: off and on again sends a second.
    ASSERT_TRUE(spinUntil([&] { return settled.size() == 2; }));
    EXPECT_TRUE(service.calls.isEmpty());
}
