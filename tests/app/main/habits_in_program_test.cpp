// The viewing-habits card inside the real program: erasing the selected list's log takes "For
// you" off the live tab, switching off keeps it off. Its screenshots, for a person to look at,
// are taken when VEXILO_HABITS_SHOTS names an output folder.
#include <QDateTime>
#include <QDir>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/habits/viewing_habits_controller.h"
#include "app/player/player_preferences.h"
#include "main_window_fixture.h"
#include "tests/support/program_screenshot.h"

namespace {

// Names the output folder; when it is unset or empty the Screenshots test is skipped.
constexpr const char* habitsShotsVariable = "VEXILO_HABITS_SHOTS";
// Marks the rerun under Xvfb, so that it takes the pictures instead of starting yet another run.
constexpr const char* habitsShotsChild = "VEXILO_HABITS_SHOTS_CHILD";

// Fixture that seeds a viewing log before the program starts, then works the settings dialog by
// mouse clicks. Results are checked in three places: the controller, the home's list of views and
// the setting on disk. Each may change some time after the click, hence the polling.
class HabitsInProgramTest : public MainWindowWithListTest {
protected:
    // "Canal 1" watched on the three days before today: a most-watched suggestion.
    void seedHabits()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QStringList events;
        // Counts down so that the events are written oldest first: three days ago, two days ago,
        // yesterday.
        for (int day = 3; day >= 1; --day)
            events.append(QStringLiteral(R"({"k":"live:1","t":"%1"})")
                              .arg(now.addDays(-day).toString(Qt::ISODateWithMs)));
        // The log is an object keyed by list id. The id here is the one the tests later pass to
        // record() and hasData(), so all of them speak of the same log.
        seed(QString::fromLatin1(ViewingHabitsController::logKey),
             QStringLiteral(R"({"0123456789ABCDEF":[%1]})").arg(events.join(u',')));
    }
    // Whether the setting on disk comes to be this; the store saves on a worker.
    bool written(const char* key, const std::optional<QString>& expected) const
    {
        // An expected nullopt means that the key is not stored at all, which differs from an empty
        // value.
        return spinUntil([&] { return storedSetting(QString::fromLatin1(key)) == expected; });
    }
    QObject* home() const
    {
        QObject* screen = find<QObject>(QStringLiteral("home-screen"));
        return screen ? screen->property("home").value<QObject*>() : nullptr;
    }
    // Also false while there is no home, so a false result means something only after it has been
    // seen to be true.
    bool liveTabSuggests() const
    {
        QObject* state = home();
        return state && state->property("viewIds").toStringList().contains(QStringLiteral("suggestions"));
    }
    bool shown(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item && item->isVisible();
    }
    // Waits for the item to be visible before clicking its centre, so callers need not wait
    // themselves. A timeout fails the test but returns only from here.
    void press(const QString& name)
    {
        QQuickItem* item = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            item = find(name);
            return item && item->isVisible();
        })) << name.toStdString();
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }
    void openSettings()
    {
        press(QStringLiteral("settings-button"));
        // A popup's "opened" turns true only after its enter transition has finished; clicks sent
        // earlier could land on moving items.
        ASSERT_TRUE(spinUntil([&] {
            const QObject* dialog = find<QObject>(QStringLiteral("settings-dialog"));
            return dialog && dialog->property("opened").toBool();
        }));
    }
    // The dialog must exist, since the lookup is not checked. Returning only once it is destroyed
    // keeps the next openSettings() from finding the old one.
    void closeSettings()
    {
        find<QObject>(QStringLiteral("settings-dialog"))->setProperty("visible", false);
        ASSERT_TRUE(spinUntil([&] {
            // Deferred deletions are not handled by every nested event loop, so they are delivered
            // explicitly; otherwise the dialog could linger until the wait runs out.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return find<QObject>(QStringLiteral("settings-dialog")) == nullptr;
        }));
    }
    // Brings the card into the dialog's view.
    void scrollToCard()
    {
        QQuickItem* card = find(QStringLiteral("habits-card"));
        ASSERT_TRUE(card);
        QQuickItem* page = find(QStringLiteral("settings-page"));
        // Climbs from the page to its parent, a flickable's content item, and from there to the
        // flickable itself.
        auto* flick = page ? page->parentItem() ? page->parentItem()->parentItem() : nullptr : nullptr;
        // Only an item with a contentY can be scrolled; with anything else the view stays where it
        // is.
        if (flick && flick->property("contentY").isValid()) {
            // Puts the card's bottom 24 pixels above the lower edge of the view. A bottom at 1000
            // in a view 600 high gives 424; a bottom at 400 gives -176, which is held at 0.
            const qreal bottom = card->mapToItem(page, QPointF(0, card->height())).y();
            flick->setProperty("contentY", qMax(0.0, bottom - flick->height() + 24));
        }
    }
};

} // namespace

