import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexilo

// Every download, newest first, with the default format and the downloads folder: 16 pixels
// from the window's edges, its content at most 620 by 640. Escape or the close button close it.
Popup {
    id: dialog
    objectName: "downloads-dialog"

    required property DownloadController downloads
    property bool destroyOnClose: false

    readonly property real areaWidth: parent ? parent.width : 652
    readonly property real areaHeight: parent ? parent.height : 672

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 16
    width: Math.max(0, Math.min(620 + 2 * padding, areaWidth - 32))
    height: Math.max(0, Math.min(640 + 2 * padding, areaHeight - 32, body.implicitHeight + 2 * padding))
    x: Math.round((areaWidth - width) / 2)
    y: Math.round((areaHeight - height) / 2)
    Overlay.modal: Rectangle { color: Theme.scrim }

    background: Rectangle {
        radius: 16
        color: Theme.windowColor
        border.width: 1
        border.color: Theme.glassBorder
    }

    DownloadsDialogState {
        id: dialogModel
        controller: dialog.downloads
    }
    DownloadsListModel {
        id: recordModel
        controller: dialog.downloads
    }
    Connections {
        target: L10n
        function onTextsChanged() { recordModel.retranslate() }
    }

    onOpened: recordList.toTop()
    onClosed: if (destroyOnClose) destroy()

    contentItem: ColumnLayout {
        id: body
        spacing: 8
        LayoutMirroring.enabled: L10n.texts.rightToLeft
        LayoutMirroring.childrenInherit: true

        RowLayout {
            Layout.fillWidth: true
            Text {
                objectName: "downloads-title"
                Layout.fillWidth: true
                text: L10n.texts.downloadsTitle
                elide: Text.ElideRight
                color: Theme.text
                font.pixelSize: Theme.app.type.titleLarge
                font.weight: Font.Bold
            }
            ChannelPanelIconButton {
                objectName: "downloads-close"
                iconName: "close"
                tooltip: L10n.texts.commonClose
                onClicked: dialog.close()
            }
        }

        DownloadsRecordList {
            id: recordList
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            Layout.minimumHeight: Math.min(contentHeight, 160)
            dialogState: dialogModel
            records: recordModel
        }

        Text {
            objectName: "downloads-format-note"
            Layout.fillWidth: true
            text: L10n.texts.downloadsFormatNote
            wrapMode: Text.Wrap
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodySmall
        }

        DownloadsFolderEditor {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            dialogState: dialogModel
        }
    }
}
