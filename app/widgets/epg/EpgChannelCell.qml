import QtQuick
import Vexilo

// The pinned channel cell of a guide row: the logo filling the cell (or an icon), and a band
// with the name. A channel playing in another window shows the window icon, a note, and takes
// no tap; the playing channel is framed.
Item {
    id: cell
    objectName: "epg-channel-cell"

    required property string name
    required property string logo
    required property bool detached
    required property bool selected
    property bool focused: false
    property color highlight: Theme.primary

    signal tapped()
    signal hovered(bool inside)

    Rectangle {
        anchors.fill: parent
        color: Theme.raised
    }
    NetworkImage {
        id: logoImage
        objectName: "epg-channel-logo"
        anchors.fill: parent
        visible: cell.logo.length > 0 && !cell.detached
        source: visible ? cell.logo : ""
        fillMode: Image.PreserveAspectFit
        decodeScale: 400 / Math.max(1, cell.width)
    }
    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        y: (parent.height - band.height - height) / 2
        visible: !logoImage.visible
        width: 24
        height: 24
        name: cell.detached ? "open-in-new" : "tv"
        color: cell.detached ? Theme.secondary : Theme.secondaryText
    }
    Rectangle {
        id: band
        objectName: "epg-channel-band"
        anchors.bottom: parent.bottom
        width: parent.width
        height: bandText.implicitHeight + 6
        color: Qt.rgba(0, 0, 0, 0.55)
        Column {
            id: bandText
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            Text {
                objectName: "epg-channel-name"
                width: parent.width
                text: cell.name
                wrapMode: Text.Wrap
                maximumLineCount: cell.detached ? 1 : 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                color: cell.detached ? Qt.rgba(1, 1, 1, 0.55) : "white"
                font.pixelSize: Theme.app.type.bodySmall
                renderTypeQuality: Text.LowRenderTypeQuality
                font.weight: 700
            }
            Text {
                objectName: "epg-channel-detached"
                visible: cell.detached
                width: parent.width
                text: cell.detached ? L10n.texts.libraryDetached : ""
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                color: Qt.rgba(1, 1, 1, 0.8)
                font.pixelSize: Theme.app.type.bodySmall - 1
                renderTypeQuality: Text.LowRenderTypeQuality
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        visible: cell.selected || cell.focused
        border.width: 2
        border.color: cell.focused ? Theme.text : cell.highlight
    }
    MouseArea {
        id: gestures
        objectName: "epg-channel-gestures"
        anchors.fill: parent
        enabled: !cell.detached
        hoverEnabled: true
        onClicked: cell.tapped()
        onContainsMouseChanged: cell.hovered(containsMouse)
    }
}
