import QtQuick
import Vexilo

// The focusable frame under every gallery card and row: a pink ring and a slight zoom while
// focused, tap to open, long press for the favorite (in TV mode, on a live channel while the
// organizer is on, its organize dialog), right click on a live channel to organize it while the
// organizer is on, hover to take the focus. A tile that takes holds of OK runs the long press
// when OK is held in TV mode. The content sits 7 inside the frame (3 of spacing and the 4-wide
// ring).
FocusScope {
    id: tile

    property bool liveChannel: false
    property bool initialFocus: false
    // In TV mode, OK held for 500 ms (or until it repeats) runs the long press once, and a
    // shorter press opens the tile when OK is released.
    property bool holdOk: false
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
    // The organizer offers its long press only in TV mode.
    function longPress() {
        const scope = tile.organizeScope()
        if (TelevisionScope.active && tile.liveChannel && scope && scope.organize) tile.organizeRequested()
        else tile.favoriteRequested()
    }

    readonly property bool holding: holdOk && TelevisionScope.active
    function isOk(key) { return key === Qt.Key_Select || key === Qt.Key_Enter || key === Qt.Key_Return }
    TvHoldToFavorite {
        target: tile
        enabled: tile.holding
        onFavoriteRequested: tile.longPress()
        onActivated: tile.tapped()
    }

    Rectangle {
        objectName: "focus-ring"
        anchors.fill: parent
        radius: 13
        color: "transparent"
        border.width: 4
        border.color: tile.activeFocus ? Theme.primary : "transparent"
    }
    // Under the content, so that a control inside a tile (an episode's download button) takes
    // its own clicks; the rest of the tile still opens it.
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
            if (mouse.button === Qt.LeftButton) tile.longPress()
        }
    }
    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: 7
    }
    // Without holds OK opens the tile at once; Select is left to the remote's own activation.
    Keys.onPressed: function (event) {
        // A keyboard's Space opens the tile as Enter does, as on the toolkit's buttons.
        if (!TelevisionScope.active && event.key === Qt.Key_Space && !event.isAutoRepeat) {
            tile.tapped()
            event.accepted = true
            return
        }
        // A keyboard's arrows take the focus along (a remote has its own routing).
        if (!TelevisionScope.active && !tile.isOk(event.key)) {
            event.accepted = GalleryArrowKeys.move(tile, event.key)
            return
        }
        if (!tile.isOk(event.key) || tile.holding) return
        if (event.key !== Qt.Key_Select) tile.tapped()
        event.accepted = event.key !== Qt.Key_Select
    }
    onActiveFocusChanged: {
        if (!activeFocus) return
        tile.focusRequested()
        const view = tile.ListView.view || tile.GridView.view
        if (view && typeof index !== "undefined")
            view.positionViewAtIndex(index, view.orientation === ListView.Horizontal ? ListView.Center : GridView.Center)
    }
    Component.onCompleted: if (initialFocus) forceActiveFocus()
}
