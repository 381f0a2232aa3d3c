import QtQuick
import Vexilo

// The guide's time grid. Until the grid exists this takes the room and every input given to it
// (nothing below reacts to a press or a key inside it) and moves nothing.
FocusScope {
    id: grid
    objectName: "epg-grid"

    property var channels: []
    property var guide: null
    property var now: null
    property var initialStart: null
    property var span: null
    property var rangeStart: null
    property var rangeEnd: null
    property var controller: null
    property var selected: null
    property var select: null
    property var detached: []
    property var programmeTap: null
    property var details: null
    property var hasReminder: null

    Keys.onPressed: function (event) { event.accepted = true }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: function (wheel) { wheel.accepted = true }
    }
    Rectangle {
        anchors.fill: parent
        color: Theme.surface
        radius: 12
    }
}
