import QtQuick
import Vexilo

// One 46 × 36 caption button: the glyph centred, a hover background, no tooltip.
Item {
    id: button

    property string label
    property string glyph: "minimize"
    property bool isClose: false
    readonly property bool hovered: hover.hovered
    signal tapped()

    width: 46
    height: 36
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: button.tapped()

    Rectangle {
        anchors.fill: parent
        color: !button.hovered ? "transparent" : (button.isClose ? "#E81123" : Qt.rgba(1, 1, 1, 0.1))
    }
    CaptionGlyph {
        anchors.centerIn: parent
        width: 10
        height: 10
        glyph: button.glyph
        color: button.hovered && button.isClose ? "white" : "#EDEEFF"
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: button.tapped() }
}
