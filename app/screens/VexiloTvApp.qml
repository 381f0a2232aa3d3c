import QtQuick
import QtQuick.Controls
import Vexilo

// The main window and the shell around every screen: from the outside in, the picture-in-picture
// overlay host, the lite-mode scope,
// the television scope, the forced-update gate, the quiet tooltips during resizes and the
// program's own frame; inside, the router: the home screen once a playlist exists, the welcome
// screen before; over it all, the ad navigator.
AppWindow {
    id: app
    objectName: "main-window"
    width: 1280
    height: 760
    minimumWidth: 800
    minimumHeight: 500
    visible: false
    title: "Vexilon"

    // Given by the program entry.
    property AppController controller: null
    property UpdateController updates: null
    property ForcedUpdateController forcedUpdate: null
    property LibraryController library: null
    property DownloadController downloads: null
    property ParentalController parental: null
    property MediaInfoController mediaInfo: null
    property PlayerPreferences preferences: null
    property TvListsPairings tvListsPairings: null
    property RootViewState rootState: null
    property bool lite: false
    property bool television: false
    property string versionLabel: ""

    readonly property bool hasSources: controller ? controller.hasSources === true : false

    // The overlay's transform list takes the lift; qmllint 6.4 takes a list property for read-only.
    function liftDialogs(overlay) { overlay.transform = [dialogsLift] }

    // The screens load from their files, given their bindings at creation: what the router made
    // of a component of this file could not reach its names.
    onHasSourcesChanged: app.route()
    function route() {
        const screen = app.hasSources ? "home" : "welcome"
        if (router.screen === screen) return
        router.screen = screen
        if (app.hasSources) {
            router.setSource("HomeScreen.qml", {
                focus: true,
                rootState: Qt.binding(() => app.rootState),
                controller: Qt.binding(() => app.controller),
                library: Qt.binding(() => app.library),
                parental: Qt.binding(() => app.parental),
                mediaInfo: Qt.binding(() => app.mediaInfo),
                downloads: Qt.binding(() => app.downloads),
                preferences: Qt.binding(() => app.preferences),
                settingsDialogs: settingsDialogHost
            })
        } else {
            router.setSource("WelcomeScreen.qml", {
                focus: true,
                controller: Qt.binding(() => app.controller),
                parental: Qt.binding(() => app.parental),
                preferences: Qt.binding(() => app.preferences),
                settingsDialogs: settingsDialogHost
            })
        }
    }

    PipOverlayHost {
        id: pipHost
        anchors.fill: parent

        Item {
            id: liteScope
            objectName: app.lite ? "lite-scope" : "application-scope"
            anchors.fill: parent
            LayoutMirroring.enabled: L10n.texts.rightToLeft
            LayoutMirroring.childrenInherit: true

            Item {
                id: televisionScope
                objectName: app.television ? "television-scope" : "desktop-scope"
                anchors.fill: parent

                // Remote-control keys, the focus ring's place and the keyboard lift; inert on
                // desktop computers.
                TvFocusRoot {
                    id: tvFocusRoot
                    objectName: "tv-focus-root"
                    anchors.fill: parent
                    active: app.television
                }

                ForcedUpdateGate {
                    anchors.fill: parent
                    transform: Translate { y: -tvFocusRoot.lift }
                    forcedController: app.forcedUpdate
                    updateController: app.updates
                    onUpdateRequested: if (app.rootState) app.rootState.updateNow()

                    ResizeSafeTooltips {
                        anchors.fill: parent
                        quietMs: 400

                        AppFrame {
                            anchors.fill: parent
                            allowControlsHosts: true
                            showMark: false
                            versionLabel: app.versionLabel

                            // The root navigator: the router at the bottom, pages such as the
                            // fullscreen player over it.
                            StackView {
                                id: rootNavigator
                                objectName: "root-navigator"
                                anchors.fill: parent
                                focus: true
                                initialItem: Loader {
                                    id: router
                                    objectName: "router"
                                    focus: true
                                    property string screen: ""
                                    Component.onCompleted: app.route()
                                }
                                Component.onCompleted: PlayerRoute.navigator = rootNavigator
                            }
                        }
                    }
                }
            }

            // The settings and add-source dialogs of every screen.
            SettingsDialogHost {
                id: settingsDialogHost
                controller: app.controller
                parental: app.parental
                preferences: app.preferences
            }
            PinDialogHost {
                parental: app.parental
            }
            ConverterDialogHost {
                downloads: app.downloads
            }
            // The phone-to-TV dialog of the welcome screen and the settings.
            TvListsDialogHost {
                pairings: app.tvListsPairings
            }

            // The dialogs go up with the content while the on-screen keyboard floats over a field.
            Translate {
                id: dialogsLift
                y: -tvFocusRoot.lift
            }
            Component.onCompleted: if (app.television) app.liftDialogs(Overlay.overlay)

            // Remote-control mode's top layer, above the dialogs and never lifted: the focus ring
            // and the on-screen keyboard.
            Item {
                objectName: "tv-top-layer"
                parent: Overlay.overlay.parent
                anchors.fill: parent
                z: Overlay.overlay.z + 1
                visible: app.television

                TvFocusRing {
                    root: tvFocusRoot
                }
                TvKeyboardPanel {}
            }

            // The keyboard's focus ring of the desktop, above the dialogs as well.
            KeyboardFocusRing {
                id: keyboardRing
                objectName: "keyboard-focus-ring"
                parent: Overlay.overlay.parent
                anchors.fill: parent
                z: Overlay.overlay.z + 1
                active: !app.television

                Rectangle {
                    objectName: "keyboard-focus-ring-frame"
                    visible: keyboardRing.ringVisible
                    x: keyboardRing.ringRect.x
                    y: keyboardRing.ringRect.y
                    width: keyboardRing.ringRect.width
                    height: keyboardRing.ringRect.height
                    radius: Math.min(12, height / 2)
                    color: "transparent"
                    border.width: 3
                    border.color: Theme.primary
                }
            }

            // Ad pages, over everything (empty: ads are not enabled).
            AdNavigator {
                anchors.fill: parent
            }

            // The window's short message, above any dialog.
            ShortMessageView {}
        }
    }
}