TEST_F(HabitsInProgramTest, ErasingAndSwitchingOffTakeForYouOffTheLiveTab)
{
    storeSourceWithSnapshot(6);
    seed(QStringLiteral("home_view"), QStringLiteral("classic"));
    seedHabits();
    ASSERT_TRUE(start());
    ViewingHabitsController& habits = services().controller->habits();
    // The suggestions must be seen first, or their absence later would prove nothing about
    // erasing.
    ASSERT_TRUE(spinUntil([&] { return liveTabSuggests(); }, std::chrono::seconds(20)));

    openSettings();
    ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("habits-clear")); }));
    press(QStringLiteral("habits-clear"));
    ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("habits-cleared-notice")); }));
    EXPECT_FALSE(shown(QStringLiteral("habits-clear")));
    // Erasing the only list's log removes the whole key from the settings rather than leaving an
    // empty object.
    EXPECT_TRUE(written(ViewingHabitsController::logKey, std::nullopt));
    closeSettings();
    EXPECT_TRUE(spinUntil([&] { return !liveTabSuggests(); }));

    // A view noted again brings the button back; switching off erases it and notes no more.
    runTask(habits.record(QStringLiteral("0123456789ABCDEF"), QStringLiteral("live:2")));
    openSettings();
    ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("habits-clear")); }));
    press(QStringLiteral("habits-switch"));
    ASSERT_TRUE(spinUntil([&] { return !habits.enabled(); }));
    EXPECT_FALSE(shown(QStringLiteral("habits-clear")));
    // Only the off state is written. On is the default, so switching on again removes the key, as
    // checked further down.
    EXPECT_TRUE(written(ViewingHabitsController::enabledKey, QStringLiteral("false")));
    runTask(habits.record(QStringLiteral("0123456789ABCDEF"), QStringLiteral("live:3")));
    // Recording while switched off is accepted but keeps nothing.
    EXPECT_FALSE(habits.hasData(QStringLiteral("0123456789ABCDEF")));
    press(QStringLiteral("habits-switch"));
    ASSERT_TRUE(spinUntil([&] { return habits.enabled(); }));
    EXPECT_TRUE(written(ViewingHabitsController::enabledKey, std::nullopt));
    closeSettings();
    // Switching on does not bring the erased log back, so there is still nothing to suggest.
    EXPECT_FALSE(liveTabSuggests());
}

// The card on with its button, the notice after erasing and the card off, 1280x800 and 700
// wide, in English and Arabic.
TEST_F(HabitsInProgramTest, Screenshots)
{
    const QString out = qEnvironmentVariable(habitsShotsVariable);
    if (out.isEmpty()) GTEST_SKIP() << "set " << habitsShotsVariable << " to an output folder";
    if (!qEnvironmentVariableIsSet(habitsShotsChild)) {
        rerunTestUnderXvfb(habitsShotsChild, QStringLiteral("HabitsInProgramTest.Screenshots"), true);
        return;
    }
    ASSERT_TRUE(QDir().mkpath(out));
    storeSourceWithSnapshot(6);
    seed(QStringLiteral("home_view"), QStringLiteral("classic"));
    seedHabits();
    ASSERT_TRUE(start());
    // The 700 wide pictures need a lower minimum than the window normally allows.
    window()->setMinimumSize(QSize(600, 500));
    ViewingHabitsController& habits = services().controller->habits();
    const auto shootSizes = [&](const QString& name) {
        for (const int width : {1280, 700}) {
            window()->resize(width, 800);
            spinUntil([&] { return window()->width() == width; });
            // Scrolling comes after the resize, because a new width can change the heights above
            // the card and so its position.
            scrollToCard();
            saveWindowScreenshot(
                window(), out, name + (width == 1280 ? QStringLiteral("-wide") : QStringLiteral("-narrow")));
        }
    };
    for (const QString& suffix : {QString(), QStringLiteral("-arabic")}) {
        if (!suffix.isEmpty()) {
            runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
            // The English round erased the log, and without data the erase button would not show;
            // one new view brings it back for the Arabic round.
            runTask(habits.record(QStringLiteral("0123456789ABCDEF"), QStringLiteral("live:2")));
        }
        openSettings();
        ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("habits-clear")); }));
        shootSizes(QStringLiteral("habits-on") + suffix);
        press(QStringLiteral("habits-clear"));
        ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("habits-cleared-notice")); }));
        shootSizes(QStringLiteral("habits-cleared") + suffix);
        press(QStringLiteral("habits-switch"));
        ASSERT_TRUE(spinUntil([&] { return !habits.enabled(); }));
        shootSizes(QStringLiteral("habits-off") + suffix);
        // Switched on again so that the next round starts from the same state as the first.
        press(QStringLiteral("habits-switch"));
        ASSERT_TRUE(spinUntil([&] { return habits.enabled(); }));
        closeSettings();
    }
}
