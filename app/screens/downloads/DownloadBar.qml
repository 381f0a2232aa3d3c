import QtQuick
import Vexilo

// A thin linear progress bar: filled to `value` (0..1), or a segment running across while
// `spinning`.
Rectangle {
    id: bar

    property bool spinning: false
    property real value: 0
    property color tint: Theme.primary

    implicitHeight: 4
    radius: 2
    clip: true
    color: Theme.withOpacity(tint, 0.2)

    Rectangle {
        visible: !bar.spinning
        height: parent.height
        radius: 2
        width: parent.width * Math.max(0, Math.min(1, bar.value))
        x: bar.LayoutMirroring.enabled ? parent.width - width : 0
        color: bar.tint
    }
    Rectangle {
        id: runner
        visible: bar.spinning
        height: parent.height
        radius: 2
        width: parent.width * 0.3
        color: bar.tint
        NumberAnimation on x {
            running: bar.spinning && bar.visible
            from: -runner.width
            to: bar.width
            duration: 1200
            loops: Animation.Infinite
        }
    }
}
