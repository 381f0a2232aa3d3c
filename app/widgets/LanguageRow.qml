import QtQuick
import QtQuick.Controls
import Vexilo

// One option of the language picker: its title (and subtitle), and a check mark at its end
// when it is the chosen one.
AbstractButton {
    id: row

    property string key: ""
    property string title: ""
    property string subtitle: ""
    property bool selected: false
    property bool rightToLeft: false
    property bool dense: false
    property bool takeFocus: false

    signal chosen()

    objectName: key
    implicitHeight: Math.max(dense ? 44 : 52, texts.implicitHeight + (dense ? 12 : 20))
    onClicked: chosen()
    Keys.onReturnPressed: chosen()
    Keys.onEnterPressed: chosen()
    Accessible.role: Accessible.RadioButton
    Accessible.checked: selected

    Component.onCompleted: if (takeFocus && selected) forceActiveFocus()

    background: Rectangle {
        radius: 12
        color: row.visualFocus ? Theme.app.focusColor
                               : row.hovered ? Theme.withOpacity(Theme.text, 0.06) : "transparent"
    }

    contentItem: Item {
        Column {
            id: texts
            anchors { left: parent.left; right: check.left; leftMargin: 16; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 2
            Text {
                objectName: row.key + "-title"
                width: parent.width
                text: row.title
                color: Theme.text
                font.pixelSize: Theme.app.type.bodyLarge
                elide: Text.ElideRight
                // Each language's name reads in its own direction.
                horizontalAlignment: row.rightToLeft !== row.LayoutMirroring.enabled ? Text.AlignRight : Text.AlignLeft
                LayoutMirroring.enabled: false
            }
            Text {
                visible: row.subtitle.length > 0
                width: parent.width
                text: row.subtitle
                color: Theme.secondaryText
                font.pixelSize: Theme.app.type.bodySmall
                wrapMode: Text.Wrap
            }
        }
        AppIcon {
            id: check
            objectName: row.key + "-check"
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            width: 22
            height: 22
            visible: row.selected
            name: "check-mark"
            color: Theme.primary
        }
    }
}
