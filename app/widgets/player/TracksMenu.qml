import QtQuick
import QtQuick.Controls
import Vexilo

// The audio and subtitle menu of the controls bar. Its button shows whether subtitles are on;
// the entries are taken when it opens. A choice or a dismissal hands focus back (`done`).
Item {
    id: menu
    objectName: "tracks-menu"

    property QtObject player: null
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
                delegate: Loader {
                    required property var modelData
                    objectName: modelData.kind === "choice" ? modelData.key : ""
                    width: 280
                    sourceComponent: modelData.kind === "choice" ? choiceEntry
                                   : modelData.kind === "divider" ? dividerEntry
                                   : modelData.kind === "header" ? headerEntry : noteEntry
                    Component {
                        id: choiceEntry
                        PlayerMenuChoice {
                            focus: true
                            text: modelData.text
                            marked: modelData.marked
                            onClicked: menu.choose(modelData)
                        }
                    }
                    Component {
                        id: dividerEntry
                        Item {
                            implicitHeight: 9
                            Rectangle { anchors.centerIn: parent; width: parent.width; height: 1; color: "#24FFFFFF" }
                        }
                    }
                    Component {
                        id: headerEntry
                        Text {
                            topPadding: 8
                            bottomPadding: 4
                            leftPadding: 14
                            rightPadding: 14
                            text: modelData.text
                            color: Theme.secondaryText
                            font.pixelSize: 11
                            font.bold: true
                            font.letterSpacing: 1.2
                        }
                    }
                    Component {
                        id: noteEntry
                        Text {
                            topPadding: 6
                            bottomPadding: 6
                            leftPadding: 14
                            rightPadding: 14
                            width: 280
                            wrapMode: Text.Wrap
                            text: modelData.text
                            color: "white"
                            font.pixelSize: 12
                        }
                    }
                }
            }
        }
    }
}
