import QtQuick
import Vexilo

// A watched item: a green circle with a white check. A series partly watched: a dark label with
// a small check and the watched and total episodes.
Item {
    id: mark

    property bool watched: false
    property int watchedEpisodes: 0
    property int episodeCount: 0

    objectName: watched ? "card-watched" : "card-watched-count"
    implicitWidth: watched ? 22 : label.implicitWidth + 8
    implicitHeight: watched ? 22 : 20

    Rectangle {
        anchors.fill: parent
        visible: mark.watched
        radius: width / 2
        color: Theme.success
        AppIcon {
            anchors.centerIn: parent
            width: 16
            height: 16
            name: "check"
            color: "white"
        }
    }
    Rectangle {
        anchors.fill: parent
        visible: !mark.watched
        radius: 6
        color: "#CC0D0F2B"
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 2
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                name: "check"
                color: Theme.success
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: mark.watchedEpisodes + "/" + mark.episodeCount
                color: "white"
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
    }
}
