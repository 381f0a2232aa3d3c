import QtQuick
import Vexilo

// A white star and the rating with one decimal on a box coloured by the rating.
Rectangle {
    id: badge
    objectName: "card-rating"

    property string text: ""
    property color tone: "#2EA043"
    property bool compact: false

    implicitWidth: row.implicitWidth + (compact ? 8 : 10)
    implicitHeight: compact ? 18 : 22
    radius: 6
    color: tone

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 2
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: badge.compact ? 12 : 15
            height: width
            name: "star-filled"
            color: "white"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: badge.text
            color: "white"
            font.pixelSize: badge.compact ? 11 : 13
            font.weight: Font.Bold
        }
    }
}
