import QtQuick
import QtQuick.Controls
import Vexilo

// What the library knows of an item: a green check when watched, the position once past 15 s,
// nothing before. Rows of the library lists pass the badge their model worked out (`kind`,
// `positionText`, `tooltip`); other pages pass the progress values.
Item {
    id: badge
    objectName: "watched-badge"

    property bool hasProgress: false
    property bool completed: false
    property real positionMs: 0
    property real durationMs: 0

    // "watched", "in-progress" or "".
    property string kind: !hasProgress ? "" : completed ? "watched" : positionMs >= 15000 ? "in-progress" : ""
    property string positionText: PlayerUi.formatTime(positionMs)
    property string tooltip: kind === "watched" ? L10n.texts.libraryWatched
                                                : L10n.texts.libraryProgressOf(positionText, PlayerUi.formatTime(durationMs))

    readonly property bool showsCheck: kind === "watched"
    readonly property bool showsPosition: kind === "in-progress"

    visible: showsCheck || showsPosition
    implicitWidth: showsCheck ? 20 : label.implicitWidth + 12
    implicitHeight: 20

    AppIcon {
        objectName: "watched"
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
            objectName: "in-progress"
            anchors.centerIn: parent
            text: badge.positionText
            color: Theme.text
            font.pixelSize: 11
        }
    }
    HoverHandler { id: hover }
    AppToolTip {
        text: badge.tooltip
        wanted: hover.hovered && badge.visible
    }
}
