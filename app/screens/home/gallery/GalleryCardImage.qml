import QtQuick
import Vexilo

// A card's picture on a violet-to-blue gradient: posters and landscape images of about 16:9
// cover the box; square logos and other shapes are shown whole with a small margin. Without a
// picture (no address, loading, failed) the title's initial stands in.
Item {
    id: image
    objectName: "card-image"

    property string source: ""
    property bool poster: false
    property string initial: "?"

    readonly property bool loaded: picture.ready
    // Kept from the last picture that loaded, so that the card's shape holds while a resized card
    // decodes it again.
    property real aspect: 0
    readonly property bool covers: poster || (aspect >= 1.5 && aspect <= 2.2)
    readonly property real inset: aspect > 0 && !covers ? Math.min(width, height) * 0.05 : 0

    onSourceChanged: aspect = 0
    function takeAspect() {
        if (picture.ready && picture.decodedSize.height > 0)
            aspect = picture.decodedSize.width / picture.decodedSize.height
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.tint(Theme.surface, Qt.rgba(0.486, 0.424, 1, 0.3)) }
            GradientStop { position: 1; color: "#0B0E33" }
        }
    }

    NetworkImage {
        id: picture
        objectName: "card-picture"
        anchors.fill: parent
        // Decoded once for the whole box; the shape found places it.
        shapeFollowsPicture: true
        inset: image.inset
        source: image.source
        fillMode: image.covers ? Image.PreserveAspectCrop : Image.PreserveAspectFit
        // Taken just after each figure arrives: the inset it gives moves the picture, which
        // must not happen while the picture is still announcing its state. The timer goes with
        // the card, so a card scrolled away takes no late call.
        onReadyChanged: aspectLater.restart()
        onDecodedSizeChanged: aspectLater.restart()
    }
    Timer {
        id: aspectLater
        interval: 0
        onTriggered: image.takeAspect()
    }

    // Once a picture of this address has shown, a re-decode (a resized card) does not bring the
    // initial back for a moment.
    Text {
        objectName: "card-initial"
        anchors.centerIn: parent
        visible: !image.loaded && image.aspect === 0
        text: image.initial
        color: Theme.secondaryText
        opacity: 0.55
        font.pixelSize: Math.max(1, Math.min(image.width, image.height) * 0.42)
        font.weight: Font.Black
    }
}
