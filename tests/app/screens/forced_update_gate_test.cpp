/*
 * Runs a forced-update gate against a loopback HTTP server and checks what gets through it. A
 * floor kept in the store blocks the controller before any request, the served manifest keeps it
 * blocked, and a later manifest without a minimum lifts it. The QML page counts clicks, keys and
 * update requests in window properties, and the test reads those counters back. A route has to be
 * replaced before the check that should see it.
 */
#include <QQmlContext>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/app/forced_update_controller.h"
#include "app/l10n/app_l10n_context.h"
#include "app/l10n/app_locale.h"
#include "app/stores/memory_store.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/qml_window.h"

namespace {

// The page refers to the controller by pointer, so the controller has to outlive the returned
// window.
QmlWindow gateWindow(ForcedUpdateController& forced)
{
    // The test compares English texts, so the language is pinned before the window is built.
    forgetRememberedAppLocale();
    setPreferredLanguagesSource([] { return QStringList{"en-US"}; });
    return QmlWindow(R"(
        AppWindow {
            width: 1280
            height: 800
            property int appClicks: 0
            property int appKeys: 0
            property int actions: 0
            property alias update: update
            QtObject { id: update; property bool working: false }
            ForcedUpdateGate {
                anchors.fill: parent
                forcedController: forced
                updateController: update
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
                     [&forced](QQmlEngine& engine) {
                         new AppL10nContext(engine, &engine);
                         // The name has to match the one bound to forcedController in the page
                         // above.
                         engine.rootContext()->setContextProperty(QStringLiteral("forced"), &forced);
                     });
}

// With "2.0.0" the result holds an empty platforms object and a minimum object with one entry for
// the platform. An empty minimum leaves that object out, which is how the test lifts the floor.
QByteArray gateManifest(const QString& platform, const QString& minimum)
{
    QByteArray text = R"({"schema": 1, "platforms": {})";
    // The sum runs left to right from a QByteArray, so the two closing characters are appended as
    // text and not added together as numbers.
    if (!minimum.isEmpty()) text += R"(, "minimum": {")" + platform.toUtf8() + R"(": ")" + minimum.toUtf8() + '"' + '}';
    return text + '}';
}

} // namespace

TEST(ForcedUpdateGate, WhileBlockedOnlyTheUpdateIsReachable)
{
    // A floor above the running version, kept from an earlier check, blocks from the start.
    LoopbackHttpServer server;
    auto store = std::make_shared<MemoryStore>();
    // Stored before the controller exists, because blocked() is asserted right after construction,
    // before a request is made.
    runTask(store->setString(QStringLiteral("forced_update_floor"), QStringLiteral("2.0.0")));
    UpdateSettings settings;
    settings.origin = server.url();
    settings.requestLimit = std::chrono::milliseconds(2000);
    const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    // The clock stands still, so for the controller no time passes between two checks.
    settings.now = [now] { return now; };
    server.route("/latest.json", HttpResponse::text(gateManifest(settings.platformKey, "2.0.0")));
    ForcedUpdateController forced(store, AppVersion{1, 4, 0, false}, settings);
    ASSERT_TRUE(forced.blocked());
    // Checked a moment ago: only a forced check asks again now.
    runTask(forced.check());
    ASSERT_EQ(forced.fetches(), 1);

    QmlWindow view = gateWindow(forced);
    QObject* root = view.window();
    ASSERT_NE(root, nullptr);
    view.settle();
    // The window's alias hands out the inner object, so the test can flip working later.
    QObject* update = root->property("update").value<QObject*>();
    // Forced when created; the window coming to the foreground asks again, unforced (too soon).
    EXPECT_TRUE(spinUntil([&] { return forced.fetches() == 2; }));
    view.settle();
    // Counted again after settling: a third request set off by the window coming forward would
    // show here.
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
    // Tab and Down could move the focus into the covered content, and Escape and Back could close
    // the gate; the checks below cover both.
    for (int key : {Qt::Key_A, Qt::Key_Escape, Qt::Key_Back, Qt::Key_Tab, Qt::Key_Down})
        view.press(key);
    view.settle();
    EXPECT_EQ(root->property("appClicks").toInt(), 0);
    EXPECT_EQ(root->property("appKeys").toInt(), 0);
    EXPECT_NE(view.item("forced-update"), nullptr);
    EXPECT_EQ(view.focused(), action);

    view.click(action);
    EXPECT_EQ(root->property("actions").toInt(), 1);
    // Space goes to the focused button, so the keyboard path raises the count from 1 to 2.
    view.press(Qt::Key_Space);
    EXPECT_EQ(root->property("actions").toInt(), 2);

    // While the update downloads: the working text, and the button does nothing.
    update->setProperty("working", true);
    view.settle();
    EXPECT_EQ(action->property("text").toString(), "Updating…");
    EXPECT_FALSE(action->isEnabled());
    view.click(action);
    // Still 2: the click on the disabled button added nothing.
    EXPECT_EQ(root->property("actions").toInt(), 2);

    // A check that lifts the floor gives the application back.
    server.route("/latest.json", HttpResponse::text(gateManifest(settings.platformKey, {})));
    // Forced, since an unforced check at the same instant would ask nothing.
    runTask(forced.check(true));
    ASSERT_FALSE(forced.blocked());
    view.settle();
    // Objects given to deleteLater() stay until their deferred delete is handled, so it is flushed
    // here before the gate is looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.item("forced-update"), nullptr);
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, QPoint(20, 20));
    view.press(Qt::Key_A);
    // The same click and key as before now arrive. Exactly 1 also shows that the earlier ones were
    // dropped and not delivered late.
    EXPECT_EQ(root->property("appClicks").toInt(), 1);
    EXPECT_EQ(root->property("appKeys").toInt(), 1);
}
