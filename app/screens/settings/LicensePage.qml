import QtQuick
import QtQuick.Controls
import Vexilo

// The open-source licences over the settings: the program's name and version, then every
// registered entry (its packages, its text). The text scrolls with the wheel, the arrows and
// the page keys, so a remote reads it too.
Popup {
    id: page
    objectName: "license-page"

    // "Vexilon" and the version label.
    property string title: "Vexilon"
    property var entries: []
    property bool destroyOnClose: false
    readonly property bool television: TelevisionScope.active
    readonly property real areaWidth: parent ? parent.width : 900
    readonly property real areaHeight: parent ? parent.height : 700

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.max(0, Math.min(900, areaWidth - (television ? 64 : 32)))
    height: Math.max(0, areaHeight - (television ? 64 : 32))
    x: Math.round((areaWidth - width) / 2)
    y: Math.round((areaHeight - height) / 2)
    Overlay.modal: Rectangle { color: Theme.scrim }
    background: Rectangle {
        radius: Theme.app.dialog.radius
        color: Theme.windowColor
        border.color: Theme.app.dialog.borderColor
        border.width: Theme.app.dialog.borderWidth
    }
    onOpened: reader.forceActiveFocus()
    onClosed: if (destroyOnClose) destroy()

    contentItem: FocusScope {
        LayoutMirroring.enabled: L10n.texts.rightToLeft
        LayoutMirroring.childrenInherit: true

        Item {
            id: header
            anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 24; rightMargin: 16 }
            height: Math.max(titleText.implicitHeight, close.height) + 24
            Text {
                id: titleText
                objectName: "license-title"
                anchors { left: parent.left; right: close.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                text: page.title
                // Set explicitly so that it mirrors with the layout: the title sits at the start
                // edge even when it is Latin text in a right-to-left interface.
                horizontalAlignment: Text.AlignLeft
                color: Theme.text
                font.pixelSize: Theme.app.type.titleLarge
                font.weight: 800
                elide: Text.ElideRight
            }
            AppButton {
                id: close
                objectName: "license-close"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                kind: "text"
                text: L10n.texts.commonClose
                onClicked: page.close()
            }
        }
        Rectangle {
            id: divider
            anchors { left: parent.left; right: parent.right; top: header.bottom }
            height: 1
            color: Theme.app.divider.color
        }
        Flickable {
            id: reader
            objectName: "license-text"
            anchors { left: parent.left; right: parent.right; top: divider.bottom; bottom: parent.bottom }
            clip: true
            focus: true
            activeFocusOnTab: true
            contentWidth: width
            contentHeight: column.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: AppScrollbar {}

            function scrollBy(delta) {
                contentY = Math.max(0, Math.min(contentHeight - height, contentY + delta))
            }
            // Up at the top leaves for the close button; anything else scrolls.
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Down) reader.scrollBy(60)
                else if (event.key === Qt.Key_Up && reader.contentY > 0) reader.scrollBy(-60)
                else if (event.key === Qt.Key_PageDown) reader.scrollBy(reader.height * 0.9)
                else if (event.key === Qt.Key_PageUp) reader.scrollBy(-reader.height * 0.9)
                else return
                event.accepted = true
            }

            Rectangle {
                anchors.fill: parent
                visible: reader.activeFocus && Theme.television
                color: "transparent"
                border.width: 2
                border.color: Theme.text
            }

            Column {
                id: column
                width: reader.width
                padding: 24
                spacing: 20
                Repeater {
                    model: page.entries
                    Column {
                        id: entry
                        required property var modelData
                        width: parent ? parent.width - 48 : 0
                        spacing: 8
                        Text {
                            width: parent.width
                            text: entry.modelData.packages
                            color: Theme.text
                            font.pixelSize: Theme.app.type.titleSmall
                            font.weight: Font.Bold
                            wrapMode: Text.Wrap
                        }
                        Text {
                            objectName: "license-entry"
                            width: parent.width
                            text: entry.modelData.text
                            textFormat: Text.PlainText
                            color: Theme.secondaryText
                            font.family: "monospace"
                            font.pixelSize: Theme.app.type.bodySmall
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }
}
