import QtQuick
import QtQuick.Controls
import Vexilo

// The conversion component's install: its percent and a bar. Cancel stops the install, and the
// asking routine then closes the dialog; with no install left to stop, Cancel just closes it.
ReaderAlertDialog {
    id: dialog
    objectName: "engine-installing"

    property DownloadController downloads: null
    readonly property real progress: downloads ? Math.max(0, Math.min(1, downloads.installProgress)) : 0

    icon: "download"
    tone: "info"
    maxWidth: 460
    closePolicy: Popup.NoAutoClose
    title: L10n.texts.downloadEngineLabel
    content: Column {
        spacing: 12
        Text {
            objectName: "engine-installing-text"
            width: parent.width
            text: L10n.texts.downloadEngineInstalling(Math.floor(dialog.progress * 100))
            color: Theme.secondaryText
            font.pixelSize: Theme.reader.type.bodyMedium
            wrapMode: Text.Wrap
        }
        ProgressBar {
            id: bar
            objectName: "engine-installing-bar"
            width: parent.width
            height: 8
            from: 0
            to: 1
            value: dialog.progress
            background: Rectangle {
                implicitHeight: 8
                radius: 6
                color: Theme.withOpacity(Theme.text, 0.12)
            }
            contentItem: Item {
                implicitHeight: 8
                Rectangle {
                    // The fill grows from the start edge: from the right in a right-to-left language
                    // (a dialog's card places its parts by the language, not by mirroring).
                    x: L10n.texts.rightToLeft ? parent.width - width : 0
                    width: bar.position * parent.width
                    height: parent.height
                    radius: 6
                    color: Theme.primary
                }
            }
        }
    }
    actions: [
        AppButton {
            objectName: "engine-installing-cancel"
            text: L10n.texts.commonCancel
            kind: "text"
            onClicked: {
                if (dialog.downloads && dialog.downloads.installing)
                    dialog.downloads.cancelEngineInstall()
                else
                    dialog.close()
            }
        }
    ]
}
