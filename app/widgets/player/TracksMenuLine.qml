import QtQuick
import Vexilo

// A line of the tracks menu that is not a choice: a divider, a section header or a note.
Item {
    id: line

    // "divider", "header" or "note".
    property string kind: "note"
    property string text

    implicitWidth: 280
    implicitHeight: kind === "divider" ? 9 : kind === "header" ? header.implicitHeight : note.implicitHeight

    Rectangle {
        visible: line.kind === "divider"
        anchors.centerIn: parent
        width: parent.width
        height: 1
        color: "#24FFFFFF"
    }
    Text {
        id: header
        visible: line.kind === "header"
        width: parent.width
        topPadding: 8
        bottomPadding: 4
        leftPadding: 14
        rightPadding: 14
        text: line.text
        color: Theme.secondaryText
        font.pixelSize: 11
        font.bold: true
        font.letterSpacing: 1.2
    }
    Text {
        id: note
        visible: line.kind === "note"
        topPadding: 6
        bottomPadding: 6
        leftPadding: 14
        rightPadding: 14
        width: parent.width
        wrapMode: Text.Wrap
        text: line.text
        color: "white"
        font.pixelSize: 12
    }
}
