pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The guide's toolbar: the visible hours, the day shown, earlier, now, later and reminders. In
// the search row (`inline`) it is one line of its own minimal width; on a row of its own it
// wraps onto several lines.
Item {
    id: controls
    objectName: "epg-toolbar"

    property bool inline: false
    property int spanHours: 8
    property var spanOptions: [4, 8, 12, 24]
    property string dayLabel: ""
    signal spanChosen(int hours)
    signal shiftRequested(int hours)
    signal nowRequested()
    signal remindersRequested()

    readonly property int step: Math.floor(spanHours / 2)
    readonly property real oneLineWidth: {
        let sum = 0
        let shown = 0
        for (const item of [hours, gap, day, earlier, now, later, reminders]) {
            sum += item.width
            shown++
        }
        return sum + flow.spacing * (shown - 1)
    }

    implicitWidth: oneLineWidth
    implicitHeight: flow.implicitHeight

    Flow {
        id: flow
        width: controls.inline ? controls.oneLineWidth : controls.width
        spacing: 4

        AbstractButton {
            id: hours
            objectName: "epg-span"
            height: 36
            width: hoursRow.implicitWidth + 16
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.name: L10n.texts.guideVisibleHoursTooltip
            onClicked: hoursMenu.open()
            contentItem: Item {
                Row {
                    id: hoursRow
                    anchors.centerIn: parent
                    spacing: 2
                    Text {
                        objectName: "epg-span-label"
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.texts.guideHoursCurrent(controls.spanHours)
                        color: Theme.text
                        font.pixelSize: Theme.app.type.labelLarge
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
                color: hours.down ? Theme.withOpacity(Theme.text, 0.12)
                     : hours.hovered || hours.visualFocus ? Theme.withOpacity(Theme.text, 0.08) : "transparent"
                border.color: Theme.outline
            }
            AppToolTip {
                text: L10n.texts.guideVisibleHoursTooltip
                wanted: hours.hovered || hours.visualFocus
            }
            Menu {
                id: hoursMenu
                objectName: "epg-span-menu"
                y: hours.height
                Repeater {
                    model: controls.spanOptions
                    MenuItem {
                        required property int modelData
                        objectName: "epg-span-" + modelData
                        text: L10n.texts.guideHoursOption(modelData)
                        onTriggered: controls.spanChosen(modelData)
                    }
                }
            }
        }
        // With the flow's spacing, a gap of 8 after the hours.
        Item { id: gap; width: 4; height: 36 }
        Text {
            id: day
            objectName: "epg-day"
            height: 36
            verticalAlignment: Text.AlignVCenter
            text: controls.dayLabel
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodySmall
        }
        ChannelPanelIconButton {
            id: earlier
            objectName: "epg-earlier"
            iconName: "chevron-left"
            tooltip: L10n.texts.guideEarlierTooltip
            onClicked: controls.shiftRequested(-controls.step)
        }
        AppButton {
            id: now
            objectName: "epg-now"
            kind: "text"
            height: 36
            text: L10n.texts.guideNowButton
            onClicked: controls.nowRequested()
        }
        ChannelPanelIconButton {
            id: later
            objectName: "epg-later"
            iconName: "chevron-right"
            tooltip: L10n.texts.guideLaterTooltip
            onClicked: controls.shiftRequested(controls.step)
        }
        ChannelPanelIconButton {
            id: reminders
            objectName: "epg-reminders"
            iconName: "bell"
            tooltip: L10n.texts.guideRemindersTitle
            onClicked: controls.remindersRequested()
        }
    }
}
