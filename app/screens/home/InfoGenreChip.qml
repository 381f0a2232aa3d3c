import QtQuick
import Vexilo

// One genre in a fully rounded pill with a thin outline.
Rectangle {
    property string genre: ""

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: "transparent"
    border.color: Theme.outline
    border.width: 1

    Text {
        id: label
        anchors.centerIn: parent
        text: parent.genre
        color: Theme.text
        font.pixelSize: Theme.app.type.bodySmall
    }
}
