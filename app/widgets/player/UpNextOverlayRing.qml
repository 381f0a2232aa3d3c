import QtQuick
import Vexilo

// The countdown ring: a 32 by 32 circle filled to `remaining` of `total`, the seconds inside.
Item {
    id: ring

    property int remaining: 30
    property int total: 30

    implicitWidth: 32
    implicitHeight: 32

    Canvas {
        id: canvas
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const centre = width / 2
            const radius = centre - 2
            ctx.lineWidth = 3
            ctx.strokeStyle = "#40FFFFFF"
            ctx.beginPath()
            ctx.arc(centre, centre, radius, 0, 2 * Math.PI)
            ctx.stroke()
            const fraction = ring.total > 0 ? Math.max(0, Math.min(1, ring.remaining / ring.total)) : 0
            if (fraction <= 0) return
            ctx.strokeStyle = "white"
            ctx.beginPath()
            ctx.arc(centre, centre, radius, -Math.PI / 2, -Math.PI / 2 + fraction * 2 * Math.PI)
            ctx.stroke()
        }
    }
    onRemainingChanged: canvas.requestPaint()

    Text {
        objectName: "upnext-seconds"
        anchors.centerIn: parent
        text: ring.remaining
        color: "white"
        font.pixelSize: 12
        font.bold: true
    }
}
