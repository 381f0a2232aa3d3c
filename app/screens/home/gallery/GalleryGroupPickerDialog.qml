pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// All the front page's categories in a list that a query filters; a chosen row answers its
// view, closing any other way answers nothing.
Popup {
    id: dialog
    objectName: "group-picker"

    // {label, view} per category, in shelf order.
    property var entries: []
    property string query: ""
    readonly property var shown: GallerySizes.groupMatches(entries, query)

    signal chosen(int view)

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    height: Math.min(((parent ? parent.height : 640) - 32) * 0.85 + 0, body.implicitHeight + 2 * padding)
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: field.forceActiveFocus()

    background: Rectangle {
        radius: Theme.app.dialog.radius
        color: Theme.app.dialog.color
        border.color: Theme.app.dialog.borderColor
        border.width: Theme.app.dialog.borderWidth
    }

    contentItem: Column {
        id: body
        spacing: 0
        LayoutMirroring.enabled: L10n.texts.rightToLeft
        LayoutMirroring.childrenInherit: true

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, close.height)
            Text {
                id: title
                objectName: "group-picker-title"
                anchors { left: parent.left; right: close.left; verticalCenter: parent.verticalCenter }
                text: L10n.texts.galleryGroupsTitle + " (" + dialog.entries.length + ")"
                color: Theme.text
                font.pixelSize: Theme.app.type.titleLarge
                font.weight: 800
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            AbstractButton {
                id: close
                objectName: "group-picker-close"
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
        Item { width: 1; height: 8 }
        AppTextField {
            id: field
            objectName: "group-picker-field"
            width: parent.width
            leftPadding: 40
            placeholderText: L10n.texts.galleryGroupsSearchHint
            onTextChanged: dialog.query = text
            AppIcon {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                name: "search"
                color: Theme.secondaryText
            }
        }
        Item { width: 1; height: 8 }
        ListView {
            id: list
            objectName: "group-picker-list"
            ScrollBar.vertical: AppScrollbar {}
            visible: dialog.shown.length > 0
            width: parent.width
            // Fitted to its rows within the dialog's limits.
            height: visible ? Math.min(contentHeight,
                                       ((dialog.parent ? dialog.parent.height : 640) - 32) * 0.85
                                       - 2 * dialog.padding - title.height - field.height - 16) : 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: dialog.shown
            delegate: ItemDelegate {
                id: groupRow
                required property var modelData
                objectName: "group-" + modelData.label
                width: list.width
                padding: 10
                contentItem: Text {
                    text: groupRow.modelData.label
                    color: Theme.text
                    font.pixelSize: Theme.app.type.bodyLarge
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                background: Rectangle {
                    radius: 8
                    color: groupRow.hovered || groupRow.visualFocus ? Theme.withOpacity(Theme.text, 0.08) : "transparent"
                }
                onClicked: {
                    const view = modelData.view
                    dialog.close()
                    dialog.chosen(view)
                }
            }
        }
        Text {
            objectName: "group-picker-empty"
            visible: dialog.shown.length === 0
            width: parent.width
            topPadding: 24
            bottomPadding: 24
            horizontalAlignment: Text.AlignHCenter
            text: L10n.texts.galleryGroupsNoMatches
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodyMedium
            wrapMode: Text.Wrap
        }
    }
}
