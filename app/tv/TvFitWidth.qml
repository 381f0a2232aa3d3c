import QtQuick

// Lays `child` out at `designWidth` and shows it scaled down (never up) to the width this item
// gets and to `availableHeight`, at the top centre.
Item {
    id: fit

    property real designWidth: 0
    property real availableHeight: Infinity
    property Item child: null
    readonly property real childHeight: child ? child.implicitHeight : 0
    readonly property real factor: {
        let f = 1
        if (designWidth > 0 && width > 0) f = Math.min(f, width / designWidth)
        if (childHeight > 0) f = Math.min(f, availableHeight / childHeight)
        return Math.max(0, f)
    }

    implicitWidth: designWidth
    implicitHeight: childHeight * factor

    onChildChanged: if (child) child.parent = holder

    Item {
        id: holder
        x: (fit.width - width) / 2
        width: fit.designWidth
        height: fit.childHeight
        scale: fit.factor
        transformOrigin: Item.Top
    }
}
