import QtQuick
import QtQuick.Controls
import Vexilo

// A programme on the guide's timeline, clipped at the channel column as the timeline scrolls.
// What it shows depends on its visible width; a live one is highlighted. Taps and long presses
// are reported to the grid; a channel playing in another window takes none.
Item {
    id: block
    objectName: "epg-block"

    required property real blockLeft
    required property real blockRight
    required property string title
    required property string times
    required property date start
    required property bool live
    required property bool reminder
    required property string tip
    required property EpgGridLayout layout
    property bool detached: false
    property bool focused: false
    property color highlight: Theme.primary

    signal tapped()
    signal detailsRequested()

    readonly property rect place: block.layout.placeBlock(block.blockLeft, block.blockRight, block.layout.offset)
    readonly property int detail: block.layout.blockDetail(block.place.width)

    x: block.place.x
    width: block.place.width
    visible: block.place.width > 0

    Rectangle {
        id: box
        anchors.fill: parent
        anchors.leftMargin: 1
        anchors.rightMargin: 1
        radius: 6
        color: block.live ? Theme.withOpacity(block.highlight, 0.22)
             : gestures.containsMouse && !block.detached ? Theme.withOpacity(Theme.text, 0.10)
             : Theme.withOpacity(Theme.text, 0.05)
        border.width: block.focused ? 2 : 1
        border.color: block.focused ? Theme.text
                    : block.live ? block.highlight : Theme.withOpacity(Theme.outline, 0.8)
    }

    Column {
        visible: block.detail > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Row {
            width: parent.width
            spacing: 4
            Text {
                objectName: "epg-block-title"
                width: parent.width - (bell.visible ? bell.width + parent.spacing : 0)
                text: block.title
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
                color: Theme.text
                font.pixelSize: Theme.app.type.bodySmall + 1
                font.weight: block.live ? 700 : 500
            }
            AppIcon {
                id: bell
                objectName: "epg-reminder-icon"
                visible: block.reminder && block.detail >= 2
                width: 14
                height: 14
                anchors.verticalCenter: parent.verticalCenter
                name: "bell"
                color: block.highlight
            }
        }
        Text {
            objectName: "epg-block-times"
            visible: block.detail >= 3
            width: parent.width
            text: block.times
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignLeft
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodySmall
        }
    }

    MouseArea {
        id: gestures
        objectName: "epg-block-gestures"
        anchors.fill: parent
        enabled: !block.detached
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: function (mouse) {
            if (mouse.button === Qt.RightButton) block.detailsRequested()
            else block.tapped()
        }
        onPressAndHold: function (mouse) {
            if (mouse.button === Qt.LeftButton) block.detailsRequested()
        }
    }
    ToolTip.visible: gestures.containsMouse
    ToolTip.delay: 400
    ToolTip.text: block.tip
}
