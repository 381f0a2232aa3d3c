import QtQuick
import Vexilo

// One page of the featured carousel: the item's picture under a gradient that darkens towards
// the bottom, and over it the upper line (the channel under a running programme, else the group),
// the title (the programme, else the name) and the live badge while a programme runs.
Item {
    id: page
    objectName: "hero-page"

    property string title: ""
    property string headline: title
    property string upperLine: ""
    property string logo: ""
    property string initial: "?"
    property bool isVod: true
    property real liveProgress: -1
    property bool phone: false
    property string liveText: ""

    signal tapped()
    signal longPressed()
    signal organizeRequested()

    clip: true

    GalleryCardImage {
        anchors.fill: parent
        source: page.logo
        poster: page.isVod
        initial: page.initial
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.35; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.9) }
        }
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: page.phone ? 16 : 24
        anchors.rightMargin: page.phone ? 16 : 24
        anchors.bottomMargin: 14

        Text {
            objectName: "hero-upper"
            width: parent.width
            visible: text.length > 0
            // Set, so that a mirrored layout mirrors it whatever the text's own direction.
            horizontalAlignment: Text.AlignLeft
            text: page.upperLine.toUpperCase()
            color: Qt.rgba(1, 1, 1, 0.85)
            font.pixelSize: page.phone ? 11.5 : 13
            font.weight: Font.Medium
            font.letterSpacing: 0.4
            elide: Text.ElideRight
            maximumLineCount: 1
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, 0.45)
        }
        Item { width: 1; height: 2 }
        Text {
            objectName: "hero-title"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: page.headline
            color: "white"
            font.pixelSize: page.phone ? 22 : 30
            font.weight: Font.ExtraBold
            lineHeight: 1.15
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, 0.45)
        }
        Item { width: 1; height: 8; visible: page.liveProgress >= 0 }
        GalleryLiveBadge {
            objectName: "hero-live"
            anchors.left: parent.left
            visible: page.liveProgress >= 0
            label: page.liveText
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        // The carousel is dragged with the mouse too: only a click without a drag opens.
        preventStealing: false
        onClicked: function (mouse) {
            if (mouse.button === Qt.RightButton) {
                if (page.isVod) return
                for (let p = page.parent; p; p = p.parent) {
                    if (p.objectName === "organize-scope") {
                        if (p.organize) page.organizeRequested()
                        return
                    }
                }
                return
            }
            page.tapped()
        }
        onPressAndHold: function (mouse) {
            if (mouse.button === Qt.LeftButton) page.longPressed()
        }
    }
}
