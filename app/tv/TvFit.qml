import QtQuick

// Lays `child` out at this item's width with its natural height, then shows it scaled down
// (never up) to fit this item's height, placed at the top, at the start or centred.
Item {
    id: fit

    property Item child: null
    // Qt.AlignLeft (the start, mirrored right to left) or Qt.AlignHCenter.
    property int alignment: Qt.AlignLeft
    readonly property real childHeight: child ? child.implicitHeight : 0
    readonly property real factor: childHeight > 0 && height > 0 ? Math.min(1, height / childHeight) : 1

    onChildChanged: if (child) child.parent = holder

    Item {
        id: holder
        width: fit.width
        height: fit.childHeight
        scale: fit.factor
        transformOrigin: fit.alignment === Qt.AlignHCenter ? Item.Top
                         : (fit.LayoutMirroring.enabled ? Item.TopRight : Item.TopLeft)
    }
    Binding {
        target: fit.child
        property: "width"
        value: holder.width
        when: fit.child !== null
    }
}
