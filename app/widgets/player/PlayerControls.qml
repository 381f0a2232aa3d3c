import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexilo

// The controls the player view fades in over the picture: a top bar (back arrow, title, star)
// in the fullscreen route or when the title is shown, and a bottom bar with the seek bar and a
// row of controls that drops the fit menu, the track menu, the volume slider, the signal and
// the skip buttons as the width shrinks. Actions the host does not offer stay hidden.
Item {
    id: controls
    objectName: "player-controls"

    property PlayerController player: null
    property string title
    property bool fullscreen: false
    property bool windowed: false
    property bool showTitle: false
    // The favourite star: shown when `hasFavorite`; `favorite` is its state.
    property bool hasFavorite: false
    property bool favorite: false
    property string favoriteAddLabel: L10n.texts.favoritesAdd
    property string favoriteRemoveLabel: L10n.texts.favoritesRemove
    // Which optional actions the host offers.
    property bool canClose: false
    property bool canOpenInWindow: false
    property bool canPip: false
    // The picture-in-picture coordinator's manual-entry flag.
    property bool pipManualEntry: false

    signal fullscreenRequested()
    signal closeRequested()
    signal openInWindowRequested()
    signal pipRequested()
    signal favoriteToggled()
    signal wake()
    signal fitChosen(string fit)
    signal refocus()

    readonly property alias seekBar: seekBar
    readonly property alias tracksMenu: tracksMenu
    readonly property alias fitMenu: fitMenu
    readonly property bool live: player !== null && player.isLive
    readonly property bool pipAvailable: canPip && pipManualEntry
    readonly property var layout: PlayerUi.controlsLayout(width, live, pipAvailable, fullscreen, windowed,
                                                          canOpenInWindow)
    readonly property real shownVolume: player === null ? 1 : player.muted ? 0 : player.volume
    // The pointer is on a bar or a menu of theirs is open: the view keeps the controls up.
    readonly property bool held: (topBar.visible && topHover.hovered) || bottomHover.hovered
                                 || tracksMenu.popup.visible || fitMenu.popup.visible

    LayoutMirroring.enabled: L10n.texts.rightToLeft
    LayoutMirroring.childrenInherit: true

    // ---- Top bar ----
    Item {
        id: topBar
        objectName: "player-top-bar"
        visible: controls.fullscreen || controls.showTitle
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 64

        HoverHandler { id: topHover }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "#CC000000" }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 4
            PlayerButton {
                objectName: "player-back"
                visible: controls.fullscreen
                iconName: "arrow-back"
                label: controls.canClose ? L10n.texts.commonClose : L10n.texts.playerExitFullscreen
                onClicked: controls.canClose ? controls.closeRequested() : controls.fullscreenRequested()
            }
            Item {
                visible: !controls.fullscreen
                implicitWidth: 8
                implicitHeight: 48
            }
            Text {
                objectName: "player-title"
                Layout.fillWidth: true
                text: controls.title
                color: "white"
                font.bold: true
                font.pixelSize: 17
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
            FavoriteStar {
                visible: controls.hasFavorite
                favorite: controls.favorite
                addLabel: controls.favoriteAddLabel
                removeLabel: controls.favoriteRemoveLabel
                onClicked: controls.favoriteToggled()
            }
        }
    }

    // ---- Bottom bar ----
    Item {
        id: bottomBar
        objectName: "player-bottom-bar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: column.implicitHeight + 24

        HoverHandler { id: bottomHover }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: "#DE000000" }
            }
        }
        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            anchors.bottomMargin: 4
            spacing: 0

            SeekBar {
                id: seekBar
                Layout.fillWidth: true
                visible: controls.layout.seekBar
                player: controls.player
                onWake: controls.wake()
            }
            // Two groups held to the ends: positioners follow visibility changes at once.
            Item {
                Layout.fillWidth: true
                implicitHeight: 48

                Row {
                    id: leading
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 0

                PlayerButton {
                    objectName: "player-play-pause"
                    iconName: controls.player && controls.player.playing ? "pause" : "play"
                    label: controls.player && controls.player.playing ? L10n.texts.playerPause : L10n.texts.playerPlay
                    onClicked: if (controls.player) controls.player.requestTogglePause()
                }
                PlayerButton {
                    objectName: "player-skip-back"
                    visible: controls.layout.skipButtons
                    iconName: "replay-10"
                    label: L10n.texts.playerSkipBack(10)
                    onClicked: if (controls.player) controls.player.requestSeekBy(-10000)
                }
                PlayerButton {
                    objectName: "player-skip-forward"
                    visible: controls.layout.skipButtons
                    iconName: "forward-10"
                    label: L10n.texts.playerSkipForward(10)
                    onClicked: if (controls.player) controls.player.requestSeekBy(10000)
                }
                PlayerButton {
                    objectName: "player-mute"
                    iconName: controls.shownVolume === 0 ? "volume-off" : controls.shownVolume < 0.5 ? "volume-down" : "volume-up"
                    label: controls.shownVolume !== 0 ? L10n.texts.playerMute : L10n.texts.playerUnmute
                    onClicked: if (controls.player) controls.player.requestToggleMute()
                }
                ThinSlider {
                    objectName: "volume-slider"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: controls.layout.volumeSlider
                    width: 110
                    value: controls.shownVolume
                    onChanged: (v) => {
                        controls.wake()
                        if (controls.player) controls.player.requestSetVolume(v)
                    }
                }
                }
                Row {
                    id: trailing
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 0

                SignalIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: controls.layout.signal
                    width: 36
                    player: controls.player
                }
                PlayerLiveTime {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: controls.layout.liveTime
                    width: 72
                    player: controls.player
                }
                TracksMenu {
                    id: tracksMenu
                    visible: controls.layout.tracksMenu
                    player: controls.player
                    onOpened: controls.wake()
                    onDone: controls.refocus()
                }
                FitMenu {
                    id: fitMenu
                    visible: controls.layout.fitMenu
                    current: controls.player ? controls.player.fit : "original"
                    onOpened: controls.wake()
                    onSelected: (fit) => controls.fitChosen(fit)
                    onDone: controls.refocus()
                }
                PlayerButton {
                    objectName: "player-open-in-window"
                    visible: controls.canOpenInWindow
                    iconName: "open-in-new"
                    label: L10n.texts.playerOpenInWindow
                    onClicked: controls.openInWindowRequested()
                }
                PlayerButton {
                    objectName: "player-pip"
                    visible: controls.layout.pip
                    iconName: "pip"
                    label: L10n.texts.playerPictureInPicture
                    onClicked: controls.pipRequested()
                }
                PlayerButton {
                    readonly property bool entering: !controls.fullscreen || controls.windowed
                    objectName: "player-fullscreen-toggle"
                    visible: controls.layout.fullscreenButton
                    iconName: entering ? "fullscreen" : "fullscreen-exit"
                    label: entering ? L10n.texts.playerEnterFullscreen : L10n.texts.playerExitFullscreen
                    onClicked: controls.fullscreenRequested()
                }
                }
            }
        }
    }
}
