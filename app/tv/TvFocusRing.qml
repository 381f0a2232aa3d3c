import QtQuick
import Vexilo

// The focus ring of remote-control mode, drawn over everything (dialogs included) where the
// focus root places it: a pink band and a white line inside it. It lets the pointer through.
Rectangle {
    id: ring
    required property TvFocusRoot root

    objectName: "tv-focus-ring"
    visible: root.active && root.ringVisible
    x: root.ringRect.x
    y: root.ringRect.y
    width: root.ringRect.width
    height: root.ringRect.height
    z: 1000000
    color: "transparent"
    radius: root.ringRadius
    border.width: root.ringWidth
    border.color: root.ringColor

    Rectangle {
        objectName: "tv-focus-ring-inner"
        anchors.fill: parent
        anchors.margins: ring.root.ringWidth - 1
        radius: Math.max(0, ring.root.ringRadius - ring.root.ringWidth + 1)
        color: "transparent"
        border.width: ring.root.ringInnerWidth
        border.color: ring.root.ringInnerColor
    }
}
