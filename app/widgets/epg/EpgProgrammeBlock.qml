import QtQuick
import Vexilo

// A programme on the guide's timeline, clipped at the channel column as the timeline scrolls:
// its title, with the time range below and a reminder bell beside it when wide enough. Its box
// is drawn apart (EpgRowBoxes), under all the row's texts. Taps and long presses reach it
// through its row. Kept light: rows make many, so the block is its own title line.
Text {
    id: block
    objectName: "epg-block"

    required property int index
    // Where it is drawn on its row's track, clipped at the channel column, and what it shows
    // at that width: 0 nothing, 1 its title, 2 room for the reminder icon too, 3 the time range.
    required property real placeX
    required property real placeWidth
    required property int detail
    required property string title
    required property string times
    required property date start
    required property bool live
    required property bool reminder
    property color highlight: Theme.primary
    readonly property bool bellShown: block.reminder && block.detail >= 2
    readonly property bool timesShown: block.detail >= 3
    // Paddings do not follow the layout direction: the bell's room goes to the end side.
    readonly property bool mirrored: block.LayoutMirroring.enabled
    readonly property real bellRoom: 8 + 14 + 4
    // The top of the title line: centred alone, or with the time range as a pair.
    readonly property real titleTop: block.timesShown
                                     ? (block.height - block.contentHeight - timesText.height - 2) / 2
                                     : (block.height - block.contentHeight) / 2

    x: block.placeX
    width: block.placeWidth
    visible: block.placeWidth > 0

    leftPadding: block.bellShown && block.mirrored ? block.bellRoom : 8
    rightPadding: block.bellShown && !block.mirrored ? block.bellRoom : 8
    topPadding: block.timesShown ? block.titleTop : 0
    verticalAlignment: block.timesShown ? Text.AlignTop : Text.AlignVCenter
    // Blocks in the margin off screen lay out no text until they show.
    text: block.detail > 0 ? block.title : ""
    elide: Text.ElideRight
    maximumLineCount: 1
    horizontalAlignment: Text.AlignLeft
    color: Theme.text
    font.pixelSize: Theme.app.type.bodySmall + 1
    // The grid's small texts look the same from coarser glyph shapes, whose caches are a
    // quarter the size and grow by cheaper copies than the program's common ones.
    renderTypeQuality: Text.LowRenderTypeQuality
    font.weight: block.live ? 700 : 500

    // Made only where a bell shows: a drawn icon is a heavy item even while hidden, and rows
    // hold many blocks, few of them with a reminder.
    Loader {
        id: bell
        active: block.bellShown
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: block.titleTop + (block.contentHeight - height) / 2
        width: 14
        height: 14
        // This Qt's Loader makes its item in a context of its own: the icon takes its colour
        // from here rather than reach out of its component.
        sourceComponent: AppIcon {
            objectName: "epg-reminder-icon"
            name: "bell"
        }
        onLoaded: (bell.item as AppIcon).color = Qt.binding(() => block.highlight)
    }
    Text {
        id: timesText
        objectName: "epg-block-times"
        visible: block.timesShown
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        y: block.titleTop + block.contentHeight + 2
        text: block.timesShown ? block.times : ""
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: Text.AlignLeft
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodySmall
        renderTypeQuality: Text.LowRenderTypeQuality
    }
}
