/*
 * Exercises GuidePrefs, which keeps one book of programme reminders per playlist source in a
 * key-value store, moves due reminders into a list of alerts and reports each visible change
 * through one signal. Most tests follow the same path: choose a source with useSource, toggle
 * reminders, pass a made-up time to checkReminders, then compare the book, the alerts, the signal
 * count and the stored key. The store differs by purpose: an in-memory one for plain behaviour, a
 * gated one for slow or failing writes, and a file for a restart.
 */
#include "app/guide/guide_prefs.h"
#include "app/stores/file_key_value_store.h"
#include "app/stores/memory_store.h"
#include "core/models/library_keys.h"
#include "core/util/io_error.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPromise>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <deque>

namespace {

// A store whose writes wait until the test lets them through, one at a time, and note what
// reached the store in which order. A write can be made to fail.
class GatedStore final : public KeyValueStore {
public:
    // Reads skip the gate, so they show just what has already reached inner, not the writes still
    // waiting.
    std::optional<QString> getString(const QString& key) const override { return inner.getString(key); }
    QCoro::Task<void> setString(QString key, QString value) override
    {
        // A QCoro task runs at once up to its first suspension, so the gate is in the queue as
        // soon as setString is called. That lets a test count waiting writes without running an
        // event loop.
        auto gate = wait();
        co_await std::move(gate);
        // Looked at after the gate opens, so the first setString to get through fails, whichever
        // call set it waiting. The flag clears itself, and the failed write leaves no trace in
        // done or inner.
        if (failNext) {
            failNext = false;
            throw IoError(QStringLiteral("disco lleno"));
        }
        done.append(key + "=" + value);
        auto write = inner.setString(key, value);
        co_await std::move(write);
    }
    QCoro::Task<void> remove(QString key) override
    {
        // Removals queue in the same line as writes, so release() keeps the two in call order.
        // They ignore failNext.
        auto gate = wait();
        co_await std::move(gate);
        done.append(key + " removed");
        auto removal = inner.remove(key);
        co_await std::move(removal);
    }

    // Lets the oldest waiting write go on.
    void release()
    {
        // ASSERT works here because release() returns void, but on failure it leaves just this
        // function; the calling test runs on.
        ASSERT_FALSE(gates_.empty());
        std::shared_ptr<QPromise<void>> gate = gates_.front();
        gates_.pop_front();
        gate->finish();
    }
    qsizetype waiting() const { return qsizetype(gates_.size()); }

    MemoryStore inner;
    QStringList done;
    bool failNext = false;

private:
    QCoro::Task<void> wait()
    {
        // QPromise can't be copied, so the queue and this coroutine share one through a pointer.
        // It has to live until finish(): a started promise destroyed earlier cancels its future.
        auto gate = std::make_shared<QPromise<void>>();
        gate->start();
        gates_.push_back(gate);
        QFuture<void> opened = gate->future();
        co_await opened;
    }
    std::deque<std::shared_ptr<QPromise<void>>> gates_;
};

} // namespace

namespace {

// The trailing Z in the texts makes Qt read them as UTC, so results don't depend on the machine's
// time zone.
EpgTime prefsUtc(const char* text)
{
    return EpgTime::fromDateTime(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate));
}

QDateTime prefsAt(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// The list grows by pointers, so references handed out earlier stay good when a later call
// appends. Calling twice with one URL makes two separate channels.
const Channel& prefsChannel(const char* url, const char* name = "La 1")
{
    // Entries are shared and never copied: the test's entries live until the end.
    static QList<ChannelPtr> made;
    ChannelFields fields;
    fields.name = QString::fromUtf8(name);
    fields.url = QString::fromUtf8(url);
    made.append(Channel::create(fields));
    return *made.back();
}

Programme prefsProgramme(const char* start, const char* stop, const char* title = "Telediario")
{
    return Programme{prefsUtc(start), prefsUtc(stop), QString::fromUtf8(title), std::nullopt, std::nullopt,
                     std::nullopt,    false};
}

// The key is a fixed prefix plus the source id, here "s1"; other tests spell out the same pattern
// for s2 and s3.
const QString keyS1 = QStringLiteral("guide_reminders.s1");

} // namespace

