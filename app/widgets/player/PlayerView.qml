pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// One player controller on screen: the surface with its messages and cards, the statistics panel
// (I), the controls that fade in and out over the picture, the round exit button of a fullscreen
// route that is not playing, the up-next overlay's place and the centred notices; and all keys,
// taps and hovers of playback. The host owns the controller; the view only presents it. The
// rules (key maps, timers, notices) live in PlayerViewState.
FocusScope {
    id: view
    objectName: "player-view"

    property PlayerController player: null
    // The entry the host shows (a channelRef), or null.
    property var item: null
    // The home's or the route's callbacks (play, zap, the card's lookups, the up-next and the
    // favourite star), or null.
    property PlayerViewHost host: null
    property var openInWindowAction: null
    property bool inlinePreview: false
    property bool fullscreen: false
    property bool enhanced: false
    property bool showTitle: false
    property bool detached: false
    // Whether the view's page is the top one of its navigator (a view without one: true).
    property bool routeCurrent: true

    readonly property alias viewState: viewRules
    readonly property alias controls: controlsBar
    readonly property bool television: TelevisionScope.active
    readonly property string phase: player ? player.phase : "idle"
    readonly property bool playing: player ? player.playing : false
    readonly property var shownEntry: fullscreen && player !== null && player.hasCurrent ? player.currentEntry : item
    readonly property bool hasShownEntry: shownEntry !== null && shownEntry !== undefined && shownEntry.valid !== false
    readonly property bool active: !detached && (phase === "playing" || phase === "buffering")
    readonly property bool controlsShown: viewRules.awake || !playing
    readonly property bool controlsVisible: active && controlsShown
    readonly property bool windowToggle: enhanced && fullscreen && !television
    readonly property bool waitingExit: fullscreen && !detached && !active && phase !== "idle"

    readonly property var upNextFacts: ({
        hasEntry: hasShownEntry, detached: detached, canPlay: host !== null && host.canPlay,
        pageCurrent: routeCurrent, ended: player !== null && player.ended,
        inCredits: player !== null && player.inCredits, upNextHidden: player !== null && player.upNextHidden
    })
    // Before the end only a next entry shows; after it, suggestions too.
    readonly property var upNext: UpNextUi.wanted(upNextFacts) ? shownHost.upNext : null
    readonly property bool overlayShown: UpNextUi.overlayShown(upNextFacts, upNext)
    // Changes only with the entry, so that the overlay is not made again on every rebuild.
    readonly property string overlayKey: overlayShown ? shownEntry.url : ""
    readonly property UpNextOverlay overlay: overlayRepeater.count > 0 ? overlayRepeater.itemAt(0) as UpNextOverlay : null
    function focusOverlay() { return overlay !== null && overlay.focusInto() }

    // What the shown entry offers: its up-next (asked once per URL) and its favourite star.
    PlayerViewHost {
        id: shownHost
        source: view.host
        entry: view.hasShownEntry ? view.shownEntry : null
    }

    function wake() { viewRules.wake() }
    function fullscreenAction() { if (windowToggle) toggleWindowMode(); else toggleFullscreen() }
    function toggleWindowMode() {
        viewRules.windowFullscreen = !viewRules.windowFullscreen
        PlayerRoute.requestNativeFullscreen(viewRules.windowFullscreen)
    }
    function toggleFullscreen() {
        if (fullscreen) {
            PlayerRoute.maybePop()
            return
        }
        PlayerRoute.open({ player: player, item: item, host: host, showTitle: showTitle })
    }
    function close() { PlayerRoute.maybePop() }
    function openInWindow() {
        const action = openInWindowAction
        if (typeof action === "function") action()
    }
    function leaveAfterError() {
        if (fullscreen) close()
        else if (player) player.requestStop()
    }
    function handleTap() {
        playerFocus.forceActiveFocus()
        player.requestTogglePause()
        wake()
    }

    // The focusable controls inside `node`, by rows (lowest first with `bottomUp`), then in
    // reading order (from the right in a right-to-left language, where play/pause leads the
    // row); the first takes the focus.
    function focusInto(node, bottomUp) {
        const found = []
        const walk = (parentItem) => {
            for (let i = 0; i < parentItem.children.length; ++i) {
                const child = parentItem.children[i]
                if (!child.visible || !child.enabled) continue
                // Rows and layouts place what just appeared only when the next frame is made,
                // which a slow screen may not have made yet: the places are read now.
                child.ensurePolished()
                if (child.activeFocusOnTab) found.push(child)
                walk(child)
            }
        }
        walk(node)
        if (found.length === 0) return false
        const centre = (target) => target.mapToItem(view, 0, target.height / 2).y
        found.sort((a, b) => {
            const dy = centre(a) - centre(b)
            if (Math.abs(dy) > 8) return bottomUp ? -dy : dy
            if (L10n.texts.rightToLeft) return b.mapToItem(view, b.width, 0).x - a.mapToItem(view, a.width, 0).x
            return a.mapToItem(view, 0, 0).x - b.mapToItem(view, 0, 0).x
        })
        found[0].forceActiveFocus()
        return true
    }
    // The keys go to the view itself: the scopes inside give up the focus they keep, or the
    // view's scope would hand it straight back to the control that had it (a menu's button).
    function takeKeys() {
        controlsFocus.focus = false
        overlayFocus.focus = false
        playerFocus.forceActiveFocus()
    }
    function closeMenus() {
        controlsBar.tracksMenu.popup.close()
        controlsBar.fitMenu.popup.close()
    }
    function enterControls() {
        wake()
        enterLater.start()
    }

    function handleKey(event) {
        const focusItem = view.Window.activeFocusItem
        const seekBar = controlsBar.seekBar
        const seekShown = seekBar.visible && controlsVisible
        const below = focusItem !== null && seekShown
            && focusItem.mapToItem(view, 0, focusItem.height / 2).y > seekBar.mapToItem(view, 0, seekBar.height / 2).y
        const action = viewRules.keyAction(event.key, event.isAutoRepeat, {
            television: television, fullscreen: fullscreen, windowToggle: windowToggle,
            windowFullscreen: viewRules.windowFullscreen, live: player !== null && player.isLive, playing: playing,
            controlsShown: controlsShown, overlayShown: overlayShown,
            playerFocusIsPrimary: focusItem === playerFocus, focusInControls: controlsFocus.activeFocus,
            hasPrimaryFocus: focusItem !== null, primaryIsSeekBar: seekBar.activeFocus, seekBarShown: seekShown,
            focusedBelowSeekBar: below
        })
        if (action === "none") return
        event.accepted = true
        if (action === "swallow") return
        switch (action) {
        case "togglePause": if (player) player.requestTogglePause(); break
        case "fullscreenAction": fullscreenAction(); break
        case "toggleWindowMode": toggleWindowMode(); break
        case "popRoute": PlayerRoute.maybePop(); break
        case "toggleMute": if (player) player.requestToggleMute(); break
        case "nextFit": viewRules.nextFit(); break
        case "cycleAudio": viewRules.cycleAudio(); break
        case "cycleSubtitles": viewRules.cycleSubtitles(); break
        case "toggleStats": viewRules.statsVisible = !viewRules.statsVisible; break
        case "seekForward": if (player) player.requestSeekBy(10000); break
        case "seekBack": if (player) player.requestSeekBy(-10000); break
        case "volumeUp": viewRules.stepVolume(0.05); break
        case "volumeDown": viewRules.stepVolume(-0.05); break
        case "focusSeekBar": seekBar.forceActiveFocus(); break
        case "focusOverlay": if (!focusOverlay()) event.accepted = false; break
        case "enterControls": enterControls(); break
        case "toggleFullscreen": toggleFullscreen(); break
        case "zapPrevious": if (host !== null && host.hasZap) host.zap(-1); break
        case "zapNext": if (host !== null && host.hasZap) host.zap(1); break
        }
        if (event.accepted) wake()
    }

    PlayerViewState {
        id: viewRules
        player: view.player
        catalogue: L10n.texts
        heartbeat: view.fullscreen
        held: view.controlsVisible && controlsBar.held
        onFellAsleep: if (controlsFocus.activeFocus) view.takeKeys()
    }

    // After the next frame, while the view still exists.
    Timer {
        id: enterLater
        interval: 0
        onTriggered: view.focusInto(controlsFocus, true)
    }
    Timer {
        id: overlayLater
        interval: 0
        // An open menu would stay over the card with the focus gone from it: it closes.
        onTriggered: if (view.overlayShown) {
            view.closeMenus()
            view.focusOverlay()
        }
    }
    onOverlayShownChanged: {
        if (overlayShown && television && fullscreen) overlayLater.start()
        // The overlay goes with the focus in it (its Play, say): the keys stay with the view,
        // not with the empty group, which the view's scope would give the focus back to.
        else if (!overlayShown && overlayFocus.activeFocus) {
            overlayFocus.focus = false
            playerFocus.forceActiveFocus()
        }
    }

    Connections {
        target: view.Window.window
        // Focus moving onto a control wakes the controls.
        function onActiveFocusItemChanged() {
            if (controlsFocus.activeFocus && view.Window.activeFocusItem !== playerFocus) viewRules.wake()
        }
    }

    Component.onCompleted: {
        viewRules.wake()
        // The fullscreen page takes the keys at once.
        if (fullscreen) playerFocus.forceActiveFocus()
    }

    FocusScope {
        id: playerFocus
        objectName: "player-focus"
        anchors.fill: parent
        focus: view.fullscreen
        activeFocusOnTab: false
        Keys.onPressed: (event) => view.handleKey(event)

        HoverHandler {
            id: hover
            // The cursor goes with the controls in full screen.
            cursorShape: view.fullscreen && view.active && !view.controlsVisible ? Qt.BlankCursor : Qt.ArrowCursor
            // Only a real move: the scene changing under a still pointer is no hover.
            property point last: Qt.point(-1, -1)
            onPointChanged: {
                const at = point.scenePosition
                if (at.x === last.x && at.y === last.y) return
                last = at
                view.wake()
            }
        }

        // 1. The surface; a tap toggles pause, a double tap goes in or out of full screen.
        PlayerSurface {
            id: surface
            anchors.fill: parent
            player: view.player
            item: view.hasShownEntry ? view.shownEntry : null
            fullscreen: view.fullscreen
            detached: view.detached
            host: view.host
            onLeave: view.leaveAfterError()
        }
        MouseArea {
            id: tapArea
            objectName: "player-tap"
            anchors.fill: parent
            enabled: view.active
            // A click on hidden controls only brings them back: it was meant for them.
            property bool hiddenAtPress: false
            onPressed: tapArea.hiddenAtPress = !view.controlsVisible
            onClicked: {
                if (tapArea.hiddenAtPress) view.wake()
                else tapLater.restart()
            }
            onDoubleClicked: {
                tapLater.stop()
                view.fullscreenAction()
            }
            Timer {
                id: tapLater
                interval: viewRules.doubleClickInterval
                onTriggered: if (view.active) view.handleTap()
            }
        }

        // 2. The statistics panel, which lets the pointer through. Loaded from its file: this
        // file's own components are bound to it, which a loader cannot make.
        Loader {
            id: statsLoader
            x: 12
            y: 12
            enabled: false
            active: viewRules.statsVisible && view.active
            source: "PlaybackStatsPanel.qml"
            onLoaded: (statsLoader.item as PlaybackStatsPanel).player = Qt.binding(() => view.player)
        }

        // 3. The controls.
        FocusScope {
            id: controlsFocus
            objectName: "player-controls-focus"
            anchors.fill: parent
            activeFocusOnTab: false
            visible: view.active
            enabled: view.controlsVisible && !(view.television && !view.fullscreen)
            opacity: view.controlsVisible ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 180 } }

            PlayerControls {
                id: controlsBar
                anchors.fill: parent
                player: view.player
                title: view.hasShownEntry ? view.shownEntry.name : ""
                fullscreen: view.fullscreen
                windowed: view.windowToggle && !viewRules.windowFullscreen
                showTitle: view.showTitle
                hasFavorite: shownHost.hasFavorite
                favorite: shownHost.favorite
                favoriteAddLabel: shownHost.favoriteAddLabel.length > 0 ? shownHost.favoriteAddLabel : L10n.texts.favoritesAdd
                favoriteRemoveLabel: shownHost.favoriteRemoveLabel.length > 0 ? shownHost.favoriteRemoveLabel
                                                                               : L10n.texts.favoritesRemove
                canClose: view.enhanced && view.fullscreen
                canOpenInWindow: typeof view.openInWindowAction === "function"
                canPip: view.fullscreen || view.inlinePreview
                pipManualEntry: PipCoordinator.manual
                onFullscreenRequested: view.fullscreenAction()
                onCloseRequested: view.close()
                onOpenInWindowRequested: view.openInWindow()
                onPipRequested: PipCoordinator.enterNowTask()
                onFavoriteToggled: shownHost.toggleShownFavorite()
                onWake: viewRules.wake()
                onFitChosen: (fit) => viewRules.setFit(fit)
                // The card that closed the menu keeps the focus it took.
                onRefocus: if (!overlayFocus.activeFocus) view.takeKeys()
            }
        }

        // 4. The way out of a fullscreen route that is not playing.
        Rectangle {
            objectName: "fullscreen-exit-while-waiting"
            visible: view.waitingExit
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            width: 48
            height: 48
            radius: 24
            color: "#66000000"
            Accessible.name: view.enhanced ? L10n.texts.commonClose : L10n.texts.playerExitFullscreen

            AppIcon {
                anchors.centerIn: parent
                width: 24
                height: 24
                name: view.enhanced ? "close" : "fullscreen-exit"
                color: "white"
            }
            MouseArea {
                id: exitArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: view.enhanced ? view.close() : view.toggleFullscreen()
            }
            ToolTip.visible: exitArea.containsMouse
            ToolTip.text: Accessible.name
            ToolTip.delay: 500
        }

        // 5. The up-next overlay.
        FocusScope {
            id: overlayFocus
            objectName: "player-overlay"
            anchors.fill: parent
            activeFocusOnTab: false
            // A new overlay per entry: its countdown is its own.
            Repeater {
                id: overlayRepeater
                model: view.overlayKey.length > 0 ? [view.overlayKey] : []
                delegate: UpNextOverlay {
                    required property string modelData
                    objectName: "upnext-" + modelData
                    width: overlayFocus.width
                    height: overlayFocus.height
                    focus: true
                    player: view.player
                    upNext: view.upNext
                    ended: view.player.ended
                    paused: !view.player.ended && !view.player.playing
                    autoplay: viewRules.autoplayNext && !view.player.autoNextCancelled
                    onPlay: (item) => view.host.play(item)
                    onReplay: view.player.requestReplay()
                    onDisableAutoplay: viewRules.disableAutoplay()
                    onHide: view.player.hideUpNext()
                    onCancelAutoplay: view.player.cancelAutoNext()
                }
            }
        }

        // 6. The notice.
        PlayerNotice {
            visible: viewRules.notice.length > 0
            enabled: false
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 16
            text: viewRules.notice
        }
    }
}
