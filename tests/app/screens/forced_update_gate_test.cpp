#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/l10n/app_l10n_context.h"
#include "app/l10n/app_locale.h"
#include "tests/support/qml_window.h"

namespace {

QmlWindow gateWindow()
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
            property alias forced: forced
            property alias update: update
            QtObject {
                id: forced
                property bool blocked: true
                property string floorVersion: "2.0.0"
                property string runningVersion: "1.4.0"
                property var checks: []
                function startCheck(force) { checks = checks.concat([force]) }
            }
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
                     [](QQmlEngine& engine) { new AppL10nContext(engine, &engine); });
}

} // namespace

TEST(ForcedUpdateGate, WhileBlockedOnlyTheUpdateIsReachable)
{
    QmlWindow view = gateWindow();
    QObject* root = view.window();
    ASSERT_NE(root, nullptr);
    view.settle();
    QObject* forced = root->property("forced").value<QObject*>();
    QObject* update = root->property("update").value<QObject*>();
    // Forced when created; the window coming to the foreground asks again, unforced.
    ASSERT_FALSE(forced->property("checks").toList().isEmpty());
    EXPECT_EQ(forced->property("checks").toList().first(), true);
    for (const QVariant& force : forced->property("checks").toList().mid(1))
        EXPECT_EQ(force, false);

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
    EXPECT_EQ(view.focused(), action);

    view.click(action);
    EXPECT_EQ(root->property("actions").toInt(), 1);
    view.press(Qt::Key_Space);
    EXPECT_EQ(root->property("actions").toInt(), 2);

    // While the update downloads: the working text, and the button does nothing.
    update->setProperty("working", true);
    view.settle();
    EXPECT_EQ(action->property("text").toString(), "Updating…");
    EXPECT_FALSE(action->isEnabled());
    view.click(action);
    EXPECT_EQ(root->property("actions").toInt(), 2);

    // A check that lifts the floor gives the application back.
    forced->setProperty("blocked", false);
    view.settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.item("forced-update"), nullptr);
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, QPoint(20, 20));
    view.press(Qt::Key_A);
    EXPECT_EQ(root->property("appClicks").toInt(), 1);
    EXPECT_EQ(root->property("appKeys").toInt(), 1);
}
