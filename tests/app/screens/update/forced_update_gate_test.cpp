#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QSemaphore>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include "app/update/forced_update_controller.h"
#include "app/update/update_controller.h"
#include "app/l10n/app_l10n_context.h"
#include "app/l10n/app_locale.h"
#include "app/stores/memory_store.h"
#include "core/update/update_release.h"
#include "tests/support/ed25519_test_key.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/qml_window.h"

namespace {

// The remembered locale is dropped and the system language fixed before the window is built, since
// the test compares English texts. Both controllers are exposed by address, so they have to
// outlive the returned window. The update request only increments a counter here: no download
// starts from the click itself.
QmlWindow gateWindow(ForcedUpdateController& forced, UpdateController& updates)
{
    forgetRememberedAppLocale();
    setPreferredLanguagesSource([] { return QStringList{"en-US"}; });
    return QmlWindow(R"(
        AppWindow {
            width: 1280
            height: 800
            property int appClicks: 0
            property int appKeys: 0
            property int actions: 0
            ForcedUpdateGate {
                anchors.fill: parent
                forcedController: forced
                updateController: updates
                onUpdateRequested: actions++
                Rectangle {
                    objectName: "app-content"
                    anchors.fill: parent
                    focus: true
                    MouseArea { anchors.fill: parent; onClicked: appClicks++ }
                    Keys.onPressed: appKeys++
                }
            }
        })",
                     [&forced, &updates](QQmlEngine& engine) {
                         // The engine is passed as parent too, so it deletes the context along
                         // with itself.
                         new AppL10nContext(engine, &engine);
                         engine.rootContext()->setContextProperty(QStringLiteral("forced"), &forced);
                         engine.rootContext()->setContextProperty(QStringLiteral("updates"), &updates);
                     });
}

// The manifest: the release signed by the test's key, and the floor when there is one.
QByteArray gateManifest(const UpdateRelease& release, const QString& platform, const QString& minimum)
{
    // Both parts are keyed by platform. With a minimum of "2.0.0" the manifest gains a "minimum"
    // object; with an empty one the key is left out entirely, which is how the test lifts the
    // floor.
    QJsonObject manifest{{"schema", 1}, {"platforms", QJsonObject{{platform, release.toJson()}}}};
    if (!minimum.isEmpty()) manifest.insert("minimum", QJsonObject{{platform, minimum}});
    return QJsonDocument(manifest).toJson();
}

// Lets a held answer go, at the latest when the test ends.
struct GateHeldAnswer {
    // Shared because the server's handler keeps its own copy, which stays valid whichever side
    // goes first.
    std::shared_ptr<QSemaphore> released = std::make_shared<QSemaphore>();
    ~GateHeldAnswer() { released->release(); }
};

} // namespace

