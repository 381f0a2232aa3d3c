pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vexilo

// After the end with nothing next: the suggestions heading (or "finished" without any), Watch
// again, and a scrolling row of suggestion tiles in list order.
Rectangle {
    id: panel
    objectName: "upnext-suggestions"

    property var suggestions: []
    property bool compact: false

    signal replayClicked()
    signal suggestionClicked(var item)

    readonly property alias replayButton: replayButton
    readonly property bool empty: !suggestions || suggestions.length === 0

    implicitHeight: column.implicitHeight + 28
    radius: 14
    color: "#E6141416"
    border.width: 1
    border.color: "#26FFFFFF"

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "upnext-suggestions-heading"
                Layout.fillWidth: true
                text: panel.empty ? L10n.texts.upNextFinished : L10n.texts.upNextSuggestionsHeading
                color: "white"
                font.pixelSize: 13
                font.bold: true
                font.letterSpacing: 1.2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            UpNextOverlayButton {
                id: replayButton
                objectName: "upnext-replay"
                iconName: "replay"
                text: L10n.texts.upNextReplay
                onClicked: panel.replayClicked()
            }
        }

        ListView {
            id: tiles
            objectName: "upnext-suggestion-row"
            visible: !panel.empty
            Layout.fillWidth: true
            Layout.preferredHeight: panel.compact ? 54 : 176
            orientation: ListView.Horizontal
            spacing: 10
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            model: panel.empty ? [] : panel.suggestions
            delegate: UpNextOverlayTile {
                required property var modelData
                suggestion: modelData
                compact: panel.compact
                height: ListView.view.height
                onClicked: panel.suggestionClicked(modelData.item)
            }
        }
    }
}
