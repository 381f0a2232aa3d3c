import QtQuick
import QtQuick.Controls.Material.impl as MaterialImpl

// A blurred shadow of a rounded box the size of this item; place it under the box it belongs to.
MaterialImpl.RectangularGlow {
    property real blur: 24
    property real radius: 0

    glowRadius: blur / 2
    cornerRadius: radius + glowRadius
    spread: 0
}
