import QtQuick
import QtQuick.Controls
import Vexilo

// The home screen's passing notice (the update announcement): its text, one action and a close
// button; the home controller decides when it shows and when it goes.
Rectangle {
    id: bar
    objectName: "update-snack-bar"

    property HomeController home: null

    visible: home ? home.snackVisible : false
    implicitHeight: row.implicitHeight + 16
    radius: 8
    color: Theme.raised
    border.color: Theme.outline

    Row {
        id: row
        x: 16
        width: parent.width - 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
            objectName: "update-snack-text"
            width: row.width - action.width - close.width - 2 * row.spacing
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.Wrap
            // In the language shown now, which may have changed since it appeared.
            text: bar.home ? L10n.texts.settingsUpdatesAvailable(bar.home.snackVersion) : ""
            color: Theme.text
            font.pixelSize: Theme.app.type.bodyMedium
        }
        AppButton {
            id: action
            objectName: "update-snack-action"
            kind: "text"
            anchors.verticalCenter: parent.verticalCenter
            text: bar.home && bar.home.snackInstalls ? L10n.texts.settingsUpdatesInstall : L10n.texts.settingsUpdatesDownload
            onClicked: bar.home.triggerSnackAction()
        }
        AbstractButton {
            id: close
            objectName: "update-snack-close"
            width: 36
            height: 36
            anchors.verticalCenter: parent.verticalCenter
            onClicked: bar.home.dismissSnack()
            contentItem: Item {
                AppIcon { anchors.centerIn: parent; width: 20; height: 20; name: "close"; color: Theme.secondaryText }
            }
            AppToolTip { text: L10n.texts.commonClose; wanted: close.hovered }
        }
    }
}
