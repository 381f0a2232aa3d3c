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
    // Margins of the shown picture inside the box, which is what it is decoded for.
    property real inset: 0
    // Where the crop-or-fit choice and `inset` follow the picture's own shape (known once it has
    // loaded): the picture is decoded once and placed, instead of asked for again when they change
    // (the toolkit reloads a picture whose fill mode changes between crop and fit).
    property bool shapeFollowsPicture: false

    readonly property bool ready: image.status === Image.Ready
    readonly property bool failed: image.status === Image.Error
    readonly property size decodedSize: Qt.size(image.implicitWidth, image.implicitHeight)
    readonly property url safeSource: ImageAddress.safe(root.source)

    Image {
        id: image
        objectName: "network-image-picture"
        // Fitted by its own size: cropping a box of the picture's shape shows it whole.
        readonly property bool placedToFit: root.shapeFollowsPicture && root.fillMode === Image.PreserveAspectFit
                                            && implicitWidth > 0 && implicitHeight > 0
        readonly property real fitScale: placedToFit
                                         ? Math.min((root.width - 2 * root.inset) / implicitWidth,
                                                    (root.height - 2 * root.inset) / implicitHeight)
                                         : 1
        // Centred in the inset box on whole pixels, as the toolkit centres a fitted picture.
        x: root.inset + (placedToFit ? Math.floor((root.width - 2 * root.inset - width) / 2) : 0)
        y: root.inset + (placedToFit ? Math.floor((root.height - 2 * root.inset - height) / 2) : 0)
        width: placedToFit ? implicitWidth * fitScale : root.width - 2 * root.inset
        height: placedToFit ? implicitHeight * fitScale : root.height - 2 * root.inset
        asynchronous: true
        cache: true
        smooth: true
        fillMode: root.shapeFollowsPicture && root.fillMode === Image.PreserveAspectFit ? Image.PreserveAspectCrop
                                                                                         : root.fillMode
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
