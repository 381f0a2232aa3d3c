import QtQuick
import QtQuick.Controls
import Vexilo

// The welcome screen on a television: the header and buttons beside the setup card, each half
// scaled down to fit the height.
Item {
    id: layout
    objectName: "welcome-tv"

    property bool television: false
    property AppController controller: null
    property SettingsDialogHost settingsDialogs: null

    signal languageRequested()

    Row {
        id: halves
        anchors { fill: parent; leftMargin: 40; rightMargin: 40; topMargin: 24; bottomMargin: 24 }
        spacing: 32
        readonly property real half: (width - spacing) / 2

        // Each half is laid out at its full width and scaled down to fit its height.
        Item {
            width: halves.half
            height: halves.height
            Column {
                id: intro
                objectName: "welcome-tv-intro"
                width: parent.width
                scale: Math.min(1, parent.height / Math.max(1, implicitHeight))
                transformOrigin: LayoutMirroring.enabled ? Item.TopRight : Item.TopLeft
                WelcomeHeader {
                    width: parent.width
                    compact: true
                }
                Item { width: 1; height: 12 }
                WelcomeButtons {
                    settingsDialogs: layout.settingsDialogs
                    onLanguageRequested: layout.languageRequested()
                }
            }
        }
        Item {
            width: halves.half
            height: halves.height
            WelcomeSetupCard {
                television: layout.television
                controller: layout.controller
                width: parent.width
                height: implicitHeight
                scale: Math.min(1, parent.height / Math.max(1, implicitHeight))
                transformOrigin: LayoutMirroring.enabled ? Item.TopRight : Item.TopLeft
            }
        }
    }
}
