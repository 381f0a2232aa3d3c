// Parental control inside the real program: turned on in the settings, the "XXX" category of a
// loopback list is locked, the PIN dialog refuses a wrong PIN and opens it with the right one,
// the top bar locks again, and a restart on the same folders is locked with its lock-out kept.
// On a television the same section and both PIN dialogs are walked with the remote only.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/parental/parental_controller.h"
#include "app/screens/home/home_views_model.h"
#include "app/tv/tv_keyboard.h"
#include "main_window_fixture.h"
#include "tests/support/focus_ring_check.h"
#include "tests/support/remote_walk.h"

namespace {

// Live channels in "News" and in "XXX".
QByteArray parentalLoopbackList()
{
    QByteArray text = "#EXTM3U\n";
    for (int i = 0; i < 4; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "#EXTINF:-1 group-title=\"News\",Canal " + n + "\nhttp://example.test/live/u/p/" + n + ".ts\n";
        text += "#EXTINF:-1 group-title=\"XXX\",Noche " + n + "\nhttp://example.test/live/u/p/9" + n + ".ts\n";
    }
    return text;
}

class SettingsParentalInProgramTest : public MainWindowWithListTest {
protected:
    // The on-screen keyboard outlives the window: a test that stops with it open closes it.
    void TearDown() override
    {
        TvKeyboard::instance()->dismiss();
        MainWindowWithListTest::TearDown();
    }
    void startWithList()
    {
        server.route("/lista.m3u", HttpResponse::text(parentalLoopbackList()));
        const PlaylistSourcePtr stored = source();
        seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
        seed(QStringLiteral("selected_source"), stored->id());
        seed(QStringLiteral("home_view"), QStringLiteral("classic"));
        ASSERT_TRUE(start());
        window()->resize(1280, 800);
        ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; },
                              std::chrono::seconds(30)));
        ASSERT_TRUE(spinUntil([&] { return home() != nullptr && views() != nullptr; }));
    }
    // The program stopped and started again over the same folders.
    void restart()
    {
        program.reset();
        l10n.reset();
        engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(start());
        window()->resize(1280, 800);
        ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; },
                              std::chrono::seconds(30)));
        ASSERT_TRUE(spinUntil([&] { return home() != nullptr && views() != nullptr; }));
    }
    QObject* home() const
    {
        QObject* screen = find<QObject>(QStringLiteral("home-screen"));
        return screen ? screen->property("home").value<QObject*>() : nullptr;
    }
    HomeViewsModel* views() const
    {
        QObject* controller = home();
        return controller ? qobject_cast<HomeViewsModel*>(controller->property("views").value<QObject*>())
                          : nullptr;
    }
    int adultView() const
    {
        for (int i = 0; i < views()->rowCount(); ++i)
            if (views()->viewAt(i).value(QStringLiteral("label")).toString() == QStringLiteral("XXX")) return i;
        return -1;
    }
    bool adultViewLocked() const
    {
        const int position = adultView();
        return position >= 0 && views()->viewAt(position).value(QStringLiteral("locked")).toBool();
    }
    bool gone(const QString& name)
    {
        return spinUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                const QObject* dialog = find<QObject>(name);
                return dialog == nullptr || !dialog->property("visible").toBool();
            },
            std::chrono::seconds(20));
    }
    bool shows(const QString& name, const QString& text)
    {
        return spinUntil([&] {
            const QQuickItem* item = find(name);
            return item && item->isVisible() && item->property("text").toString() == text;
        });
    }
    // The PIN dialog's field and button, as a person uses them.
    void submitPin(const QString& pin)
    {
        QObject* field = find<QObject>(QStringLiteral("pin-field"));
        ASSERT_TRUE(field);
        field->setProperty("text", pin);
        click(QStringLiteral("pin-submit"));
    }
    QString focusedName() const
    {
        const QQuickItem* focused = window()->activeFocusItem();
        return focused ? focused->objectName() : QStringLiteral("<none>");
    }
};

} // namespace

