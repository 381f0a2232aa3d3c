pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// Five bars for the stream's quality, coloured by it, with the reasons in the tooltip; redrawn
// every second.
Item {
    id: indicator
    objectName: "signal-bars-" + bars

    property PlayerController player: null
    property int bars: PlayerUi.signalBars(player)
    property string tooltip: PlayerUi.signalTooltip(L10n.texts, player)

    implicitWidth: 28
    LayoutMirroring.enabled: false
    implicitHeight: 18

    function refresh() {
        bars = PlayerUi.signalBars(player)
        tooltip = PlayerUi.signalTooltip(L10n.texts, player)
    }

    Timer {
        interval: 1000
        repeat: true
        running: indicator.visible
        onTriggered: indicator.refresh()
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 2
        Repeater {
            model: 5
            Rectangle {
                required property int index
                anchors.bottom: parent.bottom
                width: 4
                height: 5 + 3 * index
                radius: 1
                color: index < indicator.bars ? PlayerUi.signalColor(indicator.bars) : "#3DFFFFFF"
            }
        }
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.text: tooltip
    Accessible.name: tooltip
}
