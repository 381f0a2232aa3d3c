import QtQuick
import Vexilo
import VexiloDev

// The category grid over sample items for the developer gallery page (no home behind it):
// live channels or movies, switched by the button at the top.
Rectangle {
    id: demo
    objectName: "category-grid-demo"
    color: Theme.background

    property alias kind: sample.kind
    readonly property alias grid: grid

    GalleryGridSample { id: sample }

    AppButton {
        id: switcher
        objectName: "category-grid-demo-switch"
        x: 16
        y: 8
        kind: "text"
        text: sample.kind === "live" ? "Show movies" : "Show live channels"
        onClicked: sample.kind = sample.kind === "live" ? "movies" : "live"
    }
    GalleryCategoryGrid {
        id: grid
        anchors.fill: parent
        anchors.topMargin: switcher.height + 16
        proxy: sample.proxy
        focus: true
    }
}
