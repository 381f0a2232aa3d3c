import QtQuick
import QtQuick.Controls
import Vexilo

// The compact start control of a download button: one icon.
ChannelPanelIconButton {
    id: face
    required property DownloadButtonState buttonState
    objectName: face.buttonState.key
    iconName: "download"
    iconSize: 22
    implicitWidth: 32
    implicitHeight: 32
    tooltip: L10n.texts.downloadActionTooltip
    onClicked: face.buttonState.start("")
}
