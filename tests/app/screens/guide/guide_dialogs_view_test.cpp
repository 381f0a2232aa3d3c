// The guide's dialogs on screen, offscreen: the host that the home screen carries opens them
// from the home dialogs' requests, and the window's short message shows above them.
#include <QQmlContext>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/l10n/app_l10n_context.h"
#include "app/screens/guide/programme_dialog_model.h"
#include "app/screens/guide/reminders_dialog_model.h"
#include "app/screens/home/home_dialogs.h"
#include "app/widgets/short_message.h"
#include "guide_dialogs_fixture.h"
#include "tests/support/item_tree.h"
#include "tests/support/qml_window.h"

namespace {

// Holds the dialogs object that requests come from, the reminders behind the models and the window
// that shows them. A test calls show() first, then opens a dialog through a request and looks at
// the page by element name. The window is declared last so that it is destroyed first, while the
// objects its page refers to still exist.
class GuideDialogsView : public ::testing::Test {
protected:
    HomeDialogs dialogs;
    GuideDialogsReminders reminders;
    std::unique_ptr<QmlWindow> view;

    // Builds a window 800 high with the dialog host and the short message side by side, as
    // separate children. The width is a parameter because the narrow tests need 420.
    void show(int width = 1280)
    {
        // A member can't be captured by its name, so the callback gets a copy of this pointer.
        HomeDialogs* host = &dialogs;
        view = std::make_unique<QmlWindow>("AppWindow { width: " + QByteArray::number(width) +
                                               "; height: 800\n"
                                               "GuideDialogs { dialogs: guideDialogs }\n"
                                               "ShortMessageView {} }",
                                           [host](QQmlEngine& engine) {
                                               new AppL10nContext(engine, &engine);
                                               engine.rootContext()->setContextProperty(
                                                   QStringLiteral("guideDialogs"), host);
                                           });
        ASSERT_NE(view->window(), nullptr);
    }

    // The message outlives each test, being one object for the process, so it is dismissed here
    // even after a failed assertion.
    void TearDown() override { ShortMessage::instance()->dismiss(); }

    // Waits for the dialog to report itself opened, not just to exist, so that clicks don't land
    // while it is still appearing.
    bool opened(const QString& name) const
    {
        return spinUntil([&] {
            QObject* dialog = view->find(name);
            return dialog && dialog->property("opened").toBool();
        });
    }
    // Waits until the object itself can't be found. A dialog that is merely hidden doesn't count
    // as gone.
    bool gone(const QString& name) const
    {
        return spinUntil([&] { return !view->find(name); });
    }
    // By element key, also among the items that repeaters and popups made.
    QQuickItem* item(const QString& name) const
    {
        if (QQuickItem* found = view->item(name)) return found;
        return itemNamed(view->window()->contentItem(), name);
    }
    // Looks through objects first, since a dialog need not be an item, then through the item tree.
    // An element that doesn't exist counts as not shown, so a false result doesn't prove that it
    // is there.
    bool shown(const QString& name) const
    {
        QObject* found = view->find(name);
        if (!found) found = item(name);
        return found && found->property("visible").toBool();
    }
    QString text(const QString& name) const
    {
        QQuickItem* found = item(name);
        // A marker in place of an empty text, so a missing element can't pass for one with nothing
        // to say.
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }

    // Opens the programme dialog as the home's dialogs would.
    void openProgramme(ProgrammeDialogModel::Setup setup)
    {
        // The setup is a copy, so these fields are filled in here and the caller's own setup stays
        // as it was, ready for later checks.
        setup.reminders = &reminders.prefs;
        setup.l10n = &reminders.en;
        // The dialogs object is the parent, so a model that nobody lets go of is still deleted
        // with it.
        auto* model = new ProgrammeDialogModel(std::move(setup), &dialogs);
        emit dialogs.programmeDialogRequested(model);
        // A failed assertion here returns from this helper only; the calling test goes on.
        ASSERT_TRUE(opened(QStringLiteral("programme-dialog")));
        view->settle();
    }
};

// Joins numbered words with spaces, so the text can wrap: "largo" three times gives "largo0 largo1
// largo2".
QString guideDialogsLong(const QString& word, int times)
{
    QStringList words;
    for (int i = 0; i < times; ++i)
        words.append(word + QString::number(i));
    return words.join(QLatin1Char(' '));
}

} // namespace

