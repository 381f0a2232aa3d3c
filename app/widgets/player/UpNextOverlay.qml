import QtQuick
import Vexilo

// What comes next, over the picture near and at the end of a movie or an episode: the next card
// (with a 30 s countdown once playback has ended and autoplay applies) or, after the end with
// nothing next, the suggestions. The host gives it the up-next (UpNextUi's shape) and the
// playback flags and handles its signals; its countdown state is its own, so the host makes a
// new overlay per entry. The focus group takes no focus itself; its buttons do.
FocusScope {
    id: overlay

    property var upNext: null
    property bool autoplay: false
    property bool ended: false
    property bool paused: false
    // The countdown runs on this player controller's clock.
    property PlayerController player: null

    signal play(var item)
    signal replay()
    signal disableAutoplay()
    signal hide()
    signal cancelAutoplay()

    readonly property bool tall: height >= 460
    readonly property bool hasNext: upNext !== null && upNext !== undefined && upNext.hasNext === true
    readonly property alias countdown: countdownState
    readonly property real edge: tall ? 12 : 8

    activeFocusOnTab: false

    // Moves focus to the overlay's first button; false when nothing can take it.
    function focusInto() {
        const item = content.item
        if (!item) return false
        const target = overlay.hasNext ? item.continueButton : item.replayButton
        if (!target || !target.visible) return false
        target.forceActiveFocus(Qt.OtherFocusReason)
        return true
    }

    UpNextOverlayState {
        id: countdownState
        player: overlay.player
        hasNext: overlay.hasNext
        ended: overlay.ended
        autoplay: overlay.autoplay
        paused: overlay.paused
        shown: overlay.visible
        onPlayNext: overlay.play(overlay.upNext.next)
    }

    // The space left for the content: above the controls bar when tall.
    Item {
        id: area
        anchors.fill: parent
        anchors.leftMargin: overlay.edge
        anchors.rightMargin: overlay.edge
        anchors.topMargin: overlay.edge
        anchors.bottomMargin: overlay.tall ? 112 : overlay.edge

        Loader {
            id: content
            focus: true
            readonly property real maxWidth: overlay.hasNext ? 380 : 760
            width: Math.min(maxWidth, area.width)
            height: item ? (item as Item).implicitHeight : 0
            // Scaled down, never clipped, when it does not fit.
            scale: height > area.height && height > 0 ? area.height / height : 1
            transformOrigin: overlay.tall ? (overlay.hasNext ? Item.BottomRight : Item.Bottom)
                                          : (overlay.hasNext ? Item.TopRight : Item.Top)
            // Right for the card, centred for the suggestions; bottom when tall, top when compact.
            x: overlay.hasNext ? area.width - width : (area.width - width) / 2
            y: overlay.tall ? area.height - height : 0
            sourceComponent: overlay.upNext ? (overlay.hasNext ? cardComponent : suggestionsComponent) : null
            // What is made takes its bindings here: a component cannot reach this file's names.
            onLoaded: {
                const card = content.item as UpNextOverlayCard
                if (card) {
                    card.upNext = Qt.binding(() => overlay.upNext)
                    card.tall = Qt.binding(() => overlay.tall)
                    card.counting = Qt.binding(() => countdownState.counting)
                    card.ended = Qt.binding(() => overlay.ended)
                    card.remaining = Qt.binding(() => countdownState.remaining)
                    card.continueClicked.connect(() => countdownState.playNow())
                    card.cancelClicked.connect(() => {
                        countdownState.cancel()
                        overlay.cancelAutoplay()
                    })
                    card.disableClicked.connect(() => {
                        countdownState.cancel()
                        overlay.cancelAutoplay()
                        overlay.disableAutoplay()
                    })
                    card.replayClicked.connect(overlay.replay)
                    card.hideClicked.connect(overlay.hide)
                    return
                }
                const suggestions = content.item as UpNextOverlaySuggestions
                if (suggestions) {
                    suggestions.suggestions = Qt.binding(() => overlay.upNext ? overlay.upNext.suggestions : [])
                    suggestions.compact = Qt.binding(() => !overlay.tall)
                    suggestions.replayClicked.connect(overlay.replay)
                    suggestions.suggestionClicked.connect((item) => overlay.play(item))
                }
            }
        }
    }

    Component {
        id: cardComponent
        UpNextOverlayCard {}
    }

    Component {
        id: suggestionsComponent
        UpNextOverlaySuggestions {}
    }
}
