// The phone-to-TV dialog inside the real program on a television, against the loopback relay and
// a test phone: the welcome screen's "From your phone" shows a QR code that reads back as the
// pairing link, the phone adds a loopback list and the home follows; from the settings the phone
// renames the list and deletes it, and the welcome screen returns. Every phase is walked with the
// remote's arrows.
#include <QCoreApplication>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/player/player_preferences.h"
#include "app/screens/tv_lists/tv_lists_dialog_state.h"
#include "app/tv_lists/tv_lists_service.h"
#include "app/tv/tv_keyboard.h"
#include "core/util/service_host.h"
#include "main_window_fixture.h"
#include "tests/support/focus_ring_check.h"
#include "tests/support/loopback_tv_lists_relay.h"
#include "tests/support/program_screenshot.h"
#include "tests/support/qr_decode.h"
#include "tests/support/remote_walk.h"
#include "tests/support/test_tv_lists_phone.h"

namespace {

// Fixture for a television run of the program with a loopback relay and a test phone. The helpers
// look the dialog up by object name on each call instead of keeping a pointer, because a test
// opens and closes it several times. Tests call start() themselves, so they can still change the
// options after SetUp().
class TvListsInProgramTest : public MainWindowWithListTest {
protected:
    // Everything the program reads at its start is set here, before any test calls start().
    // /lista.m3u answers at once with 12 channels, while /lenta.m3u stalls before its first body
    // byte, so its load stays under way until it is cancelled. The slow notice is set to 300 ms so
    // that the slow state comes soon.
    void SetUp() override
    {
        MainWindowWithListTest::SetUp();
        options.television = true;
        overrideTvListsServiceAddress(relay.origin());
        server.route("/lista.m3u", HttpResponse::text(channelList(12)));
        HttpResponse stalled = HttpResponse::text(channelList(12));
        stalled.stallAfterBytes = 0;
        server.route("/lenta.m3u", stalled);
        options.playlistLimits.slowNotice = std::chrono::milliseconds(300);
    }
    // The address override is lifted last, so it still holds while the base class tears down. It
    // must be lifted because it is not part of the fixture, and some tests leave it as an empty
    // URL; std::nullopt removes it, whereas an empty URL means that there is no relay.
    void TearDown() override
    {
        TvKeyboard::instance()->dismiss();
        MainWindowWithListTest::TearDown();
        overrideTvListsServiceAddress(std::nullopt);
    }

