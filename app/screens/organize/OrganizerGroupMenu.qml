import QtQuick
import QtQuick.Controls
import Vexilo

// The organizer's "Group by" button in the headers of the channel lists: a menu of the six
// dimensions, the current one checked. Takes no space while the organizer is off.
Item {
    id: root

    property ChannelOrganizer organizer: null
    // The host's own condition (the gallery header leaves it out when compact).
    property bool allowed: true
    readonly property bool shown: allowed && organizer !== null && organizer.enabled

    visible: shown
    implicitWidth: shown ? button.implicitWidth : 0
    implicitHeight: shown ? button.implicitHeight : 0
    width: implicitWidth
    height: implicitHeight

    // Opens the menu (the TV remote's OK on the focused button does the same).
    function open() {
        if (root.shown) menu.popup(button, 0, button.height)
    }

    component DimensionItem: MenuItem {
        id: item
        required property string dimension
        property ChannelOrganizer organizer: null
        objectName: "organizer-group-" + dimension
        checkable: true
        checked: organizer !== null && organizer.dimensionName === dimension
        onTriggered: {
            if (item.organizer) item.organizer.switchDimension(item.dimension)
            // A click toggles the check by itself: the stored dimension decides it again.
            item.checked = Qt.binding(() => item.organizer !== null && item.organizer.dimensionName === item.dimension)
        }
    }

    ChannelPanelIconButton {
        id: button
        objectName: "organizer-group-menu"
        visible: root.shown
        iconName: "list"
        iconSize: 22
        implicitWidth: 40
        implicitHeight: 40
        tooltip: L10n.texts.organizerGroupBy
        onClicked: root.open()
    }

    Menu {
        id: menu
        objectName: "organizer-group-popup"
        DimensionItem { organizer: root.organizer; dimension: "genre"; text: L10n.texts.organizerDimGenre }
        DimensionItem { organizer: root.organizer; dimension: "language"; text: L10n.texts.settingsSectionLanguage }
        DimensionItem { organizer: root.organizer; dimension: "country"; text: L10n.texts.organizerDimCountry }
        DimensionItem { organizer: root.organizer; dimension: "quality"; text: L10n.texts.organizerDimQuality }
        DimensionItem { organizer: root.organizer; dimension: "type"; text: L10n.texts.organizerDimType }
        DimensionItem { organizer: root.organizer; dimension: "region"; text: L10n.texts.organizerDimRegion }
    }
}
