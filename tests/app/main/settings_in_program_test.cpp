// The settings dialog inside the real program: opened on the welcome screen, it adds a loopback
// list, renames it, switches the home's view and deletes it again, staying over whichever
// screen the router shows. Its screenshots, for a person to look at, are taken when
// VEXILO_SETTINGS_SHOTS names an output folder (scripts/screenshot-settings.sh sets it).
#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/parental/parental_controller.h"
#include "app/player/player_preferences.h"
#include "main_window_fixture.h"
#include "tests/support/program_screenshot.h"

namespace {

// Drives the started program through its window: items are found by object name, clicked or given
// property values, and the event loop is spun until a dialog or screen appears or is gone.
// Settings are seeded before start(), and outcomes are read both from the displayed text and from
// the controller, the loopback server's request counts and the stored settings. The screenshot
// fixture reuses these steps, with a clock it can move forward, to bring the dialogs into the
// states to be captured. Its desktop and television runs are child processes told apart by
// environment variables.
constexpr const char* settingsShotsVariable = "VEXILO_SETTINGS_SHOTS";
// Either of these two variables being set marks the process as a child, which stops the screenshot
// test from starting children again. Their values are not read, and the television one wins if
// both are set.
constexpr const char* settingsShotsDesktop = "VEXILO_SETTINGS_SHOTS_CHILD";
constexpr const char* settingsShotsTelevision = "VEXILO_SETTINGS_SHOTS_TV";

// present() and gone() test just whether an object is found, so a hidden item can count as
// present; steps that depend on visibility check it themselves.
class SettingsInProgramTest : public MainWindowWithListTest {
protected:
    // An element of the add-source dialog: the welcome screen behind it has a form of its own.
    QQuickItem* inAddDialog(const QString& name) const
    {
        QObject* dialog = find<QObject>(QStringLiteral("add-source-dialog"));
        QQuickItem* content = dialog ? dialog->property("contentItem").value<QQuickItem*>() : nullptr;
        if (!content) return nullptr;
        // findChild follows QObject ownership, which in Qt Quick can differ from the visual tree,
        // so a name it misses is looked up once more through itemNamed.
        if (auto* found = content->findChild<QQuickItem*>(name)) return found;
        return itemNamed(content, name);
    }
    // Replaces the whole text at once without key events, so a field that an edit dialog has
    // already filled needs no clearing. A failed ASSERT leaves just this helper: the calling test
    // is marked failed but runs on.
    void type(const QString& field, const QString& text)
    {
        QObject* input = inAddDialog(field);
        ASSERT_NE(input, nullptr) << field.toStdString();
        input->setProperty("text", text);
    }
    void submit()
    {
        QQuickItem* button = inAddDialog(QStringLiteral("add-source-submit"));
        ASSERT_NE(button, nullptr);
        // Raises the signal by name, with no pointer involved, so the button's position or
        // anything covering it does not matter. Nothing is waited for here; callers follow with
        // gone() on the dialog.
        QMetaObject::invokeMethod(button, "clicked");
    }
    // A real click, for elements that answer taps rather than a clicked signal.
    void tap(const QString& name)
    {
        QQuickItem* item = find(name);
        ASSERT_TRUE(item && item->isVisible()) << name.toStdString();
        // The click needs window coordinates, while the centre is computed in the item's own. An
        // unscaled 80 by 40 item at scene position (100, 200) is clicked at (140, 220).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }
    bool gone(const QString& name)
    {
        // Gives up with false after 20 seconds. A name that was never there passes at once, so a
        // dialog should be seen open before its absence is taken as proof that it closed.
        return spinUntil(
            [&] {
                // Closed dialogs and replaced screens go by deferred deletion.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return find<QObject>(name) == nullptr;
            },
            std::chrono::seconds(20));
    }
    bool present(const QString& name)
    {
        return spinUntil([&] { return find<QObject>(name) != nullptr; }, std::chrono::seconds(20));
    }
};

} // namespace

// The id read after the add builds the row and button names used from then on, so the later steps
// also depend on a rename keeping the id.
TEST_F(SettingsInProgramTest, WelcomeAddRenameClassicDeleteWelcome)
{
    server.route("/lista.m3u", HttpResponse::text(channelList(6)));
    // Starts from the other view, so that choosing classic later is a real change.
    seed(QStringLiteral("home_view"), QStringLiteral("enhanced"));
    ASSERT_TRUE(start());
    AppController& controller = *services().controller;

    click(QStringLiteral("welcome-settings"));
    ASSERT_TRUE(opened(QStringLiteral("settings-dialog")));
    click(QStringLiteral("settings-add-playlist"));
    ASSERT_TRUE(opened(QStringLiteral("add-source-dialog")));
    type(QStringLiteral("source-name"), QStringLiteral("Casa"));
    type(QStringLiteral("m3u-url"), server.url(QStringLiteral("/lista.m3u")).toString());
    submit();
    ASSERT_TRUE(gone(QStringLiteral("add-source-dialog")));
    // The home replaced the welcome screen behind the dialog, which stays.
    ASSERT_TRUE(present(QStringLiteral("home-screen")));
    // Waited for separately, because the old screen may still await its deferred deletion when the
    // home already exists.
    EXPECT_TRUE(gone(QStringLiteral("welcome-screen")));
    ASSERT_TRUE(opened(QStringLiteral("settings-dialog")));
    ASSERT_EQ(controller.sources().size(), 1);
    const QString id = controller.sources().first()->id();
    EXPECT_EQ(textOf(QStringLiteral("playlist-subtitle-") + id), QStringLiteral("M3U link · In use"));

    click(QStringLiteral("edit-playlist-") + id);
    ASSERT_TRUE(opened(QStringLiteral("add-source-dialog")));
    // Adding and editing share one dialog name; this item, named after the id, shows that the
    // dialog was opened to edit this very playlist.
    ASSERT_TRUE(present(QStringLiteral("edit-source-") + id));
    type(QStringLiteral("source-name"), QStringLiteral("Salón"));
    submit();
    ASSERT_TRUE(gone(QStringLiteral("add-source-dialog")));
    EXPECT_EQ(controller.sources().first()->name(), QStringLiteral("Salón"));
    EXPECT_TRUE(
        spinUntil([&] { return textOf(QStringLiteral("playlist-title-") + id) == QStringLiteral("Salón"); }));

    click(QStringLiteral("settings-nav-playback"));
    // The classic home must be absent first, otherwise finding it after the tap would prove
    // nothing.
    EXPECT_FALSE(find(QStringLiteral("classic-home")));
    tap(QStringLiteral("home-view-setting-classic"));
    ASSERT_TRUE(present(QStringLiteral("classic-home")));

    click(QStringLiteral("settings-nav-playlists"));
    click(QStringLiteral("remove-playlist-") + id);
    ASSERT_TRUE(opened(QStringLiteral("playlist-remove-dialog")));
    click(QStringLiteral("playlist-remove-confirm"));
    // The test asks for no closing of the settings: confirming the removal of the sole playlist
    // has to close them and bring the welcome screen back.
    ASSERT_TRUE(gone(QStringLiteral("settings-dialog")));
    ASSERT_TRUE(present(QStringLiteral("welcome-screen")));
    EXPECT_TRUE(controller.sources().isEmpty());
}

// A new name alone is a rename: nothing is downloaded and the playlist in use stays in use. A new
// link downloads the edited playlist and puts it in use.
TEST_F(SettingsInProgramTest, RenamingKeepsThePlaylistInUseAndANewLinkSwitchesToIt)
{
    storeSourceWithSnapshot(4);
    const PlaylistSourcePtr inUse = source();
    const auto other = std::make_shared<M3uUrlSource>(QStringLiteral("FEDCBA9876543210"), QStringLiteral("My M3U"),
                                                      server.url(QStringLiteral("/otra.m3u")).toString());
    // Written after storeSourceWithSnapshot so that the program starts with this list of two. The
    // selection is not seeded here, and the checks below expect it to be the first source.
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({inUse, other})));
    server.route("/lista.m3u", HttpResponse::text(channelList(4)));
    // Served although the rename must not request it: a mistaken download would then succeed and
    // show up in the request count.
    server.route("/otra.m3u", HttpResponse::text(channelList(2)));
    server.route("/nueva.m3u", HttpResponse::text(channelList(3)));
    seed(QStringLiteral("home_view"), QStringLiteral("classic"));
    ASSERT_TRUE(start());
    AppController& controller = *services().controller;
    // The first load has to be over before the list generation is noted below, or its own change
    // could be taken for a reload caused by the rename.
    ASSERT_TRUE(spinUntil([&] { return controller.phase() == PlaylistPhase::loaded; }));
    const QString inUseId = inUse->id();
    const QString otherId = other->id();
    const auto subtitle = [&](const QString& id) { return textOf(QStringLiteral("playlist-subtitle-") + id); };
    // Changes one field of the second playlist and leaves the rest of the form as the dialog
    // filled it. The checks after the link edit read the request count and the selection without
    // waiting, so they rely on the dialog closing only once the new list is in use. The ASSERTs
    // return from this lambda, not from the test.
    const auto edit = [&](const QString& field, const QString& text) {
        click(QStringLiteral("edit-playlist-") + otherId);
        ASSERT_TRUE(opened(QStringLiteral("add-source-dialog")));
        ASSERT_TRUE(present(QStringLiteral("edit-source-") + otherId));
        type(field, text);
        submit();
        ASSERT_TRUE(gone(QStringLiteral("add-source-dialog")));
    };

    ASSERT_TRUE(present(QStringLiteral("classic-home")));
    click(QStringLiteral("settings-button"));
    ASSERT_TRUE(opened(QStringLiteral("settings-dialog")));
    ASSERT_TRUE(spinUntil([&] { return subtitle(inUseId).endsWith(QStringLiteral("In use")); }))
        << subtitle(inUseId).toStdString();
    // Noted just before the rename; an equal value afterwards shows that the home did not load its
    // list again.
    const quint64 generation = controller.listGeneration();
    edit(QStringLiteral("source-name"), QStringLiteral("Renamed M3U"));
    EXPECT_TRUE(spinUntil([&] { return textOf(QStringLiteral("playlist-title-") + otherId) == QStringLiteral("Renamed M3U"); }));
    EXPECT_EQ(controller.selected()->id(), inUseId);
    EXPECT_EQ(controller.listGeneration(), generation) << "the home loaded again";
    EXPECT_EQ(server.requestCount("/otra.m3u"), 0);
    EXPECT_TRUE(subtitle(inUseId).endsWith(QStringLiteral("In use")));
    EXPECT_FALSE(subtitle(otherId).endsWith(QStringLiteral("In use"))) << subtitle(otherId).toStdString();
    EXPECT_EQ(storedSetting(QStringLiteral("selected_source")), inUseId);

    edit(QStringLiteral("m3u-url"), server.url(QStringLiteral("/nueva.m3u")).toString());
    EXPECT_EQ(server.requestCount("/nueva.m3u"), 1);
    EXPECT_EQ(controller.selected()->id(), otherId);
    // The link edit did not touch the name field, so the name from the earlier rename must have
    // been kept.
    EXPECT_EQ(controller.selected()->name(), QStringLiteral("Renamed M3U"));
    EXPECT_TRUE(spinUntil([&] { return subtitle(otherId).endsWith(QStringLiteral("In use")); }))
        << subtitle(otherId).toStdString();
}

