import QtQuick
import Vexilo

// One cast member: a round avatar (the photo once its address arrives, else the initials) and
// the name under it on at most two lines. A photo that fails leaves the plain circle.
Column {
    id: chip
    objectName: "cast-chip"

    property string name: ""
    property string initials: ""
    property string photo: ""
    // What lies around the chip: the square photo's corners are covered with it.
    property color backdrop: Theme.background

    width: 96
    spacing: 6

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 60
        height: 60
        clip: true

        Rectangle {
            anchors.fill: parent
            radius: 30
            color: "#2D3375"
        }
        Text {
            objectName: "cast-initials"
            anchors.centerIn: parent
            visible: chip.photo === ""
            text: chip.initials
            color: "#EDEEFF"
            font.pixelSize: 18
            font.weight: Font.Bold
        }
        NetworkImage {
            objectName: "cast-photo"
            anchors.fill: parent
            visible: chip.photo !== ""
            source: chip.photo
        }
        // A ring in the backdrop's colour turns the square picture into a circle.
        Rectangle {
            visible: chip.photo !== ""
            anchors.centerIn: parent
            width: 60 + 2 * 14
            height: width
            radius: width / 2
            color: "transparent"
            border.width: 14
            border.color: chip.backdrop
        }
    }
    Text {
        objectName: "cast-name"
        width: chip.width
        text: chip.name
        color: Theme.text
        font.pixelSize: 12
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
