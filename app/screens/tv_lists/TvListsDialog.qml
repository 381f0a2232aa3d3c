import QtQuick
import QtQuick.Controls
import Vexilo

// Playlists from a phone: a QR code that opens the maker's page on the phone, the state of the
// exchange, the download of a playlist the phone added, and the buttons that fit the moment.
// Closes by itself shortly after a change from the phone went through; Back is refused while a
// playlist from the phone loads slowly (it cancels that load instead).
Popup {
    id: dialog
    objectName: "tv-lists-dialog"

    property AppController controller: null
    property TvListsPairings pairings: null
    property bool destroyOnClose: false
    readonly property alias dialogState: tvListsState
    readonly property real areaWidth: parent ? parent.width : 884
    readonly property real areaHeight: parent ? parent.height : 600
    readonly property string phase: tvListsState.phase
    readonly property bool dead: tvListsState.dead
    readonly property color mutedColor: "#9EA2D0"
    readonly property color accentColor: "#FF5FC8"

    parent: Overlay.overlay
    modal: true
    focus: true
    // Back and Escape are answered below: a slow load from the phone keeps the dialog open.
    closePolicy: Popup.NoAutoClose
    padding: 24
    width: Math.max(0, Math.min(820, areaWidth - 64))
    height: Math.max(0, Math.min(areaHeight - 32, body.implicitHeight + topPadding + bottomPadding))
    x: Math.round((areaWidth - width) / 2)
    y: Math.round((areaHeight - height) / 2)
    Overlay.modal: Rectangle { color: Theme.scrim }
    background: Rectangle {
        radius: Theme.app.dialog.radius
        color: Theme.windowColor
        border.color: Theme.app.dialog.borderColor
        border.width: Theme.app.dialog.borderWidth
    }

    TvListsDialogState {
        id: tvListsState
        controller: dialog.controller
        pairings: dialog.pairings
        onCloseRequested: dialog.close()
        onNewCodeFocusRequested: focusLater.restart()
        onChanged: focusLater.restart()
    }

    // The focus moves once the buttons of the new phase are laid out.
    Timer {
        id: focusLater
        interval: 0
        onTriggered: dialog.placeFocus()
    }

    // The first of the shown buttons that takes the focus first: Cancel, New code, then Close.
    property Item focusWanted: null
    function placeFocus() {
        if (!dialog.visible) return
        const wanted = cancelButton.visible ? cancelButton
                     : newCodeButton.visible ? newCodeButton
                     : closeButton.visible ? closeButton : null
        const current = dialog.focusWanted
        const kept = current !== null && current.visible && current.activeFocus && current === wanted
        dialog.focusWanted = wanted
        if (wanted && !kept) wanted.forceActiveFocus(Qt.TabFocusReason)
    }

    onOpened: {
        tvListsState.begin()
        focusLater.restart()
    }
    onClosed: {
        tvListsState.dispose()
        if (destroyOnClose) destroy()
    }

    contentItem: FocusScope {
        focus: true
        LayoutMirroring.enabled: L10n.texts.rightToLeft
        LayoutMirroring.childrenInherit: true
        Keys.onPressed: (event) => {
            if (event.key !== Qt.Key_Escape && event.key !== Qt.Key_Back) return
            event.accepted = true
            if (tvListsState.allowBack()) dialog.close()
        }

        TvWindowFocus {
            anchors.fill: parent
            TvFit {
                anchors.fill: parent
                alignment: Qt.AlignTop | Qt.AlignHCenter
                child: body
            }
        }
    }

    Row {
        id: body
        spacing: 28

        Item {
            objectName: "tv-lists-square"
            width: 236
            height: 236
            QrCodeView {
                objectName: "tv-lists-qr"
                visible: tvListsState.pairingUrl.length > 0 && dialog.phase === "waiting"
                data: visible ? tvListsState.pairingUrl : ""
                size: 236
                Accessible.role: Accessible.Graphic
                Accessible.name: L10n.texts.tvListsScan
            }
            AppIcon {
                objectName: "tv-lists-icon"
                visible: !(tvListsState.pairingUrl.length > 0 && dialog.phase === "waiting")
                anchors.centerIn: parent
                width: 96
                height: 96
                name: dialog.phase === "applying" ? "download"
                    : (dialog.phase === "connected" || dialog.phase === "added") ? "phone-signal" : "qr-code"
                color: dialog.dead ? dialog.mutedColor : dialog.accentColor
            }
        }

        Column {
            id: words
            width: Math.max(0, body.width - 236 - body.spacing)

            Text {
                objectName: "tv-lists-title"
                width: parent.width
                text: L10n.texts.tvListsTitle
                color: Theme.text
                font.pixelSize: Theme.app.type.headlineSmall
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 10 }
            Text {
                width: parent.width
                text: L10n.texts.tvListsScan
                color: Theme.text
                font.pixelSize: Theme.app.type.bodyLarge
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 10 }
            Item {
                width: parent.width
                height: privacy.implicitHeight
                AppIcon {
                    id: lock
                    anchors { left: parent.left; top: parent.top; topMargin: 1 }
                    width: 18
                    height: 18
                    name: "lock"
                    color: dialog.mutedColor
                }
                Text {
                    id: privacy
                    anchors { left: lock.right; leftMargin: 8; right: parent.right }
                    text: L10n.texts.tvListsPrivacy
                    color: dialog.mutedColor
                    font.pixelSize: Theme.app.type.bodyMedium
                    wrapMode: Text.Wrap
                }
            }
            Item { width: 1; height: 16 }
            Text {
                objectName: "tv-lists-status"
                width: parent.width
                height: 52
                text: {
                    switch (dialog.phase) {
                    case "opening":
                    case "waiting": return L10n.texts.tvListsWaiting
                    case "connected":
                    case "failed": return L10n.texts.tvListsConnected
                    case "applying": return L10n.texts.tvListsApplying
                    case "expired": return L10n.texts.tvListsExpired
                    case "unavailable": return L10n.texts.tvListsUnavailable
                    case "unreceived": return L10n.texts.tvListsUnreceived
                    }
                    return ""
                }
                color: dialog.dead ? Theme.text : dialog.accentColor
                font.pixelSize: Theme.app.type.titleMedium
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Item { width: 1; height: 8 }
            Item {
                objectName: "tv-lists-detail"
                width: parent.width
                height: dialog.phase === "failed" ? 104 : 52

                // While a playlist from the phone downloads: its progress, or a moving bar until
                // the first value.
                Rectangle {
                    objectName: "tv-lists-progress-wait"
                    visible: dialog.phase === "applying" && !(tvListsState.progress && tvListsState.progress.active)
                    width: parent.width
                    height: 8
                    radius: 6
                    clip: true
                    color: Theme.withOpacity(Theme.text, 0.12)
                    Rectangle {
                        id: runner
                        width: parent.width / 3
                        height: parent.height
                        radius: 6
                        color: dialog.accentColor
                        NumberAnimation on x {
                            running: runner.parent.visible
                            from: -runner.width
                            to: runner.parent.width
                            duration: 1200
                            loops: Animation.Infinite
                        }
                    }
                }
                TvListsCompactProgress {
                    visible: dialog.phase === "applying" && tvListsState.progress !== null
                             && tvListsState.progress.active
                    width: parent.width
                    progress: tvListsState.progress
                }
                Text {
                    objectName: "tv-lists-note"
                    visible: dialog.phase !== "applying"
                    width: parent.width
                    text: tvListsState.message
                    color: Theme.text
                    font.pixelSize: Theme.app.type.bodyLarge
                    wrapMode: Text.Wrap
                    maximumLineCount: dialog.phase === "failed" ? 4 : 2
                    elide: Text.ElideRight
                }
            }
            Item { width: 1; height: 18 }
            Flow {
                objectName: "tv-lists-buttons"
                width: parent.width
                spacing: 12
                height: Math.max(dialog.phase === "applying" ? 48 : 0, implicitHeight)

                TvListsDialogButton {
                    id: cancelButton
                    objectName: "tv-lists-cancel"
                    visible: dialog.phase === "applying" && tvListsState.slow
                    text: L10n.texts.commonCancel
                    onClicked: tvListsState.cancelLoad()
                }
                TvListsDialogButton {
                    id: newCodeButton
                    objectName: "tv-lists-new-code"
                    visible: dialog.dead
                    filled: true
                    text: L10n.texts.tvListsNewCode
                    onClicked: tvListsState.newCode()
                }
                TvListsDialogButton {
                    id: closeButton
                    objectName: "tv-lists-close"
                    visible: dialog.dead || dialog.phase === "opening" || dialog.phase === "waiting"
                             || dialog.phase === "failed"
                    text: L10n.texts.commonClose
                    onClicked: dialog.close()
                }
            }
        }
    }
}
