import QtQuick
import Vexilo

// Every image from outside the program: the address passes ImageAddress.safe, the picture loads
// asynchronously through the program's picture provider (whose decoded pictures keep to the
// image budget), is decoded at the shown size times the screen's pixel ratio (times
// `decodeScale` where a sharper copy is wanted) and the placeholder shows while it loads and
// after a failure.
Item {
    id: root

    property string source: ""
    property real decodeScale: 1
    property int fillMode: Image.PreserveAspectCrop
    property Component placeholder: null

    readonly property bool ready: image.status === Image.Ready
    readonly property bool failed: image.status === Image.Error
    readonly property size decodedSize: Qt.size(image.implicitWidth, image.implicitHeight)
    readonly property url safeSource: ImageAddress.safe(root.source)

    Image {
        id: image
        objectName: "network-image-picture"
        anchors.fill: parent
        asynchronous: true
        cache: true
        smooth: true
        fillMode: root.fillMode
        visible: status === Image.Ready
        // Only once laid out: a zero size would decode the whole picture.
        source: root.width > 0 && root.height > 0
                ? ImageAddress.picture(root.source, root.fillMode === Image.PreserveAspectCrop
                                                    || root.fillMode === Image.PreserveAspectFit)
                : ""
        sourceSize.width: Math.ceil(root.width * root.decodeScale * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(root.height * root.decodeScale * Screen.devicePixelRatio)
    }

    Loader {
        objectName: "network-image-placeholder"
        anchors.fill: parent
        active: !root.ready && root.placeholder !== null
        sourceComponent: root.placeholder
    }
}