// Follows two reminders to their different ends: the news becomes an alert and is dismissed, the
// film runs out unnoticed. The signal count is checked at each step: 1 after useSource, 3 after
// two toggles, 4 for the alert, 5 for the dismissal, 6 for the dropped film.
TEST(GuidePrefs, RemindersFallDueOnceAndLeaveTheStore)
{
    auto store = std::make_shared<MemoryStore>();
    GuidePrefs prefs(store);
    QSignalSpy changes(&prefs, &ReminderStore::changed);
    prefs.useSource(QStringLiteral("s1"));
    EXPECT_EQ(changes.count(), 1);

    const Channel& one = prefsChannel("http://iptv.example/live/u/p/1.ts");
    const Channel& two = prefsChannel("http://iptv.example/live/u/p/2.ts", "Cine");
    const Programme news = prefsProgramme("2025-06-10T20:00:00Z", "2025-06-10T21:00:00Z");
    const Programme film = prefsProgramme("2025-06-10T22:00:00Z", "2025-06-11T00:00:00Z", "Película");
    EXPECT_TRUE(runTask(prefs.toggleReminder(one, news)));
    EXPECT_TRUE(runTask(prefs.toggleReminder(two, film)));
    EXPECT_EQ(changes.count(), 3);
    EXPECT_TRUE(prefs.hasReminder(one, news));
    ASSERT_TRUE(store->getString(keyS1));

    // The news starts at 20:00:00 and falls due one minute ahead. At 19:58:59 there are 61 seconds
    // left, one too many; the next check, at 19:59:00, hits the limit exactly.
    prefs.checkReminders(prefsAt("2025-06-10T19:58:59Z"));
    EXPECT_EQ(changes.count(), 3); // nothing fell due: no change
    prefs.checkReminders(prefsAt("2025-06-10T19:59:00Z"));
    ASSERT_EQ(prefs.alerts().size(), 1);
    EXPECT_EQ(prefs.alerts()[0], ProgrammeReminder::of(one, news));
    // Falling due takes the reminder out of the book, so a later check can't raise it again.
    EXPECT_FALSE(prefs.hasReminder(one, news));
    EXPECT_EQ(changes.count(), 4);
    prefs.checkReminders(prefsAt("2025-06-10T20:30:00Z"));
    EXPECT_EQ(prefs.alerts().size(), 1); // one alert per reminder
    EXPECT_EQ(changes.count(), 4);
    // The save after a check isn't awaited by the test, so it spins until the stored array holds
    // just the film. A missing key reads as empty text and gives no entries, which keeps the wait
    // going.
    ASSERT_TRUE(spinUntil([&] {
        return ReminderBook::fromJson(
                   QJsonDocument::fromJson(store->getString(keyS1).value_or("").toUtf8()).array())
                   .size() == 1;
    }));

    // Dismissing an alert that is not pending changes nothing.
    prefs.dismissAlert(ProgrammeReminder::of(two, film));
    EXPECT_EQ(changes.count(), 4);
    prefs.dismissAlert(prefs.alerts()[0]);
    EXPECT_TRUE(prefs.alerts().isEmpty());
    EXPECT_EQ(changes.count(), 5);

    // The film is over at the next check: dropped without an alert, and the key goes.
    prefs.checkReminders(prefsAt("2025-06-11T00:00:00Z"));
    EXPECT_TRUE(prefs.alerts().isEmpty());
    EXPECT_TRUE(prefs.book().isEmpty());
    EXPECT_EQ(changes.count(), 6);
    // An emptied book removes its key instead of storing an empty array.
    EXPECT_TRUE(spinUntil([&] { return !store->getString(keyS1); }));
    prefs.checkReminders(prefsAt("2025-06-11T00:01:00Z"));
    EXPECT_EQ(changes.count(), 6);
}

// toggleReminder returns the new state: true when the reminder is now set, false when it was taken
// away.
TEST(GuidePrefs, ToggleTwiceLeavesNoKey)
{
    auto store = std::make_shared<MemoryStore>();
    GuidePrefs prefs(store);
    prefs.useSource(QStringLiteral("s1"));
    const Channel& one = prefsChannel("http://iptv.example/live/u/p/1.ts");
    EXPECT_TRUE(
        runTask(prefs.toggleReminder(one, prefsProgramme("2025-06-10T20:00:00Z", "2025-06-10T21:00:00Z"))));
    // Another title at the same channel and start is the same reminder.
    EXPECT_FALSE(runTask(
        prefs.toggleReminder(one, prefsProgramme("2025-06-10T20:00:00Z", "2025-06-10T20:30:00Z", "Otro"))));
    EXPECT_FALSE(store->getString(keyS1));
    EXPECT_TRUE(prefs.book().isEmpty());

    // Without a source the book lives in memory only.
    GuidePrefs loose(store);
    EXPECT_TRUE(
        runTask(loose.toggleReminder(one, prefsProgramme("2025-06-10T20:00:00Z", "2025-06-10T21:00:00Z"))));
    EXPECT_EQ(loose.book().size(), 1);
}