TEST_F(SettingsParentalInProgramTest, TurnedOnLocksTheCategoryAndARestartKeepsLockAndLockOut)
{
    ASSERT_NO_FATAL_FAILURE(startWithList());
    ParentalController& parental = *services().parental;
    // The home builds its views a turn after the list loads.
    ASSERT_TRUE(spinUntil([&] { return adultView() >= 0; }));
    EXPECT_FALSE(adultViewLocked());

    // Settings → Parental controls: off, with the list's adult category detected.
    click(QStringLiteral("settings-button"));
    ASSERT_TRUE(opened(QStringLiteral("settings-dialog")));
    click(QStringLiteral("settings-nav-parental"));
    EXPECT_TRUE(shows(QStringLiteral("parental-status"), QStringLiteral("Off")));
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("parental-detected")) != nullptr; }));
    EXPECT_EQ(find(QStringLiteral("settings-parental"))->property("detected").toStringList(),
              QStringList{QStringLiteral("XXX")});

    click(QStringLiteral("parental-enable"));
    ASSERT_TRUE(opened(QStringLiteral("pin-form-dialog")));
    find<QObject>(QStringLiteral("pin-form-field-0"))->setProperty("text", QStringLiteral("2580"));
    find<QObject>(QStringLiteral("pin-form-field-1"))->setProperty("text", QStringLiteral("2580"));
    click(QStringLiteral("pin-form-submit"));
    ASSERT_TRUE(gone(QStringLiteral("pin-form-dialog")));
    EXPECT_TRUE(parental.enabled());
    EXPECT_TRUE(parental.locked());
    EXPECT_TRUE(shows(QStringLiteral("parental-status"), QStringLiteral("On: adult content is locked")));
    EXPECT_FALSE(find(QStringLiteral("parental-lock-now"))->isVisible());
    click(QStringLiteral("settings-close"));
    ASSERT_TRUE(gone(QStringLiteral("settings-dialog")));

    // The category asks for the PIN: a wrong one is refused with its message, the right one
    // opens it.
    ASSERT_TRUE(spinUntil([&] { return adultViewLocked(); }));
    QMetaObject::invokeMethod(home(), "requestChooseCategory", Q_ARG(int, adultView()));
    ASSERT_TRUE(opened(QStringLiteral("pin-dialog")));
    EXPECT_EQ(window()->activeFocusItem(), find(QStringLiteral("pin-field")));
    submitPin(QStringLiteral("1111"));
    EXPECT_TRUE(shows(QStringLiteral("pin-error"),
                      QStringLiteral("Wrong PIN. 4 attempts left before you have to wait.")));
    EXPECT_EQ(textOf(QStringLiteral("pin-field")), QString());
    submitPin(QStringLiteral("2580"));
    ASSERT_TRUE(gone(QStringLiteral("pin-dialog")));
    EXPECT_FALSE(parental.locked());
    EXPECT_TRUE(spinUntil([&] { return home()->property("viewIndex").toInt() == adultView(); }));
    EXPECT_FALSE(adultViewLocked());

    // The top bar's lock locks at once.
    click(QStringLiteral("parental-lock"));
    EXPECT_TRUE(spinUntil([&] { return parental.locked(); }));
    EXPECT_TRUE(spinUntil([&] { return adultViewLocked(); }));

    // Five wrong PINs start a lock-out, which a restart keeps.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(runTask(parental.unlock(QStringLiteral("0000"))).ok);
    ASSERT_NO_FATAL_FAILURE(restart());
    ParentalController& again = *services().parental;
    EXPECT_TRUE(again.enabled());
    EXPECT_TRUE(again.locked());
    ASSERT_TRUE(spinUntil([&] { return adultViewLocked(); }));
    QMetaObject::invokeMethod(home(), "requestChooseCategory", Q_ARG(int, adultView()));
    ASSERT_TRUE(opened(QStringLiteral("pin-dialog")));
    submitPin(QStringLiteral("2580"));
    ASSERT_TRUE(spinUntil([&] {
        const QString text = textOf(QStringLiteral("pin-error"));
        return text.startsWith(QStringLiteral("Too many attempts. Try again in ")) && text.endsWith(QStringLiteral(" s."));
    })) << textOf(QStringLiteral("pin-error")).toStdString();
    EXPECT_TRUE(again.locked());
    click(QStringLiteral("pin-cancel"));
    EXPECT_TRUE(gone(QStringLiteral("pin-dialog")));
}

