import QtQuick
import Vexilo

// The time bubble over the seek bar: the target, and its distance from the position when it
// is a second or more.
Rectangle {
    id: preview
    objectName: "seek-preview"

    property real target: 0
    property real position: 0
    readonly property real delta: target - position

    width: 64
    implicitHeight: column.implicitHeight + 10
    radius: 6
    color: "#E6000000"
    border.color: "#3DFFFFFF"
    border.width: 1

    Column {
        id: column
        anchors.centerIn: parent
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: PlayerUi.formatTime(preview.target)
            color: "white"
            font.bold: true
            font.pixelSize: 13
            font.family: "monospace"
        }
        Text {
            objectName: "seek-preview-delta"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: Math.abs(preview.delta) >= 1000
            text: (preview.delta > 0 ? "+" : "\u2212") + PlayerUi.formatTime(Math.abs(preview.delta))
            color: "#CCFFFFFF"
            font.pixelSize: 10
            font.family: "monospace"
        }
    }
}
