import QtQuick
import QtQuick.Controls
import Vexilo

// The header's playlist picker until the home's own exists: the selected playlist's name (an
// icon alone when compact) opening a menu of the stored playlists.
ChannelPanelIconButton {
    id: picker
    objectName: "source-picker"

    property var controller: null
    property bool compact: false

    readonly property string name: controller ? controller.selectedSourceName : ""

    iconName: compact ? "list" : ""
    tooltip: name
    implicitWidth: compact ? 40 : Math.min(220, label.implicitWidth + 44)
    implicitHeight: 40
    onClicked: menu.popup(picker, 0, picker.height)

    Row {
        visible: !picker.compact
        anchors.verticalCenter: parent.verticalCenter
        x: 12
        spacing: 2
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 176)
            text: picker.name
            color: Theme.text
            font.pixelSize: Theme.app.type.bodyMedium
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            name: "arrow-drop-down"
            color: Theme.secondaryText
        }
    }

    Menu {
        id: menu
        objectName: "source-picker-menu"
        Instantiator {
            model: picker.controller ? picker.controller.sources : []
            onObjectAdded: function (index, object) { menu.insertItem(index, object) }
            onObjectRemoved: function (index, object) { menu.removeItem(object) }
            delegate: MenuItem {
                required property var modelData
                text: modelData.name
                checkable: true
                checked: picker.controller !== null && modelData.id === picker.controller.selectedSourceId
                onTriggered: if (picker.controller) picker.controller.selectSourceLater(modelData.id)
            }
        }
    }
}
