import QtQuick
import QtQuick.Controls
import Vexilo

// The download button's start control with room: "Download" and the format menu.
Row {
    id: start

    required property DownloadButtonState buttonState

    spacing: 4

    AppButton {
        objectName: start.buttonState.key
        anchors.verticalCenter: parent.verticalCenter
        kind: "outlined"
        text: L10n.texts.downloadAction
        leftPadding: 16
        rightPadding: 20
        contentItem: Row {
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                name: "download"
                color: Theme.primary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.texts.downloadAction
                font.pixelSize: Theme.app.type.labelLarge
                font.weight: Font.DemiBold
                color: Theme.primary
            }
        }
        onClicked: start.buttonState.start("")
    }
    ChannelPanelIconButton {
        id: formatButton
        objectName: start.buttonState.formatKey
        anchors.verticalCenter: parent.verticalCenter
        iconName: "arrow-drop-down"
        tooltip: L10n.texts.downloadFormatChoose
        onClicked: formatMenu.popup(formatButton, 0, formatButton.height)
        Menu {
            id: formatMenu
            objectName: "download-format-menu"
            MenuItem {
                objectName: "download-format-original"
                height: 48
                text: L10n.texts.downloadFormatOriginal
                onTriggered: start.buttonState.start("original")
            }
            MenuItem {
                objectName: "download-format-mp4"
                height: 48
                text: L10n.texts.downloadFormatMp4
                onTriggered: start.buttonState.start("mp4Compatible")
            }
        }
    }
}
