// The program's tooltip hides while its control is hovered once the control is pressed or a
// modal dialog that does not hold it opens over it, and shows again after the pointer leaves
// and comes back.
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/window/tooltip_switch.h"
#include "tests/support/qml_warning_check.h"
#include "tests/support/qml_window.h"

namespace {

const QByteArray appTooltipWindow = R"(
Window {
    width: 600; height: 400
    property alias hovered: hovered.wanted
    property alias inDialog: inDialog.wanted
    property alias dialog: dialog
    Rectangle {
        width: 100; height: 40
        AppToolTip { id: hovered; objectName: "hovered-tip"; text: "Edit playlist" }
    }
    Popup {
        id: dialog
        modal: true
        x: 0; y: 0; width: 300; height: 200
        Rectangle {
            width: 100; height: 40
            AppToolTip { id: inDialog; objectName: "dialog-tip"; text: "Delete" }
        }
    }
}
)";

bool appTooltipDismissed(const QmlWindow& w, const char* name)
{
    return w.find(QString::fromLatin1(name))->property("dismissed").toBool();
}

TEST(AppToolTipTest, APressOrACoveringDialogHidesItUntilThePointerComesBack)
{
    QmlWarningCheck warnings;
    QmlWindow w(appTooltipWindow);
    ASSERT_NE(w.window(), nullptr);
    QObject* root = w.window();
    root->setProperty("hovered", true);

    TooltipSwitch::instance()->notifyPressed();
    EXPECT_TRUE(appTooltipDismissed(w, "hovered-tip"));
    root->setProperty("hovered", false);
    EXPECT_FALSE(appTooltipDismissed(w, "hovered-tip"));
    root->setProperty("hovered", true);
    EXPECT_FALSE(appTooltipDismissed(w, "hovered-tip")) << "the pointer came back";

    // A modal dialog over the control hides its tooltip; the dialog's own control keeps its own.
    QObject* dialog = root->property("dialog").value<QObject*>();
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(spinUntil([&] { return dialog->property("opened").toBool(); }));
    root->setProperty("inDialog", true);
    TooltipSwitch::instance()->notifyLayersChanged();
    EXPECT_TRUE(appTooltipDismissed(w, "hovered-tip"));
    EXPECT_FALSE(appTooltipDismissed(w, "dialog-tip"));
    EXPECT_TRUE(warnings.warnings().isEmpty()) << qPrintable(warnings.warnings().join(QLatin1Char('\n')));
}

} // namespace
