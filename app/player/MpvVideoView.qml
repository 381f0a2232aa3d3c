import QtQuick
import Vexilo

// The picture of one libmpv engine: a box laid out for the engine's fit, centred, black around
// it, the engine's subtitle text over it. Empty (black) without an engine or once it is
// disposed. Each engine gets its own video element.
Rectangle {
    id: view

    property QtObject engine: null

    readonly property bool showing: engine !== null && engine.hasVideo
    readonly property var layout: VideoLayouts.of(showing ? engine.fitName : "original", width, height)

    color: "black"
    clip: true

    Item {
        id: box
        objectName: "video-box"
        anchors.centerIn: parent
        width: view.layout.width
        height: view.layout.height

        Repeater {
            // A one-engine model: another engine replaces the element instead of reusing it.
            model: view.showing ? [view.engine] : []
            delegate: Loader {
                required property QtObject modelData
                width: box.width
                height: box.height
                sourceComponent: GraphicsInfo.api === GraphicsInfo.OpenGL ? openGlVideo : softwareVideo

                Component {
                    id: openGlVideo
                    MpvVideoItem {
                        objectName: "video-output"
                        engine: modelData
                        scaling: view.layout.scaling
                    }
                }
                Component {
                    id: softwareVideo
                    MpvSoftwareVideoItem {
                        objectName: "video-output"
                        engine: modelData
                        scaling: view.layout.scaling
                    }
                }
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
