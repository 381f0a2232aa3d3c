import QtQuick
import QtQuick.Controls
import Vexilo

// The download control of one movie or episode for the selected source: the start control
// while the entry has no download (compact: one icon; full: "Download" and the format menu),
// then the download's status with its menu. Nothing without a downloads scope, a controller in
// it or a selected source, and nothing compact for an entry that cannot be downloaded.
Item {
    id: button
    objectName: "download-button"

    property DownloadsScope scope: null
    // The entry (a channelRef).
    property var entry: null
    property bool compact: true

    readonly property bool available: buttonState.shown

    implicitWidth: available ? face.implicitWidth : 0
    implicitHeight: available ? face.implicitHeight : 0

    DownloadButtonState {
        id: buttonState
        controller: button.scope ? button.scope.downloads : null
        sourceId: button.scope ? button.scope.sourceId : ""
        entry: button.entry
        compact: button.compact
    }
    Connections {
        target: L10n
        function onTextsChanged() { buttonState.retranslate() }
    }

    Loader {
        id: face
        anchors.verticalCenter: parent.verticalCenter
        active: button.available
        sourceComponent: buttonState.hasRecord ? statusMenu : button.compact ? compactStart : fullStart
    }

    Component {
        id: compactStart
        ChannelPanelIconButton {
            objectName: buttonState.key
            iconName: "download"
            iconSize: 22
            implicitWidth: 32
            implicitHeight: 32
            tooltip: L10n.texts.downloadActionTooltip
            onClicked: buttonState.start("")
        }
    }

    Component {
        id: fullStart
        Row {
            spacing: 4
            AppButton {
                objectName: buttonState.key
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
                onClicked: buttonState.start("")
            }
            ChannelPanelIconButton {
                id: formatButton
                objectName: buttonState.formatKey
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
                        onTriggered: buttonState.start("original")
                    }
                    MenuItem {
                        objectName: "download-format-mp4"
                        height: 48
                        text: L10n.texts.downloadFormatMp4
                        onTriggered: buttonState.start("mp4Compatible")
                    }
                }
            }
        }
    }

    Component {
        id: statusMenu
        AbstractButton {
            id: statusButton
            objectName: buttonState.key
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.name: buttonState.tooltip
            implicitWidth: button.compact ? 32 : statusBox.implicitWidth
            implicitHeight: button.compact ? 32 : 36
            onClicked: statusMenuPopup.popup(statusButton, 0, statusButton.height)

            contentItem: Item {
                DownloadIndicator {
                    visible: button.compact
                    anchors.centerIn: parent
                    size: 22
                    kind: buttonState.indicator
                    value: buttonState.indicatorValue
                }
                Rectangle {
                    id: statusBox
                    visible: !button.compact
                    anchors.fill: parent
                    implicitWidth: statusRow.implicitWidth + 28
                    radius: 20
                    color: statusButton.down ? Theme.withOpacity(Theme.text, 0.12)
                         : statusButton.hovered || statusButton.visualFocus ? Theme.withOpacity(Theme.text, 0.06)
                         : "transparent"
                    border.width: statusButton.activeFocus && Theme.television ? 2 : 1
                    border.color: statusButton.activeFocus && Theme.television ? Theme.text : Theme.outline
                    Row {
                        id: statusRow
                        anchors.centerIn: parent
                        spacing: 8
                        DownloadIndicator {
                            anchors.verticalCenter: parent.verticalCenter
                            size: 18
                            kind: buttonState.indicator
                            value: buttonState.indicatorValue
                        }
                        Text {
                            objectName: "download-status-label"
                            anchors.verticalCenter: parent.verticalCenter
                            text: buttonState.statusLabel
                            maximumLineCount: 1
                            color: Theme.text
                            font.pixelSize: Theme.app.type.labelLarge
                        }
                    }
                }
            }
            background: Rectangle {
                visible: button.compact
                radius: 8
                color: statusButton.down ? Theme.withOpacity(Theme.text, 0.12)
                     : statusButton.hovered || statusButton.visualFocus ? Theme.withOpacity(Theme.text, 0.08)
                     : "transparent"
            }
            AppToolTip {
                text: buttonState.tooltip
                wanted: statusButton.hovered || statusButton.visualFocus
            }
            Menu {
                id: statusMenuPopup
                objectName: "download-status-menu"
                Instantiator {
                    model: buttonState.menuItems
                    delegate: MenuItem {
                        required property var modelData
                        objectName: "download-menu-" + modelData.action
                        height: 48
                        text: modelData.text
                        onTriggered: buttonState.act(modelData.action)
                    }
                    onObjectAdded: (index, object) => statusMenuPopup.insertItem(index, object)
                    onObjectRemoved: (index, object) => statusMenuPopup.removeItem(object)
                }
            }
        }
    }
}
