import QtQuick
import QtQuick.Controls
import Vexilo

// The dialog's buttons, made for a room's distance: at least 140 by 48; with the focus white with
// dark text and an accent frame.
Button {
    id: control

    property bool filled: false
    readonly property bool focusShown: activeFocus && (Theme.television || visualFocus)
    readonly property color labelColor: focusShown ? "#14142B" : (filled ? Theme.onPrimary : Theme.text)

    implicitWidth: Math.max(140, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(48, implicitContentHeight + topPadding + bottomPadding)
    horizontalPadding: 24
    verticalPadding: 10
    font.pixelSize: Theme.app.type.titleMedium
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 24
        color: control.focusShown ? "white" : (control.filled ? Theme.primary : "transparent")
        border.width: control.focusShown ? 4 : (control.filled ? 0 : 2)
        border.color: control.focusShown ? Theme.primary : Theme.withOpacity("white", 0.54)
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            visible: !control.focusShown && (control.hovered || control.down)
            color: Theme.withOpacity(control.labelColor, control.down ? 0.12 : 0.08)
        }
    }
}
