import QtQuick
import Vexilo

// The mark, and the product's name beside it when `showName` is set.
Row {
    id: brand

    property real size: 32
    property bool showName: true
    property real textScale: 1

    spacing: 10

    VexiloMark {
        size: brand.size
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        objectName: "product-name"
        visible: brand.showName
        anchors.verticalCenter: parent.verticalCenter
        text: "Vexilon"
        color: Theme.text
        font.pixelSize: Theme.app.type.titleLarge * brand.textScale
        font.weight: 800
    }
}
