import QtQuick
import Vexilo

// The classic view's preview pane: the home's player in a black rounded 16:9 box and the info
// pane of the selected entry. Stacked: the player on top and the info under it, clipped to what
// fits; wide: the player (5 parts) beside the info (4 parts) with a gap of 20; otherwise the
// player alone. The player lives in the home's controller, so replacing this pane never stops
// playback. The box holds the player view in its preview form inside a picture-in-picture scope;
// a detached item's player offers no open-in-window action.
Item {
    id: area
    objectName: "player-area"

    property var item: null
    property PlayerController player: null
    property AppController controller: null
    property InfoPaneGuideFeed guideFeed: null
    property bool wide: false
    property bool stacked: false
    property MediaInfoController mediaInfo: null
    property HomeController home: null
    // The home's callbacks for the player and the info pane's favourite star, or null.
    property PlayerViewHost host: null
    property bool detached: false
    property var openInWindowAction: null
    property DownloadsScope downloadsScope: null
    readonly property alias playerView: view

    readonly property bool infoShown: stacked || wide
    readonly property bool rightToLeft: LayoutMirroring.enabled
    readonly property real playerWidth: stacked || !wide ? width : (width - 20) * 5 / 9
    readonly property real playerHeight: Math.min(playerWidth * 9 / 16, height)

    Rectangle {
        id: box
        objectName: "player-box"
        // Alone, the player is centred.
        x: !area.infoShown ? (area.width - width) / 2 : area.rightToLeft ? area.width - width : 0
        y: 0
        width: area.playerHeight * 16 / 9
        height: area.playerHeight
        radius: 12
        color: "black"
        clip: true

        PipScope {
            objectName: "preview-pip-scope"
            anchors.fill: parent
            player: area.player
            inline: true
            steps: area.host
        }
        PlayerView {
            id: view
            objectName: "preview-player"
            anchors.fill: parent
            visible: area.player !== null
            player: area.player
            item: area.item
            inlinePreview: true
            fullscreen: false
            showTitle: false
            enhanced: false
            detached: area.detached
            host: area.host
            openInWindowAction: area.detached ? null : area.openInWindowAction
        }
    }

    // The selected entry's favourite star.
    PlayerViewHost {
        id: infoHost
        source: area.host
        entry: area.item
    }

    ChannelInfoPane {
        objectName: "player-area-info"
        visible: area.infoShown
        x: area.stacked || area.rightToLeft ? 0 : area.playerWidth + 20
        y: area.stacked ? box.height + 16 : 0
        width: area.stacked ? area.width : area.width - area.playerWidth - 20
        height: area.stacked ? Math.max(0, area.height - box.height - 16) : area.height
        entry: area.item
        controller: area.controller
        guideFeed: area.guideFeed
        mediaInfo: area.mediaInfo
        home: area.home
        detached: area.detached
        favoriteHost: infoHost.hasFavorite ? infoHost : null
        downloadsScope: area.downloadsScope
    }
}
