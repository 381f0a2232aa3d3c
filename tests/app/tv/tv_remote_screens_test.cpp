// The program's smaller screens under the remote alone (arrows, OK and Back, no pointer event),
// each in a window with the focus root as the program has it: every control is reached, OK
// activates it, Back leaves the dialogs.
#include <QQmlContext>
#include <gtest/gtest.h>

#include <functional>

#include "app/l10n/app_l10n_context.h"
#include "app/tv/tv_keyboard.h"
#include "tests/app/screens/home/home_notices_fixture.h"
#include "tests/support/qml_window.h"
#include "tests/support/remote_walk.h"

namespace {

QByteArray tvScreensWindow(const QByteArray& content)
{
    return R"(
        Window {
            id: window
            width: 1280
            height: 720
            property int calls: 0
            property string last: ""
            function note(what) { window.calls++; window.last = what }
            TvFocusRoot { id: root; anchors.fill: parent; active: TelevisionScope.active }
            )" +
           content + "\n}";
}

struct TvScreenCase {
    const char* name;
    QByteArray content;
    // Controls the walk must reach, and OK on the first of them is noted as `okNotes`.
    QStringList reached;
    QString okNotes;
    // A dialog that Back closes, by key; empty for a screen that stays.
    QString dialog;
};

void tvScreensLanguage(QQmlEngine& engine)
{
    new AppL10nContext(engine, &engine);
}

bool tvScreenDialogOpen(const QmlWindow& view, const QString& name)
{
    QObject* dialog = view.find<QObject>(name);
    return dialog && dialog->property("visible").toBool();
}

} // namespace

TEST(TvRemoteScreens, EveryControlIsReachedOkActivatesAndBackLeavesDialogs)
{
    TelevisionMode tv;
    const TvScreenCase cases[] = {
        {"clear-history dialog",
         R"(Button { objectName: "behind"; text: "behind" }
            ClearHistoryDialog { id: d; onFinished: (result) => window.note("cleared " + result) }
            Component.onCompleted: d.open())",
         {"clear-history-cancel", "clear-history-confirm"}, "cleared false", "clear-history-dialog"},
        {"lite suggestion",
         R"(Button { objectName: "behind"; text: "behind" }
            LiteSuggestionDialog { id: d; onFinished: (result) => window.note("lite " + result) }
            Component.onCompleted: d.open())",
         {"lite-suggestion-yes", "lite-suggestion-no"}, "lite true", "lite-suggestion"},
        {"forced update",
         R"(ForcedUpdateScreen {
                anchors.fill: parent
                focus: true
                required: "3.0.0"
                current: "2.0.0"
                onUpdateRequested: window.note("update")
            })",
         {"forced-update-action"}, "update", {}},
    };
    for (const TvScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        QmlWindow view(tvScreensWindow(c.content), tvScreensLanguage);
        ASSERT_TRUE(view.window());
        if (!c.dialog.isEmpty()) {
            ASSERT_TRUE(spinUntil([&] {
                QObject* dialog = view.find<QObject>(c.dialog);
                return dialog && dialog->property("opened").toBool();
            }));
        }
        // The forced-update screen's cover takes every click away from the program below.
        const RemoteWalk walk = walkWithRemote(view.window(), 300, {QStringLiteral("forced-update-scrim")});
        EXPECT_TRUE(walk.complete()) << walk.report().toStdString();
        for (const QString& name : c.reached)
            EXPECT_TRUE(walk.reachedName(name)) << name.toStdString() << ": " << walk.report().toStdString();

        ASSERT_TRUE(walkToNamed(view.window(), c.reached.first()));
        pressRemoteKey(view.window(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return view.window()->property("calls").toInt() > 0; }));
        EXPECT_EQ(view.window()->property("last").toString(), c.okNotes);

        if (c.dialog.isEmpty()) continue;
        // Opened again, Back closes it without an answer of yes.
        ASSERT_TRUE(spinUntil([&] { return !tvScreenDialogOpen(view, c.dialog); }));
        QMetaObject::invokeMethod(view.find<QObject>(c.dialog), "open");
        ASSERT_TRUE(spinUntil([&] {
            QObject* dialog = view.find<QObject>(c.dialog);
            return dialog && dialog->property("opened").toBool();
        }));
        pressRemoteKey(view.window(), Qt::Key_Back);
        EXPECT_TRUE(spinUntil([&] { return !tvScreenDialogOpen(view, c.dialog); }));
    }
}

// The home's snack bar and banners over the home's own state, every notice up.
class TvRemoteHomeNotices : public HomeNoticesTest {};

TEST_F(TvRemoteHomeNotices, EveryControlIsReachedAndOkActivatesIt)
{
    TelevisionMode tv;
    startWithEveryNotice();
    const int refreshes = server.requestCount("/a.m3u");
    const struct {
        const char* name;
        QByteArray content;
        QStringList reached;
        std::function<bool()> okDone;
    } cases[] = {
        {"snack bar",
         "HomeSnackBar { x: 40; y: 600; width: 700; home: testHome }",
         {"update-snack-action", "update-snack-close"},
         // The update is installed from the settings' about section.
         [&] { return dialogs.settingsSections == QStringList{QStringLiteral("about")}; }},
        {"notices",
         "HomeNoticeBanners { x: 40; y: 40; width: 900; notices: testHome.notices }",
         {"list-sync-retry", "list-sync-dismiss", "organizer-intro-notice-ok", "organizer-intro-notice-close"},
         [&] { return server.requestCount("/a.m3u") > refreshes; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QmlWindow view(tvScreensWindow(c.content), [this](QQmlEngine& engine) {
            tvScreensLanguage(engine);
            engine.rootContext()->setContextProperty(QStringLiteral("testHome"), home.get());
        });
        ASSERT_TRUE(view.window());
        const RemoteWalk walk = walkWithRemote(view.window(), 300);
        EXPECT_TRUE(walk.complete()) << walk.report().toStdString();
        for (const QString& name : c.reached)
            EXPECT_TRUE(walk.reachedName(name)) << name.toStdString() << ": " << walk.report().toStdString();

        ASSERT_TRUE(walkToNamed(view.window(), c.reached.first()));
        pressRemoteKey(view.window(), Qt::Key_Return);
        EXPECT_TRUE(spinUntil(c.okDone));
    }
}
