// The parental controller: the PIN's lifecycle, the unlock and its relock, the throttle as the
// user meets it, its texts, and what survives a restart.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <stdexcept>

#include "app/parental/parental_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/parental/pin_dialog_state.h"
#include "app/stores/memory_store.h"
#include "core/models/channel.h"
#include "core/util/io_error.h"
#include "tests/support/counting_store.h"
#include "tests/support/home_fakes.h"
#include "tests/support/run_task.h"

using namespace std::chrono_literals;

namespace {

// One-shot timers a test fires by hand; a dropped handle marks its timer cancelled.
struct ParentalTestTimers {
    // The flag is shared with the handle's destroyed handler, so a test can still read it after
    // the controller has dropped the handle.
    struct Pending {
        std::chrono::milliseconds span;
        std::function<void()> fire;
        std::shared_ptr<bool> cancelled;
    };
    QList<Pending> started;

    // The returned function keeps a pointer to this struct, so the struct has to outlive the
    // controllers that start timers through it.
    ParentalController::RelockTimerStart starter()
    {
        return [this](std::chrono::milliseconds span, std::function<void()> fire) {
            auto cancelled = std::make_shared<bool>(false);
            started.append({span, std::move(fire), cancelled});
            auto handle = std::make_unique<QObject>();
            // Destroying the handle is the only way to cancel here. Firing by hand does not look
            // at the flag, so a test has to check it itself.
            QObject::connect(handle.get(), &QObject::destroyed, [cancelled] { *cancelled = true; });
            return handle;
        };
    }
};

class ParentalControllerTest : public ::testing::Test {
protected:
    // Controllers made by one test share its store and clock, so a second make() stands for a
    // restart of the program with the same saved data.
    std::unique_ptr<ParentalController> make()
    {
        return std::make_unique<ParentalController>(
            store, [this] { return now; }, timers.starter());
    }
    // A negative span sets the clock back; timers do not fire by themselves when it moves.
    void pass(std::chrono::milliseconds span) { now = now.addMSecs(span.count()); }

    std::shared_ptr<CountingStore> store = std::make_shared<CountingStore>();
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(20, 0), Qt::UTC);
    ParentalTestTimers timers;
};

ChannelPtr parentalTestEntry(const char* group)
{
    ChannelFields fields;
    fields.name = "Late";
    fields.url = "http://h/live/1.ts";
    fields.group = group;
    return Channel::create(fields);
}

} // namespace

TEST_F(ParentalControllerTest, OffLocksNothingAndAsksNobody)
{
    auto parental = make();
    bool asked = false;
    // This prompt would refuse, so the yes from askForPin below can only come from the controller
    // itself, which has no PIN to ask for.
    parental->setPinPrompt([&asked](QString) -> QCoro::Task<bool> {
        asked = true;
        co_return false;
    });
    EXPECT_FALSE(parental->enabled());
    EXPECT_FALSE(parental->locked());
    EXPECT_FALSE(parental->restrictsChannel(*parentalTestEntry("XXX Adults")));
    EXPECT_TRUE(runTask(parental->askForPin("pin")));
    EXPECT_FALSE(asked);
    // With no PIN set, lock() must not lock, or nothing could open it again.
    parental->lock();
    EXPECT_FALSE(parental->locked());
}

