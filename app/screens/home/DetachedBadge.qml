import QtQuick
import Vexilo

// The pill over the info of an entry that plays in a pop-out window.
Rectangle {
    id: badge
    objectName: "detached-badge"

    implicitWidth: content.implicitWidth + 20
    implicitHeight: content.implicitHeight + 10
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: Theme.withOpacity(Theme.secondary, 0.18)
    border.color: Theme.withOpacity(Theme.secondary, 0.7)
    border.width: 1

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            name: "open-in-new"
            color: Theme.text
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.texts.homeDetachedBadge
            color: Theme.text
            font.pixelSize: 11
            font.weight: Font.Bold
            font.letterSpacing: L10n.texts.rightToLeft ? 0 : 0.8
        }
    }
}
