pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The default format of new downloads (original or MP4) and the converter's state, with its
// removal when this program installed it. Reads the converter's state when first shown.
Column {
    id: picker

    required property DownloadsDialogState dialogState

    spacing: 4
    Component.onCompleted: dialogState.refreshEngine()

    Text {
        width: parent.width
        text: L10n.texts.downloadFormatTitle
        wrapMode: Text.Wrap
        color: Theme.text
        font.pixelSize: Theme.app.type.bodyMedium
        font.weight: Font.Bold
    }

    Repeater {
        model: [
            { format: "original", key: "format-original", title: L10n.texts.downloadFormatOriginal,
              hint: L10n.texts.downloadFormatOriginalHint },
            { format: "mp4Compatible", key: "format-mp4", title: L10n.texts.downloadFormatMp4,
              hint: L10n.texts.downloadFormatMp4Hint }
        ]
        delegate: AbstractButton {
            id: option
            required property var modelData
            readonly property bool selected: (modelData.format === "mp4Compatible") === picker.dialogState.mp4

            objectName: modelData.key
            width: picker.width
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            checkable: false
            Accessible.role: Accessible.RadioButton
            Accessible.checked: selected
            Accessible.name: modelData.title
            implicitHeight: optionTexts.implicitHeight + 12
            onClicked: picker.dialogState.chooseFormat(modelData.format)

            background: Rectangle {
                radius: 8
                color: option.selected ? Theme.withOpacity(Theme.primary, 0.12)
                     : option.hovered || option.visualFocus ? Theme.withOpacity(Theme.text, 0.06) : "transparent"
                border.width: option.visualFocus ? 1 : 0
                border.color: Theme.text
            }
            contentItem: Item {
                Rectangle {
                    id: radio
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.top: parent.top
                    anchors.topMargin: 8
                    width: 18
                    height: 18
                    radius: 9
                    color: "transparent"
                    border.width: 2
                    border.color: option.selected ? Theme.primary : Theme.secondaryText
                    Rectangle {
                        anchors.centerIn: parent
                        visible: option.selected
                        width: 8
                        height: 8
                        radius: 4
                        color: Theme.primary
                    }
                }
                Column {
                    id: optionTexts
                    anchors.left: radio.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.top: parent.top
                    anchors.topMargin: 6
                    spacing: 2
                    Text {
                        width: parent.width
                        text: option.modelData.title
                        wrapMode: Text.Wrap
                        color: Theme.text
                        font.pixelSize: Theme.app.type.bodyMedium
                    }
                    Text {
                        width: parent.width
                        text: option.modelData.hint
                        wrapMode: Text.Wrap
                        color: Theme.secondaryText
                        font.pixelSize: Theme.app.type.bodySmall
                    }
                }
            }
        }
    }

    Item {
        width: parent.width
        implicitHeight: Math.max(engineStatus.implicitHeight, removeEngine.visible ? removeEngine.implicitHeight : 0)
        height: implicitHeight
        Text {
            id: engineStatus
            objectName: "engine-status"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.right: removeEngine.visible ? removeEngine.left : parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.texts.downloadEngineLabel + ": "
                  + (picker.dialogState.engineInstalled ? L10n.texts.downloadEngineInstalled
                                                        : L10n.texts.downloadEngineNotInstalled)
            wrapMode: Text.Wrap
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodySmall
        }
        AppButton {
            id: removeEngine
            objectName: "engine-remove"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: picker.dialogState.engineInstalled && picker.dialogState.engineRemovable
            kind: "text"
            text: L10n.texts.downloadEngineRemove
            onClicked: picker.dialogState.removeEngine()
        }
    }
    // The system's converter is the distribution's package: the user installs it.
    Text {
        objectName: "engine-install-package"
        visible: !picker.dialogState.engineInstalled && !picker.dialogState.engineRemovable
        x: 8
        width: parent.width - 16
        text: L10n.texts.downloadEngineInstallPackage
        wrapMode: Text.Wrap
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodySmall
    }
}
