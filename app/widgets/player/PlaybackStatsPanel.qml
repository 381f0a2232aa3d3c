pragma ComponentBehavior: Bound
import QtQuick
import Vexilo

// The statistics panel the I key shows over the picture: engine, fit, window and refresh rate,
// then what the engine reports about the stream, refreshed every `interval` ms while it exists.
// Counters that grew since the last refresh show their growth in amber.
Rectangle {
    id: panel
    objectName: "playback-stats"

    property PlayerController player: null
    property int interval: 1000
    readonly property alias model: stats
    readonly property color labelColor: "#99FFFFFF"
    readonly property color valueColor: "white"

    width: 380
    height: column.implicitHeight + 20
    radius: 8
    color: "#D9101418"
    border.width: 1
    border.color: "#33FFFFFF"

    PlaybackStatsModel {
        id: stats
        player: panel.player
        catalogue: L10n.texts
        interval: panel.interval
        window: panel.Window.window
        running: true
    }

    component StatsRow: Row {
        id: statsRow
        required property var modelData
        width: column.width
        Text {
            width: 190
            text: statsRow.modelData.label
            color: panel.labelColor
            font.family: stats.monospaceFamily
            font.pixelSize: 12
            lineHeight: 1.35
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            width: parent.width - 190
            text: statsRow.modelData.value
            color: statsRow.modelData.grown ? stats.amber : panel.valueColor
            font.family: stats.monospaceFamily
            font.pixelSize: 12
            lineHeight: 1.35
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10

        Text {
            objectName: "playback-stats-title"
            text: L10n.texts.statsTitle
            color: panel.valueColor
            font.family: stats.monospaceFamily
            font.pixelSize: 12
            font.bold: true
            lineHeight: 1.35
        }
        Item { width: 1; height: 6 }
        Repeater {
            model: stats.fixedRows
            delegate: StatsRow {}
        }
        Item { width: 1; height: 6 }
        Repeater {
            objectName: "playback-stats-lines"
            model: stats.lineRows
            delegate: StatsRow {}
        }
        Text {
            objectName: "playback-stats-no-data"
            visible: stats.noMoreData
            text: L10n.texts.statsNoMoreData
            color: panel.labelColor
            font.family: stats.monospaceFamily
            font.pixelSize: 12
            lineHeight: 1.35
        }
    }
}
