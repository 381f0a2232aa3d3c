import QtQuick
import QtQuick.Controls
import Vexilo

// An offer inside the add-source form: an explanation in an accent frame, and a switch with the
// user's answer under it. Element keys: `key` + "-notice" and `key` + "-switch".
Rectangle {
    id: notice

    property string key: ""
    property string text: ""
    property string switchText: ""
    property bool checked: true
    property bool switchEnabled: true

    signal toggled(bool on)

    objectName: key + "-notice"
    height: visible ? content.implicitHeight + 24 : 0
    radius: 12
    color: Theme.withOpacity(Theme.primary, 0.10)
    border.color: Theme.withOpacity(Theme.primary, 0.5)

    Column {
        id: content
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8
        Row {
            width: parent.width
            spacing: 10
            AppIcon {
                width: 20
                height: 20
                name: "info"
                color: Theme.primary
            }
            Text {
                width: parent.width - 30
                text: notice.text
                color: Theme.text
                wrapMode: Text.Wrap
                font.pixelSize: Theme.app.type.bodySmall
            }
        }
        Switch {
            objectName: notice.key + "-switch"
            width: parent.width
            padding: 0
            text: notice.switchText
            checked: notice.checked
            enabled: notice.switchEnabled
            font.pixelSize: Theme.app.type.bodyMedium
            onToggled: notice.toggled(checked)
        }
    }
}
