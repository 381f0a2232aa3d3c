import QtQuick
import Vexilo

// A short message over the picture; the player view places and times it.
Rectangle {
    id: notice
    objectName: "player-notice"

    property string text

    implicitWidth: label.implicitWidth + 40
    implicitHeight: label.implicitHeight + 20
    radius: 20
    color: "#CC000000"

    Text {
        id: label
        anchors.centerIn: parent
        text: notice.text
        color: "white"
        font.bold: true
        font.pixelSize: 15
    }
}
