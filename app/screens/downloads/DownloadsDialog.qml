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
        id: records
        controller: dialog.downloads
    }
    Connections {
        target: L10n
        function onTextsChanged() { records.retranslate() }
    }

    onOpened: recordList.toTop()
    Timer {
        id: toTopLater
        interval: 0
        onTriggered: recordList.toTop()
    }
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

        ListView {
            id: recordList
            objectName: "downloads-list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            Layout.minimumHeight: Math.min(contentHeight, 160)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: records
            // Until the user scrolls, the list stays at its top while the picker and the rows
            // take their heights (texts wrap once the width is known, the converter's state
            // arrives later).
            property bool userMoved: false
            function toTop() {
                if (!userMoved) positionViewAtBeginning()
            }
            onMovementStarted: userMoved = true
            onCountChanged: toTopLater.restart()
            // The format picker scrolls with the list, so a short window still reaches every row.
            header: Column {
                width: recordList.width
                spacing: 8
                onHeightChanged: toTopLater.restart()
                DownloadsFormatPicker {
                    width: parent.width
                    dialogState: dialogModel
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: Theme.outline
                }
                Text {
                    objectName: "downloads-empty"
                    visible: records.count === 0
                    width: parent.width
                    topPadding: 12
                    bottomPadding: 12
                    text: L10n.texts.downloadsEmpty
                    wrapMode: Text.Wrap
                    color: Theme.secondaryText
                    font.pixelSize: Theme.app.type.bodyMedium
                }
            }
            delegate: DownloadsRow {
                width: recordList.width
                list: records
            }
            ScrollBar.vertical: ScrollBar {}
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
