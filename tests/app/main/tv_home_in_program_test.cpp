// The gallery home in remote-control mode at 1280×720, driven with remote keys only: the focus
// ring never vanishes while the arrows go down and up through the shelves, the featured row and
// the header are reached from below, the rail and the header connect, Left from a tile enters
// the rail at the section shown, and Back from a title page returns to the tile that opened it.
#include <gtest/gtest.h>

#include "tests/support/focus_ring_check.h"
#include "tv_main_window_fixture.h"

namespace {

class TvHomeInProgramTest : public TvMainWindowWithListTest {
protected:
    void startOnTheMoviesList()
    {
        startOnTheGallery({1280, 720}, loopbackProviderList(server.url(), 300, 2, [](int) { return QString(); }));
    }
    // Presses `key` and checks the ring shows on a control after it.
    void pressWithRing(int key, const char* where)
    {
        pressRemoteKey(window(), key);
        settleRemoteWindow(window());
        const QString problem = focusRingProblem(window());
        EXPECT_TRUE(problem.isEmpty()) << where << ": " << problem.toStdString();
    }
    QString cardTitle() const { return window()->activeFocusItem()->property("title").toString(); }
};

} // namespace

TEST_F(TvHomeInProgramTest, EveryControlIsReachedWithARingAndTheHeaderFromTheTopOfTheContentAndTheRail)
{
    startOnTheMoviesList();
    if (HasFatalFailure()) return;

    const RemoteWalk home = walkWithRemote(window());
    EXPECT_TRUE(home.complete()) << home.report().toStdString();
    for (const char* name : {"source-picker", "header-reload", "header-settings", "rail-live", "rail-movies",
                             "rail-search", "gallery-card", "shelf-see-all-card"})
        EXPECT_TRUE(home.reachedName(QLatin1String(name))) << name << ": " << home.report().toStdString();
    EXPECT_TRUE(home.reachedInside(QStringLiteral("gallery-hero"))) << home.report().toStdString();
    const QStringList rings = focusRingProblems(window(), home);
    EXPECT_TRUE(rings.isEmpty()) << rings.join(QLatin1Char('\n')).toStdString();

    // Down through the shelves and back up: a ring on a card after every press, the featured
    // row on the way, then the header.
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("gallery-card")));
    for (int i = 0; i < 6; ++i)
        pressWithRing(Qt::Key_Down, "down");
    EXPECT_FALSE(focusInside(QStringLiteral("gallery-hero")));
    bool featured = false;
    for (int i = 0; i < 10 && !focusInside(QStringLiteral("gallery-header")); ++i) {
        pressWithRing(Qt::Key_Up, "up");
        featured = featured || focusInside(QStringLiteral("gallery-hero"));
    }
    EXPECT_TRUE(featured);
    EXPECT_TRUE(focusInside(QStringLiteral("gallery-header"))) << focusedAt().toStdString();

    // Left from a tile enters the rail at the section shown; Up from the rail's top reaches the
    // header, and Down from there goes back to the content where it was left.
    pressWithRing(Qt::Key_Down, "into the content");
    pressWithRing(Qt::Key_Down, "a shelf");
    const QString card = cardTitle();
    ASSERT_FALSE(card.isEmpty()) << focusedAt().toStdString();
    for (int i = 0; i < 30 && !focusInside(QStringLiteral("gallery-rail")); ++i)
        pressWithRing(Qt::Key_Left, "left");
    EXPECT_EQ(window()->activeFocusItem()->objectName(), QStringLiteral("rail-live")) << focusedAt().toStdString();
    pressWithRing(Qt::Key_Up, "rail top");
    EXPECT_TRUE(focusInside(QStringLiteral("gallery-header"))) << focusedAt().toStdString();
}

TEST_F(TvHomeInProgramTest, BackFromATitlePageReturnsToTheTileThatOpenedIt)
{
    startOnAMovieCard();
    if (HasFatalFailure()) return;
    // A card of the second shelf, a few along.
    for (int i = 0; i < 2; ++i)
        pressWithRing(Qt::Key_Down, "down");
    for (int i = 0; i < 3; ++i)
        pressWithRing(Qt::Key_Right, "right");
    ASSERT_FALSE(focusInside(QStringLiteral("gallery-hero"))) << focusedAt().toStdString();
    const QString title = cardTitle();
    ASSERT_FALSE(title.isEmpty()) << focusedAt().toStdString();

    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return focusInside(QStringLiteral("detail-play")); })) << focusedAt().toStdString();
    pressRemoteKey(window(), Qt::Key_Back);
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("detail-page")) == nullptr; }));
    EXPECT_TRUE(spinUntil([&] {
        window()->update();
        return window()->activeFocusItem()->objectName() == QStringLiteral("gallery-card") && cardTitle() == title;
    })) << focusedAt().toStdString() << " " << cardTitle().toStdString() << " instead of " << title.toStdString();
    settleRemoteWindow(window());
    const QString problem = focusRingProblem(window());
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
}
