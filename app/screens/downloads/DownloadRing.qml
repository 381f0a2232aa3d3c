import QtQuick
import Vexilo

// A circular progress ring with a 3-pixel stroke: filled to `value` (0..1), or spinning while
// the value is unknown (below 0).
Item {
    id: ring

    property real value: -1
    property color color: Theme.primary
    readonly property bool spinning: value < 0

    implicitWidth: 22
    implicitHeight: 22

    Canvas {
        id: canvas
        anchors.fill: parent
        renderStrategy: Canvas.Cooperative
        property real shown: ring.spinning ? 0.7 : Math.max(0, Math.min(1, ring.value))
        property color stroke: ring.color
        onShownChanged: requestPaint()
        onStrokeChanged: requestPaint()
        onWidthChanged: requestPaint()
        onPaint: {
            const context = getContext("2d")
            context.reset()
            const radius = Math.min(width, height) / 2 - 1.5
            context.lineWidth = 3
            context.strokeStyle = Qt.rgba(stroke.r, stroke.g, stroke.b, 0.25)
            context.beginPath()
            context.arc(width / 2, height / 2, radius, 0, 2 * Math.PI)
            context.stroke()
            if (shown <= 0) return
            context.strokeStyle = stroke
            context.beginPath()
            context.arc(width / 2, height / 2, radius, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * shown)
            context.stroke()
        }
        RotationAnimator on rotation {
            running: ring.spinning && ring.visible
            from: 0
            to: 360
            duration: 1100
            loops: Animation.Infinite
        }
    }
}
