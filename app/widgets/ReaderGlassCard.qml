import QtQuick
import QtQuick.Templates as T
import Vexilo

// The dark rounded card of dialogs; translucent on desktop, opaque when `solid`.
T.Control {
    id: card

    property bool solid: Theme.solidWindows

    padding: 24
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    background: Item {
        SoftShadow {
            anchors.fill: parent
            anchors.topMargin: 14
            anchors.bottomMargin: -14
            radius: Theme.app.dialog.radius
            blur: 32
            color: Theme.app.dialog.shadowColor
        }
        Rectangle {
            objectName: "glass-card-surface"
            anchors.fill: parent
            radius: Theme.app.dialog.radius
            color: card.solid ? Theme.windowColor : Theme.glassColor
            border.width: 1
            border.color: Theme.glassBorder
        }
    }
}
