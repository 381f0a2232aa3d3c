import QtQuick
import Vexilo

// The animated miniature of a home view ("enhanced" or "classic"), filling the space it is
// given. An 8-second loop drives it while it is on screen; when motion is reduced it holds the
// still frame at 0.3.
Item {
    id: preview

    property string style: "enhanced"
    property real radius: 0
    // The loop's value; the painters draw `t`.
    property real loopValue: 0
    readonly property bool still: ReducedMotion.active
    readonly property real t: still ? 0.3 : loopValue
    readonly property bool running: loop.running

    Accessible.ignored: true

    Loader {
        id: painter
        anchors.fill: parent
        sourceComponent: preview.style === "classic" ? classic : enhanced
        // The painters follow the loop from here: what a loader makes cannot reach this file's ids.
        onLoaded: {
            const classicPainter = painter.item as ClassicPreviewPainter
            if (classicPainter !== null) {
                classicPainter.t = Qt.binding(() => preview.t)
                classicPainter.radius = Qt.binding(() => preview.radius)
            }
            const enhancedPainter = painter.item as EnhancedPreviewPainter
            if (enhancedPainter !== null) {
                enhancedPainter.t = Qt.binding(() => preview.t)
                enhancedPainter.radius = Qt.binding(() => preview.radius)
            }
        }
    }
    Component {
        id: classic
        ClassicPreviewPainter { objectName: "home-view-painter-classic" }
    }
    Component {
        id: enhanced
        EnhancedPreviewPainter { objectName: "home-view-painter-enhanced" }
    }

    NumberAnimation {
        id: loop
        target: preview
        property: "loopValue"
        from: 0
        to: 1
        duration: 8000
        loops: Animation.Infinite
        running: !preview.still && preview.visible && preview.width > 0 && preview.height > 0
    }
    // A loop that makes the window drop frames is told to the motion policy, which stills it.
    MotionFrameWatch {
        objectName: "home-view-frame-watch"
        running: loop.running
    }
}
