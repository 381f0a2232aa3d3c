import QtQuick
import Vexilo

// The search field of a movie or series list and, under it at the end, the count of the shown
// items.
Column {
    id: header

    property string hint: ""
    property string countText: ""
    property alias text: field.text

    spacing: 4

    AppTextField {
        id: field
        objectName: "library-search"
        width: parent.width
        placeholderText: header.hint
        leftPadding: LayoutMirroring.enabled ? 12 : 40
        rightPadding: LayoutMirroring.enabled ? 40 : 12
        topPadding: 8
        bottomPadding: 8
        AppIcon {
            x: LayoutMirroring.enabled ? parent.width - 30 : 12
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            name: "search"
            color: Theme.secondaryText
        }
    }
    Text {
        objectName: "library-count"
        width: parent.width
        horizontalAlignment: Text.AlignRight
        text: header.countText
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodySmall
    }
}
