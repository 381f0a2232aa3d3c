// The guide's dialogs in the real program: the root view over a playlist and an XMLTV guide on
// a loopback server, at a clock the test sets. A programme still to come gets a reminder, the
// reminders list shows it, the minute's tick before its start raises the alert and watching
// selects the channel. With VEXILO_GUIDE_SHOTS naming a folder, the same dialogs are also
// photographed under Xvfb (scripts/screenshot-guide.sh).
#include <QDir>
#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/player/player_preferences.h"
#include "app/screens/home/channel_panel/channel_panel_host.h"
#include "app/screens/home/home_controller.h"
#include "app/stores/save_tracking_store.h"
#include "app/widgets/short_message.h"
#include "core/epg/epg_guide.h"
#include "core/epg/reminder_store.h"
#include "core/models/library_keys.h"
#include "main_window_fixture.h"
#include "tests/support/program_screenshot.h"

namespace {

// The folder variable turns the pictures on; the second marks the run under Xvfb that takes them.
// Only the Screenshots test reads them, and the other test runs without either.
constexpr const char* guideShotsVariable = "VEXILO_GUIDE_SHOTS";
constexpr const char* guideDialogShotsChild = "VEXILO_GUIDE_SHOTS_UNDER_XVFB";

// Numbers each repeat so that a cut or wrapped text shows how far it got: "Descripción " with 120
// gives "Descripción 0 Descripción 1" and so on up to 119. Zero times gives an empty string.
QString guideInProgramLong(const QString& word, int times)
{
    QStringList words;
    for (int i = 0; i < times; ++i)
        words.append(word + QString::number(i));
    return words.join(QLatin1Char(' '));
}

// Runs the whole program against a local playlist and guide, and lets a test move time by hand. A
// test calls startWithGuide() first, since the other helpers read the loaded playlist, guide and
// home screen. It then opens dialogs through the same services the channel panel uses, clicks in
// them, and moves the clock member before calling runTick() to make reminders fall due.
class GuideDialogsInProgram : public MainWindowTest {
protected:
    LoopbackHttpServer server;
    // The program's clock: 20:30 UTC, then wherever a test moves it.
    QDateTime clock = QDateTime(QDate(2026, 3, 1), QTime(20, 30), Qt::UTC);

