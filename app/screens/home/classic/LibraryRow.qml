import QtQuick
import QtQuick.Controls
import Vexilo

// One row of the movie, series, episode and history lists: a leading element, a title of at
// most `titleLines` lines, an optional subtitle, trailing elements, the selected tint, and a
// progress bar along the bottom while in progress. A detached row is greyed and not tappable.
// On a remote the last row stops Down, and with `holdsFavorite` holding OK asks for the row's
// favorite (favoriteHeld) while a short press selects.
ItemDelegate {
    id: row

    property string mainText: ""
    property string subText: ""
    property int titleLines: 2
    property bool selectedEntry: false
    property bool greyed: false
    property real barProgress: -1
    property bool last: false
    property bool holdsFavorite: false
    signal favoriteHeld()
    default property alias trailing: trailingRow.data
    property alias leading: leadingSlot.data

    enabled: !greyed
    height: 76
    padding: 0
    highlighted: selectedEntry
    activeFocusOnTab: true

    Component.onCompleted: TvFocus.endStop(row, row.last)
    onLastChanged: TvFocus.endStop(row, row.last)

    function isOk(key) { return key === Qt.Key_Select || key === Qt.Key_Enter || key === Qt.Key_Return }
    TvHoldToFavorite {
        target: row
        enabled: row.holdsFavorite
        onFavoriteRequested: row.favoriteHeld()
        onActivated: row.clicked()
    }
    Keys.onPressed: function (event) {
        if (!row.isOk(event.key)) return
        event.accepted = true
        if (!event.isAutoRepeat) row.clicked()
    }

    background: Rectangle {
        color: row.selectedEntry ? Theme.withOpacity(Theme.primary, 0.16)
             : row.hovered ? Theme.withOpacity(Theme.text, 0.05) : "transparent"
        radius: 8
        border.width: row.visualFocus || (TelevisionScope.active && row.activeFocus) ? 2 : 0
        border.color: Theme.primary
        Rectangle {
            objectName: "progress-bar"
            visible: row.barProgress >= 0
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            height: 3
            radius: 1.5
            color: Theme.withOpacity(Theme.text, 0.15)
            Rectangle {
                x: LayoutMirroring.enabled ? parent.width - width : 0
                width: parent.width * Math.max(0, Math.min(1, row.barProgress))
                height: parent.height
                radius: parent.radius
                color: Theme.primary
            }
        }
    }

    contentItem: Item {
        Item {
            id: leadingSlot
            x: LayoutMirroring.enabled ? parent.width - width - 8 : 8
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
        Column {
            x: LayoutMirroring.enabled ? trailingRow.width + 16 : leadingSlot.width + 20
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - leadingSlot.width - trailingRow.width - 36
            spacing: 2
            opacity: row.greyed ? 0.6 : 1
            Text {
                objectName: "library-row-title"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: row.mainText
                color: row.selectedEntry ? Theme.primary : Theme.text
                font.pixelSize: Theme.app.type.bodyMedium
                font.weight: Font.Medium
                wrapMode: Text.Wrap
                maximumLineCount: row.titleLines
                elide: Text.ElideRight
            }
            Text {
                objectName: "library-row-subtitle"
                visible: text !== ""
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: row.subText
                color: Theme.secondaryText
                font.pixelSize: Theme.app.type.bodySmall
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Row {
            id: trailingRow
            x: LayoutMirroring.enabled ? 8 : parent.width - width - 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
        }
    }
}