TEST_F(ParentalControllerTest, EnableLocksAndAnUnlockLastsTenMinutes)
{
    auto parental = make();
    runTask(parental->enable("1234"));
    EXPECT_TRUE(parental->enabled());
    EXPECT_TRUE(parental->locked());
    EXPECT_TRUE(parental->restrictsChannel(*parentalTestEntry("XXX Adults")));
    EXPECT_FALSE(parental->restrictsChannel(*parentalTestEntry("News")));
    EXPECT_TRUE(parental->restrictsLabel(QStringLiteral("Adult")));
    EXPECT_FALSE(parental->restrictsLabel(std::nullopt));
    // A PIN that is set can't be replaced by enabling again. The old one stays valid, as the
    // unlock with 1234 below shows.
    EXPECT_THROW(runTask(parental->enable("5678")), std::logic_error);

    // The prompt answers for the user: the dialog unlocks with the right PIN.
    QStringList messages;
    parental->setPinPrompt([&](QString message) -> QCoro::Task<bool> {
        messages.append(message);
        auto unlocking = parental->unlock("1234");
        co_return (co_await std::move(unlocking)).ok;
    });
    EXPECT_TRUE(runTask(parental->askForPin("for adults")));
    EXPECT_EQ(messages, QStringList{"for adults"});
    EXPECT_FALSE(parental->locked());
    // An assertion that stops the test, because the next line would otherwise index an empty list.
    ASSERT_EQ(timers.started.size(), 1);
    EXPECT_EQ(timers.started[0].span, 600s);

    // Locked at the deadline even before the timer fires.
    pass(599s);
    EXPECT_FALSE(parental->locked());
    pass(1s);
    // 599 s + 1 s is exactly the 600 s period, and no timer has been fired. The lock follows from
    // comparing the clock with the deadline, and the deadline itself already counts as locked.
    EXPECT_TRUE(parental->locked());

    // A second unlock restarts the period and drops the first timer; the timer relocks.
    pass(-300s);
    // The clock now stands 300 s after the first unlock, so this one happens inside a period that
    // is still running.
    EXPECT_TRUE(runTask(parental->unlock("1234")).ok);
    ASSERT_EQ(timers.started.size(), 2);
    EXPECT_TRUE(*timers.started[0].cancelled);
    pass(599s);
    // This is 899 s after the first unlock, well past its deadline of 600 s, so only the restarted
    // period can keep it open.
    EXPECT_FALSE(parental->locked());
    int notices = 0;
    QObject::connect(parental.get(), &ParentalController::changed, [&notices] { ++notices; });
    // Back to the moment of the second unlock, with the deadline a full 600 s away: the relock
    // that follows can only be the timer's doing.
    now = now.addSecs(-599);
    timers.started[1].fire();
    EXPECT_TRUE(parental->locked());
    EXPECT_EQ(notices, 1);

    // lock() ends an unlock at once and cancels its timer.
    EXPECT_TRUE(runTask(parental->unlock("1234")).ok);
    parental->lock();
    EXPECT_TRUE(parental->locked());
    EXPECT_TRUE(*timers.started.last().cancelled);
}