    // Three channels; the guide has a running and an upcoming programme on each.
    void startWithGuide(const QString& title = QStringLiteral("Cine de barrio"),
                        const QString& description = QStringLiteral("Una película española."))
    {
        // One loop writes both texts so that tvg-id and the guide's channel id agree, which is
        // what ties a channel to its programmes. For i = 2 they share canal2.es, and the channel
        // is called Canal 2, the name channel() looks for.
        QByteArray list = "#EXTM3U\n";
        QByteArray guide = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
        for (int i = 1; i <= 3; ++i) {
            const QByteArray id = "canal" + QByteArray::number(i) + ".es";
            list += "#EXTINF:-1 tvg-id=\"" + id + "\" group-title=\"Noticias\",Canal " +
                    QByteArray::number(i) + "\n" +
                    server.url(QStringLiteral("/live/%1.ts").arg(i)).toString().toUtf8() + "\n";
            guide += "<channel id=\"" + id + "\"><display-name>Canal " + QByteArray::number(i) +
                     "</display-name></channel>\n";
            // From 20:00 to 21:00 UTC, so at the clock's 20:30 it is halfway through.
            guide += "<programme start=\"20260301200000 +0000\" stop=\"20260301210000 +0000\" channel=\"" +
                     id + "\"><title>Telediario</title><category>Noticias</category></programme>\n";
            // Starts at 21:00 UTC, half an hour after the clock's first time, so it can still get
            // a reminder. Title and description come from the caller and are escaped, because a
            // bare & or < in them would break the XML.
            guide += "<programme start=\"20260301210000 +0000\" stop=\"20260301230000 +0000\" channel=\"" +
                     id + "\"><title>" + title.toHtmlEscaped().toUtf8() + "</title><desc>" +
                     description.toHtmlEscaped().toUtf8() + "</desc><category>Cine</category></programme>\n";
        }
        guide += "</tv>\n";
        server.route("/lista.m3u", HttpResponse::text(list));
        server.route("/guia.xml", HttpResponse::text(guide));
        const PlaylistSourcePtr source =
            std::make_shared<M3uUrlSource>(QStringLiteral("0123456789ABCDEF"), QStringLiteral("Casa"),
                                           server.url(QStringLiteral("/lista.m3u")).toString(),
                                           server.url(QStringLiteral("/guia.xml")).toString(), true, false);
        // Seeded before start() so that the program opens straight on this source. Its id also
        // ends the key under which the first test looks for saved reminders.
        seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({source})));
        seed(QStringLiteral("selected_source"), source->id());
        seed(QStringLiteral("home_view"), QStringLiteral("classic"));
        // Captures the fixture and reads the member on each call, so assigning to clock moves the
        // program's time while it runs. A copied value would stay at 20:30.
        options.clock = [this] { return clock; };
        ASSERT_TRUE(start());
        ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; },
                              std::chrono::seconds(30)));
        // The guide gets a wait of its own because a loaded playlist does not mean that the guide
        // has arrived, and programmeAt() needs it.
        ASSERT_TRUE(
            spinUntil([&] { return services().controller->guide() != nullptr; }, std::chrono::seconds(30)));
        ASSERT_TRUE(home());
    }

    // Gives null while the home screen is absent. It is looked up afresh on each call rather than
    // kept, as shootAll waits for the screen again after a language change.
    HomeController* home() const
    {
        QQuickItem* screen = find(QStringLiteral("home-screen"));
        return screen ? qobject_cast<HomeController*>(screen->property("home").value<QObject*>()) : nullptr;
    }
    // Matches the whole name, so only 1 to 3 find a channel; other numbers give null.
    ChannelPtr channel(int number) const
    {
        for (const ChannelPtr& candidate : services().controller->playlist()->channels())
            if (candidate->name() == QStringLiteral("Canal %1").arg(number)) return candidate;
        return nullptr;
    }
    // The programme of a channel that starts at that hour (UTC).
    Programme programmeAt(const ChannelPtr& entry, int hour) const
    {
        const EpgGuidePtr& guide = services().controller->guide();
        const QString id = guide->resolveChannelId(*entry).value_or(QString());
        const EpgTime at = EpgTime::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(hour, 0), Qt::UTC));
        // Asks for the minute from the wanted hour and then insists on an exact start. For 21:00,
        // a programme that only ends or is still running at that time is passed over.
        for (const Programme& programme : guide->between(id, at, at + std::chrono::minutes(1)))
            if (programme.start == at) return programme;
        // ASSERT macros cannot be used in a function that returns a value, so a miss is recorded
        // as a failure and an empty programme goes back to the caller.
        ADD_FAILURE() << "no programme at " << hour;
        return {};
    }
    // What the channel panel does on a programme's tap or details.
    void openProgramme(const ChannelPtr& entry, const Programme& programme, bool canWatch = true)
    {
        // Waits until the dialog is fully open, so callers can click in it straight away.
        ChannelPanelHost::servicesOf(*home()).showProgramme(entry, programme, canWatch);
        ASSERT_TRUE(opened(QStringLiteral("programme-dialog")));
    }
    void openReminders()
    {
        ChannelPanelHost::servicesOf(*home()).showReminders();
        ASSERT_TRUE(opened(QStringLiteral("reminders-dialog")));
    }
    // Dialogs are looked up as QObject because a Qt Quick popup is not an item. Its opened
    // property turns true only once the enter transition has ended, so a click made after this
    // lands on buttons that have stopped moving.
    bool opened(const QString& name) const
    {
        return spinUntil([&] {
            QObject* dialog = find<QObject>(name);
            return dialog && dialog->property("opened").toBool();
        });
    }
    // Waits for the object itself to disappear, not just for it to close. Otherwise the next
    // opened() with the same name could find the dialog that is on its way out.
    bool gone(const QString& name) const
    {
        return spinUntil([&] { return !find<QObject>(name); });
    }
    // The press goes through the window at the item's centre in scene coordinates, so it reaches
    // whatever lies on top there. Nothing is waited for afterwards: callers wait for the effect
    // they expect.
    void click(const QString& name)
    {
        QQuickItem* item = find(name);
        ASSERT_TRUE(item) << name.toStdString();
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }
    // Fires the timer's own signal by name, which runs what is connected to it without waiting for
    // a real minute to pass. The program reads its time from clock, so a test sets that first.
    void runTick()
    {
        auto* tick = services().controller->findChild<QTimer*>(QStringLiteral("app-controller-tick"));
        ASSERT_TRUE(tick);
        QMetaObject::invokeMethod(tick, "timeout");
    }
};

} // namespace

