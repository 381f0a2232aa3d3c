import QtQuick
import QtQuick.Controls
import Vexilo

// The close icon of a banner, with the close tooltip.
AbstractButton {
    id: close
    width: 36
    height: 36
    Accessible.name: L10n.texts.commonClose
    contentItem: Item {
        AppIcon { anchors.centerIn: parent; width: 20; height: 20; name: "close"; color: Theme.secondaryText }
    }
    background: Rectangle {
        radius: width / 2
        color: close.down ? Theme.withOpacity(Theme.text, 0.12)
                          : close.hovered || close.visualFocus ? Theme.withOpacity(Theme.text, 0.08) : "transparent"
    }
    AppToolTip { text: L10n.texts.commonClose; wanted: close.hovered }
}
