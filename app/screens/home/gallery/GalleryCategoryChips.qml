pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The front page's row of chips: "All" for the tab's all view, "Groups" (from 7 categories) for
// a searchable list of them, then one chip per category. The edges fade while there is more
// to scroll towards them.
Item {
    id: chips
    objectName: "gallery-chips"

    // {label, view} per category, in shelf order.
    property var entries: []
    property int allView: -1
    property real windowWidth: 1280
    property real windowHeight: 800

    signal openView(int view)

    readonly property bool phone: GallerySizes.isPhone(windowWidth, windowHeight)
    readonly property bool groups: GallerySizes.showsGroupsChip(entries.length)
    readonly property var chipList: {
        const list = []
        if (allView >= 0) list.push({ key: "chip-all", label: L10n.texts.galleryAllChip, icon: "", view: allView })
        if (groups) list.push({ key: "chip-groups", label: L10n.texts.galleryGroupsChip, icon: "list", view: -1 })
        for (const entry of entries)
            list.push({ key: "chip-" + entry.label, label: entry.label, icon: "", view: entry.view })
        return list
    }

    readonly property bool rightToLeft: list.effectiveLayoutDirection === Qt.RightToLeft
    readonly property real maxExtent: Math.max(0, list.contentWidth + list.leftMargin + list.rightMargin - list.width)
    readonly property real startX: rightToLeft ? list.originX + list.contentWidth + list.rightMargin - list.width
                                               : list.originX - list.leftMargin
    readonly property real offset: rightToLeft ? startX - list.contentX : list.contentX - startX
    property bool laidOut: false
    readonly property var fades: GallerySizes.chipFades(laidOut, offset, maxExtent)

    function pick() {
        const picker = pickerComponent.createObject(chips.Window.window ? chips.Window.window.contentItem : chips,
                                                    { entries: chips.entries }) as GalleryGroupPickerDialog
        picker.chosen.connect(function (view) { if (chips) chips.openView(view) })
        picker.closed.connect(function () { picker.destroy() })
        picker.open()
        return picker
    }

    height: phone ? 52 : 56

    ListView {
        id: list
        objectName: "chips-list"
        anchors.fill: parent
        orientation: ListView.Horizontal
        spacing: 10
        leftMargin: chips.rightToLeft ? 16 : (chips.phone ? 16 : 4)
        rightMargin: chips.rightToLeft ? (chips.phone ? 16 : 4) : 16
        topMargin: 4
        bottomMargin: 8
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // A new list changes only the chips that differ: the others keep their items.
        model: KeyedRowsModel {
            rows: chips.chipList
        }
        delegate: AbstractButton {
            id: chip
            required property var row
            objectName: row.key
            height: list.height - list.topMargin - list.bottomMargin
            leftPadding: 18
            rightPadding: 18
            onClicked: row.view >= 0 ? chips.openView(row.view) : chips.pick()
            contentItem: Row {
                spacing: 6
                AppIcon {
                    visible: chip.row.icon.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    name: chip.row.icon
                    color: Theme.text
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.row.label
                    color: Theme.text
                    font.pixelSize: chips.phone ? 15 : 16
                    font.weight: Font.Medium
                    maximumLineCount: 1
                }
            }
            background: Rectangle {
                radius: 12
                color: chip.down || chip.hovered ? Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.8)
                                                 : Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.55)
                // Keyboard focus shows as a full-strength outline.
                border.width: chip.visualFocus ? 2.5 : 1.2
                border.color: chip.visualFocus ? Theme.text : Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.38)
            }
        }
    }

    // The fades: the page's background laid over the edge that has more to show.
    Rectangle {
        objectName: "chips-fade-start"
        visible: chips.fades.start
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: parent.width * 0.06
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: chips.rightToLeft ? "transparent" : Theme.background }
            GradientStop { position: 1; color: chips.rightToLeft ? Theme.background : "transparent" }
        }
    }
    Rectangle {
        objectName: "chips-fade-end"
        visible: chips.fades.end
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: parent.width * 0.08
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: chips.rightToLeft ? Theme.background : "transparent" }
            GradientStop { position: 1; color: chips.rightToLeft ? "transparent" : Theme.background }
        }
    }

    Component {
        id: pickerComponent
        GalleryGroupPickerDialog {}
    }

    // The start margin changes with the phone breakpoint: a list at its start stays there.
    onPhoneChanged: startKeeper.restart()
    Timer {
        id: startKeeper
        interval: 0
        onTriggered: if (chips.offset >= 0 && chips.offset < 16) list.contentX = chips.startX
    }

    Connections {
        target: chips.Window.window
        enabled: !chips.laidOut
        function onFrameSwapped() { chips.laidOut = true }
    }
}