TEST_F(SettingsInProgramTest, TheHomeButtonsAndTheLoadErrorOpenTheWindowsDialogs)
{
    storeSourceWithSnapshot(3);
    seed(QStringLiteral("home_view"), QStringLiteral("classic"));
    ASSERT_TRUE(start());
    ASSERT_TRUE(present(QStringLiteral("classic-home")));
    click(QStringLiteral("settings-button"));
    ASSERT_TRUE(opened(QStringLiteral("settings-dialog")));
    EXPECT_TRUE(find(QStringLiteral("settings-playlists")));
    // Closes the dialog through its property, which needs no close button and works alike for the
    // dialogs below.
    find<QObject>(QStringLiteral("settings-dialog"))->setProperty("visible", false);
    ASSERT_TRUE(gone(QStringLiteral("settings-dialog")));

    // The load error's edit and the picker's add, through the home's state.
    QObject* home = find<QObject>(QStringLiteral("home-screen"))->property("home").value<QObject*>();
    ASSERT_TRUE(home);
    // Calls the home's state directly, so no load has to fail to reach the edit request.
    QMetaObject::invokeMethod(home, "requestEditSource");
    ASSERT_TRUE(opened(QStringLiteral("add-source-dialog")));
    // The id is spelled out and must stay equal to the one of the fixture's stored source.
    EXPECT_TRUE(inAddDialog(QStringLiteral("edit-source-0123456789ABCDEF")));
    find<QObject>(QStringLiteral("add-source-dialog"))->setProperty("visible", false);
    // The add dialog opened next has the same object name, so the edit dialog must be gone first
    // or opened() could match the old one.
    ASSERT_TRUE(gone(QStringLiteral("add-source-dialog")));
    // "__add__" stands in the place of a source id and opens the empty add form instead of
    // switching playlists.
    QMetaObject::invokeMethod(home, "chooseSource", Q_ARG(QString, QStringLiteral("__add__")));
    ASSERT_TRUE(opened(QStringLiteral("add-source-dialog")));
    EXPECT_TRUE(inAddDialog(QStringLiteral("add-source-form")));
    find<QObject>(QStringLiteral("add-source-dialog"))->setProperty("visible", false);
    ASSERT_TRUE(gone(QStringLiteral("add-source-dialog")));

    // The enhanced home names its settings button "header-settings" where the classic one has
    // "settings-button", so the view must be switched before the click.
    runTask(services().controller->setHomeView(HomeViewStyle::enhanced));
    click(QStringLiteral("header-settings"));
    ASSERT_TRUE(opened(QStringLiteral("settings-dialog")));
}

