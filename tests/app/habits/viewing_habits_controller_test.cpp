/*
 * Checks the controller that logs which channels a profile watches and turns the log into
 * suggestions. The fixture owns the store and the clock, so a test can move time forward, or build
 * a second controller on the same store to stand for a restart. The tests compare the controller's
 * answers, its change signals and the raw stored text.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/habits/viewing_habits_controller.h"
#include "app/stores/memory_store.h"
#include "core/models/library_keys.h"
#include "tests/support/run_task.h"

namespace {

class ViewingHabitsTest : public ::testing::Test {
protected:
    // Each controller shares the fixture's store. The clock reads now on every call, so changing
    // now also moves time for controllers already made.
    std::unique_ptr<ViewingHabitsController> make()
    {
        auto habits = std::make_unique<ViewingHabitsController>(store);
        habits->setClock([this] { return now; });
        habits->setTimeZone(QTimeZone("Europe/Madrid"));
        return habits;
    }
    // Returns the suggested channels as content keys. The lookup builds a channel from each key:
    // "live:7" gives a URL ending in 7.ts, and contentKey turns that back into "live:7".
    QStringList suggested(const ViewingHabitsController& habits) const
    {
        QStringList keys;
        const auto channelOf = [](const QString& key) {
            ChannelFields fields;
            fields.name = key;
            fields.url = QStringLiteral("http://h/live/u/p/%1.ts").arg(key.section(u':', 1));
            return Channel::create(fields);
        };
        for (const HabitSuggestion& s : habits.suggestions("A", channelOf, {}))
            keys.append(contentKey(*s.channel));
        return keys;
    }

    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    // A Wednesday evening.
    QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(20, 0), QTimeZone("Europe/Madrid"));
};

} // namespace

TEST_F(ViewingHabitsTest, RecordsViewsAndSuggestsAfterARestart)
{
    {
        const auto habits = make();
        QSignalSpy changed(habits.get(), &ViewingHabitsController::changed);
        for (int day = 0; day < 2; ++day) {
            runTask(habits->record("A", "live:7"));
            runTask(habits->record("A", "live:7")); // the same minute: once
            now = now.addDays(1);
        }
        EXPECT_EQ(changed.count(), 2);
        EXPECT_EQ(habits->log("A").size(), 2);
        // Times are stored in UTC: 20:00 in Madrid in early March is 19:00Z. Of the four record
        // calls, one a day remains.
        EXPECT_EQ(store->getString("habits_log"),
                  QStringLiteral(R"({"A":[{"k":"live:7","t":"2026-03-04T19:00:00.000Z"},)"
                                 R"({"k":"live:7","t":"2026-03-05T19:00:00.000Z"}]})"));
        EXPECT_EQ(suggested(*habits), QStringList{"live:7"});
    }
    const auto again = make();
    EXPECT_TRUE(again->hasData("A"));
    EXPECT_FALSE(again->hasData("B"));
    EXPECT_EQ(suggested(*again), QStringList{"live:7"});
}

// Signals add up to four: off, on, one recorded view and one clearing. Recording while off,
// switching on twice and clearing an empty log stay silent.
TEST_F(ViewingHabitsTest, SwitchingOffForgetsAndRecordsNothing)
{
    const auto habits = make();
    runTask(habits->record("A", "live:1"));
    runTask(habits->record("B", "live:2"));
    QSignalSpy changed(habits.get(), &ViewingHabitsController::changed);
    runTask(habits->setEnabled(false));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store->getString("habits_enabled"), QStringLiteral("false"));
    EXPECT_FALSE(store->getString("habits_log"));
    EXPECT_FALSE(habits->hasData("A"));
    runTask(habits->record("A", "live:1"));
    EXPECT_FALSE(habits->hasData("A"));
    EXPECT_TRUE(suggested(*habits).isEmpty());
    EXPECT_FALSE(make()->enabled());

    runTask(habits->setEnabled(true));
    // On is the default, so it is stored as no key at all rather than as "true".
    EXPECT_FALSE(store->getString("habits_enabled"));
    runTask(habits->record("A", "live:1"));
    EXPECT_TRUE(habits->hasData("A"));
    runTask(habits->setEnabled(true));
    EXPECT_EQ(changed.count(), 3);

    runTask(habits->clearAll());
    EXPECT_FALSE(store->getString("habits_log"));
    EXPECT_FALSE(habits->hasData("A"));
    runTask(habits->clearAll());
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(ViewingHabitsTest, StoredSettingsReadLeniently)
{
    struct Case {
        const char* enabled;
        const char* log;
        bool on;
        qsizetype events;
    };
    // Just the exact text "false" switches the feature off; a missing key or "no" leaves it on.
    // Bad logs never fail: an invalid entry is skipped alone, while cut-off JSON or a wrong shape
    // gives an empty log.
    const Case cases[] = {
        {nullptr, R"({"A":[{"k":"live:1","t":"2026-03-02T19:00:00Z"},{"k":"","t":"x"}],"B":[]})", true, 1},
        {"true", R"({"A":[{"k":"live:1","t":"2026-03-02T19:00:00Z"})", true, 0},
        {"no", R"([{"k":"live:1","t":"2026-03-02T19:00:00Z"}])", true, 0},
        {"false", R"({"A":"text"})", false, 0},
    };
    for (const Case& c : cases) {
        // Has to be replaced before make(), which hands the current store to the controller.
        store = std::make_shared<MemoryStore>();
        if (c.enabled) runTask(store->setString("habits_enabled", QString::fromLatin1(c.enabled)));
        runTask(store->setString("habits_log", QString::fromLatin1(c.log)));
        const auto habits = make();
        EXPECT_EQ(habits->enabled(), c.on) << c.log;
        EXPECT_EQ(habits->log("A").size(), c.events) << c.log;
        EXPECT_FALSE(habits->hasData("B")) << c.log;
    }
}
