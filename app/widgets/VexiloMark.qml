import QtQuick
import Vexilo

// The product's mark in a square of `size` pixels.
VexiloMarkPainter {
    property real size: 24

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: "Vexilon"
}
