import QtQuick
import QtQuick.Layouts
import Vexilo

// A banner above the home's lists: a tinted rounded box with an icon, a text and its buttons,
// and 8 units of space below. From a window 600 wide everything shares one row; below it the
// buttons stand in a row of their own under the text, at the end. Takes no space when hidden.
Item {
    id: banner

    property string icon
    property color tone: Theme.primary
    property alias text: label.text
    property int maximumLineCount: 3
    default property alias buttons: buttonRow.data
    readonly property bool wide: (Window.window ? Window.window.width : width) >= 600
    readonly property bool hasButtons: buttonRow.children.length > 0

    implicitHeight: visible ? box.height + 8 : 0

    Rectangle {
        id: box
        width: parent.width
        height: (banner.wide ? Math.max(label.implicitHeight, buttonRow.implicitHeight, glyph.height)
                             : label.implicitHeight + (banner.hasButtons ? 6 + buttonRow.implicitHeight : 0)) + 24
        radius: 12
        color: Theme.withOpacity(banner.tone, 0.12)
        border.width: 1
        border.color: Theme.withOpacity(banner.tone, 0.5)

        // Placed by hand rather than by anchors, which do not switch cleanly between the two
        // layouts; mirrored for right-to-left languages.
        readonly property bool rightToLeft: L10n.texts.rightToLeft
        readonly property real textLeft: 48
        readonly property real textRight: banner.wide && banner.hasButtons
                                          ? width - 8 - buttonRow.implicitWidth - 12 : width - 14
        function along(x, w) { return rightToLeft ? width - x - w : x }

        AppIcon {
            id: glyph
            x: box.along(14, width)
            y: banner.wide ? (box.height - height) / 2 : 12
            width: 22
            height: 22
            name: banner.icon
            color: banner.tone
        }
        Text {
            id: label
            width: Math.max(0, box.textRight - box.textLeft)
            x: box.along(box.textLeft, width)
            y: banner.wide ? (box.height - implicitHeight) / 2 : 12
            wrapMode: Text.Wrap
            maximumLineCount: banner.maximumLineCount
            elide: Text.ElideRight
            color: Theme.text
            font.pixelSize: Theme.app.type.bodyMedium
        }
        // A layout centres the buttons on one line and takes its height from theirs.
        RowLayout {
            id: buttonRow
            width: implicitWidth
            height: implicitHeight
            x: box.along(box.width - 8 - width, width)
            y: banner.wide ? (box.height - height) / 2 : 12 + label.implicitHeight + 6
            spacing: 4
            LayoutMirroring.enabled: box.rightToLeft
        }
    }
}
