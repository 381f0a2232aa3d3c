import QtQuick
import Vexilo

// A position or length as clock text, in a fixed-width box.
Text {
    property real value: 0
    property bool alignEnd: false

    width: 52
    text: PlayerUi.formatTime(value)
    color: "white"
    font.pixelSize: 12
    font.family: "monospace"
    horizontalAlignment: alignEnd ? Text.AlignRight : Text.AlignLeft
    elide: Text.ElideNone
}
