import QtQuick
import QtQuick.Controls
import Vexilo

// What the library knows of an item: a green check when watched, the position once past 15 s,
// nothing before.
Item {
    id: badge
    objectName: "watched-badge"

    property bool hasProgress: false
    property bool completed: false
    property real positionMs: 0
    property real durationMs: 0

    readonly property bool showsCheck: hasProgress && completed
    readonly property bool showsPosition: hasProgress && !completed && positionMs >= 15000

    visible: showsCheck || showsPosition
    implicitWidth: showsCheck ? 20 : label.implicitWidth + 12
    implicitHeight: 20

    function clock(ms) {
        const total = Math.floor(ms / 1000)
        const h = Math.floor(total / 3600)
        const m = Math.floor(total % 3600 / 60)
        const s = total % 60
        const two = function (n) { return (n < 10 ? "0" : "") + n }
        return h > 0 ? h + ":" + two(m) + ":" + two(s) : m + ":" + two(s)
    }

    AppIcon {
        anchors.fill: parent
        visible: badge.showsCheck
        name: "check"
        color: Theme.success
    }
    Rectangle {
        anchors.fill: parent
        visible: badge.showsPosition
        radius: height / 2
        color: Theme.withOpacity(Theme.text, 0.12)
        Text {
            id: label
            objectName: "watched-badge-position"
            anchors.centerIn: parent
            text: badge.clock(badge.positionMs)
            color: Theme.text
            font.pixelSize: 11
        }
    }
    HoverHandler { id: hover }
    AppToolTip {
        text: badge.showsCheck ? L10n.texts.libraryWatched
                               : L10n.texts.libraryProgressOf(badge.clock(badge.positionMs), badge.clock(badge.durationMs))
        wanted: hover.hovered && badge.visible
    }
}
