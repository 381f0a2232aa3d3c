import QtQuick
import QtQuick.Controls
import Vexilo

// A compact white icon button of the player's bars, its label as tooltip.
AbstractButton {
    id: button

    property string label
    property string iconName
    property color iconColor: "white"

    implicitWidth: 48
    implicitHeight: 48
    // A click leaves the keys with the view; a remote has nothing but the focus to reach it.
    focusPolicy: TelevisionScope.active ? Qt.StrongFocus : Qt.NoFocus
    hoverEnabled: true
    Accessible.name: label

    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            width: 24
            height: 24
            name: button.iconName
            color: button.iconColor
        }
    }
    background: Rectangle {
        radius: width / 2
        color: button.pressed ? "#33FFFFFF" : button.hovered ? "#1FFFFFFF" : "transparent"
    }

    ToolTip.visible: hovered && label.length > 0
    ToolTip.text: label
    ToolTip.delay: 500
}
