import QtQuick
import QtQuick.Controls
import Vexilo

// The common confirmation and notice dialog. Actions close it with `done(value)`; `finished`
// then reports that value (undefined when dismissed with Escape or a click outside). On a
// television the focus starts on the first action of a danger or warning dialog and on the last
// action of any other.
Popup {
    id: dialog

    property alias icon: card.icon
    property alias tone: card.tone
    property alias title: card.title
    property alias titleIcon: card.titleIcon
    property alias titleLines: card.titleLines
    property alias text: card.text
    property alias content: card.content
    property alias actions: card.actions
    property alias maxWidth: card.maxWidth
    property bool destroyOnClose: false
    property var result: undefined
    readonly property alias card: card
    readonly property bool television: TelevisionScope.active
    readonly property real horizontalInset: television ? 32 : 20
    readonly property real verticalInset: television ? 16 : 24
    readonly property real areaWidth: parent ? parent.width : maxWidth
    readonly property real areaHeight: parent ? parent.height : Infinity
    property bool focusScheduled: false

    signal finished(var result)
    // The dialog is being destroyed: what its bindings read may go now.
    signal gone()

    function done(value) {
        result = value
        close()
    }

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.max(0, Math.min(maxWidth, areaWidth - 2 * horizontalInset))
    x: Math.round((areaWidth - width) / 2)
    y: Math.round((areaHeight - height) / 2)
    background: null
    Overlay.modal: Rectangle { color: Theme.scrim }

    contentItem: ReaderDialogCard {
        id: card
        maxHeight: dialog.areaHeight - 2 * dialog.verticalInset
    }

    // Where the keyboard's focus was when it opened, given back when it closes (the toolkit
    // would give it to the window's first focus instead). A television places its own.
    property Item returnFocus: null

    onAboutToShow: {
        result = undefined
        returnFocus = television || !dialog.parent ? null : dialog.parent.Window.activeFocusItem
    }
    onOpened: {
        if (!television || focusScheduled) return
        focusScheduled = true
        ReaderDialogFocus.guardHeldOk(card)
        initialFocusLater.restart()
    }
    Timer {
        id: initialFocusLater
        interval: 0
        onTriggered: if (dialog.visible) card.placeInitialFocus()
    }
    Component.onDestruction: gone()
    onClosed: {
        focusScheduled = false
        const back = returnFocus
        returnFocus = null
        if (back && back.visible && back.enabled) back.forceActiveFocus()
        finished(result)
        if (destroyOnClose) destroy()
    }
}
