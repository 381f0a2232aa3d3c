import QtQuick
import QtQuick.Controls
import Vexilo

// A small icon button of the channel panel's toolbars, its tooltip as accessible name; a
// `selected` one is tinted (the segments of the mode switch).
AbstractButton {
    id: button

    property string iconName
    property string tooltip
    property bool selected: false
    property real iconSize: 20

    implicitWidth: 36
    implicitHeight: 36
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: tooltip

    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            width: button.iconSize
            height: button.iconSize
            name: button.iconName
            color: button.selected ? Theme.primary : button.enabled ? Theme.text : Theme.secondaryText
        }
    }
    background: Rectangle {
        radius: 8
        color: button.selected ? Theme.withOpacity(Theme.primary, 0.16)
             : button.down ? Theme.withOpacity(Theme.text, 0.12)
             : button.hovered || button.visualFocus ? Theme.withOpacity(Theme.text, 0.08) : "transparent"
        // The focus ring: always for a remote, for a mouse user only once the keyboard moved it.
        border.width: button.activeFocus && (Theme.television || button.visualFocus) ? 2 : 0
        border.color: Theme.text
    }
    AppToolTip {
        text: button.tooltip
        wanted: button.tooltip.length > 0 && (button.hovered || button.visualFocus)
    }
}
