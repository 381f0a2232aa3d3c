import QtQuick
import QtQuick.Controls
import Vexilo

// The first screen of a new installation, shown while no playlist exists.
FocusScope {
    id: welcome
    objectName: "welcome-screen"

    property var controller: null
    property var parental: null
    property var preferences: null

    LayoutMirroring.enabled: l10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Column {
        width: Math.min(560, parent.width - 48)
        anchors.centerIn: parent
        spacing: 16

        BrandMark {
            size: 48
        }
        Text {
            objectName: "welcome-title"
            width: parent.width
            wrapMode: Text.Wrap
            text: l10n.welcomeTitle
            color: Theme.text
            font.pixelSize: Theme.app.type.headlineSmall
            font.weight: 800
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: l10n.welcomeSubtitle
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodyLarge
        }
    }
}
