import QtQuick
import QtQuick.Controls
import Vexilo

// One row of the organizer's dialogs: an icon of 20, a gap of 12 and the label filling the
// rest in one line; a check mark at its end when `checked` (set by the host, never by a click).
AbstractButton {
    id: row

    property string iconName: ""
    property string label: ""

    signal chosen()

    implicitHeight: 44
    // A dialog's card does not mirror its content: the row follows the language itself, icon and
    // label from the right in a right-to-left one.
    LayoutMirroring.enabled: L10n.texts.rightToLeft
    LayoutMirroring.childrenInherit: true
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    onClicked: chosen()
    Keys.onReturnPressed: chosen()
    Keys.onEnterPressed: chosen()
    Accessible.name: label

    background: Rectangle {
        radius: 10
        color: row.visualFocus || row.activeFocus && Theme.television ? Theme.app.focusColor
             : row.checked ? Theme.withOpacity(Theme.primary, 0.14)
             : row.hovered ? Theme.withOpacity(Theme.text, 0.06) : "transparent"
    }
    contentItem: Item {
        AppIcon {
            id: leading
            visible: row.iconName.length > 0
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            width: visible ? 20 : 0
            height: 20
            name: row.iconName
            color: row.checked ? Theme.primary : Theme.text
        }
        Text {
            anchors {
                left: leading.right; leftMargin: leading.visible ? 12 : 8
                right: mark.left; rightMargin: 8
                verticalCenter: parent.verticalCenter
            }
            text: row.label
            color: row.checked ? Theme.primary : Theme.text
            font.pixelSize: Theme.app.type.bodyLarge
            font.weight: row.checked ? Font.DemiBold : Font.Normal
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignLeft
        }
        AppIcon {
            id: mark
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            width: row.checked ? 20 : 0
            height: 20
            visible: row.checked
            name: "check-mark"
            color: Theme.primary
        }
    }
}