// Follows one reminder through its whole life: set in the programme dialog, saved, listed, raised
// as an alert, and used up once the channel is being watched. Each dialog has to be gone before
// the next step, so that clicks do not land on it.
TEST_F(GuideDialogsInProgram, ARemindedProgrammeIsListedRaisesItsAlertAndWatchSelectsTheChannel)
{
    startWithGuide();
    const ChannelPtr two = channel(2);
    ASSERT_TRUE(two);
    const Programme film = programmeAt(two, 21);

    // An upcoming programme: remind me, and the message says so.
    openProgramme(two, film);
    EXPECT_EQ(find<QObject>(QStringLiteral("programme-dialog"))->property("title").toString(),
              QStringLiteral("Cine de barrio"));
    click(QStringLiteral("programme-reminder"));
    // The message appears some time after the click, and its text is read only once it is visible.
    ASSERT_TRUE(spinUntil([&] {
        QObject* message = find<QObject>(QStringLiteral("short-message"));
        return message && message->property("visible").toBool();
    }));
    EXPECT_EQ(textOf(QStringLiteral("short-message-text")),
              QStringLiteral("We'll let you know when “Cine de barrio” starts."));
    // Checks the reminder in memory first and then the saved entry, whose key ends in the source's
    // id.
    EXPECT_TRUE(services().controller->reminders().hasReminder(*two, film));
    EXPECT_TRUE(services().store->getString(QStringLiteral("guide_reminders.0123456789ABCDEF")).has_value());
    click(QStringLiteral("programme-close"));
    ASSERT_TRUE(gone(QStringLiteral("programme-dialog")));

    // The reminders list has it.
    openReminders();
    // The list names each row after its reminder's id, so the test builds the same id from the
    // channel and the programme to find the row.
    const QString id = ProgrammeReminder::of(*two, film).id();
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("reminder-") + id) != nullptr; }));
    click(QStringLiteral("reminders-close"));
    ASSERT_TRUE(gone(QStringLiteral("reminders-dialog")));

    // A minute before the start, the minute's tick raises the alert; watching selects Canal 2.
    clock = QDateTime(QDate(2026, 3, 1), QTime(20, 59), Qt::UTC);
    // With the clock at 20:59 and the start at 21:00, the reminder is due on this tick.
    runTick();
    ASSERT_TRUE(opened(QStringLiteral("reminder-alert")));
    EXPECT_EQ(find<QObject>(QStringLiteral("reminder-alert"))->property("text").toString(),
              QStringLiteral("“Cine de barrio” is starting on Canal 2."));
    click(QStringLiteral("reminder-watch"));
    ASSERT_TRUE(gone(QStringLiteral("reminder-alert")));
    // Compares content keys rather than pointers, so another object for the same channel still
    // counts. The null check covers the time before anything is selected.
    ASSERT_TRUE(
        spinUntil([&] { return home()->selected() && contentKey(*home()->selected()) == contentKey(*two); }));
    // Once raised and answered, the reminder is gone from both lists, so a later tick has nothing
    // left to announce.
    EXPECT_TRUE(services().controller->reminders().alerts().isEmpty());
    EXPECT_TRUE(services().controller->reminders().reminders().isEmpty());
}