TEST_F(SettingsParentalInProgramTest, OnATelevisionTheSectionAndThePinDialogsGoByRemote)
{
    options.television = true;
    ASSERT_NO_FATAL_FAILURE(startWithList());
    window()->resize(1280, 720);
    ParentalController& parental = *services().parental;

    QMetaObject::invokeMethod(home()->property("dialogs").value<QObject*>(), "showSettings", Q_ARG(QString, QString()));
    ASSERT_TRUE(opened(QStringLiteral("settings-dialog")));
    // The open section's entry takes the first focus; the playlists section and the add and
    // edit dialogs are walked whole.
    EXPECT_TRUE(spinUntil([&] { return focusedName() == QStringLiteral("settings-nav-playlists"); }))
        << focusedName().toStdString();
    const RemoteWalk playlists = walkWithRemote(window());
    EXPECT_TRUE(playlists.complete()) << playlists.report().toStdString();
    EXPECT_TRUE(playlists.reachedName(QStringLiteral("settings-add-playlist"))) << playlists.report().toStdString();
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("settings-nav-parental"))) << focusedName().toStdString();
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("parental-enable")) != nullptr; }));
    const RemoteWalk section = walkWithRemote(window());
    EXPECT_TRUE(section.complete()) << section.report().toStdString();
    EXPECT_TRUE(section.reachedName(QStringLiteral("parental-enable"))) << section.report().toStdString();
    for (const RemoteWalk* walk : {&playlists, &section}) {
        const QStringList rings = focusRingProblems(window(), *walk);
        EXPECT_TRUE(rings.isEmpty()) << rings.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_FALSE(parental.enabled());
}

