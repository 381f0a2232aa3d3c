import QtQuick
import QtQuick.Controls
import Vexilo

// The page "player-fullscreen" that PlayerRoute pushes: black, the picture-in-picture scope of
// the player and the player view in its fullscreen form. Back leaves it (through the route's
// guard).
FocusScope {
    id: page
    objectName: "player-fullscreen"

    property QtObject player: null
    property var item: null
    property var onPlay: null
    property var onAlternative: null
    property var onNextLive: null
    property var onZap: null
    property var favoriteFor: null
    property var upNextFor: null
    property var onPipStep: null
    property var canPipStep: null
    property var pipBlocked: null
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
        onPipStep: page.onPipStep
        canPipStep: page.canPipStep
        pipBlocked: page.pipBlocked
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
        onPlay: page.onPlay
        onZap: page.onZap
        onNextLive: page.onNextLive
        onAlternative: page.onAlternative
        favoriteFor: page.favoriteFor
        upNextFor: page.upNextFor
    }
}