    QObject* dialog() const { return find<QObject>(QStringLiteral("tv-lists-dialog")); }
    // Null while no dialog exists or when the property holds no such state. Conditions that poll
    // it therefore test the pointer first; direct uses follow a successful inPhase().
    TvListsDialogState* dialogState() const
    {
        QObject* shown = dialog();
        return shown ? shown->property("dialogState").value<TvListsDialogState*>() : nullptr;
    }
    // Empty without a dialog, so waiting for a phase can begin before the dialog is created.
    QString phase() const
    {
        TvListsDialogState* state = dialogState();
        return state ? state->phaseName() : QString();
    }
    bool inPhase(const char* wanted) { return spinUntil([&] { return phase() == QLatin1String(wanted); }, std::chrono::seconds(20)); }
    // Accepts both ends of a closing: the dialog object destroyed, or still there but no longer
    // visible.
    bool dialogGone()
    {
        return spinUntil([&] {
            // Deferred deletions can stay queued while a test pumps events itself, since Qt ties
            // them to the event loop level they were posted from. Delivering them here lets a
            // closed dialog really go before it is looked up.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QObject* shown = dialog();
            return !shown || !shown->property("visible").toBool();
        }, std::chrono::seconds(20));
    }
    // The placeholder matches none of the names the tests wait for, so a window without focus
    // keeps focusOn() waiting instead of dereferencing null.
    QString focusedName() const
    {
        QQuickItem* focused = window()->activeFocusItem();
        return focused ? focused->objectName() : QStringLiteral("<none>");
    }
    bool focusOn(const char* name)
    {
        return spinUntil([&] { return focusedName() == QLatin1String(name); });
    }
    // The dialog open from the phone button, its pairing waiting.
    void openFromPhoneButton()
    {
        // The welcome screen and the playlist settings both offer a button of this name, so the
        // same helper serves both. A failed ASSERT leaves only this helper, which is why callers
        // wrap it in ASSERT_NO_FATAL_FAILURE.
        click(QStringLiteral("tv-lists-phone"));
        ASSERT_TRUE(inPhase("waiting")) << phase().toStdString();
        // The link is read only once the phase is waiting. Each opening replaces the phone with
        // one for the new pairing; the phone still has to connect() before it sends changes.
        phone = std::make_unique<TestTvListsPhone>(relay, dialogState()->pairingUrl());
    }
    // Returns the decoded text, or an empty string unless exactly one code is found in the area of
    // the item.
    QString readQrCode()
    {
        QQuickItem* qr = find(QStringLiteral("tv-lists-qr"));
        if (!qr || !spinUntil([&] { return qr->isVisible() && dialog()->property("opened").toBool(); })) return {};
        // Read once the dialog has finished opening and drawing it: until then no code decodes.
        QStringList codes;
        // The result of the wait is ignored because the number of codes left by the last attempt
        // decides below.
        spinUntil([&] {
            const QImage frame = window()->grabWindow();
            const QRectF box = qr->mapRectToScene(QRectF(0, 0, qr->width(), qr->height()));
            // The item's rectangle is in logical units but the grabbed frame is in device pixels.
            // With a ratio of 2, a 200×200 item at (100, 50) becomes 400×400 at (200, 100), and
            // the 8-pixel margin makes it 416×416 at (192, 92).
            const qreal ratio = frame.devicePixelRatio();
            const QRect area =
                QRectF(box.topLeft() * ratio, box.size() * ratio).toAlignedRect().adjusted(-8, -8, 8, 8);
            codes = decodeQrCodes(frame.copy(area));
            return codes.size() == 1;
        });
        return codes.size() == 1 ? codes.first() : QString();
    }
    // The text passes through the program's own change parser before the phone sends it. Malformed
    // JSON raises no error here: it becomes an empty object.
    qint64 send(const QByteArray& json)
    {
        return phone->send(TvListsChanges::fromJson(QJsonDocument::fromJson(json).object()));
    }
    // The text is joined without escaping, so the path and cid must hold no quotes or backslashes.
    // Each change sent within a test carries its own cid.
    QByteArray addOf(const char* path, const char* cid) const
    {
        return R"({"cid":")" + QByteArray(cid) + R"(","ops":[{"op":"add","list":{"name":"Del móvil","kind":"m3u","url":")" +
               server.url(QString::fromLatin1(path)).toString().toUtf8() + R"("}}]})";
    }
    // Needs the home screen in place, as its lookup is not checked for null; callers wait for it
    // first.
    void openSettingsPlaylists()
    {
        QObject* home = find<QObject>(QStringLiteral("home-screen"))->property("home").value<QObject*>();
        ASSERT_TRUE(home);
        // The method is called by name and its result is ignored, so a call that did not work
        // shows up only as the wait below running out.
        QMetaObject::invokeMethod(home->property("dialogs").value<QObject*>(), "showSettings",
                                  Q_ARG(QString, QStringLiteral("playlists")));
        ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("settings-playlists")) != nullptr; }));
    }
    // The walk moves the focus, so a check of where a phase puts the focus has to come before this
    // call. Failures are not fatal, and `where` tells which phase they belong to.
    void expectComplete(const char* where)
    {
        settleRemoteWindow(window());
        const RemoteWalk walk = walkWithRemote(window(), 200);
        EXPECT_TRUE(walk.complete()) << where << ": " << walk.report().toStdString();
        const QStringList rings = focusRingProblems(window(), walk);
        EXPECT_TRUE(rings.isEmpty()) << where << ":\n" << rings.join(QLatin1Char('\n')).toStdString();
    }

    // Declared before the phone, which is built on it, so that it is destroyed after the phone.
    LoopbackTvListsRelay relay;
    std::unique_ptr<TestTvListsPhone> phone;
};

} // namespace

