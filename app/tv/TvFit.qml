import QtQuick

// Lays `child` out at this item's width with its natural height, and shows it scaled down
// (never up) until it fits this item's height, placed by `alignment`.
Item {
    id: fit

    property Item child: null
    property int alignment: Qt.AlignCenter
    readonly property real childHeight: child ? child.implicitHeight : 0
    readonly property real factor: childHeight > 0 && height > 0 ? Math.min(1, height / childHeight) : 1

    implicitHeight: childHeight

    onChildChanged: if (child) child.parent = holder

    Item {
        id: holder
        width: fit.width
        height: fit.childHeight
        scale: fit.factor
        transformOrigin: Item.TopLeft
        readonly property real shownWidth: width * scale
        readonly property real shownHeight: height * scale
        x: (fit.alignment & Qt.AlignRight) ? fit.width - shownWidth
         : (fit.alignment & Qt.AlignLeft) ? 0 : (fit.width - shownWidth) / 2
        y: (fit.alignment & Qt.AlignBottom) ? fit.height - shownHeight
         : (fit.alignment & Qt.AlignTop) ? 0 : (fit.height - shownHeight) / 2
    }

    // The child fills the holder's width.
    Binding {
        target: fit.child
        property: "width"
        value: holder.width
        when: fit.child !== null
    }
}
