import QtQuick
import QtQuick.Controls
import Vexilo

// A card with one switch entry: title and explanation at the start, the switch at the end. The
// switch carries the element key `key`.
Rectangle {
    id: card

    property string key: ""
    property string title: ""
    property string subtitle: ""
    property bool checked: false

    signal toggled(bool on)

    implicitHeight: Math.max(texts.implicitHeight, toggle.implicitHeight) + 28
    radius: Theme.app.card.radius
    color: Theme.app.card.color
    border.color: Theme.app.card.borderColor
    border.width: Theme.app.card.borderWidth

    Column {
        id: texts
        anchors { left: parent.left; leftMargin: 16; right: toggle.left; rightMargin: 12 }
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            width: parent.width
            text: card.title
            color: Theme.text
            font.pixelSize: Theme.app.type.bodyLarge
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            objectName: card.key + "-subtitle"
            width: parent.width
            text: card.subtitle
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodySmall
            wrapMode: Text.Wrap
        }
    }
    Switch {
        id: toggle
        objectName: card.key
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        checked: card.checked
        Accessible.name: card.title
        onToggled: card.toggled(checked)
    }
}