TEST_F(ParentalControllerTest, WrongPinsCountThenLockOutEvenTheRightOne)
{
    auto parental = make();
    runTask(parental->enable("1234"));
    // Forgets the writes made by enabling, so that the counts below cover the PIN attempts alone.
    store->writes.clear();
    const AppLocalizations& en = lookupAppLocalizations(AppLocale::fromTag(u"en"));

    for (int failure = 1; failure <= 4; ++failure) {
        // A text of the wrong format counts as a wrong PIN.
        const PinCheck check = runTask(parental->unlock(failure == 2 ? "12" : "9999"));
        EXPECT_FALSE(check.ok);
        // Five tries in all: the first failure leaves 4, the fourth leaves 1, and the fifth starts
        // the wait.
        EXPECT_EQ(check.attemptsLeft, 5 - failure);
        EXPECT_FALSE(check.isLockedOut());
    }
    EXPECT_EQ(pinFailureMessage(en, runTask(parental->unlock("1111"))),
              "Too many attempts. Try again in 30 s.");
    EXPECT_EQ(parental->throttle().failures, 5);

    pass(10s);
    const PinCheck refused = runTask(parental->unlock("1234"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.attemptsLeft, 0);
    // 30 s of lock-out less the 10 s passed. The try during the wait is refused even with the
    // right PIN, and it neither adds a failure nor lengthens the wait.
    EXPECT_EQ(refused.retryAfter, 20s);
    EXPECT_EQ(parental->throttle().failures, 5);
    EXPECT_TRUE(parental->locked());

    // After the lock-out the right PIN resets the count, written once; then nothing is written.
    pass(20s);
    // One write for each of the five failures; the refused try wrote nothing.
    EXPECT_EQ(store->writes.value("parental_throttle"), 5);
    EXPECT_TRUE(runTask(parental->unlock("1234")).ok);
    EXPECT_EQ(parental->throttle(), PinThrottle{});
    EXPECT_EQ(store->writes.value("parental_throttle"), 6);
    EXPECT_EQ(QJsonDocument::fromJson(store->values.value("parental_throttle").toUtf8()).object(),
              (QJsonObject{{"failures", 0}}));
    parental->lock();
    EXPECT_TRUE(runTask(parental->unlock("1234")).ok);
    // The count was already zero, so this unlock has nothing to reset and leaves the store alone.
    EXPECT_EQ(store->writes.value("parental_throttle"), 6);
}

TEST(PinFailureMessage, TextsForTheAttemptsLeftAndTheWait)
{
    const AppLocalizations& en = lookupAppLocalizations(AppLocale::fromTag(u"en"));
    // Attempts left choose the first text, with its own singular for 1; at 0 the wait is shown
    // instead. Seconds are cut, so 59,900 ms reads 59 s, but 400 ms reads 1 s rather than 0. From
    // 60,000 ms on the text is in minutes, and 90,500 ms reads 2 min.
    const struct {
        int attemptsLeft;
        std::chrono::milliseconds retryAfter;
        const char* text;
    } cases[] = {
        {4, 0ms, "Wrong PIN. 4 attempts left before you have to wait."},
        {1, 0ms, "Wrong PIN. 1 attempt left before you have to wait."},
        {0, 90500ms, "Too many attempts. Try again in 2 min."},
        {0, 60000ms, "Too many attempts. Try again in 1 min."},
        {0, 400ms, "Too many attempts. Try again in 1 s."},
        {0, 59900ms, "Too many attempts. Try again in 59 s."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pinFailureMessage(en, PinCheck{false, c.attemptsLeft, c.retryAfter}),
                  QString::fromUtf8(c.text))
            << c.text;
}

TEST_F(ParentalControllerTest, ChangePinAndDisable)
{
    auto parental = make();
    runTask(parental->enable("1234"));

    // A next PIN of letters fails before any attempt is counted; a wrong current PIN counts.
    EXPECT_THROW(runTask(parental->changePin("0000", "abcde")), std::invalid_argument);
    EXPECT_EQ(parental->throttle().failures, 0);
    EXPECT_FALSE(runTask(parental->changePin("0000", "5678")).ok);
    EXPECT_EQ(parental->throttle().failures, 1);
    // The failed change must not have let the new PIN in. This is the second counted failure,
    // still below the five that lock out, so the right PIN works next.
    EXPECT_FALSE(runTask(parental->unlock("5678")).ok);

    EXPECT_TRUE(runTask(parental->unlock("1234")).ok);
    EXPECT_TRUE(runTask(parental->changePin("1234", "567890")).ok);
    EXPECT_FALSE(parental->locked()); // the running unlock goes on
    parental->lock();
    EXPECT_TRUE(runTask(parental->unlock("567890")).ok);

    // Switching off needs the current PIN; the replaced one no longer serves.
    EXPECT_FALSE(runTask(parental->disable("1234")).ok);
    EXPECT_TRUE(parental->enabled());
    EXPECT_TRUE(runTask(parental->disable("567890")).ok);
    EXPECT_FALSE(parental->enabled());
    EXPECT_FALSE(parental->locked());
    // Both keys are gone, the PIN and the throttle, although the failed removal just before had
    // been counted.
    EXPECT_TRUE(store->values.isEmpty());

    auto restarted = make();
    EXPECT_FALSE(restarted->enabled());
    EXPECT_EQ(restarted->throttle(), PinThrottle{});
}

TEST_F(ParentalControllerTest, ARestartIsLockedAndKeepsALockOut)
{
    {
        auto parental = make();
        runTask(parental->enable("1234"));
        EXPECT_TRUE(runTask(parental->unlock("1234")).ok);
        // Wrong PINs count even while an unlock is running, so these five start a lock-out of 30
        // s.
        for (int i = 0; i < 5; ++i)
            runTask(parental->unlock("0000"));
    }
    pass(10s);
    auto restarted = make();
    EXPECT_TRUE(restarted->enabled());
    EXPECT_TRUE(restarted->locked());
    // The end of the wait is stored as a point in time, so the 10 s without a controller count
    // too: 30 s - 10 s = 20 s.
    EXPECT_EQ(runTask(restarted->unlock("1234")).retryAfter, 20s);
}

TEST_F(ParentalControllerTest, UnreadableStoredValuesStartOffOrWithTheZeroThrottle)
{
    // A bad PIN text gives no PIN, and a bad throttle gives zero failures. The third row is read
    // field by field: the 7 failures hold although the end of its lock-out is not a date.
    const struct {
        const char* pin;
        const char* throttle;
        bool enabled;
        int failures;
    } cases[] = {
        {"{not json", "-3", false, 0},
        {R"({"salt":"0123456789ABCDEF0123456789ABCDEF"})", "[1,2]", false, 0},
        {"[]", R"({"failures":7,"lockedUntil":"soon"})", false, 7},
        {nullptr, "{broken", false, 0},
    };
    for (const auto& c : cases) {
        store->values.clear();
        // A null PIN leaves the key absent, which must be told apart from a text that is there but
        // can't be read.
        if (c.pin) store->values.insert("parental_pin", c.pin);
        store->values.insert("parental_throttle", c.throttle);
        auto parental = make();
        EXPECT_EQ(parental->enabled(), c.enabled) << c.pin;
        // Said in the settings rather than silently.
        EXPECT_EQ(parental->storedPinUnreadable(), c.pin != nullptr) << c.pin;
        EXPECT_EQ(parental->throttle().failures, c.failures) << c.throttle;
        EXPECT_FALSE(parental->throttle().lockedUntil.has_value()) << c.throttle;
    }
}

TEST_F(ParentalControllerTest, APinThatCannotBeStoredIsNotSetAndALockOutHoldsForTheSession)
{
    store->failing = true;
    auto parental = make();
    QSignalSpy changes(parental.get(), &ParentalController::changed);
    EXPECT_THROW(runTask(parental->enable("1234")), PinNotSaved);
    EXPECT_FALSE(parental->enabled());
    EXPECT_FALSE(parental->locked());
    // A failed enable changed nothing, so listeners must not be told otherwise.
    EXPECT_EQ(changes.count(), 0);
    store->failing = false;
    // A new controller reads the store afresh and finds no PIN, so nothing was left half written.
    EXPECT_FALSE(make()->enabled());

    runTask(parental->enable("1234"));
    const QString stored = store->values.value("parental_pin");
    store->failing = true;
    // A change or a removal that is not stored leaves the PIN that is.
    EXPECT_THROW(runTask(parental->changePin("1234", "5678")), PinNotSaved);
    EXPECT_THROW(runTask(parental->disable("1234")), PinNotSaved);
    EXPECT_TRUE(parental->enabled());
    EXPECT_EQ(store->values.value("parental_pin"), stored);
    parental->lock();
    // The PIN in memory must be the old one as well, not just the one in the store. This counts as
    // the first failure.
    EXPECT_FALSE(runTask(parental->unlock("5678")).ok);

    // Wrong PINs that cannot be counted on disk still lock out for the session.
    for (int i = 0; i < 4; ++i)
        runTask(parental->unlock("0000"));
    const PinCheck refused = runTask(parental->unlock("1234"));
    EXPECT_FALSE(refused.ok);
    // The failure with 5678 and the four here make five, so the right PIN is refused. The clock
    // has not moved, which leaves the whole 30 s.
    EXPECT_EQ(refused.retryAfter, 30s);
    pass(30s);
    // The store still fails here: an unlock must not depend on saving the reset throttle.
    EXPECT_TRUE(runTask(parental->unlock("1234")).ok);
}

TEST_F(ParentalControllerTest, ALockOutNeverLastsLongerThanTheLongestWhateverTheStoredEnd)
{
    // This controller only stores the PIN and is then gone, so the throttle put in next is read by
    // a new one.
    runTask(make()->enable("1234"));
    // Stored by a clock a day ahead (or set back since).
    store->values.insert("parental_throttle",
                         QString::fromLatin1(R"({"failures":9,"lockedUntil":"%1"})")
                             .arg(now.addDays(1).toString(Qt::ISODateWithMs)));
    auto parental = make();
    const PinCheck first = runTask(parental->unlock("1234"));
    EXPECT_FALSE(first.ok);
    // The stored end is 24 h away, but the wait is cut to 900 s.
    EXPECT_EQ(first.retryAfter, 900s);
    pass(899s);
    // The shortened wait has to run down from the first refusal. If it were cut to 900 s from the
    // present moment at each try, it would never end.
    EXPECT_FALSE(runTask(parental->unlock("1234")).ok);
    pass(1s);
    EXPECT_TRUE(runTask(parental->unlock("1234")).ok);

    // The same with the clock set back while the program runs.
    parental->lock();
    for (int i = 0; i < 5; ++i)
        runTask(parental->unlock("0000"));
    pass(-24h);
    // Setting the clock back puts the end of the 30 s lock-out about a day ahead, so the same
    // limit applies.
    EXPECT_EQ(runTask(parental->unlock("1234")).retryAfter, 900s);
    pass(900s);
    EXPECT_TRUE(runTask(parental->unlock("1234")).ok);
}

// The fake has a lock but no PIN, so askForPin answers yes exactly while it is unlocked.
TEST(FakeParental, LocksWithoutAPin)
{
    FakeParental parental;
    const ChannelPtr adult = parentalTestEntry("XXX Adults");
    EXPECT_FALSE(parental.restrictsChannel(*adult));
    EXPECT_TRUE(runTask(parental.askForPin("pin")));
    parental.setLocked(true);
    EXPECT_TRUE(parental.restrictsChannel(*adult));
    // Locked without a PIN dialog: no.
    EXPECT_FALSE(runTask(parental.askForPin("pin")));
}

TEST_F(ParentalControllerTest, TheWindowsDialogAnswersAskForPin)
{
    auto parental = make();
    runTask(parental->enable("1234"));
    // Nobody to ask: no.
    EXPECT_FALSE(runTask(parental->askForPin("for adults")));

    // The window's dialog: blank does nothing, a wrong PIN shows its text, the right one unlocks.
    PinDialogState dialog;
    dialog.setParental(parental.get());
    QSignalSpy refused(&dialog, &PinDialogState::refused);
    QSignalSpy unlocked(&dialog, &PinDialogState::unlocked);
    QStringList requests;
    // Connected without a receiver object, the lambda runs inside the emission, so the three
    // entries and the answer are all done before the signal returns to askForPin.
    QObject::connect(parental.get(), &ParentalController::pinRequested, [&](const QString& message) {
        requests.append(message);
        runTask(dialog.submit("  "));
        runTask(dialog.submit("99"));
        runTask(dialog.submit("1234"));
        parental->answerPin(unlocked.count() == 1);
    });
    EXPECT_TRUE(runTask(parental->askForPin("for adults")));
    EXPECT_EQ(requests, QStringList{"for adults"});
    EXPECT_EQ(refused.count(), 1);
    // Four attempts left means that just "99" was counted and the blank entry was not. The text is
    // still there after the successful entry.
    EXPECT_EQ(dialog.error(), pinFailureMessage(currentL10n(), PinCheck{false, 4, 0ms}));
    EXPECT_EQ(unlocked.count(), 1);
    // The right PIN cleared the failure that "99" had added.
    EXPECT_EQ(parental->throttle(), PinThrottle{});
    EXPECT_FALSE(parental->locked());
}
