import QtQuick
import QtQuick.Controls
import Vexilo

// The welcome screen on a desktop: the header and the setup card side by side from 880 wide,
// stacked below, with the buttons in the top corner.
Flickable {
    id: page
    objectName: "welcome-page"

    property bool television: false
    property AppController controller: null
    property SettingsDialogHost settingsDialogs: null

    signal languageRequested()

    contentWidth: width
    contentHeight: Math.max(height, block.height + 48)
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: AppScrollbar {}

    Item {
        id: block
        objectName: "welcome-columns"
        readonly property bool wide: page.width >= 880
        readonly property real columnWidth: wide ? (width - 40) / 2 : width
        width: Math.min(1080, page.width - 48)
        x: (page.width - width) / 2
        y: Math.max(24, (page.contentHeight - height) / 2)
        height: wide ? Math.max(header.implicitHeight, card.implicitHeight)
                     : header.implicitHeight + 24 + card.implicitHeight

        Item {
            id: headerBox
            objectName: "welcome-header"
            width: block.columnWidth
            height: block.wide ? block.height : header.implicitHeight
            anchors.left: parent.left
            WelcomeHeader {
                id: header
                width: parent.width
                y: (parent.height - implicitHeight) / 2
            }
        }
        WelcomeSetupCard {
            id: card
            television: page.television
            controller: page.controller
            width: block.columnWidth
            height: block.wide ? block.height : implicitHeight
            anchors.right: parent.right
            y: block.wide ? 0 : headerBox.height + 24
        }
    }

    WelcomeButtons {
        objectName: "welcome-buttons"
        anchors { top: parent.top; right: parent.right; topMargin: 8; rightMargin: 8 }
        settingsDialogs: page.settingsDialogs
        onLanguageRequested: page.languageRequested()
    }
}
