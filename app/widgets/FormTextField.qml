import QtQuick
import QtQuick.Controls
import Vexilo

// A labelled text field with its message under it. The field itself carries `key` as its
// element key, so tests and focus code find the field.
Column {
    id: field

    property string key: ""
    property string label: ""
    property string hint: ""
    property string message: ""
    property alias text: input.text
    property alias echoMode: input.echoMode
    property alias inputMethodHints: input.inputMethodHints
    property alias input: input
    // Room at the end of the field for a trailing button.
    property real trailingSpace: 0
    default property alias trailing: trailingArea.data

    signal accepted()

    spacing: 6

    Text {
        width: parent.width
        text: field.label
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodySmall
        elide: Text.ElideRight
    }
    Item {
        width: parent.width
        height: input.implicitHeight
        AppTextField {
            id: input
            objectName: field.key
            anchors.fill: parent
            rightPadding: appearance.paddingHorizontal + (LayoutMirroring.enabled ? 0 : field.trailingSpace)
            leftPadding: appearance.paddingHorizontal + (LayoutMirroring.enabled ? field.trailingSpace : 0)
            placeholderText: field.hint
            error: field.message.length > 0
            onAccepted: field.accepted()
        }
        Item {
            id: trailingArea
            width: field.trailingSpace
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        }
    }
    Text {
        objectName: field.key.length > 0 ? field.key + "-message" : ""
        width: parent.width
        visible: field.message.length > 0
        text: field.message
        color: Theme.error
        font.pixelSize: Theme.app.type.bodySmall
        wrapMode: Text.Wrap
    }
}
