import QtQuick
import Vexilo

// "Director: name" on at most two lines: the label muted, the value in the normal colour.
Text {
    horizontalAlignment: Text.AlignLeft
    id: line

    property string label: ""
    property string value: ""

    textFormat: Text.StyledText
    text: "<font color=\"" + Theme.secondaryText + "\">" + escaped(label) + "</font> \u2068" + escaped(value) + "\u2069"
    color: Theme.text
    font.pixelSize: Theme.app.type.bodySmall
    wrapMode: Text.Wrap
    maximumLineCount: 2
    elide: Text.ElideRight

    function escaped(s) {
        return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
}
