import QtQuick
import Vexilo

// One of the welcome header's points: an icon and a line.
Row {
    id: point

    property string icon
    property string text
    property real gap: 10

    width: parent ? parent.width : 0
    spacing: 12
    bottomPadding: gap
    AppIcon {
        width: 20
        height: 20
        name: point.icon
        color: Theme.primary
    }
    Text {
        width: point.width - 32
        text: point.text
        color: Theme.text
        font.pixelSize: Theme.app.type.bodyLarge
        wrapMode: Text.Wrap
    }
}
