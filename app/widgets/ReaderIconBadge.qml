import QtQuick
import Vexilo

// A round, tone-tinted badge with an icon, above a dialog's title. Decorative only.
Item {
    id: badge

    property string icon
    property string tone: "brand"
    property real size: 56
    readonly property color toneColor: Theme.toneColor(tone)

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    SoftShadow {
        anchors.fill: parent
        radius: badge.size / 2
        blur: 24
        color: Theme.withOpacity(badge.toneColor, 0.25)
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        // A vertical gradient turned by 45 degrees runs from the top left to the bottom right.
        rotation: -45
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.withOpacity(badge.toneColor, 0.34) }
            GradientStop { position: 1; color: Theme.withOpacity(badge.toneColor, 0.12) }
        }
        border.width: 1.5
        border.color: Theme.withOpacity(badge.toneColor, 0.55)
    }
    AppIcon {
        anchors.centerIn: parent
        width: badge.size / 2
        height: badge.size / 2
        name: badge.icon
        color: badge.toneColor
    }
}
