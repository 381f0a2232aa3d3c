pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The move picker: the new-category row, then the offered categories, the current one checked.
ReaderAlertDialog {
    id: dialog
    objectName: "organize-move-dialog"
    property var rows: []
    tone: "brand"
    maxWidth: 460
    title: L10n.texts.organizerActionMove
        content: ListView {
        width: Math.min(360, parent ? parent.width : 360)
        height: 360
        clip: true
        model: dialog.rows
        boundsBehavior: Flickable.StopAtBounds
        delegate: OrganizeOptionRow {
            required property var modelData
            required property int index
            objectName: index === 0 ? "organize-target-new" : "organize-target-" + modelData.key
            width: ListView.view ? ListView.view.width : 0
            iconName: index === 0 ? "add" : ""
            label: modelData.label
            checked: modelData.checked
            onChosen: dialog.done(index === 0 ? { isNew: true } : modelData.key)
        }
    }
}
