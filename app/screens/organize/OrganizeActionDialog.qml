pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The organize dialog: the channel's name, its sources and the actions; closes with an action's name.
ReaderAlertDialog {
    id: dialog
    objectName: "organize-channel-dialog"
    property string sourcesInfo: ""
    property var rows: []
    tone: "brand"
    maxWidth: 460
    titleLines: 2
        content: Column {
        width: parent ? parent.width : 0
        spacing: 2
        Text {
            objectName: "organize-sources-info"
            visible: dialog.sourcesInfo.length > 0
            width: parent.width
            text: dialog.sourcesInfo
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodyMedium
            wrapMode: Text.Wrap
            bottomPadding: 6
        }
        Repeater {
            model: dialog.rows
            OrganizeOptionRow {
                required property var modelData
                objectName: "organize-action-" + modelData.name
                width: parent ? parent.width : 0
                iconName: modelData.icon
                label: modelData.label
                onChosen: dialog.done(modelData.name)
            }
        }
    }
}
