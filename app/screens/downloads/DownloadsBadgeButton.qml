import QtQuick
import Vexilo

// The downloads button: shown only with a download controller, its icon badged with the count
// of downloads queued, running or converting while there are any.
ChannelPanelIconButton {
    id: button

    property DownloadController downloads: null
    readonly property int active: downloads ? downloads.activeCount : 0

    visible: downloads !== null
    iconName: "download"
    tooltip: L10n.texts.downloadsButtonTooltip

    Rectangle {
        objectName: "downloads-badge"
        visible: button.active > 0
        anchors.right: parent.right
        anchors.top: parent.top
        width: Math.max(16, badgeText.implicitWidth + 8)
        height: 16
        radius: 8
        color: Theme.primary
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: button.active
            color: Theme.onPrimary
            font.pixelSize: 10
            font.weight: Font.Bold
        }
    }
}