TEST(ForcedUpdateGate, WhileBlockedOnlyTheUpdateIsReachable)
{
    // A floor above the running version, kept from an earlier check, blocks from the start.
    LoopbackHttpServer server;
    // Declared after the server, so it is destroyed before it: if an assertion ends the test
    // early, the waiting handler is let go before the server shuts down.
    GateHeldAnswer held;
    QTemporaryDir folders;
    Ed25519TestKey signer;
    auto store = std::make_shared<MemoryStore>();
    // Stored before the controller is constructed, because blocked() is expected to be true
    // straight away, with no request made.
    runTask(store->setString(QStringLiteral("forced_update_floor"), QStringLiteral("2.0.0")));
    UpdateSettings settings;
    settings.origin = server.url();
    settings.keys = {{QStringLiteral("gate-1"), signer.publicKey()}};
    settings.requestLimit = std::chrono::milliseconds(2000);
    settings.cacheFolder = folders.filePath(QStringLiteral("cache"));
    settings.destinationFolder = folders.filePath(QStringLiteral("downloads"));
    settings.reveal = [](const QString&) {};
    const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    // The clock stands still, so no interval ever passes between checks. Further fetches therefore
    // depend on a check being forced.
    settings.now = [now] { return now; };
    const QByteArray payload = QByteArray("#!/bin/sh\necho vexilon\n").repeated(40);
    UpdateRelease release;
    release.version = QStringLiteral("2.0.0");
    release.file = QStringLiteral("Vexilon-2.0.0-x86_64.AppImage");
    // Hash and size come from the very bytes the server will send, 40 times 23, or 920 bytes;
    // changing the payload alone keeps them in step.
    release.sha256 = QString::fromLatin1(QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex());
    release.size = payload.size();
    release.kid = QStringLiteral("gate-1");
    // Signed last, once the fields above are filled in, and under the key id listed in
    // settings.keys. Changing a field after this point calls for a new signature.
    release.sig = signer.signBase64Url(release.message());
    server.route("/latest.json", HttpResponse::text(gateManifest(release, settings.platformKey, "2.0.0")));
    // The release file is answered only once the test lets it go.
    server.route("/download/Vexilon-2.0.0-x86_64.AppImage",
                 [released = held.released, payload](const HttpRequest&) {
                     // Waits at most 20 seconds, below the 30 second request limit of the updating
                     // controller, so the hold runs out before that request does.
                     released->tryAcquire(1, 20000);
                     return HttpResponse::text(payload);
                 });
    ForcedUpdateController forced(store, AppVersion{1, 4, 0, false}, settings);
    ASSERT_TRUE(forced.blocked());
    // Checked a moment ago: only a forced check asks again now.
    runTask(forced.check());
    ASSERT_EQ(forced.fetches(), 1);
    // The wait for the held file's headers outlasts the hold.
    UpdateSettings updateSettings = settings;
    updateSettings.requestLimit = std::chrono::milliseconds(30000);
    UpdateController updates(store, AppVersion{1, 4, 0, false}, updateSettings);
    runTask(updates.checkNow());
    ASSERT_TRUE(updates.installable());

    QmlWindow view = gateWindow(forced, updates);
    QObject* root = view.window();
    ASSERT_NE(root, nullptr);
    // The count goes from 1 to 2 with the gate's own check. Settling once more before the exact
    // comparison gives an unwanted third fetch time to appear.
    view.settle();
    // Forced when created; the window coming to the foreground asks again, unforced (too soon).
    EXPECT_TRUE(spinUntil([&] { return forced.fetches() == 2; }));
    view.settle();
    EXPECT_EQ(forced.fetches(), 2);
    EXPECT_TRUE(forced.blocked());

    QQuickItem* action = view.item("forced-update-action");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(view.focused(), action);
    EXPECT_EQ(action->property("text").toString(), "Update now");
    EXPECT_EQ(view.item("forced-update-title")->property("text").toString(), "Vexilon needs an update");
    EXPECT_EQ(view.item("forced-update-versions")->property("text").toString(),
              "Installed 1.4.0 · minimum 2.0.0");

    // Nothing reaches the application: not a click beside the screen's content, not a key.
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, QPoint(20, 20));
    for (int key : {Qt::Key_A, Qt::Key_Escape, Qt::Key_Back, Qt::Key_Tab, Qt::Key_Down})
        view.press(key);
    view.settle();
    EXPECT_EQ(root->property("appClicks").toInt(), 0);
    EXPECT_EQ(root->property("appKeys").toInt(), 0);
    EXPECT_NE(view.item("forced-update"), nullptr);
    // Tab and Down were among the keys, so this also shows that focus cannot be moved off the only
    // action.
    EXPECT_EQ(view.focused(), action);

    view.click(action);
    EXPECT_EQ(root->property("actions").toInt(), 1);
    view.press(Qt::Key_Space);
    EXPECT_EQ(root->property("actions").toInt(), 2);

    // While the update downloads: the working text, and the button does nothing.
    updates.startInstall();
    ASSERT_TRUE(spinUntil([&] { return updates.working(); }));
    view.settle();
    EXPECT_EQ(action->property("text").toString(), "Updating…");
    EXPECT_FALSE(action->isEnabled());
    view.click(action);
    EXPECT_EQ(root->property("actions").toInt(), 2);
    // Downloaded and checked, it is handed over; the button is back.
    held.released->release();
    ASSERT_TRUE(spinUntil([&] { return !updates.working(); }, std::chrono::seconds(20)));
    EXPECT_EQ(updates.status(), UpdateController::Status::available) << updates.failure().toStdString();
    EXPECT_TRUE(QFileInfo::exists(updates.installedFile()));
    view.settle();
    EXPECT_EQ(action->property("text").toString(), "Update now");
    EXPECT_TRUE(action->isEnabled());

    // A check that lifts the floor gives the application back.
    server.route("/latest.json", HttpResponse::text(gateManifest(release, settings.platformKey, {})));
    runTask(forced.check(true));
    ASSERT_FALSE(forced.blocked());
    view.settle();
    // Objects released with deleteLater() go only when their DeferredDelete events are handled;
    // sending them now makes the gate's item really gone before the lookup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.item("forced-update"), nullptr);
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, QPoint(20, 20));
    // No click on the content is needed for the key to arrive beyond the one above; both counters
    // move from 0 to 1 now that the gate has gone.
    view.press(Qt::Key_A);
    EXPECT_EQ(root->property("appClicks").toInt(), 1);
    EXPECT_EQ(root->property("appKeys").toInt(), 1);
}