TEST_F(TvListsInProgramTest, APhoneAddsRenamesAndDeletesAList)
{
    ASSERT_TRUE(start());
    window()->resize(1280, 720);
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("welcome-tv")) != nullptr; }));

    ASSERT_NO_FATAL_FAILURE(openFromPhoneButton());
    EXPECT_TRUE(focusOn("tv-lists-close"));
    EXPECT_EQ(textOf(QStringLiteral("tv-lists-status")), currentL10n().tvListsWaiting());
    EXPECT_EQ(readQrCode(), dialogState()->pairingUrl());

    phone->connect();
    ASSERT_TRUE(inPhase("connected"));
    send(addOf("/lista.m3u", "000000a1"));
    ASSERT_TRUE(inPhase("applying"));
    ASSERT_TRUE(inPhase("added"));
    EXPECT_EQ(textOf(QStringLiteral("tv-lists-note")), currentL10n().tvListsAdded(QStringLiteral("Del móvil")));
    // No key is pressed: after an addition the dialog closes by itself.
    ASSERT_TRUE(dialogGone());
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("home-screen")) != nullptr; }));
    ASSERT_EQ(services().controller->sources().size(), 1);
    // The phone's rename and delete below address the list by this id.
    const QString id = services().controller->sources().first()->id();
    EXPECT_EQ(services().controller->selected()->id(), id);

    // From the settings: a rename, then the deletion of the only list.
    ASSERT_NO_FATAL_FAILURE(openSettingsPlaylists());
    ASSERT_NO_FATAL_FAILURE(openFromPhoneButton());
    phone->connect();
    send(R"({"cid":"000000a2","ops":[{"op":"rename","id":")" + id.toUtf8() + R"(","name":"Salón"}]})");
    ASSERT_TRUE(spinUntil([&] { return services().controller->sources().first()->name() == QStringLiteral("Salón"); }));
    // A rename loads nothing, so by the time the new name is visible the dialog must not be in the
    // loading phase.
    EXPECT_NE(phase(), QStringLiteral("applying"));
    ASSERT_TRUE(dialogGone());
    EXPECT_TRUE(spinUntil([&] { return textOf(QStringLiteral("playlist-title-") + id) == QStringLiteral("Salón"); }));

    ASSERT_NO_FATAL_FAILURE(openFromPhoneButton());
    phone->connect();
    send(R"({"cid":"000000a3","ops":[{"op":"delete","id":")" + id.toUtf8() + R"("}]})");
    ASSERT_TRUE(dialogGone());
    // Checked without waiting: the list must already be gone when the dialog has closed.
    EXPECT_TRUE(services().controller->sources().isEmpty());
    EXPECT_TRUE(spinUntil([&] { return find(QStringLiteral("welcome-screen")) != nullptr; }));
}

