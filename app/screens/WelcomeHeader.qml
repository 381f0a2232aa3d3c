import QtQuick
import Vexilo

// The welcome screen's header: the mark, the title, a line about the program and its three
// points.
Column {
    id: header

    property bool compact: false

    BrandMark {
        objectName: "welcome-brand"
        // At the start of the line: the welcome buttons take the other corner.
        x: header.LayoutMirroring.enabled ? header.width - width : 0
        size: header.compact ? 40 : 48
    }
    Item { width: 1; height: header.compact ? 16 : 32 }
    Text {
        objectName: "welcome-title"
        width: parent.width
        text: L10n.texts.welcomeTitle
        color: Theme.text
        font.pixelSize: header.compact ? Theme.app.type.headlineSmall : Theme.app.type.headlineSmall * 1.25
        font.weight: 800
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: header.compact ? 8 : 12 }
    Text {
        width: parent.width
        text: L10n.texts.welcomeSubtitle
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodyLarge
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: header.compact ? 12 : 20 }
    WelcomePoint { icon: "playlist-check"; text: L10n.texts.welcomePointNoChannels; gap: header.compact ? 6 : 10 }
    WelcomePoint { icon: "server"; text: L10n.texts.welcomePointCompatible; gap: header.compact ? 6 : 10 }
    WelcomePoint { icon: "lock"; text: L10n.texts.welcomePointPrivacy; gap: header.compact ? 6 : 10 }
}
