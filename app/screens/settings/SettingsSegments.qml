pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The settings' navigation in a narrow dialog: one icon-only segment per section, its label as
// tooltip, the current one the single selected segment. Element keys "settings-segment-"
// followed by the section's name.
Rectangle {
    id: segments

    // From SettingsSections.visible: {name, icon, label}.
    property var sections: []
    property string current: ""

    signal chosen(string name)

    implicitHeight: 44
    radius: height / 2
    color: "transparent"
    border.width: 1
    border.color: Theme.outline
    clip: true

    Row {
        id: row
        anchors.fill: parent
        Repeater {
            model: segments.sections
            delegate: AbstractButton {
                id: segment
                required property var modelData
                required property int index
                readonly property bool selected: modelData.name === segments.current
                objectName: "settings-segment-" + modelData.name
                width: row.width / Math.max(1, segments.sections.length)
                height: row.height
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.name: modelData.label
                onClicked: segments.chosen(modelData.name)

                AppToolTip {
                    text: segment.modelData.label
                    wanted: segment.hovered || segment.visualFocus
                }
                contentItem: Item {
                    AppIcon {
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        name: segment.modelData.icon
                        color: segment.selected ? Theme.text : Theme.secondaryText
                    }
                }
                background: Rectangle {
                    color: segment.selected ? Theme.withOpacity(Theme.primary, 0.28)
                         : segment.hovered || segment.visualFocus ? Theme.withOpacity(Theme.text, 0.06) : "transparent"
                    border.width: segment.activeFocus && Theme.television ? 2 : 0
                    border.color: Theme.text
                    Rectangle {
                        visible: segment.index > 0
                        width: 1
                        height: parent.height
                        color: Theme.outline
                    }
                }
            }
        }
    }
}