TEST_F(TvListsInProgramTest, EveryPhaseIsWalkedWithTheRemote)
{
    ASSERT_TRUE(start());
    window()->resize(1280, 720);
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("welcome-tv")) != nullptr; }));
    expectComplete("welcome with the phone button");

    ASSERT_NO_FATAL_FAILURE(openFromPhoneButton());
    expectComplete("waiting");
    phone->connect();
    ASSERT_TRUE(inPhase("connected"));
    expectComplete("connected");

    // A slow provider: Cancel takes the focus, and Back cancels the load instead of closing.
    send(addOf("/lenta.m3u", "000000b1"));
    ASSERT_TRUE(spinUntil([&] { return dialogState() && dialogState()->slow(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(focusOn("tv-lists-cancel")) << focusedName().toStdString();
    expectComplete("applying slowly");
    pressRemoteKey(window(), Qt::Key_Back);
    ASSERT_TRUE(inPhase("failed"));
    EXPECT_TRUE(dialog()->property("visible").toBool());
    // Cancelling ends only the load. The status still says connected, and the note carries the
    // error.
    EXPECT_EQ(textOf(QStringLiteral("tv-lists-status")), currentL10n().tvListsConnected());
    EXPECT_EQ(textOf(QStringLiteral("tv-lists-note")), currentL10n().errorLoadCancelled());
    EXPECT_TRUE(focusOn("tv-lists-close"));
    expectComplete("failed");

    // The relay forgets the pairing: expired, New code focused; it opens a new pairing.
    relay.drop(phone->keys().id);
    ASSERT_TRUE(inPhase("expired"));
    EXPECT_TRUE(focusOn("tv-lists-new-code")) << focusedName().toStdString();
    expectComplete("expired");
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("tv-lists-new-code")));
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(inPhase("waiting"));
    // One opening came from the phone button, the second from New code.
    EXPECT_EQ(relay.requestCount("open"), 2);

    // An answer too large to read: the pairing ends, says so and offers a new code.
    relay.failNext("poll", HttpResponse::text(QByteArray(TvListsTvApi::maxReplyBytes + 1, ' ')));
    // The reply is one byte over the limit, the smallest size that must be refused.
    ASSERT_TRUE(inPhase("unreceived"));
    EXPECT_TRUE(focusOn("tv-lists-new-code")) << focusedName().toStdString();
    EXPECT_EQ(textOf(QStringLiteral("tv-lists-status")), currentL10n().tvListsUnreceived());
    expectComplete("unreceived");
    EXPECT_TRUE(spinUntil([&] { return relay.requestCount("close") >= 1; }));

    // Without a relay a new code cannot be had: unavailable, New code focused, no request.
    overrideTvListsServiceAddress(QUrl());
    click(QStringLiteral("tv-lists-close"));
    ASSERT_TRUE(dialogGone());
    // Opened through the service because openFromPhoneButton() insists on the waiting phase, which
    // is not reached without a relay.
    TvListsService::instance()->showDialog(services().controller.get());
    ASSERT_TRUE(inPhase("unavailable"));
    EXPECT_TRUE(focusOn("tv-lists-new-code")) << focusedName().toStdString();
    EXPECT_EQ(textOf(QStringLiteral("tv-lists-status")), currentL10n().tvListsUnavailable());
    expectComplete("unavailable");
    // Still the two openings from before, which shows that the unavailable dialog asked the relay
    // for nothing.
    EXPECT_EQ(relay.requestCount("open"), 2);
}

TEST_F(TvListsInProgramTest, OutsideTvModeThePhoneButtonTakesNoSpace)
{
    // Replaces the value from SetUp() before the program starts.
    options.television = false;
    ASSERT_TRUE(start());
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("welcome-screen")) != nullptr; }));
    const QQuickItem* button = find(QStringLiteral("tv-lists-phone"));
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isVisible());
    // The hidden button still exists in the scene, so its parent's height is what shows that no
    // gap is left.
    EXPECT_EQ(button->parentItem()->height(), 0);
}

namespace {

// This variable names the output folder and switches the screenshots on; the three below each
// select one variant.
constexpr const char* tvListsShotsVariable = "VEXILO_TVLISTS_SHOTS";
constexpr const char* tvListsShotsLarge = "VEXILO_TVLISTS_SHOTS_1080";
constexpr const char* tvListsShotsSmall = "VEXILO_TVLISTS_SHOTS_720";
constexpr const char* tvListsShotsArabic = "VEXILO_TVLISTS_SHOTS_AR";

} // namespace

