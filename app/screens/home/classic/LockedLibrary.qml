import QtQuick
import Vexilo

// An adult category behind the parental PIN: a closed lock, "“label” is protected", the body
// text and the button that asks for the PIN (`unlockRequested`).
FocusScope {
    id: locked
    objectName: "locked-library"

    property string label: ""
    signal unlockRequested()

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 14

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44
            height: 44
            name: "lock"
            color: Theme.secondaryText
        }
        Text {
            objectName: "locked-library-title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: L10n.texts.parentalCategoryProtected(locked.label)
            color: Theme.text
            font.pixelSize: Theme.app.type.titleMedium
            font.weight: Font.Bold
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: L10n.texts.parentalLockedBody
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodyMedium
        }
        AppButton {
            id: unlockButton
            objectName: "locked-unlock"
            anchors.horizontalCenter: parent.horizontalCenter
            focus: true
            text: L10n.texts.parentalEnterPin
            leftPadding: 44
            onClicked: locked.unlockRequested()
            AppIcon {
                x: LayoutMirroring.enabled ? parent.width - 18 - width : 18
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                name: "lock-open"
                color: unlockButton.labelColor
            }
        }
    }
}