TEST_F(GuideDialogsInProgram, Screenshots)
{
    const QString out = qEnvironmentVariable(guideShotsVariable);
    if (out.isEmpty()) GTEST_SKIP() << "set " << guideShotsVariable << " to an output folder";
    if (!qEnvironmentVariableIsSet(guideDialogShotsChild)) {
        // The test is named by its full gtest name, so renaming the suite or the test means
        // changing this text too.
        rerunTestUnderXvfb(guideDialogShotsChild, QStringLiteral("GuideDialogsInProgram.Screenshots"), true);
        return;
    }
    ASSERT_TRUE(QDir().mkpath(out));
    // A title and description far longer than usual, to show how the dialogs wrap or cut them at
    // both widths.
    startWithGuide(QStringLiteral("La gran película del sábado por la noche con una historia larga de amor, "
                                  "aventuras y misterio en tierras lejanas"),
                   guideInProgramLong(QStringLiteral("Descripción "), 120));
    // Below the smallest size used here, 700 by 800, so that the window's minimum does not stand
    // in the way of the narrow pictures.
    window()->setMinimumSize(QSize(600, 500));
    // Photographs the window at its present size; the caller resizes it and opens the dialog
    // beforehand.
    const auto shoot = [&](const QString& name) {
        QTest::qWait(400);
        const QImage image = window()->grabWindow();
        ASSERT_FALSE(image.isNull());
        const QString file = QDir(out).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(file, "PNG")) << file.toStdString();
        std::printf("%s\n", qPrintable(file));
    };
    // Each dialog wide and 700 wide, in English and Arabic.
    const auto shootAll = [&](const QString& name, const std::function<void()>& open, const QString& dialog) {
        // Each call makes four pictures, two languages by two widths. For "reminders" they are
        // reminders-wide, reminders-700, reminders-arabic-wide and reminders-arabic-700.
        for (const char* language : {"en", "ar"}) {
            runTask(services().preferences->setAppLocale(AppLocale::fromTag(QString::fromLatin1(language))));
            // The change of language may rebuild the home screen, and the open callbacks need it,
            // so it is waited for.
            ASSERT_TRUE(spinUntil([&] { return home() != nullptr; }));
            const QString suffix =
                QLatin1String(language) == QLatin1String("ar") ? QStringLiteral("-arabic") : QString();
            for (const QSize size : {QSize(1280, 800), QSize(700, 800)}) {
                // Resized before opening, so the dialog is laid out for this width from the start.
                window()->resize(size);
                open();
                ASSERT_TRUE(opened(dialog));
                shoot(name + suffix +
                      (size.width() == 700 ? QStringLiteral("-700") : QStringLiteral("-wide")));
                // The dialog has to be gone before the next round, whose opened() would otherwise
                // accept this one, still at the old size.
                QTest::keyClick(window(), Qt::Key_Escape);
                ASSERT_TRUE(gone(dialog));
            }
        }
        // Back to English, so the pictures taken after this call do not stay in Arabic.
        runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"en")));
    };
    const Programme film = programmeAt(channel(2), 21);
    shootAll(
        QStringLiteral("programme-upcoming"), [&] { openProgramme(channel(2), film); },
        QStringLiteral("programme-dialog"));
    shootAll(
        QStringLiteral("programme-running"), [&] { openProgramme(channel(1), programmeAt(channel(1), 20)); },
        QStringLiteral("programme-dialog"));
    // Sets the reminders directly rather than through the dialog. Nothing has been reminded yet in
    // this test, so each toggle adds one.
    for (int i = 1; i <= 3; ++i)
        runTask(services().controller->reminders().toggleReminder(*channel(i), programmeAt(channel(i), 21)));
    shootAll(
        QStringLiteral("reminders"), [&] { openReminders(); }, QStringLiteral("reminders-dialog"));
    // One minute before 21:00, when all three films start, so a single tick makes all three
    // reminders due.
    clock = QDateTime(QDate(2026, 3, 1), QTime(20, 59), Qt::UTC);
    runTick();
    ASSERT_TRUE(opened(QStringLiteral("reminder-alert")));
    window()->resize(1280, 800);
    shoot(QStringLiteral("reminder-alert-wide"));
    window()->resize(700, 800);
    shoot(QStringLiteral("reminder-alert-700"));
    // The three fell due together: they come one after another.
    for (int shown = 0; shown < 3; ++shown) {
        ASSERT_TRUE(opened(QStringLiteral("reminder-alert")));
        click(QStringLiteral("reminder-close"));
        // Waits until this alert has closed before the next round looks for an open one, or the
        // same alert could be clicked twice. After the last alert there may be no object left,
        // which counts as closed too.
        ASSERT_TRUE(spinUntil([&] {
            QObject* alert = find<QObject>(QStringLiteral("reminder-alert"));
            return !alert || !alert->property("opened").toBool();
        }));
    }
    ASSERT_TRUE(spinUntil([&] { return services().controller->reminders().alerts().isEmpty(); }));
    ASSERT_TRUE(gone(QStringLiteral("reminder-alert")));

    // The message over the programme dialog.
    window()->resize(1280, 800);
    // The clock still says 20:59, so the 21:00 film is still to come and the dialog offers its
    // reminder button.
    openProgramme(channel(1), programmeAt(channel(1), 21));
    click(QStringLiteral("programme-reminder"));
    // Asks the message object itself instead of looking up its item; the dialog stays open
    // underneath for the picture.
    ASSERT_TRUE(spinUntil([&] { return ShortMessage::instance()->shown(); }));
    shoot(QStringLiteral("short-message-over-dialog"));
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
    window()->resize(700, 800);
    // The text is fetched after the language change, so it comes out in Arabic. Showing it
    // directly saves going through the removal of a reminder.
    ShortMessage::instance()->show(currentL10n().guideReminderRemoved());
    shoot(QStringLiteral("short-message-arabic-700"));
}