// Every phase of the dialog at 1920×1080 and 1280×720, and in Arabic.
TEST_F(TvListsInProgramTest, ScreenshotsOfEveryPhase)
{
    const QString folder = qEnvironmentVariable(tvListsShotsVariable);
    if (folder.isEmpty()) GTEST_SKIP() << "set " << tvListsShotsVariable << " to an output folder";
    const bool large = qEnvironmentVariableIsSet(tvListsShotsLarge);
    const bool arabic = qEnvironmentVariableIsSet(tvListsShotsArabic);
    // With no variant chosen, the test runs itself again once per variant on a virtual screen of
    // the right size, then returns. The reruns find their variable set and go past this block,
    // which keeps them from starting further runs.
    if (!large && !arabic && !qEnvironmentVariableIsSet(tvListsShotsSmall)) {
        const QString name = QStringLiteral("TvListsInProgramTest.ScreenshotsOfEveryPhase");
        rerunTestUnderXvfb(tvListsShotsLarge, name, true, QSize(1920, 1080));
        rerunTestUnderXvfb(tvListsShotsSmall, name, true, QSize(1280, 720));
        rerunTestUnderXvfb(tvListsShotsArabic, name, true, QSize(1280, 720));
        return;
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    // A list that trickles in: a download under way.
    const QByteArray list = channelList(4000);
    HttpResponse half = HttpResponse::text(list);
    // At 4000 bytes every 100 ms, a list of 400,000 bytes would take about ten seconds, long
    // enough to photograph the progress.
    half.chunkSize = 4000;
    half.chunkDelayMs = 100;
    server.route("/halb.m3u", half);

    ASSERT_TRUE(start());
    if (large)
        window()->resize(1920, 1080);
    else
        window()->resize(1280, 720);
    if (arabic) runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
    // Arabic takes precedence over the size in the file names, so its pictures do not overwrite
    // those of the 720 run.
    const QString prefix = QStringLiteral("tv-lists-") +
                           (arabic ? QStringLiteral("arabic-") : large ? QStringLiteral("1080-") : QStringLiteral("720-"));
    const auto shoot = [&](const char* name) { saveWindowScreenshot(window(), folder, prefix + QLatin1String(name)); };
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("welcome-tv")) != nullptr; }));
    settleRemoteWindow(window());
    shoot("welcome");

    ASSERT_NO_FATAL_FAILURE(openFromPhoneButton());
    QTest::qWait(300);
    shoot("waiting");
    phone->connect();
    ASSERT_TRUE(inPhase("connected"));
    shoot("connected");

    send(addOf("/halb.m3u", "000000c2"));
    ASSERT_TRUE(inPhase("applying"));
    // Waits for the first bytes so that the picture shows real progress; the result is not
    // checked.
    spinUntil([&] { return services().controller->loadProgress()->bytes() > 0; }, std::chrono::seconds(5));
    QTest::qWait(800);
    shoot("applying-progress");
    services().controller->cancelListLoad();
    ASSERT_TRUE(inPhase("failed"));
    shoot("failed");

    send(addOf("/lenta.m3u", "000000c3"));
    ASSERT_TRUE(spinUntil([&] { return dialogState() && dialogState()->slow(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(focusOn("tv-lists-cancel"));
    shoot("applying-slow-cancel");
    pressRemoteKey(window(), Qt::Key_Back);
    ASSERT_TRUE(inPhase("failed"));

    // Closing is held off so that the added phase can be seen.
    send(addOf("/lista.m3u", "000000c4"));
    // The picture must follow at once, since the dialog closes by itself after this phase.
    ASSERT_TRUE(inPhase("added"));
    shoot("added");
    ASSERT_TRUE(dialogGone());

    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("home-screen")) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(openSettingsPlaylists());
    settleRemoteWindow(window());
    shoot("settings-button");
    ASSERT_NO_FATAL_FAILURE(openFromPhoneButton());
    relay.drop(phone->keys().id);
    // This phone never connected: a pairing dropped while still waiting expires too.
    ASSERT_TRUE(inPhase("expired"));
    QTest::qWait(300);
    shoot("expired");
    click(QStringLiteral("tv-lists-new-code"));
    ASSERT_TRUE(inPhase("waiting"));
    relay.failNext("poll", HttpResponse::text(QByteArray(TvListsTvApi::maxReplyBytes + 1, ' ')));
    ASSERT_TRUE(inPhase("unreceived"));
    settleRemoteWindow(window());
    shoot("unreceived");
    overrideTvListsServiceAddress(QUrl());
    click(QStringLiteral("tv-lists-new-code"));
    ASSERT_TRUE(inPhase("unavailable"));
    QTest::qWait(300);
    shoot("unavailable");
}
