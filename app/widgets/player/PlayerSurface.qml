pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The player view's bottom layer: black, the engine's video, and over it what the controller's
// state calls for (a prompt, the opening spinner, the reconnect message, the seek loader, an
// error with retry, or the unavailable card with its ways out). A detached surface shows only
// the pop-out note. The rules live in PlayerSurfaceModel.
Item {
    id: surface
    objectName: "player-surface"

    property PlayerController player: null
    // The entry the view shows (a channelRef), or null.
    property var item: null
    property bool fullscreen: false
    property bool detached: false
    // The home's or the route's callbacks: the card's lookups of the next live entry and of
    // another source, and playing what it offers. None: the card offers neither.
    property PlayerViewHost host: null

    // The unavailable card's back button.
    signal leave()

    readonly property bool hasItem: item !== null && item !== undefined && item.valid !== false
    // The entry the card's actions start from.
    readonly property var entry: player !== null && player.hasCurrent ? player.currentEntry : (hasItem ? item : null)
    readonly property alias rules: rules
    // A covered surface (the preview under the fullscreen page) keeps its video element: the
    // page's view draws from the same picture, and letting go of it would make libmpv lose its
    // video output while it plays.
    readonly property PlaybackEngine videoEngine: !detached && player !== null ? player.engineObject : null
    readonly property string messageKey: rules.layer !== "video" && rules.layer !== "unavailable" ? rules.key : ""
    readonly property bool cardShown: rules.layer === "unavailable"
    // What the card's lookups found for its entry, once each time the card is made: it offers
    // only what exists.
    property var cardAlternative: null
    property var cardNext: null

    function found(entry) { return entry !== null && entry !== undefined && entry.valid !== false }

    clip: true

    PlayerSurfaceModel {
        id: rules
        catalogue: L10n.texts
        phase: surface.player ? surface.player.phase : "idle"
        detached: surface.detached
        hasItem: surface.hasItem
        itemName: surface.hasItem ? surface.item.name : ""
        note: surface.player ? surface.player.note : ""
        retries: surface.player ? surface.player.retries : 0
        failure: surface.player ? surface.player.failure : "none"
        failureDetail: surface.player ? surface.player.failureDetail : ""
        errorMessage: surface.player ? surface.player.errorMessage : ""
        serverAnswer: surface.player ? surface.player.serverAnswer : ""
        loop: surface.player ? surface.player.loop : false
        live: surface.player ? surface.player.isLive : false
        seeking: surface.player ? surface.player.seeking : false
        cardHasEntry: surface.entry !== null
        cardCanPlay: surface.host !== null && surface.host.canPlay
        cardAlternative: surface.found(surface.cardAlternative)
        cardNext: surface.found(surface.cardNext)
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    // The video, one element per engine.
    Repeater {
        model: surface.videoEngine !== null ? [surface.videoEngine] : []
        delegate: Loader {
            id: videoLoader
            required property PlaybackEngine modelData
            objectName: "player-surface-video"
            width: surface.width
            height: surface.height
            // The view exists as soon as the engine has a picture to give, not only once the
            // controller next notifies: a late view makes libmpv restart its video, which needs
            // a seek that live streams and servers without ranges cannot answer.
            source: {
                const mpv = videoLoader.modelData as MpvPlaybackEngine
                if (mpv) void mpv.hasVideo
                return surface.player ? surface.player.view : ""
            }
            // The other engine's view type is not looked at: loading it would hold up the
            // click that started the play.
            onLoaded: {
                const mpvView = videoLoader.item as MpvVideoView
                if (mpvView) {
                    mpvView.engine = videoLoader.modelData as MpvPlaybackEngine
                    return
                }
                const nativeView = videoLoader.item as NativeVideoView
                if (nativeView) nativeView.engine = videoLoader.modelData as NativePlaybackEngine
            }
        }
    }

    // Loaded from their files: this file's own components are bound to it, which a loader
    // cannot make.
    Loader {
        id: seekLoader
        anchors.fill: parent
        active: surface.rules.seekLoader
        source: "SeekLoader.qml"
        onLoaded: {
            const box = seekLoader.item as SeekLoader
            box.player = Qt.binding(() => surface.player)
            box.target = Qt.binding(() => surface.player ? surface.player.seekTargetMs : -1)
        }
    }

    // One message element per key, so a message that stays keeps its state.
    Repeater {
        model: surface.messageKey.length > 0 ? [surface.messageKey] : []
        delegate: PlayerMessage {
            required property string modelData
            objectName: modelData
            width: surface.width
            height: surface.height
            icon: rules.icon
            title: rules.title
            detail: rules.detail
            technical: rules.technical
            busy: rules.busy
            actionLabel: rules.retry ? L10n.texts.commonRetry : ""
            onAction: surface.player.requestRetry()
        }
    }

    Loader {
        id: cardLoader
        anchors.fill: parent
        active: surface.cardShown
        focus: active
        source: "UnavailableCard.qml"
        onLoaded: {
            // Looked up once, when the card is made.
            let alternative = null
            let next = null
            const host = surface.host
            if (surface.entry !== null && rules.live && host !== null && host.canPlay) {
                alternative = host.alternative(surface.entry)
                next = host.nextLive(surface.entry)
            }
            surface.cardAlternative = alternative
            surface.cardNext = next
            const card = cardLoader.item as UnavailableCard
            card.focus = true
            card.title = Qt.binding(() => rules.title)
            card.technical = Qt.binding(() => rules.technical)
            card.buttons = Qt.binding(() => rules.cardButtons)
            card.autofocus = Qt.binding(() => surface.fullscreen)
            card.chosen.connect((key) => {
                if (key === "unavailable-alternative") surface.host.play(surface.cardAlternative)
                else if (key === "unavailable-next") surface.host.play(surface.cardNext)
                else surface.leave()
            })
        }
    }
}
