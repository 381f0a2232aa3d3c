import QtQuick
import QtQuick.Controls
import Vexilo

// The program's own tooltip: shows while `wanted` and the window is not being resized.
ToolTip {
    property bool wanted: false
    visible: wanted && TooltipSwitch.allowed
    delay: 500
}
