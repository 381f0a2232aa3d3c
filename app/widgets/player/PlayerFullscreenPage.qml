import QtQuick
import QtQuick.Controls
import Vexilo

// The page "player-fullscreen" that PlayerRoute pushes: black, the picture-in-picture scope of
// the player and the player view in its fullscreen form. Back leaves it (through the route's
// guard).
FocusScope {
    id: page
    objectName: "player-fullscreen"

    property PlayerController player: null
    property var item: null
    property PlayerViewHost host: null
    property bool enhanced: false
    property bool showTitle: false
    readonly property alias view: view

    // The page takes the keys once it is shown.
    StackView.onActivated: view.forceActiveFocus()

    Keys.onBackPressed: (event) => {
        event.accepted = true
        PlayerRoute.maybePop()
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    PipScope {
        anchors.fill: parent
        player: page.player
        inline: false
        routeCurrent: page.StackView.status === StackView.Active
        steps: page.host
    }

    PlayerView {
        id: view
        anchors.fill: parent
        focus: true
        player: page.player
        item: page.item
        fullscreen: true
        enhanced: page.enhanced
        showTitle: page.showTitle
        routeCurrent: page.StackView.status === StackView.Active
        host: page.host
    }
}
