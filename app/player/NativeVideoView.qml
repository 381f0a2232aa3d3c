import QtQuick
import QtMultimedia
import Vexilo

// The picture of one platform engine: a box laid out for the engine's fit, centred, black
// around it; an empty box of zero size while the engine has no picture.
Rectangle {
    id: view

    property NativePlaybackEngine engine: null

    readonly property bool showing: engine !== null && engine.hasPicture
    readonly property var layout: VideoLayouts.of(showing ? engine.fitName : "original", width, height)

    color: "black"
    clip: true

    VideoOutput {
        id: output
        objectName: "video-output"
        anchors.centerIn: parent
        width: view.showing ? view.layout.width : 0
        height: view.showing ? view.layout.height : 0
        visible: view.showing
        fillMode: view.layout.scaling === "cover" ? VideoOutput.PreserveAspectCrop
                : view.layout.scaling === "fill" ? VideoOutput.Stretch : VideoOutput.PreserveAspectFit
    }

    onEngineChanged: if (engine) engine.attachVideoSink(output.videoSink)
    Component.onCompleted: if (engine) engine.attachVideoSink(output.videoSink)
    Component.onDestruction: if (engine) engine.attachVideoSink(null)
}
