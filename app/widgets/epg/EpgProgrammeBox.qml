import QtQuick
import Vexilo

// The box of a programme on the guide's timeline: rounded, with a 2-px gap to its neighbours,
// highlighted when live, framed when it has the keyboard focus. Its row draws all boxes before
// all texts, so the boxes of a screen go to the graphics card in a few batches.
Rectangle {
    id: box

    required property real placeX
    required property real placeWidth
    required property bool live
    property bool focused: false
    property bool hovered: false
    property color highlight: Theme.primary

    x: box.placeX + 1
    width: Math.max(0, box.placeWidth - 2)
    visible: box.placeWidth > 0
    radius: 6
    color: box.live ? Theme.withOpacity(box.highlight, 0.22)
         : box.hovered ? Theme.withOpacity(Theme.text, 0.10)
         : Theme.withOpacity(Theme.text, 0.05)
    border.width: box.focused ? 2 : 1
    border.color: box.focused ? Theme.text
                : box.live ? box.highlight : Theme.withOpacity(Theme.outline, 0.8)
}