// Each section, the confirmation and the add and edit dialogs, wide and 700 wide, in English
// and Arabic; then the playlists section on a television.
class SettingsScreenshots : public SettingsInProgramTest {
protected:
    void SetUp() override
    {
        SettingsInProgramTest::SetUp();
        // Set before start(), and reads clockShift at each call, so raising the shift later moves
        // the time of the program already running.
        options.clock = [this] { return QDateTime::currentDateTime().addSecs(clockShift); };
    }
    QString outFolder() const { return qEnvironmentVariable(settingsShotsVariable); }
    // Seconds added to the real time. Each pass through shootParentalForms adds 3600, so after the
    // English and Arabic passes it is 7200.
    qint64 clockShift = 0;

    // The selected source's snapshot: "News" channels and two adult groups for the chips.
    void storeSourceWithAdultGroups(int entries)
    {
        // The same source gives both the stored id and the cache key of the snapshot's file name,
        // which ties the two together.
        const PlaylistSourcePtr stored = source();
        seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
        seed(QStringLiteral("selected_source"), stored->id());
        QByteArray text = channelList(entries);
        // Three channels for each of the two groups: with 40 entries from channelList the snapshot
        // has 46.
        for (const char* group : {"XXX", "Adultos +18"})
            for (int i = 0; i < 3; ++i)
                text += QByteArray("#EXTINF:-1 group-title=\"") + group + "\",Noche " + QByteArray::number(i) +
                        "\nhttp://example.test/live/u/p/x" + QByteArray::number(i) + ".ts\n";
        M3uChunkedParser parser(std::nullopt, {});
        parser.add(text);
        const PlaylistPtr playlist = parser.finish();
        const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                                   .filePath(QStringLiteral("playlists"));
        ASSERT_TRUE(tryMakePrivateFolder(folder));
        // Folder, prefix, key and extension must match the place where the program looks for its
        // snapshots, or this list is not found at start.
        QFile file(QDir(folder).filePath(QStringLiteral("playlist_") + playlistCacheKey(*stored) +
                                         QStringLiteral(".vlist")));
        ASSERT_TRUE(openPrivateFile(file, QIODevice::WriteOnly | QIODevice::Truncate));
        writePlaylistBinarySync(file, *playlist);
    }

