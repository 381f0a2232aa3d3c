import QtQuick
import Vexilo

// The download button's start control where space is short: one icon.
ChannelPanelIconButton {
    id: start

    required property DownloadButtonState buttonState

    objectName: start.buttonState.key
    iconName: "download"
    iconSize: 22
    implicitWidth: 32
    implicitHeight: 32
    tooltip: L10n.texts.downloadActionTooltip
    onClicked: start.buttonState.start("")
}