// The add-source form, both PIN forms' fields and actions and the PIN dialog by remote: PINs
// typed with the on-screen keyboard and with the remote's digit keys.
TEST_F(SettingsParentalInProgramTest, OnATelevisionTheFormsAndThePinDialogGoByRemote)
{
    options.television = true;
    ASSERT_NO_FATAL_FAILURE(startWithList());
    window()->resize(1280, 720);
    ParentalController& parental = *services().parental;
    QMetaObject::invokeMethod(home()->property("dialogs").value<QObject*>(), "showSettings", Q_ARG(QString, QString()));
    ASSERT_TRUE(opened(QStringLiteral("settings-dialog")));
    for (const QString& opener : {QStringLiteral("settings-add-playlist"),
                                  QStringLiteral("edit-playlist-") + services().controller->sources().first()->id()}) {
        ASSERT_TRUE(walkToNamed(window(), opener)) << opener.toStdString();
        pressRemoteKey(window(), Qt::Key_Return);
        ASSERT_TRUE(opened(QStringLiteral("add-source-dialog")));
        EXPECT_TRUE(spinUntil([&] {
            const QQuickItem* focused = window()->activeFocusItem();
            const QObject* dialog = find<QObject>(QStringLiteral("add-source-dialog"));
            const QQuickItem* content = dialog ? dialog->property("contentItem").value<QQuickItem*>() : nullptr;
            return focused && content && content->isAncestorOf(focused);
        })) << focusedName().toStdString();
        settleRemoteWindow(window());
        const RemoteWalk form = walkWithRemote(window());
        EXPECT_TRUE(form.complete()) << opener.toStdString() << ": " << form.report().toStdString();
        pressRemoteKey(window(), Qt::Key_Back);
        ASSERT_TRUE(gone(QStringLiteral("add-source-dialog")));
    }
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("settings-nav-parental"))) << focusedName().toStdString();
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("parental-enable")) != nullptr; }));

    // The new PIN typed key by key into both fields; every control of the form is reachable.
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("parental-enable")));
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(opened(QStringLiteral("pin-form-dialog")));
    settleRemoteWindow(window());
    const RemoteWalk form = walkWithRemote(window());
    EXPECT_TRUE(form.complete()) << form.report().toStdString();
    for (const char* name : {"pin-form-field-0", "pin-form-field-1", "pin-form-cancel", "pin-form-submit"})
        EXPECT_TRUE(form.reachedName(QLatin1String(name))) << name << ": " << form.report().toStdString();
    const QStringList formRings = focusRingProblems(window(), form);
    EXPECT_TRUE(formRings.isEmpty()) << formRings.join(QLatin1Char('\n')).toStdString();
    // The first with the on-screen keyboard that OK opens: its Done confirms the field, which
    // submits nothing yet. The second with the remote's own digit keys (a letter or sign among
    // them is dropped).
    TvKeyboard* keyboard = TvKeyboard::instance();
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("pin-form-field-0"))) << focusedName().toStdString();
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return keyboard->panelShown(); }));
    ASSERT_TRUE(typeWithPanel(window(), QStringLiteral("4719")));
    ASSERT_TRUE(pressPanelKey(window(), QStringLiteral("✓")));
    EXPECT_TRUE(spinUntil([&] { return !keyboard->panelShown(); }));
    EXPECT_EQ(textOf(QStringLiteral("pin-form-field-0")), QStringLiteral("4719"));
    EXPECT_TRUE(find<QObject>(QStringLiteral("pin-form-dialog"))->property("opened").toBool());
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("pin-form-field-1"))) << focusedName().toStdString();
    typeWithKeys(window(), QStringLiteral("4a7+19"));
    EXPECT_EQ(textOf(QStringLiteral("pin-form-field-1")), QStringLiteral("4719"));
    EXPECT_EQ(focusedName(), QStringLiteral("pin-form-field-1"));
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("pin-form-submit")));
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(gone(QStringLiteral("pin-form-dialog")));
    EXPECT_TRUE(parental.enabled());

    // The section turned on: lock now is absent while locked, the other two are reachable.
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("parental-change")) != nullptr; }));
    settleRemoteWindow(window());
    const RemoteWalk on = walkWithRemote(window());
    EXPECT_TRUE(on.complete()) << on.report().toStdString();
    EXPECT_TRUE(on.reachedName(QStringLiteral("parental-disable"))) << on.report().toStdString();
    pressRemoteKey(window(), Qt::Key_Back);
    ASSERT_TRUE(gone(QStringLiteral("settings-dialog")));

    // The PIN dialog: the field has the focus, digits typed by keys stay, Cancel is reachable.
    QMetaObject::invokeMethod(home(), "requestChooseCategory", Q_ARG(int, adultView()));
    ASSERT_TRUE(opened(QStringLiteral("pin-dialog")));
    ASSERT_TRUE(spinUntil([&] { return focusedName() == QStringLiteral("pin-field"); })) << focusedName().toStdString();
    settleRemoteWindow(window());
    const RemoteWalk dialog = walkWithRemote(window());
    EXPECT_TRUE(dialog.complete()) << dialog.report().toStdString();
    EXPECT_TRUE(dialog.reachedName(QStringLiteral("pin-cancel"))) << dialog.report().toStdString();
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("pin-field")));
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return keyboard->panelShown(); }));
    ASSERT_TRUE(typeWithPanel(window(), QStringLiteral("4719")));
    EXPECT_EQ(textOf(QStringLiteral("pin-field")), QStringLiteral("4719"));
    // Back closes the keyboard, not the dialog.
    pressRemoteKey(window(), Qt::Key_Back);
    EXPECT_TRUE(spinUntil([&] { return !keyboard->panelShown(); }));
    EXPECT_TRUE(find<QObject>(QStringLiteral("pin-dialog"))->property("opened").toBool());
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("pin-submit")));
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(gone(QStringLiteral("pin-dialog")));
    EXPECT_FALSE(parental.locked());
}
