import QtQuick
import QtQuick.Controls
import Vexilo

// A centred message over the picture: a spinner while busy, an icon, a title, a detail, the
// technical text once tapped, and an optional button. At most 360 wide with a 12 margin; a
// smaller surface scales it down as a whole, never up.
Item {
    id: message

    property string icon
    property string title
    property string detail
    property string technical
    property bool busy: false
    property string actionLabel
    property bool expanded: false
    readonly property color muted: "#A7B6C8"

    signal action()

    readonly property real boxWidth: Math.min(360, Math.max(column.implicitWidth, 1))
    readonly property real fitScale: Math.min(1, (width - 24) / boxWidth, (height - 24) / Math.max(column.implicitHeight, 1))

    // A tap anywhere shows or hides the technical text, when there is one.
    MouseArea {
        objectName: "player-message-tap"
        anchors.fill: parent
        onClicked: if (message.technical.length > 0) message.expanded = !message.expanded
    }

    Column {
        id: column
        anchors.centerIn: parent
        width: message.boxWidth
        scale: Math.max(0.1, message.fitScale)
        spacing: 10

        PlayerSpinner {
            objectName: "player-message-busy"
            visible: message.busy
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44
            height: 44
        }
        Item {
            visible: message.icon.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 40
            AppIcon {
                anchors.fill: parent
                visible: message.icon === "error"
                name: "error"
                color: message.muted
            }
            AppIcon {
                anchors.fill: parent
                visible: message.icon !== "error"
                name: message.icon
                color: message.muted
            }
        }
        Text {
            objectName: "player-message-title"
            width: Math.min(implicitWidth, 360)
            anchors.horizontalCenter: parent.horizontalCenter
            text: message.title
            color: "white"
            font.bold: true
            font.pixelSize: 17
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            objectName: "player-message-detail"
            visible: text.length > 0
            width: Math.min(implicitWidth, 360)
            anchors.horizontalCenter: parent.horizontalCenter
            text: message.detail
            color: message.muted
            font.pixelSize: 14
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            objectName: "player-message-technical"
            visible: message.expanded && message.technical.length > 0
            width: Math.min(implicitWidth, 360)
            anchors.horizontalCenter: parent.horizontalCenter
            text: message.technical
            color: message.muted
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
        AppButton {
            objectName: "player-retry"
            visible: message.actionLabel.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            kind: "filled"
            text: message.actionLabel
            onClicked: message.action()
        }
    }
}
