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
    // The home screen's functions: entry → next live entry or null, entry → another source or
    // null, and entry → plays it. Any may be null.
    property var nextLiveFor: null
    property var alternativeFor: null
    property var playAction: null

    // The unavailable card's back button.
    signal leave()

    readonly property bool hasItem: item !== null && item !== undefined && item.valid !== false
    // The entry the card's actions start from.
    readonly property var entry: player !== null && player.hasCurrent ? player.currentEntry : (hasItem ? item : null)
    readonly property alias rules: rules
    // A covered surface (the preview under the fullscreen page) keeps its video element: the
    // page's view draws from the same picture, and letting go of it would make libmpv lose its
    // video output while it plays.
    readonly property QtObject videoEngine: !detached && player !== null ? player.engineObject : null
    readonly property string messageKey: rules.layer !== "video" && rules.layer !== "unavailable" ? rules.key : ""
    readonly property bool cardShown: rules.layer === "unavailable"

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
        loop: surface.player ? surface.player.loop : false
        live: surface.player ? surface.player.isLive : false
        seeking: surface.player ? surface.player.seeking : false
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    // The video, one element per engine.
    Repeater {
        model: surface.videoEngine !== null ? [surface.videoEngine] : []
        delegate: Loader {
            required property QtObject modelData
            objectName: "player-surface-video"
            width: surface.width
            height: surface.height
            // The view exists as soon as the engine has a picture to give, not only once the
            // controller next notifies: a late view makes libmpv restart its video, which needs
            // a seek that live streams and servers without ranges cannot answer.
            source: {
                if (modelData) void modelData.hasVideo
                return surface.player ? surface.player.view : ""
            }
            onLoaded: item.engine = modelData
        }
    }

    Loader {
        anchors.fill: parent
        active: surface.rules.seekLoader
        sourceComponent: SeekLoader {
            target: surface.player ? surface.player.seekTargetMs : -1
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
        sourceComponent: UnavailableCard {
            id: card
            // Looked up once, when the card is made: it offers only what exists.
            property var alternative: null
            property var next: null

            function found(entry) { return entry !== null && entry !== undefined && entry.valid !== false }

            Component.onCompleted: {
                if (surface.entry === null || !rules.live || typeof surface.playAction !== "function") return
                if (typeof surface.alternativeFor === "function") alternative = surface.alternativeFor(surface.entry)
                if (typeof surface.nextLiveFor === "function") next = surface.nextLiveFor(surface.entry)
            }

            focus: true
            title: rules.title
            technical: rules.technical
            autofocus: surface.fullscreen
            buttons: rules.cardButtons(surface.entry !== null, typeof surface.playAction === "function",
                                       found(alternative), found(next))
            onChosen: (key) => {
                if (key === "unavailable-alternative") surface.playAction(card.alternative)
                else if (key === "unavailable-next") surface.playAction(card.next)
                else surface.leave()
            }
        }
    }
}
