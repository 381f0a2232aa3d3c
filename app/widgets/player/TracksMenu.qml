pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The audio and subtitle menu of the controls bar. Its button shows whether subtitles are on;
// the entries are taken when it opens. A choice or a dismissal hands focus back (`done`).
Item {
    id: menu
    objectName: "tracks-menu"

    property PlayerController player: null
    property var entries: []
    readonly property bool subtitlesOn: player !== null && player.selectedSubtitle.length > 0
    readonly property alias popup: popup
    signal opened()
    signal done()

    implicitWidth: 48
    implicitHeight: 48

    function open() {
        entries = PlayerUi.trackMenuEntries(L10n.texts, player)
        opened()
        popup.open()
    }

    function choose(entry) {
        if (player) {
            if (entry.subtitle) player.requestSelectSubtitle(entry.id)
            else if (entry.id.length > 0) player.requestSelectAudio(entry.id)
        }
        popup.close()
    }

    PlayerButton {
        anchors.fill: parent
        label: L10n.texts.playerTracksTooltip
        iconName: menu.subtitlesOn ? "captions" : "captions-off"
        iconColor: menu.subtitlesOn ? Theme.primary : "white"
        onClicked: menu.open()
    }

    Popup {
        id: popup
        objectName: "tracks-menu-popup"
        // A fixed width, placed from the button's far edge inward.
        width: 280
        y: -height - 8
        x: L10n.texts.rightToLeft ? 0 : menu.width - 280
        padding: 0
        topPadding: 6
        bottomPadding: 6
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        // At once, not after the closing fade: a key pressed meanwhile goes to the view.
        onAboutToHide: menu.done()

        background: Rectangle {
            color: Theme.raised
            radius: 8
            border.color: "#24FFFFFF"
        }
        contentItem: Column {
            id: column
            LayoutMirroring.enabled: L10n.texts.rightToLeft
            LayoutMirroring.childrenInherit: true
            Repeater {
                model: menu.entries
                // Loaded from their files: this file's own components are bound to it, which a
                // loader cannot make.
                delegate: Loader {
                    id: entryLoader
                    required property var modelData
                    objectName: modelData.kind === "choice" ? modelData.key : ""
                    width: 280
                    source: modelData.kind === "choice" ? "PlayerMenuChoice.qml" : "TracksMenuLine.qml"
                    onLoaded: {
                        const entry = entryLoader.modelData
                        const choice = entryLoader.item as PlayerMenuChoice
                        if (choice) {
                            choice.focus = true
                            choice.text = entry.text
                            choice.marked = entry.marked
                            choice.clicked.connect(() => menu.choose(entry))
                            return
                        }
                        const line = entryLoader.item as TracksMenuLine
                        line.kind = entry.kind
                        line.text = entry.text
                    }
                }
            }
        }
    }
}
