pragma ComponentBehavior: Bound
import QtQuick
import Vexilo

// The settings control for the home view: enhanced and classic rows with their miniatures; the
// row of `AppController.homeView` is checked. A tap stores its style, also the current one.
// Absent where the program allows no choice (television or lite mode).
Column {
    id: picker
    objectName: "home-view-picker"

    property AppController controller: null
    readonly property string current: controller ? controller.homeViewName : "enhanced"

    visible: controller ? controller.homeViewChoiceAllowed === true : false
    spacing: 6

    Text {
        width: parent.width
        text: L10n.texts.settingsHomeViewTitle
        wrapMode: Text.Wrap
        color: Theme.text
        font.pixelSize: Theme.app.type.titleMedium
        font.weight: 700
    }
    Text {
        width: parent.width
        text: L10n.texts.settingsHomeViewDescription
        wrapMode: Text.Wrap
        color: "#9EA2D0"
        font.pixelSize: Theme.app.type.bodyMedium
    }
    Item { width: 1; height: 6 }

    Rectangle {
        width: parent.width
        height: rows.implicitHeight
        radius: 14
        color: "#161A42"
        border.width: 1
        border.color: Theme.outline
        clip: true

        Column {
            id: rows
            width: parent.width
            Repeater {
                model: ["enhanced", "classic"]
                delegate: Column {
                    id: entry
                    required property string modelData
                    required property int index
                    width: rows.width

                    Rectangle {
                        visible: entry.index > 0
                        width: parent.width
                        height: 1
                        color: Theme.outline
                    }
                    HomeViewPickerRow {
                        width: parent.width
                        style: entry.modelData
                        selected: picker.current === style
                        onTapped: if (picker.controller) picker.controller.setHomeViewName(style)
                    }
                }
            }
        }
    }
}
