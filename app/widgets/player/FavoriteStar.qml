import QtQuick
import QtQuick.Controls
import Vexilo

// The favourite star of the player's top bar: gold and filled for a favourite, outlined white
// otherwise, with the add or remove text as tooltip.
AbstractButton {
    id: star
    objectName: "player-favorite"

    property bool favorite: false
    property string addLabel: L10n.texts.favoritesAdd
    property string removeLabel: L10n.texts.favoritesRemove
    readonly property string label: favorite ? removeLabel : addLabel

    implicitWidth: 48
    implicitHeight: 48
    focusPolicy: TelevisionScope.active ? Qt.StrongFocus : Qt.NoFocus
    hoverEnabled: true
    Accessible.name: label

    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            width: 26
            height: 26
            name: star.favorite ? "star-filled" : "star"
            color: star.favorite ? Theme.warning : "white"
        }
    }
    background: Rectangle {
        radius: width / 2
        color: star.hovered ? "#1FFFFFFF" : "transparent"
    }
    ToolTip.visible: hovered
    ToolTip.text: label
}
