pragma ComponentBehavior: Bound
import QtQuick
import Vexilo

// The picture of one libmpv engine: a box laid out for the engine's fit, centred, black around
// it, the engine's subtitle text over it. Empty (black) without an engine or once it is
// disposed. Each engine gets its own video element.
Rectangle {
    id: view

    property MpvPlaybackEngine engine: null

    readonly property bool showing: engine !== null && engine.hasVideo
    readonly property var layout: VideoLayouts.of(showing ? engine.fitName : "original", width, height)
    readonly property bool openGl: GraphicsInfo.api === GraphicsInfo.OpenGL

    color: "black"
    clip: true

    Item {
        id: box
        objectName: "video-box"
        anchors.centerIn: parent
        width: view.layout.width
        height: view.layout.height

        // A one-engine model each: another engine replaces the element instead of reusing it.
        Repeater {
            model: view.showing && view.openGl ? [view.engine] : []
            delegate: MpvVideoItem {
                required property MpvPlaybackEngine modelData
                objectName: "video-output"
                width: box.width
                height: box.height
                engine: modelData
                scaling: view.layout.scaling
            }
        }
        Repeater {
            model: view.showing && !view.openGl ? [view.engine] : []
            delegate: MpvSoftwareVideoItem {
                required property MpvPlaybackEngine modelData
                objectName: "video-output"
                width: box.width
                height: box.height
                engine: modelData
                scaling: view.layout.scaling
            }
        }
    }

    Rectangle {
        objectName: "video-subtitle-band"
        visible: subtitle.visible
        color: "#AA000000"
        x: subtitle.x + (subtitle.width - subtitle.contentWidth) / 2
        y: subtitle.y
        width: subtitle.contentWidth
        height: subtitle.contentHeight
    }

    Text {
        id: subtitle
        objectName: "video-subtitle"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 24
        visible: text.length > 0
        text: view.showing ? view.engine.subtitleText : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: "white"
        font.pixelSize: 32
        font.weight: Font.Normal
        lineHeight: 1.4
    }
}
