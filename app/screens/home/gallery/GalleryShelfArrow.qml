import QtQuick
import Vexilo

// A round paging button over a shelf's edge: a white chevron on black at 60 %.
Item {
    id: arrow

    property string icon: "chevron-right"
    signal activated()

    width: 40 + 12
    height: 40

    Rectangle {
        anchors.centerIn: parent
        width: 40
        height: 40
        radius: 20
        color: Qt.rgba(0, 0, 0, 0.6)
        AppIcon {
            anchors.centerIn: parent
            width: 28
            height: 28
            name: arrow.icon
            color: "white"
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: arrow.activated()
        }
    }
}
