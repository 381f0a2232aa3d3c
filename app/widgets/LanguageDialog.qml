import QtQuick
import QtQuick.Controls
import Vexilo

// The language dialog: a title with a close button, the explanation and the language picker.
// A choice closes it; the interface then turns to the chosen language.
Popup {
    id: dialog
    objectName: "language-dialog"

    property PlayerPreferences preferences: null
    readonly property bool television: TelevisionScope.active

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(television ? 760 : 460, (parent ? parent.width : 460) - 32)
    height: Math.min(640, (parent ? parent.height : 640) - 32, body.implicitHeight + 2 * padding)
    padding: television ? 16 : 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: Theme.app.dialog.radius
        color: Theme.app.dialog.color
        border.color: Theme.app.dialog.borderColor
        border.width: Theme.app.dialog.borderWidth
    }

    contentItem: Flickable {
        id: scroller
        clip: true
        contentHeight: body.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollbar {}
        LayoutMirroring.enabled: L10n.texts.rightToLeft
        LayoutMirroring.childrenInherit: true

        // On a television the selected language takes the first focus once the dialog is open.
        TvWindowFocus {
            width: parent.width
            height: body.implicitHeight

            Column {
                id: body
                width: parent.width
                spacing: 0

                Item {
                    width: parent.width
                    height: Math.max(title.implicitHeight, close.height)
                    Text {
                        id: title
                        anchors { left: parent.left; right: close.left; verticalCenter: parent.verticalCenter }
                        text: L10n.texts.settingsLanguageTitle
                        color: Theme.text
                        font.pixelSize: Theme.app.type.titleLarge
                        font.weight: 800
                        elide: Text.ElideRight
                    }
                    AbstractButton {
                        id: close
                        objectName: "language-dialog-close"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        width: 40
                        height: 40
                        onClicked: dialog.close()
                        AppToolTip {
                            text: L10n.texts.commonClose
                            wanted: close.hovered || close.visualFocus
                        }
                        contentItem: AppIcon { name: "close"; color: Theme.text }
                        background: Rectangle {
                            radius: width / 2
                            color: close.hovered || close.visualFocus ? Theme.withOpacity(Theme.text, 0.08) : "transparent"
                        }
                    }
                }
                Item { width: 1; height: 4 }
                Text {
                    width: parent.width
                    text: L10n.texts.settingsLanguageDescription
                    color: Theme.secondaryText
                    font.pixelSize: Theme.app.type.bodySmall
                    wrapMode: Text.Wrap
                }
                Item { width: 1; height: dialog.television ? 8 : 12 }
                LanguagePicker {
                    width: parent.width
                    preferences: dialog.preferences
                    focusSelected: dialog.television
                    selectedAction: function () { dialog.close() }
                }
            }
        }
    }
}