// Opens the dialog for three programmes against a clock at 20:00 and checks which buttons show and
// where the focus starts. Watching has to wait until the dialog has closed, and the callback
// itself records whether that was so.
TEST_F(GuideDialogsView, TheProgrammeDialogOffersWhatFitsTheProgrammeAndWatchesAfterClosing)
{
    show();
    const ChannelPtr channel = guideDialogsChannel();
    const struct {
        const char* name;
        QDateTime start;
        bool canWatch;
        bool watch;
        bool reminder;
        // An empty name means that the focus isn't checked for that case.
        QString focused;
    } cases[] = {
        {"running", guideDialogsAt(19, 30), true, true, false, QStringLiteral("programme-watch-live")},
        {"upcoming, detached", guideDialogsAt(21), false, false, true, QStringLiteral("programme-reminder")},
        {"upcoming", guideDialogsAt(21), true, true, true, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool closedFirst = false;
        int watched = 0;
        ProgrammeDialogModel::Setup setup;
        setup.channel = channel;
        setup.programme = guideDialogsProgramme(c.start, 60);
        setup.programme.description = QStringLiteral("Las noticias del día.");
        setup.now = guideDialogsAt(20);
        setup.canWatch = c.canWatch;
        // Runs at the moment of watching, so it sees the dialog's state then and not afterwards.
        // It counts as closed when it is gone or no longer visible.
        setup.onWatch = [&](const ChannelPtr&) {
            closedFirst = !view->find(QStringLiteral("programme-dialog")) ||
                          !view->find(QStringLiteral("programme-dialog"))->property("visible").toBool();
            ++watched;
        };
        openProgramme(setup);
        EXPECT_EQ(text("reader-dialog-title"), QStringLiteral("Telediario"));
        EXPECT_EQ(text("programme-description"), QStringLiteral("Las noticias del día."));
        // The programme was given no category, so its line stays hidden.
        EXPECT_FALSE(shown(QStringLiteral("programme-category")));
        EXPECT_EQ(shown(QStringLiteral("programme-watch-live")), c.watch);
        EXPECT_EQ(shown(QStringLiteral("programme-reminder")), c.reminder);
        EXPECT_TRUE(shown(QStringLiteral("programme-close")));
        if (!c.focused.isEmpty()) {
            EXPECT_EQ(view->focused(), view->item(c.focused));
        }
        // The full width when the window has room; at 420 wide the dialog has to be narrower.
        EXPECT_EQ(view->find(QStringLiteral("programme-dialog"))->property("width").toDouble(), 460);

        if (c.watch) {
            view->click(view->item(QStringLiteral("programme-watch-live")));
            // The click closes the dialog first, so the callback comes some turns of the event
            // loop later.
            ASSERT_TRUE(spinUntil([&] { return watched == 1; }));
            EXPECT_TRUE(closedFirst);
        } else {
            view->click(view->item(QStringLiteral("programme-close")));
        }
        // The cases reuse the same element names, so the old dialog has to be gone before the next
        // one is looked up.
        ASSERT_TRUE(gone(QStringLiteral("programme-dialog")));
    }
    // Every model was let go with its dialog.
    ASSERT_TRUE(spinUntil([&] { return dialogs.findChildren<ProgrammeDialogModel*>().isEmpty(); }));
}

// Sets and removes a reminder from inside one open dialog. The button and the icon are looked up
// once and read again after each click, so the change has to reach the existing items.
TEST_F(GuideDialogsView, TheReminderButtonFollowsTheReminderAndTheMessageShowsOverTheDialog)
{
    show();
    const ChannelPtr channel = guideDialogsChannel();
    ProgrammeDialogModel::Setup setup;
    setup.channel = channel;
    setup.programme = guideDialogsProgramme(guideDialogsAt(21), 60, QStringLiteral("Cine de barrio"));
    setup.now = guideDialogsAt(20);
    setup.canWatch = true;
    openProgramme(setup);
    QQuickItem* button = view->item(QStringLiteral("programme-reminder"));
    QQuickItem* icon = view->item(QStringLiteral("programme-reminder-icon"));
    ASSERT_TRUE(button && icon);
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Remind me"));
    EXPECT_EQ(icon->property("name").toString(), QStringLiteral("bell"));

    view->click(button);
    ASSERT_TRUE(spinUntil([&] { return shown(QStringLiteral("short-message")); }));
    EXPECT_EQ(text("short-message-text"), QStringLiteral("We'll let you know when “Cine de barrio” starts."));
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Remove reminder"));
    EXPECT_EQ(icon->property("name").toString(), QStringLiteral("bell-off"));
    // Above the dialog, at the window's bottom edge, and the dialog stays open.
    QObject* message = view->find(QStringLiteral("short-message"));
    QObject* dialog = view->find(QStringLiteral("programme-dialog"));
    // The dialog and the message are siblings, so the higher z is what draws the message on top.
    EXPECT_GT(message->property("z").toDouble(), dialog->property("z").toDouble());
    // The window is 800 high and the message keeps 24 from its bottom, so its lower edge is
    // expected at 776, give or take 1.
    EXPECT_NEAR(message->property("y").toDouble() + message->property("height").toDouble(), 800 - 24, 1);
    EXPECT_TRUE(dialog->property("visible").toBool());

    view->click(button);
    // Waits for the text and not for the message to be shown, because the first message may still
    // be showing.
    ASSERT_TRUE(spinUntil([&] { return text("short-message-text") == QStringLiteral("Reminder removed."); }));
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Remind me"));
    EXPECT_EQ(icon->property("name").toString(), QStringLiteral("bell"));
    EXPECT_FALSE(reminders.prefs.hasReminder(*channel, setup.programme));

    // Dismissed by hand so the test needn't wait for the message to run out.
    ShortMessage::instance()->dismiss();
    ASSERT_TRUE(spinUntil([&] { return !shown(QStringLiteral("short-message")); }));
    view->press(Qt::Key_Escape);
    ASSERT_TRUE(gone(QStringLiteral("programme-dialog")));
}

// Fills each text far past its space in a window 420 wide, once as usual and once in television
// mode. Cut texts have to report both their line limit and that they were truncated, and the
// buttons have to stay within the card.
TEST_F(GuideDialogsView, LongTitlesAndDescriptionsAreCutToTheirLinesAt420Wide)
{
    for (const bool television : {false, true}) {
        SCOPED_TRACE(television);
        std::optional<TelevisionMode> tv;
        // Made before show(), so the page is built with television mode already on. The object
        // goes at the end of the round.
        if (television) tv.emplace();
        show(420);
        ProgrammeDialogModel::Setup setup;
        setup.channel = guideDialogsChannel(guideDialogsLong(QStringLiteral("Canal"), 12));
        setup.programme =
            guideDialogsProgramme(guideDialogsAt(21), 60, guideDialogsLong(QStringLiteral("Título"), 30));
        setup.programme.description = guideDialogsLong(QStringLiteral("palabra"), 300);
        setup.programme.category = QStringLiteral("Noticias");
        setup.now = guideDialogsAt(20);
        setup.canWatch = true;
        setup.television = television;
        openProgramme(setup);

        QObject* dialog = view->find(QStringLiteral("programme-dialog"));
        // The side margins are 20, or 32 on television: at most 380 or 356 of the 420 remain.
        EXPECT_LE(dialog->property("width").toDouble(), 420 - 2 * (television ? 32 : 20));
        QQuickItem* title = view->item(QStringLiteral("reader-dialog-title"));
        EXPECT_EQ(title->property("lineCount").toInt(), 2);
        EXPECT_TRUE(title->property("truncated").toBool());
        QQuickItem* description = view->item(QStringLiteral("programme-description"));
        // The same limits that the model gives out as descriptionLines.
        EXPECT_EQ(description->property("lineCount").toInt(), television ? 3 : 8);
        EXPECT_TRUE(description->property("truncated").toBool());
        EXPECT_TRUE(shown(QStringLiteral("programme-category")));
        // The actions wrap inside the card.
        for (const char* name : {"programme-watch-live", "programme-reminder", "programme-close"}) {
            QQuickItem* action = view->item(QString::fromLatin1(name));
            const QRectF card = dialog->property("contentItem")
                                    .value<QQuickItem*>()
                                    ->mapRectToScene(QRectF(0, 0, dialog->property("width").toDouble(),
                                                            dialog->property("height").toDouble()));
            // Both rectangles are in scene coordinates, because the button and the card sit at
            // different depths and their own coordinates can't be compared.
            const QRectF box = action->mapRectToScene(QRectF(0, 0, action->width(), action->height()));
            EXPECT_TRUE(card.contains(box)) << name;
        }
        view->press(Qt::Key_Escape);
        ASSERT_TRUE(gone(QStringLiteral("programme-dialog")));
        // Destroys this round's window while its mode object is still alive, before the next round
        // builds another.
        view.reset();
    }
}

// Opens the list empty, then again with eight reminders. Six rows show; removing the second has to
// bring in the seventh while the eighth stays out. The titles are long so that the one-line limit
// is tested as well.
TEST_F(GuideDialogsView, TheRemindersListShowsTheEarliestSixAndRemovingOneBringsTheSeventh)
{
    show(420);
    auto* empty = new RemindersDialogModel(&reminders.prefs, false, &reminders.en, &dialogs);
    // Emitted directly, so the test needs no home screen to ask for the dialog.
    emit dialogs.remindersDialogRequested(empty);
    ASSERT_TRUE(opened(QStringLiteral("reminders-dialog")));
    view->settle();
    EXPECT_EQ(text("reader-dialog-text"), reminders.en.guideRemindersEmpty());
    // With no rows to act on, the close button has the focus.
    EXPECT_EQ(view->focused(), view->item(QStringLiteral("reminders-close")));
    view->click(view->item(QStringLiteral("reminders-close")));
    ASSERT_TRUE(gone(QStringLiteral("reminders-dialog")));

    const ChannelPtr channel = guideDialogsChannel();
    QList<ProgrammeReminder> set;
    for (int hour = 8; hour >= 1; --hour) {
        const Programme programme = guideDialogsProgramme(guideDialogsAt(hour + 10), 30,
                                                          QStringLiteral("Programa %1 ").arg(hour) +
                                                              guideDialogsLong(QStringLiteral("largo"), 10));
        runTask(reminders.prefs.toggleReminder(*channel, programme));
        // Set from the latest to the earliest, yet put in front each time, so the list ends up in
        // start order: index 0 is 11:00 and index 7 is 18:00.
        set.prepend(ProgrammeReminder::of(*channel, programme));
    }
    auto* model = new RemindersDialogModel(&reminders.prefs, false, &reminders.en, &dialogs);
    emit dialogs.remindersDialogRequested(model);
    ASSERT_TRUE(opened(QStringLiteral("reminders-dialog")));
    view->settle();
    // The text line is for the empty list; with rows it says nothing.
    EXPECT_EQ(text("reader-dialog-text"), QString());
    // Indexes 0 to 5 have a row, 6 and 7 have none.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(item(QStringLiteral("reminder-") + set.at(i).id()) != nullptr, i < 6) << i;

    // The second row's remove button; the seventh moves up.
    QQuickItem* second = item(QStringLiteral("reminder-") + set.at(1).id());
    // Searched for inside the second row, because the rows use the same name for their buttons.
    QQuickItem* remove = second->findChild<QQuickItem*>(QStringLiteral("reminder-remove"));
    ASSERT_TRUE(remove);
    view->click(remove);
    ASSERT_TRUE(spinUntil([&] { return item(QStringLiteral("reminder-") + set.at(6).id()) != nullptr; }));
    // The rows are now indexes 0, 2, 3, 4, 5 and 6, so both the removed one and the eighth are
    // missing.
    EXPECT_FALSE(item(QStringLiteral("reminder-") + set.at(1).id()));
    EXPECT_FALSE(item(QStringLiteral("reminder-") + set.at(7).id()));
    // Long titles stay on one line.
    QQuickItem* title = item(QStringLiteral("reminder-") + set.at(0).id())
                            ->findChild<QQuickItem*>(QStringLiteral("reminder-title"));
    EXPECT_EQ(title->property("lineCount").toInt(), 1);
    EXPECT_TRUE(title->property("truncated").toBool());
    view->press(Qt::Key_Escape);
    ASSERT_TRUE(gone(QStringLiteral("reminders-dialog")));
}

// Opens the same alert four times and closes it in four ways. The answer is true for the watch
// button and false for the close button, Escape and a click outside.
TEST_F(GuideDialogsView, TheAlertAnswersYesOnlyForWatch)
{
    show(420);
    const ChannelPtr channel = guideDialogsChannel();
    const ProgrammeReminder reminder =
        ProgrammeReminder::of(*channel, guideDialogsProgramme(guideDialogsAt(20), 60));
    enum class Close { watch, closeButton, escape, outside };
    for (const Close how : {Close::watch, Close::closeButton, Close::escape, Close::outside}) {
        SCOPED_TRACE(int(how));
        // The alert has to open as soon as it is asked for: nothing awaits the task until the
        // dialog has been closed. A minute before the start, the text says starting.
        auto asking = dialogs.showReminderAlert(reminder, guideDialogsAt(19, 59));
        ASSERT_TRUE(opened(QStringLiteral("reminder-alert")));
        view->settle();
        EXPECT_EQ(text("reader-dialog-title"), QStringLiteral("Telediario"));
        EXPECT_EQ(text("reader-dialog-text"), QStringLiteral("“Telediario” is starting on La 1."));
        EXPECT_TRUE(shown(QStringLiteral("reader-dialog-title-icon")));
        // The focus starts on watching, so a remote or keyboard can accept straight away.
        EXPECT_EQ(view->focused(), view->item(QStringLiteral("reminder-watch")));
        switch (how) {
        case Close::watch:
            view->click(view->item(QStringLiteral("reminder-watch")));
            break;
        case Close::closeButton:
            view->click(view->item(QStringLiteral("reminder-close")));
            break;
        case Close::escape:
            view->press(Qt::Key_Escape);
            break;
        case Close::outside:
            // A point in the window's corner, beside the alert.
            QTest::mouseClick(view->window(), Qt::LeftButton, {}, QPoint(3, 3));
            break;
        }
        // The task is moved in and run to its end, which gives the answer of this round. The alert
        // then has to disappear before the next round opens one with the same names.
        EXPECT_EQ(runTask(std::move(asking)), how == Close::watch);
        ASSERT_TRUE(gone(QStringLiteral("reminder-alert")));
    }
}
