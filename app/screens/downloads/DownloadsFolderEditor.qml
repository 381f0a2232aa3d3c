import QtQuick
import QtQuick.Controls
import Vexilo

// The downloads folder: shown with a change button, then a field to type another one. Saving
// keeps the field open with its text and an error when the folder cannot be used; there is no
// cancel, the dialog's close ends it.
Item {
    id: editor

    required property DownloadsDialogState dialogState

    implicitHeight: dialogState.editingFolder ? editing.implicitHeight : shown.implicitHeight

    Item {
        id: shown
        visible: !editor.dialogState.editingFolder
        width: parent.width
        implicitHeight: Math.max(folderText.implicitHeight, change.implicitHeight)
        Text {
            id: folderText
            objectName: "downloads-folder"
            anchors.left: parent.left
            anchors.right: change.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            // A path reads left to right in every language.
            text: L10n.texts.downloadsFolderLabel + ": \u2066" + editor.dialogState.folder + "\u2069"
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodySmall
        }
        AppButton {
            id: change
            objectName: "downloads-folder-change"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            kind: "text"
            text: L10n.texts.downloadsFolderChange
            onClicked: {
                editor.dialogState.editFolder()
                field.forceActiveFocus()
            }
        }
    }

    Column {
        id: editing
        visible: editor.dialogState.editingFolder
        width: parent.width
        spacing: 6
        Text {
            width: parent.width
            text: L10n.texts.downloadsFolderPrompt
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodySmall
        }
        AppTextField {
            id: field
            objectName: "downloads-folder-field"
            width: parent.width
            text: editor.dialogState.folderText
            error: editor.dialogState.folderInvalid
            Accessible.name: L10n.texts.downloadsFolderPrompt
            onTextEdited: editor.dialogState.folderText = text
            onAccepted: editor.dialogState.saveFolder()
        }
        Text {
            width: parent.width
            text: L10n.texts.downloadsFolderOldNote
            wrapMode: Text.Wrap
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodySmall
        }
        Text {
            objectName: "downloads-folder-error"
            visible: editor.dialogState.folderInvalid
            width: parent.width
            text: L10n.texts.downloadsFolderInvalid
            wrapMode: Text.Wrap
            color: Theme.error
            font.pixelSize: Theme.app.type.bodySmall
        }
        Item {
            width: parent.width
            implicitHeight: save.implicitHeight
            AppButton {
                id: save
                objectName: "downloads-folder-save"
                anchors.right: parent.right
                kind: "filled"
                text: L10n.texts.downloadsFolderUse
                onClicked: editor.dialogState.saveFolder()
            }
        }
    }
}
