import QtQuick
import Vexilo

// How far a movie or episode got: a 5-high bar and "12:03 of 1:40:00 watched", at most 360 wide.
Column {
    id: bar
    objectName: "detail-resume"

    property real fraction: 0
    property string text: ""

    width: Math.min(360, parent ? parent.width : 360)
    spacing: 6

    Rectangle {
        objectName: "detail-progress"
        width: bar.width
        height: 5
        radius: 2.5
        color: Theme.withOpacity(Theme.text, 0.14)
        Rectangle {
            x: bar.LayoutMirroring.enabled ? parent.width - width : 0
            width: parent.width * Math.max(0, Math.min(1, bar.fraction))
            height: parent.height
            radius: 2.5
            color: Theme.primary
        }
    }
    Text {
        horizontalAlignment: Text.AlignLeft
        width: bar.width
        text: bar.text
        color: Theme.secondaryText
        font.pixelSize: 12
        elide: Text.ElideRight
    }
}
