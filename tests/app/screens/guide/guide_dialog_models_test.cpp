// What the guide's dialogs say and do, without a screen: the programme line, the programme
// dialog's actions, the reminders' rows and the alert's text, over real reminders.
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/l10n/date_formats.h"
#include "app/screens/guide/guide_lines.h"
#include "app/screens/guide/programme_dialog_model.h"
#include "app/screens/guide/reminders_dialog_model.h"
#include "app/widgets/short_message.h"
#include "guide_dialogs_fixture.h"
#include "tests/support/run_task.h"

// The expected text is put together from the same day and clock formats, not written out, so the
// test holds in whatever time zone and clock style the machine uses.
TEST(GuideLines, TheProgrammeLineJoinsChannelDayAndLocalTimes)
{
    const AppLocalizations& en = lookupAppLocalizations(AppLocale::fromTag(u"en"));
    const QDateTime start = guideDialogsAt(20);
    const QDateTime end = guideDialogsAt(21, 30);
    const QString day = formatDayLabel(start);
    const QString range = formatClock(start) + QStringLiteral(" – ") + formatClock(end);
    EXPECT_EQ(guideClockRange(en, EpgTime::fromDateTime(start), EpgTime::fromDateTime(end)), range);
    // The two escapes are Unicode's left-to-right isolate and its end. They keep the start before
    // the end when the line stands in right-to-left text.
    EXPECT_EQ(
        programmeLine(en, QStringLiteral("La 1"), EpgTime::fromDateTime(start), EpgTime::fromDateTime(end)),
        QStringLiteral("La 1 · ") + day + QStringLiteral(" · \u2066") + range + QStringLiteral("\u2069"));
}

