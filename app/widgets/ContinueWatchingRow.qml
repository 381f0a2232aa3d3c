import QtQuick
import QtQuick.Controls
import Vexilo

// "Continue watching": a heading over a horizontal list of cards (poster, title, detail line, and
// either the progress bar with the time left or "Next episode"). The card of the selected entry
// is lighter; a tap selects its entry, a detached card does nothing. Every text comes from the
// model (a ContinueRowModel).
Item {
    id: row
    objectName: "continue-row"

    property ContinueRowModel model: null

    implicitHeight: 150

    Text {
        id: heading
        width: parent.width
        horizontalAlignment: Text.AlignLeft
        text: L10n.texts.libraryContinueWatching
        color: Theme.text
        font.pixelSize: Theme.app.type.titleSmall
        font.weight: Font.Bold
    }

    ListView {
        id: cards
        objectName: "continue-cards"
        anchors.top: heading.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        width: parent.width
        orientation: ListView.Horizontal
        spacing: 10
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: row.model

        delegate: ItemDelegate {
            id: card
            required property int index
            required property string key
            required property string title
            required property string logo
            required property string detail
            required property real progress
            required property string remaining
            required property bool next
            required property bool detached
            required property bool selected
            objectName: "continue-" + key
            width: 252
            height: ListView.view.height
            padding: 10
            enabled: !detached
            onClicked: if (card.ListView.view.model) card.ListView.view.model.select(card.index)

            background: Rectangle {
                radius: 12
                color: card.selected ? Theme.withOpacity(Theme.text, 0.14)
                     : card.hovered ? Theme.withOpacity(Theme.text, 0.09) : Theme.withOpacity(Theme.text, 0.05)
                border.width: card.visualFocus ? 2 : 0
                border.color: Theme.primary
            }

            contentItem: Item {
                opacity: card.detached ? 0.6 : 1
                PosterImage {
                    id: poster
                    x: LayoutMirroring.enabled ? parent.width - width : 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: 52
                    height: 76
                    source: card.logo
                    fallbackIcon: "movie"
                }
                Column {
                    x: LayoutMirroring.enabled ? 0 : poster.width + 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - poster.width - 10
                    spacing: 4
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: card.title
                        color: Theme.text
                        font.pixelSize: Theme.app.type.bodyMedium
                        font.weight: Font.Medium
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "continue-detail"
                        visible: text !== ""
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: card.detail
                        color: Theme.secondaryText
                        font.pixelSize: Theme.app.type.bodySmall
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Rectangle {
                        objectName: "continue-progress"
                        visible: card.progress >= 0
                        width: parent.width
                        height: 3
                        radius: 1.5
                        color: Theme.withOpacity(Theme.text, 0.15)
                        Rectangle {
                            x: LayoutMirroring.enabled ? parent.width - width : 0
                            width: parent.width * Math.max(0, Math.min(1, card.progress))
                            height: parent.height
                            radius: parent.radius
                            color: Theme.primary
                        }
                    }
                    Text {
                        objectName: "continue-remaining"
                        visible: card.progress >= 0
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: card.remaining
                        color: Theme.secondaryText
                        font.pixelSize: Theme.app.type.bodySmall
                    }
                    Text {
                        objectName: "continue-next"
                        visible: card.next
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: L10n.texts.libraryNextEpisode
                        color: Theme.primary
                        font.pixelSize: Theme.app.type.bodySmall
                        font.weight: Font.Medium
                    }
                }
            }
        }
    }
}
