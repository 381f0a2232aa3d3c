import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexilo

// The position bar of a stream that is not live: elapsed and total time, a drag or a click
// seeks once, a time bubble follows the drag, the key target or the mouse, and the arrow keys
// step with acceleration while the bar has focus.
FocusScope {
    id: bar
    objectName: "seek-bar"

    property PlayerController player: null
    signal wake()

    property var dragValue: null
    property var hoverValue: null
    readonly property real duration: player ? player.durationMs : 0
    readonly property real span: Math.max(1, duration)
    readonly property real played: clampFraction((player ? player.positionMs : 0) / span)
    readonly property var keyed: stepper.pending ? clampFraction(stepper.targetMs / span) : null
    readonly property real shown: dragValue !== null ? dragValue : keyed !== null ? keyed : played
    readonly property var bubble: dragValue !== null ? dragValue : keyed !== null ? keyed : hoverValue
    readonly property alias stepper: stepper

    function clampFraction(f) { return Math.max(0, Math.min(1, f)) }

    implicitHeight: 28
    // Time runs left to right in every language, as the arrow keys do.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    activeFocusOnTab: true
    Keys.onPressed: (event) => { event.accepted = stepper.onKey(event.key, event.isAutoRepeat) }
    onActiveFocusChanged: stepper.focusChanged(activeFocus)

    SeekKeyStepper {
        id: stepper
        positionMs: bar.player ? bar.player.positionMs : 0
        durationMs: bar.duration
        onWoke: bar.wake()
        onSeekRequested: (target) => { if (bar.player) bar.player.requestSeekTo(target) }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        PlayerTime {
            objectName: "seek-elapsed"
            Layout.preferredWidth: 52
            value: Math.round(bar.shown * bar.span)
        }
        ThinSlider {
            id: slider
            objectName: "seek-slider"
            Layout.fillWidth: true
            value: bar.shown
            emphasized: bar.activeFocus
            onChanged: (v) => { bar.wake(); bar.dragValue = v }
            onChangeEnded: (v) => {
                bar.dragValue = null
                if (bar.player) bar.player.requestSeekTo(Math.round(v * bar.span))
            }

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                hoverEnabled: true
                onPositionChanged: (mouse) => { bar.hoverValue = PlayerUi.fractionAt(mouse.x, width) }
                onExited: bar.hoverValue = null
            }
        }
        PlayerTime {
            objectName: "seek-total"
            Layout.preferredWidth: 52
            value: bar.duration
            alignEnd: true
        }
    }

    SeekPreview {
        visible: bar.bubble !== null && bar.duration > 0
        x: slider.x + PlayerUi.bubbleLeft(bar.bubble === null ? 0 : bar.bubble, slider.width)
        y: bar.height - 40 - height
        target: Math.round((bar.bubble === null ? 0 : bar.bubble) * bar.span)
        position: bar.player ? bar.player.positionMs : 0
    }
}
