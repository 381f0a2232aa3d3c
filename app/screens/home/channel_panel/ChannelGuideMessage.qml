import QtQuick
import QtQuick.Controls
import Vexilo

// A message in place of the guide grid: a spinner while busy, else an icon, the text, and an
// optional button below.
Item {
    id: message
    objectName: "epg-message"

    property string text: ""
    property string icon: ""
    property bool busy: false
    property string actionText: ""
    signal actionTriggered()

    Column {
        anchors.centerIn: parent
        width: Math.max(0, parent.width - 48)
        spacing: 12

        BusyIndicator {
            objectName: "epg-message-spinner"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: message.busy
            running: visible
        }
        AppIcon {
            objectName: "epg-message-icon"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !message.busy && message.icon.length > 0
            width: 40
            height: 40
            name: message.icon
            color: Theme.secondaryText
        }
        Text {
            objectName: "epg-message-text"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: message.text
            color: Theme.text
            font.pixelSize: Theme.app.type.bodyLarge
        }
        AppButton {
            objectName: "epg-retry"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: message.actionText.length > 0
            text: message.actionText
            onClicked: message.actionTriggered()
        }
    }
}
