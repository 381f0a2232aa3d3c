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
        function onPressed() { if (tip.wanted) tip.dismissed = true }
        function onLayersChanged() { if (tip.wanted && TooltipSwitch.covered(tip.parent)) tip.dismissed = true }
    }
}
