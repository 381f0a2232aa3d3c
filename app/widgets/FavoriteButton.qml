import QtQuick
import QtQuick.Controls
import Vexilo

// A compact star: filled gold with the remove tooltip when favorite, outlined in `color` with the
// add tooltip otherwise; pressing asks for the change (`toggleRequested`).
AbstractButton {
    id: button
    objectName: "favorite-button"

    property bool favorite: false
    property string addTooltip: L10n.texts.favoritesAdd
    property string removeTooltip: L10n.texts.favoritesRemove
    property real iconSize: 20
    property color color: Theme.secondaryText

    readonly property color gold: "#F6C85F"

    signal toggleRequested()

    implicitWidth: iconSize + 16
    implicitHeight: iconSize + 16
    focusPolicy: Qt.TabFocus
    onClicked: toggleRequested()

    contentItem: Item {
        AppIcon {
            objectName: "favorite-icon"
            anchors.centerIn: parent
            width: button.iconSize
            height: button.iconSize
            name: button.favorite ? "star-filled" : "star"
            color: button.favorite ? button.gold : button.color
        }
    }
    background: Rectangle {
        radius: width / 2
        color: button.hovered || button.visualFocus ? Theme.withOpacity(Theme.text, 0.08) : "transparent"
    }
    AppToolTip {
        text: button.favorite ? button.removeTooltip : button.addTooltip
        wanted: button.hovered || button.visualFocus
    }
}
