pragma ComponentBehavior: Bound
import QtQuick
import Vexilo

// A programme on the guide's timeline, clipped at the channel column as the timeline scrolls.
// What it shows depends on its visible width; a live one is highlighted. Taps and long presses
// reach it through its row. Kept light: rows make many.
Item {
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
    property bool focused: false
    // The pointer rests on it (its row finds the block under the pointer).
    property bool hovered: false
    property color highlight: Theme.primary
    readonly property bool bellShown: block.reminder && block.detail >= 2

    x: block.placeX
    width: block.placeWidth
    visible: block.placeWidth > 0

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 1
        anchors.rightMargin: 1
        radius: 6
        color: block.live ? Theme.withOpacity(block.highlight, 0.22)
             : block.hovered ? Theme.withOpacity(Theme.text, 0.10)
             : Theme.withOpacity(Theme.text, 0.05)
        border.width: block.focused ? 2 : 1
        border.color: block.focused ? Theme.text
                    : block.live ? block.highlight : Theme.withOpacity(Theme.outline, 0.8)
    }

    Text {
        id: titleText
        objectName: "epg-block-title"
        visible: block.detail > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 8
        // Room for the bell after the title when it shows.
        anchors.rightMargin: block.bellShown ? 8 + 14 + 4 : 8
        y: block.detail >= 3 ? (parent.height - height - timesText.height - 2) / 2 : (parent.height - height) / 2
        // Blocks in the margin off screen lay out no text until they show.
        text: block.detail > 0 ? block.title : ""
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: Text.AlignLeft
        color: Theme.text
        font.pixelSize: Theme.app.type.bodySmall + 1
        font.weight: block.live ? 700 : 500
    }
    // Made only on a block with a reminder that is wide enough for it.
    Repeater {
        model: block.bellShown ? 1 : 0
        AppIcon {
            objectName: "epg-reminder-icon"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: titleText.verticalCenter
            width: 14
            height: 14
            name: "bell"
            color: block.highlight
        }
    }
    Text {
        id: timesText
        objectName: "epg-block-times"
        visible: block.detail >= 3
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.top: titleText.bottom
        anchors.topMargin: 2
        text: block.detail >= 3 ? block.times : ""
        elide: Text.ElideRight
        maximumLineCount: 1
        horizontalAlignment: Text.AlignLeft
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodySmall
    }
}
