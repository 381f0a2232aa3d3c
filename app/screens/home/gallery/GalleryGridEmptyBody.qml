import QtQuick
import Vexilo

// The category page's body when nothing is shown: why.
Item {
    id: body

    property GalleryGridProxy proxy: null

    Text {
        objectName: "grid-empty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 520)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: body.proxy ? body.proxy.emptyText : ""
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodyLarge
    }
}
