pragma ComponentBehavior: Bound
import QtQuick
import Vexilo

// A rounded box of a fixed size: the network image covering it (decoded at twice the width), or
// the fallback icon at half the width while there is no address, while loading and after a
// failure.
Item {
    id: poster

    property string source: ""
    property string fallbackIcon: "movie"
    property real radius: 8

    implicitWidth: 100
    implicitHeight: 150

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: poster.radius
        color: Theme.raised
        clip: true

        NetworkImage {
            id: picture
            objectName: "poster-image"
            anchors.fill: parent
            source: poster.source
            decodeScale: 2
        }

        // Beside the image rather than its loaded placeholder: a bound file's inline component
        // cannot be made by another file's loader.
        AppIcon {
            objectName: "poster-fallback"
            visible: !picture.ready
            anchors.centerIn: parent
            width: poster.width / 2
            height: width
            name: poster.fallbackIcon
            color: Theme.secondaryText
        }
    }
}
