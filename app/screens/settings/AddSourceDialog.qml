import QtQuick
import QtQuick.Controls
import Vexilo

// The add-source form in a dialog: adds a playlist, or edits `sourceId`. A successful save or
// Cancel closes it; errors stay inside the form. Each opening makes a new dialog, so a new form. On a television the content is scaled down to fit.
Popup {
    id: dialog
    objectName: "add-source-dialog"

    property AppController controller: null
    property string sourceId: ""
    readonly property bool editing: sourceId.length > 0
    readonly property bool television: TelevisionScope.active
    readonly property real areaWidth: parent ? parent.width : 520
    readonly property real areaHeight: parent ? parent.height : 640
    readonly property real inset: television ? 32 : 16

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: television ? 20 : 24
    width: Math.max(0, Math.min(520, areaWidth - 2 * inset))
    height: Math.max(0, Math.min(areaHeight - 2 * inset, body.implicitHeight + topPadding + bottomPadding))
    x: Math.round((areaWidth - width) / 2)
    y: Math.round((areaHeight - height) / 2)
    Overlay.modal: Rectangle { color: Theme.scrim }
    background: Rectangle {
        radius: Theme.app.dialog.radius
        color: Theme.windowColor
        border.color: Theme.app.dialog.borderColor
        border.width: Theme.app.dialog.borderWidth
    }

    contentItem: Item {
        LayoutMirroring.enabled: L10n.texts.rightToLeft
        LayoutMirroring.childrenInherit: true

        // On a television the form's first field takes the focus once the dialog is open.
        TvWindowFocus {
            anchors.fill: parent

            Flickable {
                id: scroller
                anchors.fill: parent
                visible: !dialog.television
                clip: true
                contentWidth: width
                contentHeight: body.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: AppScrollbar {}

                Column {
                    id: body
                    width: scroller.width
                    spacing: 12

                    ReaderIconBadge {
                        icon: dialog.editing ? "edit" : "playlist-add"
                        tone: "brand"
                        size: dialog.television ? 44 : 56
                    }
                    Text {
                        objectName: "add-source-dialog-title"
                        width: parent.width
                        text: dialog.editing ? L10n.texts.settingsEditPlaylist : L10n.texts.settingsAddPlaylist
                        color: Theme.text
                        font.pixelSize: Theme.app.type.headlineSmall
                        font.weight: 800
                        wrapMode: Text.Wrap
                    }
                    AddSourceForm {
                        id: form
                        // A form for another source is always a new form with fresh fields.
                        objectName: dialog.editing ? "edit-source-" + dialog.sourceId : "add-source-form"
                        width: parent.width
                        controller: dialog.controller
                        editingId: dialog.sourceId
                        autofocus: dialog.television
                        onSaved: if (dialog.opened) dialog.close()
                    }
                    // Leaving without saving; a download under way stops with it.
                    AppButton {
                        objectName: "add-source-cancel"
                        width: parent.width
                        kind: "text"
                        text: L10n.texts.commonCancel
                        onClicked: {
                            if (form.busy && dialog.controller) dialog.controller.cancelListLoad()
                            dialog.close()
                        }
                    }
                }
            }
            TvFit {
                anchors.fill: parent
                alignment: Qt.AlignTop | Qt.AlignHCenter
                child: dialog.television ? body : null
            }
        }
    }
}
