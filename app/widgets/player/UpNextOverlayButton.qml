import QtQuick
import QtQuick.Controls
import Vexilo

// A button of the up-next overlay over the picture: white when filled, a thin white frame when
// not, an optional icon before the label; a white ring shows keyboard and remote focus.
AbstractButton {
    id: button

    property bool filled: false
    property string iconName: ""
    readonly property color labelColor: filled ? "#111111" : "white"

    implicitHeight: 36
    implicitWidth: Math.max(64, content.implicitWidth + 32)
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: text

    contentItem: Item {
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6
            AppIcon {
                visible: button.iconName.length > 0
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                name: button.iconName
                color: button.labelColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                color: button.labelColor
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
    }
    background: Rectangle {
        radius: height / 2
        color: button.filled ? (button.down ? "#D9FFFFFF" : "white")
                             : (button.down ? "#33FFFFFF" : button.hovered ? "#1FFFFFFF" : "transparent")
        border.width: button.activeFocus ? 3 : button.filled ? 0 : 1
        border.color: button.activeFocus ? (button.filled ? Theme.primary : "white") : "#8CFFFFFF"
    }
}