    void shoot(const QString& name) { saveWindowScreenshot(window(), outFolder(), name); }
    void shootSizes(const QString& name) { saveWindowScreenshotsWideAndNarrow(window(), outFolder(), name); }
    void closeDialog(const QString& name)
    {
        find<QObject>(name)->setProperty("visible", false);
        ASSERT_TRUE(gone(name));
    }
    // Fields are numbered from 0 in the form's order: PIN and repeat to enable, current PIN, new
    // PIN and repeat to change, one PIN to disable. The form must be open with at least as many
    // fields as values, since the lookups are not checked for null. Filling it again overwrites
    // the earlier text.
    void fillPinForm(const QStringList& values)
    {
        for (qsizetype i = 0; i < values.size(); ++i)
            find<QObject>(QStringLiteral("pin-form-field-%1").arg(i))->setProperty("text", values[i]);
        click(QStringLiteral("pin-form-submit"));
    }
    // Waits in spite of its name. The lookup alone is not enough, as an item such as an error text
    // may exist while hidden.
    bool visibleNow(const QString& name)
    {
        return spinUntil([&] {
            const QQuickItem* item = find(name);
            return item && item->isVisible();
        });
    }
    // The parental section on, locked and unlocked, each PIN form with an error, and the PIN
    // dialog during a lock-out; it ends off again.
    void shootParentalForms(const QString& suffix)
    {
        // Expects the settings open at the parental section with the control off. It returns with
        // the settings open and the control off again, so that a second pass can start the same
        // way.
        ParentalController& parental = *services().parental;
        click(QStringLiteral("parental-enable"));
        ASSERT_TRUE(opened(QStringLiteral("pin-form-dialog")));
        // The two PINs differ, so the form shows an error and stays open; the matching pair below
        // goes into the same form.
        fillPinForm({QStringLiteral("1234"), QStringLiteral("1243")});
        ASSERT_TRUE(visibleNow(QStringLiteral("pin-form-error")));
        shootSizes(QStringLiteral("pin-enable-error") + suffix);
        fillPinForm({QStringLiteral("1234"), QStringLiteral("1234")});
        ASSERT_TRUE(gone(QStringLiteral("pin-form-dialog")));
        shootSizes(QStringLiteral("parental-locked") + suffix);
        // Unlocks through the controller, without the PIN dialog; the "lock now" button becoming
        // visible shows that the section has followed.
        ASSERT_TRUE(runTask(parental.unlock(QStringLiteral("1234"))).ok);
        ASSERT_TRUE(visibleNow(QStringLiteral("parental-lock-now")));
        shootSizes(QStringLiteral("parental-unlocked") + suffix);
        click(QStringLiteral("parental-change"));
        ASSERT_TRUE(opened(QStringLiteral("pin-form-dialog")));
        // The new PIN and its repeat agree, so the error comes from the wrong current PIN, 0000
        // where 1234 was set.
        fillPinForm({QStringLiteral("0000"), QStringLiteral("5678"), QStringLiteral("5678")});
        ASSERT_TRUE(visibleNow(QStringLiteral("pin-form-error")));
        shootSizes(QStringLiteral("pin-change-error") + suffix);
        closeDialog(QStringLiteral("pin-form-dialog"));
        click(QStringLiteral("parental-disable"));
        ASSERT_TRUE(opened(QStringLiteral("pin-form-dialog")));
        fillPinForm({QStringLiteral("9999")});
        ASSERT_TRUE(visibleNow(QStringLiteral("pin-form-error")));
        shootSizes(QStringLiteral("pin-disable-error") + suffix);
        closeDialog(QStringLiteral("pin-form-dialog"));

        // Wrong PINs up to a lock-out; the PIN dialog then refuses even the right one.
        parental.lock();
        // Asks the throttle instead of counting attempts, so it does not matter whether the wrong
        // PINs given to the forms above were counted too. The time carries the same shift as the
        // program's clock; in the second pass the real time would be an hour behind it.
        while (!parental.throttle().isLockedAt(QDateTime::currentDateTimeUtc().addSecs(clockShift)))
            ASSERT_FALSE(runTask(parental.unlock(QStringLiteral("0000"))).ok);
        closeDialog(QStringLiteral("settings-dialog"));
        QObject* home = find<QObject>(QStringLiteral("home-screen"))->property("home").value<QObject*>();
        QMetaObject::invokeMethod(home, "requestToggleParentalLock");
        ASSERT_TRUE(opened(QStringLiteral("pin-dialog")));
        // This is the right PIN, so the error that follows comes from the lock-out.
        find<QObject>(QStringLiteral("pin-field"))->setProperty("text", QStringLiteral("1234"));
        click(QStringLiteral("pin-submit"));
        ASSERT_TRUE(visibleNow(QStringLiteral("pin-error")));
        shootSizes(QStringLiteral("pin-dialog-lockout") + suffix);
        click(QStringLiteral("pin-cancel"));
        ASSERT_TRUE(gone(QStringLiteral("pin-dialog")));
        // An hour later the lock-out is over.
        clockShift += 3600;
        // Needs the shifted clock, because the right PIN is refused during the lock-out. Turning
        // the control off lets the next pass find "parental-enable" again.
        ASSERT_TRUE(runTask(parental.disable(QStringLiteral("1234"))).ok);
        click(QStringLiteral("settings-button"));
        ASSERT_TRUE(opened(QStringLiteral("settings-dialog")));
    }
    // Starts from the classic home with no dialog open and ends there too, which lets the test
    // call it once per language.
    void shootAll(const QString& suffix, const QString& id)
    {
        click(QStringLiteral("settings-button"));
        ASSERT_TRUE(opened(QStringLiteral("settings-dialog")));
        shootSizes(QStringLiteral("playlists") + suffix);
        click(QStringLiteral("remove-playlist-") + id);
        ASSERT_TRUE(opened(QStringLiteral("playlist-remove-dialog")));
        shootSizes(QStringLiteral("remove-confirmation") + suffix);
        // Cancelled, because the playlist is still needed for the edit dialog and for the second
        // pass.
        click(QStringLiteral("playlist-remove-cancel"));
        ASSERT_TRUE(gone(QStringLiteral("playlist-remove-dialog")));
        click(QStringLiteral("edit-playlist-") + id);
        ASSERT_TRUE(opened(QStringLiteral("add-source-dialog")));
        shootSizes(QStringLiteral("edit-playlist") + suffix);
        closeDialog(QStringLiteral("add-source-dialog"));
        click(QStringLiteral("settings-add-playlist"));
        ASSERT_TRUE(opened(QStringLiteral("add-source-dialog")));
        shootSizes(QStringLiteral("add-playlist") + suffix);
        closeDialog(QStringLiteral("add-source-dialog"));
        // Parental comes last on purpose: shootParentalForms needs that section to be the one
        // showing.
        for (const char* section : {"playback", "language", "parental"}) {
            // shootSizes captures at two widths, so the wide size is restored before the next
            // section is opened.
            window()->resize(1280, 800);
            click(QStringLiteral("settings-nav-") + QString::fromLatin1(section));
            shootSizes(QString::fromLatin1(section) + suffix);
        }
        shootParentalForms(suffix);
        click(QStringLiteral("settings-nav-parental"));
        closeDialog(QStringLiteral("settings-dialog"));
    }
};

