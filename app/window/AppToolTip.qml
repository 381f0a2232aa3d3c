import QtQuick
import QtQuick.Controls
import Vexilo

// The program's own tooltip: shows while `wanted` and the window is not being resized. A press,
// or a dialog opening over its control, hides it until the pointer leaves and comes back.
ToolTip {
    id: tip

    property bool wanted: false
    property bool dismissed: false

    visible: wanted && !dismissed && TooltipSwitch.allowed
    delay: 500
    onWantedChanged: if (!wanted) dismissed = false

    Connections {
        target: TooltipSwitch
        // Some windows' engines (the organizer's context menu) see the switch without its signals
        // while they build: the tooltip then simply keeps showing until the pointer leaves.
        ignoreUnknownSignals: true
        function onPressed() { if (tip.wanted) tip.dismissed = true }
        function onLayersChanged() { if (tip.wanted && TooltipSwitch.covered(tip.parent)) tip.dismissed = true }
    }
}