// Counts six changes: the first useSource, one alert, three switches to other sources and the
// switch to none. Choosing s1 again adds nothing.
TEST(GuidePrefs, SwitchingSourcesReadsTheirBooksAndClearsAlerts)
{
    auto store = std::make_shared<MemoryStore>();
    const QByteArray stored =
        ReminderBook({ProgrammeReminder{"live:1", "La 1", "Telediario", prefsUtc("2025-06-10T20:00:00Z"),
                                        prefsUtc("2025-06-10T21:00:00Z")},
                      ProgrammeReminder{"live:2", "Cine", "Película", prefsUtc("2025-06-10T22:00:00Z"),
                                        prefsUtc("2025-06-11T00:00:00Z")}})
            .toJson();
    runTask(store->setString(keyS1, QString::fromUtf8(stored)));
    runTask(store->setString("guide_reminders.s2", "esto no es JSON"));
    // Valid JSON with unusable entries: a number, an empty object, and one with all five fields
    // but a fractional s. The book must come out empty, just as for the broken text of s2 and the
    // absent key of s4.
    runTask(store->setString("guide_reminders.s3", R"([1, {}, {"k":"a","n":"n","t":"t","s":1.5,"e":2}])"));

    GuidePrefs prefs(store);
    QSignalSpy changes(&prefs, &ReminderStore::changed);
    prefs.useSource(QStringLiteral("s1"));
    EXPECT_EQ(prefs.book().size(), 2);
    // Ten minutes into the news and well before the film: a reminder first checked late still
    // alerts while its programme is on.
    prefs.checkReminders(prefsAt("2025-06-10T20:10:00Z"));
    EXPECT_EQ(prefs.alerts().size(), 1);
    prefs.useSource(QStringLiteral("s1"));
    EXPECT_EQ(prefs.alerts().size(), 1); // the same source keeps its alerts
    EXPECT_EQ(changes.count(), 2);

    for (const char* other : {"s2", "s3", "s4"}) {
        prefs.useSource(QString::fromLatin1(other));
        EXPECT_TRUE(prefs.alerts().isEmpty()) << other;
        EXPECT_TRUE(prefs.book().isEmpty()) << other;
    }
    prefs.useSource(std::nullopt);
    EXPECT_FALSE(prefs.sourceId());
    EXPECT_EQ(changes.count(), 6);
}

// A save must go to the source that was current when the change was made, even if the user
// switches before the write gets through.
TEST(GuidePrefs, SavesKeepTheirSourceAndOrderWhileTheStoreIsSlow)
{
    auto store = std::make_shared<GatedStore>();
    GuidePrefs prefs(store);
    prefs.useSource(QStringLiteral("s1"));
    const Channel& one = prefsChannel("http://iptv.example/live/u/p/1.ts");
    const Programme news = prefsProgramme("2025-06-10T20:00:00Z", "2025-06-10T21:00:00Z");

    // Kept as a running task rather than awaited: its write is stuck at the gate, and waiting here
    // would never end.
    auto adding = prefs.toggleReminder(one, news);
    prefs.useSource(QStringLiteral("s2")); // while s1's save still waits
    EXPECT_TRUE(prefs.book().isEmpty());
    auto addingToS2 =
        prefs.toggleReminder(one, prefsProgramme("2025-06-10T23:00:00Z", "2025-06-10T23:30:00Z"));
    // The same programme again, so this toggle undoes the previous one while that write is still
    // queued. If the two ran in the wrong order, s2 would end up with a stale reminder.
    auto removingFromS2 =
        prefs.toggleReminder(one, prefsProgramme("2025-06-10T23:00:00Z", "2025-06-10T23:30:00Z"));
    ASSERT_EQ(store->waiting(), 3);
    store->release();
    store->release();
    store->release();
    EXPECT_TRUE(runTask(std::move(adding)));
    EXPECT_TRUE(runTask(std::move(addingToS2)));
    EXPECT_FALSE(runTask(std::move(removingFromS2)));
    ASSERT_EQ(store->done.size(), 3);
    EXPECT_TRUE(store->done[0].startsWith("guide_reminders.s1=[{\"k\":\"live:1\""))
        << store->done[0].toStdString();
    EXPECT_TRUE(store->done[1].startsWith("guide_reminders.s2=[")) << store->done[1].toStdString();
    EXPECT_EQ(store->done[2], "guide_reminders.s2 removed");
    // Going back reads the book from the store, which shows that the delayed write landed under
    // s1.
    prefs.useSource(QStringLiteral("s1"));
    EXPECT_TRUE(prefs.hasReminder(one, news));
}

