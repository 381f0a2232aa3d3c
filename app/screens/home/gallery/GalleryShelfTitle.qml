import QtQuick
import QtQuick.Controls
import Vexilo

// A shelf's title; with an open action it ends in a chevron and opens the shelf's category.
Item {
    id: title

    property string label: ""
    property bool phone: false
    property string tooltip: ""
    property bool opens: false

    signal activated()

    // The label's natural width comes from its font and text alone: sizes that fed back into
    // the row that holds it would lay the row out again on every frame.
    readonly property real chevronSpace: chevron.visible ? chevron.width + 2 : 0
    readonly property real labelWidth: Math.ceil(labelMetrics.advanceWidth) + 1

    implicitHeight: row.implicitHeight + 12
    implicitWidth: labelWidth + chevronSpace + 8

    TextMetrics {
        id: labelMetrics
        font: text.font
        text: title.label
    }

    Rectangle {
        objectName: title.opens ? "shelf-see-all-" + title.label : ""
        // At the start of the line in either reading direction.
        x: title.LayoutMirroring.enabled ? title.width - width : 0
        y: 0
        width: Math.min(text.width + title.chevronSpace + 8, title.width)
        height: title.implicitHeight
        radius: 8
        color: hover.containsMouse && title.opens ? Qt.rgba(1, 1, 1, 0.06) : "transparent"

        Row {
            id: row
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                id: text
                objectName: "shelf-title"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(title.labelWidth, title.width - 8 - title.chevronSpace))
                horizontalAlignment: Text.AlignLeft
                text: title.label
                color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.74)
                font.pixelSize: title.phone ? 19 : 22
                font.weight: Font.Medium
                lineHeight: 1.2
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            AppIcon {
                id: chevron
                anchors.verticalCenter: parent.verticalCenter
                visible: title.opens
                width: title.phone ? 24 : 28
                height: width
                // Points along the reading direction.
                name: title.LayoutMirroring.enabled ? "chevron-left" : "chevron-right"
                color: text.color
            }
        }
        MouseArea {
            id: hover
            anchors.fill: parent
            enabled: title.opens
            hoverEnabled: true
            cursorShape: title.opens ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: title.activated()
        }
        ToolTip.visible: title.opens && hover.containsMouse && title.tooltip.length > 0
        ToolTip.text: title.tooltip
        ToolTip.delay: 600
    }
}
