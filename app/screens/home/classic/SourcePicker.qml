pragma ComponentBehavior: Bound
import QtQml
import QtQuick
import QtQuick.Controls
import Vexilo

// The playlist picker: a button (a server icon alone when `compact`, else the icon, the
// selected playlist's name at most 160 wide and a drop-down arrow) opening a menu of the
// sources, the selected one checked, then "Add playlist…". `chosen` tells the chosen id, or
// "__add__" for the add-playlist form.
AbstractButton {
    id: picker
    objectName: "source-picker"

    property AppController controller: null
    property bool compact: false
    signal chosen(string id)
    property real textScale: 1

    readonly property string selectedId: controller ? controller.selectedSourceId : ""
    readonly property string selectedName: controller && controller.selectedSourceName !== ""
                                            ? controller.selectedSourceName : L10n.texts.homeNoSource

    function pick(id) {
        menu.close()
        if (id !== "__add__" && id === selectedId) return
        picker.chosen(id)
    }

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: L10n.texts.homeSourcePickerTooltip
    implicitHeight: 36
    implicitWidth: compact ? 36 : content.implicitWidth + 20
    onClicked: menu.opened ? menu.close() : menu.open()

    contentItem: Item {
        AppIcon {
            visible: picker.compact
            anchors.centerIn: parent
            width: 20
            height: 20
            name: "server"
            color: Theme.text
        }
        Row {
            id: content
            visible: !picker.compact
            anchors.centerIn: parent
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                name: "server"
                color: Theme.text
            }
            Text {
                id: name
                objectName: "source-picker-name"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 160)
                text: picker.selectedName
                color: Theme.text
                font.pixelSize: Theme.app.type.bodyMedium * picker.textScale
                font.weight: Font.Bold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                name: "arrow-drop-down"
                color: Theme.secondaryText
            }
        }
    }
    background: Rectangle {
        radius: 8
        color: picker.down ? Theme.withOpacity(Theme.text, 0.12)
             : picker.hovered || picker.visualFocus ? Theme.withOpacity(Theme.text, 0.08) : "transparent"
        border.width: picker.activeFocus && Theme.television ? 2 : 0
        border.color: Theme.text
    }
    AppToolTip {
        text: L10n.texts.homeSourcePickerTooltip
        wanted: picker.hovered && !menu.opened
    }

    Menu {
        id: menu
        objectName: "source-picker-menu"
        y: picker.height + 4
        x: picker.mirrored ? picker.width - width : 0
        width: 280

        Instantiator {
            model: picker.controller ? picker.controller.sources : []
            delegate: MenuItem {
                id: sourceItem
                required property var modelData
                objectName: "source-picker-item-" + modelData.id
                height: 48
                checkable: true
                checked: modelData.id === picker.selectedId
                text: modelData.name
                onTriggered: picker.pick(modelData.id)
                // One of several: a radio mark, not a check box.
                Accessible.role: Accessible.RadioButton
                indicator: Rectangle {
                    objectName: "source-picker-radio"
                    x: sourceItem.mirrored ? sourceItem.width - width - sourceItem.rightPadding : sourceItem.leftPadding
                    y: sourceItem.topPadding + (sourceItem.availableHeight - height) / 2
                    implicitWidth: 20
                    implicitHeight: 20
                    radius: 10
                    color: "transparent"
                    border.width: 2
                    border.color: sourceItem.checked ? Theme.primary : Theme.withOpacity(Theme.text, 0.6)
                    Rectangle {
                        anchors.centerIn: parent
                        width: 10
                        height: 10
                        radius: 5
                        color: Theme.primary
                        visible: sourceItem.checked
                    }
                }
            }
            // The sources go before the divider and the add item.
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "source-picker-add"
            text: L10n.texts.homeAddSource
            onTriggered: picker.pick("__add__")
        }
    }
}