TEST(GuidePrefs, AFailedSaveKeepsTheChangeInMemory)
{
    auto store = std::make_shared<GatedStore>();
    GuidePrefs prefs(store);
    prefs.useSource(QStringLiteral("s1"));
    const Channel& one = prefsChannel("http://iptv.example/live/u/p/1.ts");
    const Programme news = prefsProgramme("2025-06-10T20:00:00Z", "2025-06-10T21:00:00Z");
    store->failNext = true;
    auto adding = prefs.toggleReminder(one, news);
    store->release();
    // The write throws an IoError, yet the toggle still finishes and returns true: the failure
    // doesn't reach the caller or undo the change.
    EXPECT_TRUE(runTask(std::move(adding)));
    EXPECT_TRUE(store->done.isEmpty());
    EXPECT_TRUE(prefs.hasReminder(one, news));
}

TEST(GuidePrefs, ForgetDeletesTheStoredBookAndClearsTheCurrentSource)
{
    auto store = std::make_shared<MemoryStore>();
    runTask(store->setString("guide_reminders.s2", "[]"));
    GuidePrefs prefs(store);
    prefs.useSource(QStringLiteral("s1"));
    const Channel& one = prefsChannel("http://iptv.example/live/u/p/1.ts");
    runTask(prefs.toggleReminder(one, prefsProgramme("2025-06-10T20:00:00Z", "2025-06-10T21:00:00Z")));
    // Inside the one-minute lead, so the first reminder turns into an alert. With the second one
    // set below, the source has both an alert and a book entry to lose.
    prefs.checkReminders(prefsAt("2025-06-10T19:59:30Z"));
    ASSERT_EQ(prefs.alerts().size(), 1);
    runTask(prefs.toggleReminder(one, prefsProgramme("2025-06-10T22:00:00Z", "2025-06-10T23:00:00Z")));

    // Created after the setup, so it counts the signals of the two forget calls alone.
    QSignalSpy changes(&prefs, &ReminderStore::changed);
    runTask(prefs.forget(QStringLiteral("s2"))); // another source: the current one stays
    EXPECT_FALSE(store->getString("guide_reminders.s2"));
    EXPECT_EQ(prefs.book().size(), 1);
    EXPECT_EQ(changes.count(), 0);

    // Forgetting the current source clears the id, the book and the alerts, but announces it all
    // with one signal.
    runTask(prefs.forget(QStringLiteral("s1")));
    EXPECT_FALSE(store->getString(keyS1));
    EXPECT_FALSE(prefs.sourceId());
    EXPECT_TRUE(prefs.book().isEmpty());
    EXPECT_TRUE(prefs.alerts().isEmpty());
    EXPECT_EQ(changes.count(), 1);
}

TEST(GuidePrefs, DismissRemovesOneOfTwoEqualAlerts)
{
    auto store = std::make_shared<MemoryStore>();
    GuidePrefs prefs(store);
    prefs.useSource(QStringLiteral("s1"));
    const Channel& one = prefsChannel("http://iptv.example/live/u/p/1.ts");
    const Programme news = prefsProgramme("2025-06-10T20:00:00Z", "2025-06-10T21:00:00Z");
    // The same programme set again after it fell due falls due a second time.
    runTask(prefs.toggleReminder(one, news));
    // The alert takes the reminder out of the book, so the next toggle sets it again instead of
    // removing it.
    prefs.checkReminders(prefsAt("2025-06-10T20:00:00Z"));
    runTask(prefs.toggleReminder(one, news));
    prefs.checkReminders(prefsAt("2025-06-10T20:01:00Z"));
    ASSERT_EQ(prefs.alerts().size(), 2);
    prefs.dismissAlert(ProgrammeReminder::of(one, news));
    EXPECT_EQ(prefs.alerts().size(), 1);
}

class GuidePrefsFileTest : public TempDirTest {};

TEST_F(GuidePrefsFileTest, RemindersSurviveARestart)
{
    const QString file = path("settings.json");
    const Channel& one = prefsChannel("http://iptv.example/live/u/p/1.ts");
    const Programme news = prefsProgramme("2025-06-10T20:00:00Z", "2025-06-10T21:00:00Z");
    {
        // The inner scope ends before the file is opened again, so nothing is left in memory and
        // the second GuidePrefs has to read the reminder from disk.
        std::shared_ptr<FileKeyValueStore> store = runTask(FileKeyValueStore::open(file));
        GuidePrefs prefs(store);
        prefs.useSource(QStringLiteral("s1"));
        EXPECT_TRUE(runTask(prefs.toggleReminder(one, news)));
    }
    std::shared_ptr<FileKeyValueStore> store = runTask(FileKeyValueStore::open(file));
    GuidePrefs prefs(store);
    prefs.useSource(QStringLiteral("s1"));
    EXPECT_TRUE(prefs.hasReminder(one, news));
    EXPECT_EQ(prefs.book().reminders()[0].channelName, "La 1");
}
