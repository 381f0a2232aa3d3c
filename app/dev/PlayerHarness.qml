import QtQuick
import QtQuick.Controls
import Vexilo
import VexiloDev

// A developer page that plays one URL in the libmpv video view (--player-harness=URL), with a
// line naming the engine's state and fit. With a state (--harness-state) it plays through a
// player controller and shows the controls bar, its seek bubble or one of its menus, or the
// player surface ("surface", "opening", "unavailable", "error"), the statistics panel ("stats"),
// the up-next overlay at the end of the entry ("upnext-card", "upnext-suggestions"), or the
// player view: the preview ("view"), the fullscreen route ("view-route"), the controls asleep
// ("view-asleep"), the statistics panel ("view-stats") and a notice ("view-notice").
Window {
    id: harness
    objectName: "player-harness"
    width: 1280
    height: 720
    visible: true
    color: "black"
    title: "Vexilon · player"

    property MpvPlaybackEngine engine: null
    property PlayerController player: null
    property string harnessState: ""
    property string engineState: "opening"
    readonly property bool surfaceState: ["surface", "opening", "unavailable", "error", "stats"].indexOf(harnessState) >= 0
    readonly property bool viewShown: harnessState.startsWith("view")
    readonly property MpvPlaybackEngine shownEngine: surfaceState || viewShown ? null
        : player ? player.engineObject as MpvPlaybackEngine : engine
    // The up-next states: what comes next, the player's preferences and the play action.
    property var upNext: null
    property PlayerPreferences preferences: null
    property PlayerHarnessActions actions: null
    // The surface card's stand-in entries.
    property PlayerViewHost host: null

    LayoutMirroring.enabled: l10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    MpvVideoView {
        objectName: "player-harness-video"
        anchors.fill: parent
        engine: harness.shownEngine
    }

    // Where focus returns after a menu, as the player view's own focus item would take it.
    FocusScope {
        id: playerFocus
        objectName: "player-harness-focus"
        anchors.fill: parent
        focus: true
    }

    // The surface draws the controller's video itself, with its messages and card over it; the
    // card offers stand-in entries so that all its buttons show.
    Loader {
        anchors.fill: parent
        active: harness.surfaceState && harness.player !== null
        sourceComponent: PlayerSurface {
            objectName: "player-harness-surface"
            player: harness.player
            fullscreen: true
            host: harness.host
            onLeave: harness.player.requestStop()
        }
    }
    Loader {
        x: 12
        y: 12
        active: harness.harnessState === "stats" && harness.player !== null
        sourceComponent: PlaybackStatsPanel { player: harness.player }
    }

    // The player view as the preview pane shows it, on a navigator of the page's own where the
    // fullscreen route opens.
    StackView {
        id: harnessNavigator
        objectName: "player-harness-navigator"
        anchors.fill: parent
        visible: harness.viewShown && harness.player !== null
    }
    // The state arrives after the page is made.
    onViewShownChanged: {
        if (!viewShown) return
        harnessNavigator.push(previewPage, {}, StackView.Immediate)
        PlayerRoute.navigator = harnessNavigator
    }
    Component {
        id: previewPage
        PlayerView {
            objectName: "player-harness-view"
            player: harness.player
            item: harness.player ? harness.player.currentEntry : null
            inlinePreview: true
            openInWindowAction: () => console.log("harness: open in a window")
        }
    }
    Timer {
        id: noticeLater
        interval: 1200
        onTriggered: harnessNavigator.currentItem.viewState.setFit("zoom")
    }

    PlayerControls {
        id: controls
        anchors.fill: parent
        visible: harness.player !== null && !harness.surfaceState && !harness.viewShown
        player: harness.player
        title: harness.player ? harness.player.currentName : ""
        fullscreen: harness.harnessState !== "controls"
        hasFavorite: fullscreen
        canOpenInWindow: !fullscreen
        onFitChosen: (fit) => harness.player.requestSetVideoFit(fit)
        onRefocus: playerFocus.forceActiveFocus()

        // Once the picture plays, put the bar in the state asked for.
        Connections {
            target: harness
            function onEngineStateChanged() {
                if (harness.engineState !== "playing" || controls.staged) return
                controls.staged = true
                if (harness.harnessState === "seek-bubble") controls.seekBar.hoverValue = 0.62
                else if (harness.harnessState === "tracks-menu") controls.tracksMenu.open()
                else if (harness.harnessState === "fit-menu") controls.fitMenu.open()
                else if (harness.harnessState === "view-route")
                    PlayerRoute.open({ player: harness.player, item: harness.player.currentEntry })
                else if (harness.harnessState === "view-stats")
                    harnessNavigator.currentItem.viewState.statsVisible = true
                else if (harness.harnessState === "view-notice") noticeLater.start()
            }
        }
        property bool staged: false
    }

    Loader {
        anchors.fill: parent
        active: harness.player !== null && harness.upNext !== null
                && UpNextUi.overlayShown({hasEntry: harness.player.hasCurrent, ended: harness.player.ended,
                                          inCredits: harness.player.inCredits,
                                          upNextHidden: harness.player.upNextHidden, canPlay: true},
                                         harness.upNext)
        sourceComponent: UpNextOverlay {
            objectName: "upnext-" + harness.player.currentUrl
            player: harness.player
            upNext: harness.upNext
            ended: harness.player.ended
            paused: !harness.player.ended && !harness.player.playing
            autoplay: harness.preferences.autoplayNext && !harness.player.autoNextCancelled
            onPlay: (item) => harness.actions.play(item)
            onReplay: harness.player.requestReplay()
            onDisableAutoplay: harness.preferences.requestSetAutoplayNext(false)
            onHide: harness.player.hideUpNext()
            onCancelAutoplay: harness.player.cancelAutoNext()
        }
    }

    Rectangle {
        visible: harness.player === null
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 12
        width: caption.implicitWidth + 24
        height: caption.implicitHeight + 12
        radius: 6
        color: "#99000000"

        Label {
            id: caption
            objectName: "player-harness-caption"
            anchors.centerIn: parent
            color: "white"
            text: harness.engineState + " · " + (harness.engine ? Labels.videoFitLabel(l10n, harness.engine.fitName)
                                                           : Labels.videoFitLabel(l10n, "original"))
        }
    }
}