TEST_F(SettingsScreenshots, SectionsAndDialogs)
{
    if (outFolder().isEmpty()) GTEST_SKIP() << "set " << settingsShotsVariable << " to an output folder";
    const bool television = qEnvironmentVariableIsSet(settingsShotsTelevision);
    // The parent process takes no pictures itself: it runs this same test twice, once with each
    // variable set, and returns.
    if (!television && !qEnvironmentVariableIsSet(settingsShotsDesktop)) {
        // Again in children on a private X server: on a desktop, then on a television.
        rerunTestUnderXvfb(settingsShotsDesktop, QStringLiteral("SettingsScreenshots.SectionsAndDialogs"), true);
        rerunTestUnderXvfb(settingsShotsTelevision, QStringLiteral("SettingsScreenshots.SectionsAndDialogs"), true);
        return;
    }
    ASSERT_TRUE(QDir().mkpath(outFolder()));
    storeSourceWithAdultGroups(40);
    seed(QStringLiteral("home_view"), QStringLiteral("classic"));
    ASSERT_TRUE(start());
    // Lowers the window's minimum size so that it can shrink to the 700 of the narrow screenshots.
    window()->setMinimumSize(QSize(600, 500));
    ASSERT_TRUE(present(QStringLiteral("classic-home")));
    const QString id = services().controller->sources().first()->id();
    // The program decides television once at start (never on this system); the dialogs ask
    // the scope whenever they are made.
    if (television) {
        TelevisionScope::instance()->setActive(true);
        window()->resize(1280, 720);
        click(QStringLiteral("settings-button"));
        ASSERT_TRUE(opened(QStringLiteral("settings-dialog")));
        shoot(QStringLiteral("tv-playlists"));
        click(QStringLiteral("edit-playlist-") + id);
        ASSERT_TRUE(opened(QStringLiteral("add-source-dialog")));
        shoot(QStringLiteral("tv-edit-playlist"));
        closeDialog(QStringLiteral("add-source-dialog"));
        click(QStringLiteral("settings-nav-language"));
        shoot(QStringLiteral("tv-language"));
        click(QStringLiteral("settings-nav-parental"));
        shoot(QStringLiteral("tv-parental"));
        click(QStringLiteral("parental-enable"));
        ASSERT_TRUE(opened(QStringLiteral("pin-form-dialog")));
        shoot(QStringLiteral("tv-pin-enable"));
        return;
    }
    shootAll(QString(), id);
    // Runs to its end before the second pass. The steps find items by object name and not by their
    // text, so they work unchanged in Arabic, and the suffix gives the pictures names of their
    // own, such as "playlists-arabic" beside "playlists".
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
    shootAll(QStringLiteral("-arabic"), id);
}