// The start itself counts as started: 19:59 still says starting, while 20:00 and 20:30 say
// started.
TEST(GuideLines, AnAlertSaysStartingBeforeTheStartAndStartedFromIt)
{
    const AppLocalizations& en = lookupAppLocalizations(AppLocale::fromTag(u"en"));
    const ChannelPtr channel = guideDialogsChannel();
    const ProgrammeReminder reminder =
        ProgrammeReminder::of(*channel, guideDialogsProgramme(guideDialogsAt(20), 60));
    const struct {
        QDateTime now;
        QString text;
    } cases[] = {
        {guideDialogsAt(19, 59), QStringLiteral("“Telediario” is starting on La 1.")},
        {guideDialogsAt(20), QStringLiteral("“Telediario” has already started on La 1.")},
        {guideDialogsAt(20, 30), QStringLiteral("“Telediario” has already started on La 1.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(reminderAlertText(en, reminder, c.now), c.text);
    }
}

// Takes four programmes of an hour against a clock fixed at 20:00. Whether the programme is
// upcoming depends on its start alone, and whether it can be watched on the setup's flag alone, so
// the two are varied separately. A start equal to now is not upcoming.
TEST(ProgrammeDialogModel, TheActionsFollowWhetherItRunsAndWhetherTheChannelCanPlay)
{
    // One set of reminders serves all four cases, which is why each case removes what it set.
    GuideDialogsReminders reminders;
    const ChannelPtr channel = guideDialogsChannel();
    const struct {
        const char* name;
        QDateTime start;
        bool canWatch;
        bool upcoming;
    } cases[] = {
        {"running", guideDialogsAt(19, 30), true, false},
        {"upcoming, detached", guideDialogsAt(21), false, true},
        {"upcoming", guideDialogsAt(21), true, true},
        {"starting now", guideDialogsAt(20), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the model, so it outlives the model whose callback writes to it.
        QList<ChannelPtr> watched;
        ProgrammeDialogModel::Setup setup;
        setup.channel = channel;
        setup.programme = guideDialogsProgramme(c.start, 60);
        setup.programme.category = QStringLiteral("Noticias");
        setup.reminders = &reminders.prefs;
        setup.now = guideDialogsAt(20);
        setup.canWatch = c.canWatch;
        setup.onWatch = [&watched](const ChannelPtr& chosen) { watched.append(chosen); };
        setup.l10n = &reminders.en;
        ProgrammeDialogModel model(setup);
        EXPECT_EQ(model.upcoming(), c.upcoming);
        EXPECT_EQ(model.canWatch(), c.canWatch);
        EXPECT_EQ(model.category(), QStringLiteral("Noticias"));
        // The programme was given no description, and the model passes that on as an empty text.
        EXPECT_EQ(model.description(), QString());
        // The limit without television; the next test sees 3 with it.
        EXPECT_EQ(model.descriptionLines(), 8);
        EXPECT_EQ(model.line(), programmeLine(reminders.en, QStringLiteral("La 1"), setup.programme.start,
                                              setup.programme.stop));
        model.watch();
        // Where the channel can't be watched, watch() has to leave the callback alone and not
        // count on the button being hidden.
        EXPECT_EQ(watched.size(), c.canWatch ? 1 : 0);
        // A programme under way takes no reminder.
        model.toggleReminder();
        // Read with no wait in between: the toggle has to be visible in the preferences at once.
        EXPECT_EQ(reminders.prefs.hasReminder(*channel, setup.programme), c.upcoming);
        // The two cases at 21:00 share channel and programme, so a reminder left by the first
        // would be switched off by the toggle in the second.
        if (c.upcoming)
            runTask(reminders.prefs.removeReminder(ProgrammeReminder::of(*channel, setup.programme)));
    }
}

// Toggles the same model twice, on and off. State, label and icon are checked straight after each
// toggle, while the message is waited for, as it may come later.
TEST(ProgrammeDialogModel, TheReminderButtonTogglesAndSaysSoInTheShortMessage)
{
    GuideDialogsReminders reminders;
    const ChannelPtr channel = guideDialogsChannel();
    ProgrammeDialogModel::Setup setup;
    setup.channel = channel;
    setup.programme = guideDialogsProgramme(guideDialogsAt(21), 45, QStringLiteral("Cine de barrio"));
    setup.reminders = &reminders.prefs;
    setup.now = guideDialogsAt(20);
    setup.television = true;
    setup.l10n = &reminders.en;
    ProgrammeDialogModel model(setup);
    EXPECT_EQ(model.descriptionLines(), 3);
    QSignalSpy changes(&model, &ProgrammeDialogModel::reminderChanged);
    ShortMessage* message = ShortMessage::instance();
    // The message object is shared by the whole process, so anything an earlier test left showing
    // is cleared first.
    message->dismiss();

    const struct {
        bool set;
        QString label;
        QString icon;
        QString message;
    } steps[] = {
        {true, QStringLiteral("Remove reminder"), QStringLiteral("bell-off"),
         QStringLiteral("We'll let you know when “Cine de barrio” starts.")},
        {false, QStringLiteral("Remind me"), QStringLiteral("bell"), QStringLiteral("Reminder removed.")},
    };
    EXPECT_EQ(model.reminderLabel(), QStringLiteral("Remind me"));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.set);
        model.toggleReminder();
        EXPECT_EQ(model.reminderSet(), step.set);
        EXPECT_EQ(model.reminderLabel(), step.label);
        EXPECT_EQ(model.reminderIcon(), step.icon);
        ASSERT_TRUE(spinUntil([&] { return message->text() == step.message; }));
        EXPECT_TRUE(message->shown());
    }
    // One signal for each of the two toggles.
    EXPECT_EQ(changes.count(), 2);
    // Both saved: the source's key is gone again.
    ASSERT_TRUE(spinUntil([&] { return !reminders.store->getString(QStringLiteral("guide_reminders.s1")); }));
    // Leaves nothing showing for the tests that run after this one.
    message->dismiss();
}

// Sets eight reminders at whole hours, from P1 at 11:00 to P8 at 18:00, and expects the list to
// hold the earliest six, or four on television. The model has to follow removals made through
// itself and through the preferences.
TEST(RemindersDialogModel, ListsTheEarliestUpToTheLimitAndTheNextMovesUp)
{
    for (const bool television : {false, true}) {
        SCOPED_TRACE(television);
        GuideDialogsReminders reminders;
        // Eight reminders set out of start order on two channels.
        const ChannelPtr one = guideDialogsChannel(QStringLiteral("La 1"), 1);
        const ChannelPtr two = guideDialogsChannel(QStringLiteral("Cine"), 2);
        // The order is mixed so that a list in order of setting would fail.
        for (const int hour : {7, 1, 5, 3, 2, 8, 6, 4}) {
            // Odd hours go to the first channel and even ones to the second, so the order by start
            // also has to cross channels.
            const ChannelPtr& channel = hour % 2 ? one : two;
            runTask(reminders.prefs.toggleReminder(
                *channel,
                guideDialogsProgramme(guideDialogsAt(hour + 10), 30, QStringLiteral("P%1").arg(hour))));
        }
        RemindersDialogModel model(&reminders.prefs, television, &reminders.en);
        const int limit = television ? 4 : 6;
        ASSERT_EQ(model.rowCount(), limit);
        EXPECT_FALSE(model.empty());
        for (int row = 0; row < limit; ++row) {
            const QModelIndex index = model.index(row);
            // Row 0 holds P1, row 1 holds P2, and so on, which is the order of their starts.
            EXPECT_EQ(model.data(index, RemindersDialogModel::TitleRole).toString(),
                      QStringLiteral("P%1").arg(row + 1));
            // The roles are compared with the reminder in the same row, so data() and rows() have
            // to agree.
            const ProgrammeReminder& reminder = model.rows().at(row);
            EXPECT_EQ(model.data(index, RemindersDialogModel::IdRole).toString(), reminder.id());
            EXPECT_EQ(model.data(index, RemindersDialogModel::LineRole).toString(),
                      programmeLine(reminders.en, reminder.channelName, reminder.start, reminder.end));
        }

        // Removing the second lets the next beyond the limit move up.
        model.remove(model.rows().at(1).id());
        ASSERT_TRUE(spinUntil([&] { return reminders.prefs.reminders().size() == 7; }));
        // Seven are left, still more than either limit, so the list stays full.
        ASSERT_EQ(model.rowCount(), limit);
        // With P2 gone, P3 moves into row 1 and the last row takes one from beyond the limit: P7
        // with six rows, P5 with four.
        EXPECT_EQ(model.rows().at(1).title, QStringLiteral("P3"));
        EXPECT_EQ(model.rows().last().title, QStringLiteral("P%1").arg(limit + 1));

        // Down to none.
        for (const ProgrammeReminder& reminder : reminders.prefs.reminders())
            runTask(reminders.prefs.removeReminder(reminder));
        // The same model empties as the preferences change; it is not built again.
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_TRUE(model.empty());
    }
}

// Shows three messages in a row and then ends the last one by its timer. Counting the signals
// proves that each step reports exactly one change, even when the text is the same as before.
TEST(ShortMessage, ANewMessageReplacesTheShownOneAndEachGoesByItself)
{
    ShortMessage* message = ShortMessage::instance();
    // Found by its object name, so renaming the timer breaks this test.
    auto* expiry = message->findChild<QTimer*>(QStringLiteral("short-message-expiry"));
    ASSERT_TRUE(expiry);
    EXPECT_EQ(expiry->interval(), ShortMessage::showMs);
    QSignalSpy changes(message, &ShortMessage::changed);

    message->show(QStringLiteral("Uno"));
    // Taken as a starting point, because earlier tests have already moved the shared object's
    // serial.
    const int first = message->serial();
    EXPECT_TRUE(message->shown());
    EXPECT_TRUE(expiry->isActive());
    message->show(QStringLiteral("Uno"));
    EXPECT_EQ(message->text(), QStringLiteral("Uno"));
    EXPECT_EQ(message->serial(), first + 1); // the same text again is a new message
    message->show(QStringLiteral("Dos"));
    EXPECT_EQ(message->text(), QStringLiteral("Dos"));
    // Three calls to show() give three changes, the repeated "Uno" included.
    EXPECT_EQ(changes.count(), 3);

    // Its time over, it goes.
    QMetaObject::invokeMethod(expiry, "timeout");
    EXPECT_FALSE(message->shown());
    // The timeout was raised by hand, without waiting showMs, so the timer had not run out: it is
    // inactive because the message stopped it.
    EXPECT_FALSE(expiry->isActive());
    EXPECT_EQ(changes.count(), 4);
    message->show(QString()); // nothing to say: nothing shows
    EXPECT_FALSE(message->shown());
}
