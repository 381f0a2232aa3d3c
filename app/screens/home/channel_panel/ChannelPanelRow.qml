import QtQuick
import QtQuick.Controls
import Vexilo

// One channel of the panel's list, 60 high: logo, name, the event status (or the channel
// number, or the note that it plays in another window) and the star. A row playing in a pop-out
// window is dimmed and takes no tap. While the organizer is on, outside TV mode, a right click
// and a long press organize the channel; in TV mode a long press and holding OK favour or
// organize it.
FocusScope {
    id: row
    objectName: "channel-row"

    required property int index
    required property string name
    required property string logo
    required property string status
    required property bool live
    required property bool hasEvent
    required property bool detached
    required property bool selected
    required property bool favorite
    required property string favoriteKey

    property ChannelPanelModel panelModel: null
    property bool organizeOn: false
    property bool last: false
    readonly property bool television: TelevisionScope.active

    height: 60
    activeFocusOnTab: true

    Component.onCompleted: TvFocus.endStop(row, row.last)
    onLastChanged: TvFocus.endStop(row, row.last)

    function isOk(key) { return key === Qt.Key_Select || key === Qt.Key_Enter || key === Qt.Key_Return }

    // On a remote, holding OK favours or organizes the row and a short press plays it.
    TvHoldToFavorite {
        target: row
        onFavoriteRequested: if (row.panelModel) row.panelModel.holdOk(row.index)
        onActivated: if (row.panelModel) row.panelModel.activate(row.index)
    }
    Keys.onPressed: function (event) {
        if (!row.isOk(event.key)) return
        event.accepted = true
        if (!event.isAutoRepeat && row.panelModel) row.panelModel.activate(row.index)
    }

    MouseArea {
        id: gestures
        objectName: "channel-row-gestures"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: row.organizeOn && !row.television ? (Qt.LeftButton | Qt.RightButton) : Qt.LeftButton
        onClicked: function (mouse) {
            if (!row.panelModel) return
            if (mouse.button === Qt.RightButton) row.panelModel.secondaryClick(row.index)
            else row.panelModel.activate(row.index)
        }
        onPressAndHold: function (mouse) {
            if (!row.panelModel || mouse.button !== Qt.LeftButton) return
            if (row.television || row.organizeOn) row.panelModel.longPress(row.index)
            else mouse.accepted = false
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        radius: 10
        color: row.selected ? Theme.withOpacity(Theme.primary, 0.18)
             : gestures.containsMouse && !row.detached ? Theme.withOpacity(Theme.text, 0.06) : "transparent"
        border.width: row.activeFocus && Theme.television ? 2 : 0
        border.color: Theme.text
    }

    Item {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        opacity: row.detached ? 0.45 : 1

        ChannelLogo {
            id: logoBox
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            size: 40
            url: row.logo
        }
        Column {
            anchors.left: logoBox.right
            anchors.leftMargin: 12
            anchors.right: trailing.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "channel-row-name"
                width: parent.width
                text: row.name
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.text
                font.pixelSize: Theme.app.type.bodyLarge
                font.weight: row.selected ? 700 : 400
            }
            Text {
                objectName: row.hasEvent ? "event-status" : "channel-row-subtitle"
                width: parent.width
                visible: text.length > 0
                text: row.status
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                color: row.live ? Theme.success : Theme.secondaryText
                font.pixelSize: Theme.app.type.bodySmall
                font.weight: row.live ? 700 : 400
            }
        }
        Item {
            id: trailing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            FavoriteButton {
                id: star
                objectName: row.detached ? "" : row.favoriteKey
                anchors.centerIn: parent
                visible: !row.detached
                iconSize: 22
                favorite: row.favorite
                onToggleRequested: if (row.panelModel) row.panelModel.toggleFavorite(row.index)
                Component.onCompleted: TvFocus.skipFocus(star)
            }
            AppIcon {
                objectName: "channel-row-detached"
                anchors.centerIn: parent
                visible: row.detached
                width: 18
                height: 18
                name: "open-in-new"
                color: Theme.secondaryText
            }
        }
    }
}
