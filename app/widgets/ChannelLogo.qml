import QtQuick
import Vexilo

// A channel's logo in a rounded square, fitted inside and decoded at twice its size; a TV icon
// of half the size stands in without a logo and while or when the picture cannot be loaded.
Rectangle {
    id: logo
    objectName: "channel-logo"

    property string url: ""
    property real size: 40

    width: size
    height: size
    radius: 8
    color: Theme.withOpacity(Theme.text, 0.06)

    NetworkImage {
        id: picture
        objectName: "channel-logo-image"
        anchors.fill: parent
        anchors.margins: Math.round(logo.size / 10)
        source: logo.url
        decodeScale: 2
        fillMode: Image.PreserveAspectFit
        visible: logo.url.length > 0
    }
    AppIcon {
        objectName: "channel-logo-placeholder"
        anchors.centerIn: parent
        width: logo.size / 2
        height: logo.size / 2
        name: "tv"
        color: Theme.secondaryText
        visible: logo.url.length === 0 || !picture.ready
    }
}
