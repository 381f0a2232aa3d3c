import QtQuick
import Vexilo

// An empty list: its text, centred, in muted colour.
Item {
    id: empty
    objectName: "empty-library"

    property string text: ""

    Text {
        objectName: "empty-library-text"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: empty.text
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodyLarge
    }
}
