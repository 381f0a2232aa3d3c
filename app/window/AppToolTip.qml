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

    // Bound, not connected: see TooltipSwitch's counters.
    readonly property int presses: TooltipSwitch.presses
    readonly property int layerChanges: TooltipSwitch.layerChanges
    onPressesChanged: if (tip.wanted) tip.dismissed = true
    onLayerChangesChanged: if (tip.wanted && TooltipSwitch.covered(tip.parent)) tip.dismissed = true
}
