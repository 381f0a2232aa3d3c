import QtQuick

// The player's indeterminate circular progress: a white arc that turns, the same in every style.
Item {
    id: spinner

    property real stroke: 3
    property color color: "white"
    property bool running: visible

    implicitWidth: 40
    implicitHeight: 40

    Canvas {
        id: arc
        anchors.fill: parent
        onPaint: {
            const context = getContext("2d")
            context.reset()
            context.lineWidth = spinner.stroke
            context.lineCap = "round"
            context.strokeStyle = spinner.color
            context.beginPath()
            const radius = Math.min(width, height) / 2 - spinner.stroke
            context.arc(width / 2, height / 2, radius, 0, Math.PI * 1.5)
            context.stroke()
        }
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: spinner.running
        }
    }
}
