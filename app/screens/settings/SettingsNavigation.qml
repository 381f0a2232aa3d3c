pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The settings' side navigation: one entry per section with its icon and label, the current one
// highlighted. Element keys "settings-nav-" followed by the section's name.
Column {
    id: navigation

    // From SettingsSections.visible: {name, icon, label}.
    property var sections: []
    property string current: ""

    signal chosen(string name)

    spacing: 4

    Repeater {
        model: navigation.sections
        delegate: AbstractButton {
            id: entry
            required property var modelData
            readonly property bool selected: modelData.name === navigation.current
            objectName: "settings-nav-" + modelData.name
            width: navigation.width
            // A label too long for one line (larger TV type, longer languages) takes two.
            height: Math.max(Theme.television ? 48 : 44, label.implicitHeight + 16)
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.name: modelData.label
            onClicked: navigation.chosen(modelData.name)

            contentItem: Row {
                spacing: 12
                leftPadding: 12
                rightPadding: 12
                AppIcon {
                    width: 20
                    height: 20
                    anchors.verticalCenter: parent.verticalCenter
                    name: entry.modelData.icon
                    color: entry.selected ? Theme.primary : Theme.secondaryText
                }
                Text {
                    id: label
                    width: entry.width - 56
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.modelData.label
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    color: entry.selected ? Theme.text : Theme.secondaryText
                    font.pixelSize: Theme.app.type.bodyLarge
                    font.weight: entry.selected ? Font.DemiBold : Font.Normal
                    elide: Text.ElideRight
                }
            }
            background: Rectangle {
                radius: 12
                color: entry.selected ? Theme.withOpacity(Theme.primary, 0.18)
                     : entry.hovered || entry.visualFocus ? Theme.withOpacity(Theme.text, 0.06) : "transparent"
                border.width: entry.activeFocus && Theme.television ? 2 : 0
                border.color: Theme.text
            }
        }
    }
}
