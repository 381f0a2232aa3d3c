import QtQuick
import QtQuick.Controls
import Vexilo

// A slider with a thin track: the played part in the accent colour, a white thumb when
// emphasised. `changed` runs during a drag or click, `changeEnded` when it ends.
Slider {
    id: slider

    property bool emphasized: false
    signal changed(real value)
    signal changeEnded(real value)

    from: 0
    to: 1
    focusPolicy: Qt.NoFocus
    implicitHeight: 24
    padding: 12
    topPadding: 0
    bottomPadding: 0

    onMoved: changed(value)
    onPressedChanged: if (!pressed) changeEnded(value)

    background: Item {
        x: slider.leftPadding
        y: slider.topPadding + slider.availableHeight / 2 - 1.5
        width: slider.availableWidth
        height: 3
        Rectangle {
            anchors.fill: parent
            radius: 1.5
            color: "#3DFFFFFF"
        }
        Rectangle {
            x: slider.mirrored ? parent.width - width : 0
            width: Math.max(0, Math.min(1, slider.position)) * parent.width
            height: parent.height
            radius: 1.5
            color: Theme.primary
        }
    }
    handle: Item {
        x: slider.leftPadding + Math.max(0, Math.min(1, slider.visualPosition)) * slider.availableWidth - width / 2
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        width: 24
        height: 24
        Rectangle {
            anchors.centerIn: parent
            readonly property real r: slider.emphasized ? 9 : 6
            width: 2 * r
            height: 2 * r
            radius: r
            color: slider.emphasized ? "white" : Theme.primary
        }
    }
}
