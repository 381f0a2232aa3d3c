import QtQuick
import QtQuick.Controls
import Vexilo

// The program's button in its three kinds ("filled", "outlined", "text"). Inside the dialog kit
// (`kit`, set by the dialog) it takes the kit's larger shape and white focus frame.
Button {
    id: control

    property string kind: "filled"
    property bool kit: false
    readonly property var appearance: {
        const theme = kit ? Theme.reader : Theme.app
        if (kind === "outlined") return theme.outlinedButton
        if (kind === "text") return theme.textButton
        return theme.filledButton
    }
    // Remote-control focus always shows; a mouse user only sees keyboard focus.
    readonly property bool focusShown: activeFocus && (Theme.television || visualFocus)
    readonly property color labelColor: enabled ? appearance.foreground
                                                : Theme.withOpacity(Theme.text, 0.38)

    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    horizontalPadding: kind === "text" ? 12 : 24
    verticalPadding: 8
    implicitHeight: Math.max(appearance.minHeight, implicitContentHeight + topPadding + bottomPadding)
    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    font.pixelSize: appearance.labelSize
    font.weight: appearance.labelWeight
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
        radius: control.appearance.radius
        color: {
            if (control.enabled) return control.appearance.background
            return control.kind === "filled" ? Theme.withOpacity(Theme.text, 0.12) : "transparent"
        }
        border.width: control.focusShown && control.appearance.focusedBorderWidth > 0
                      ? control.appearance.focusedBorderWidth : control.appearance.borderWidth
        border.color: control.focusShown && control.appearance.focusedBorderWidth > 0
                      ? control.appearance.focusedBorderColor : control.appearance.borderColor

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: {
                if (control.down) return Theme.withOpacity(control.labelColor, 0.12)
                if (control.focusShown && control.appearance.focusOverlay.a > 0)
                    return control.appearance.focusOverlay
                if (control.hovered) return Theme.withOpacity(control.labelColor, 0.08)
                return "transparent"
            }
        }
    }
}
