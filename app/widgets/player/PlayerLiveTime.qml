import QtQuick
import QtQuick.Controls
import Vexilo

// For a live stream: a red dot and how long it has been watched, redrawn every second.
Row {
    id: live
    objectName: "live-time"

    property PlayerController player: null
    property real watched: PlayerUi.watchedMs(player)

    spacing: 6
    height: 48

    Timer {
        interval: 1000
        repeat: true
        running: live.visible
        onTriggered: live.watched = PlayerUi.watchedMs(live.player)
    }

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 8
        height: 8
        radius: 4
        color: PlayerUi.liveDot
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: PlayerUi.formatTime(live.watched)
        color: "white"
        font.bold: true
        font.pixelSize: 13
        font.family: "monospace"
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.text: L10n.texts.playerLiveTooltip
    Accessible.name: L10n.texts.playerLiveTooltip
}
