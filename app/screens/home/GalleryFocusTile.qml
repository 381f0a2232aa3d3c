import QtQuick
import Vexilo

// The focusable frame under every gallery card and row: a pink ring and a slight zoom while
// focused, tap to open, long press for the favorite, right click on a live channel to organize
// it while the organizer is on, hover to take the focus. The content sits 7 inside the frame
// (3 of spacing and the 4-wide ring).
FocusScope {
    id: tile

    property bool liveChannel: false
    property bool initialFocus: false
    default property alias content: inner.data
    readonly property bool focused: activeFocus

    signal tapped()
    signal favoriteRequested()
    signal focusRequested()
    signal organizeRequested()

    activeFocusOnTab: true
    scale: activeFocus ? 1.04 : 1
    Behavior on scale { NumberAnimation { duration: 120 } }

    // The organize action of the closest organize scope, while the organizer is on.
    function organizeScope() {
        for (let p = tile.parent; p; p = p.parent)
            if (p.objectName === "organize-scope") return p
        return null
    }

    Rectangle {
        objectName: "focus-ring"
        anchors.fill: parent
        radius: 13
        color: "transparent"
        border.width: 4
        border.color: tile.activeFocus ? Theme.primary : "transparent"
    }
    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: 7
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        onEntered: tile.focusRequested()
        onClicked: function (mouse) {
            if (mouse.button === Qt.RightButton) {
                const scope = tile.organizeScope()
                if (tile.liveChannel && scope && scope.organize) tile.organizeRequested()
                return
            }
            tile.forceActiveFocus()
            tile.tapped()
        }
        onPressAndHold: function (mouse) {
            if (mouse.button === Qt.LeftButton) tile.favoriteRequested()
        }
    }
    Keys.onReturnPressed: tile.tapped()
    Keys.onEnterPressed: tile.tapped()
    onActiveFocusChanged: {
        if (!activeFocus) return
        tile.focusRequested()
        const view = tile.ListView.view || tile.GridView.view
        if (view && typeof index !== "undefined")
            view.positionViewAtIndex(index, view.orientation === ListView.Horizontal ? ListView.Center : GridView.Center)
    }
    Component.onCompleted: if (initialFocus) forceActiveFocus()
}
