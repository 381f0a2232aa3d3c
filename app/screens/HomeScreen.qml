import QtQuick
import QtQuick.Controls
import Vexilo

// The main screen once a playlist exists. Its state is a HomeController made by the root view
// for as long as this screen is shown; from the outside in: the downloads scope, the back
// handling, the organize scope and the body (gallery or classic), with the snack bar above.
FocusScope {
    id: screen
    objectName: "home-screen"

    property RootViewState rootState: null
    property AppController controller: null
    property LibraryController library: null
    property ParentalController parental: null
    property MediaInfoController mediaInfo: null
    property DownloadController downloads: null
    property PlayerPreferences preferences: null
    property SettingsDialogHost settingsDialogs: null

    property HomeController home: null
    // Picture-in-picture is never armed on this platform, so back behaves as usual.
    readonly property bool pipArmed: false

    // Opens the organize dialog for a channel (the home's own, handed through QML).
    function organizeChannel(entry, withFavorite) {
        if (screen.home) screen.home.selection.organizeEntry(entry, withFavorite === true)
    }

    // The scope the list rows' download buttons read.
    readonly property DownloadsScope downloadsArea: downloadsScope

    Component.onCompleted: if (rootState) home = rootState.createHomeController(screen)
    Component.onDestruction: if (home) home.dispose()

    LayoutMirroring.enabled: L10n.texts.rightToLeft
    LayoutMirroring.childrenInherit: true

    DownloadsScope {
        id: downloadsScope
        anchors.fill: parent
        downloads: screen.home && screen.home.hasDownloads ? screen.downloads : null
        sourceId: screen.home ? screen.home.sourceId : ""

        FocusScope {
            id: backHandling
            objectName: "home-back-handling"
            anchors.fill: parent
            focus: true
            Keys.onBackPressed: function (event) { event.accepted = screen.pipArmed }

            OrganizeScope {
                id: organizeScope
                anchors.fill: parent
                // The selection routine's organize action, while the organizer is on.
                organize: screen.home && screen.home.organizeEnabled ? screen.organizeChannel : null

                Loader {
                    id: body
                    objectName: "home-body-loader"
                    anchors.fill: parent
                    focus: true
                    property bool gallery: screen.home ? screen.home.gallery : false
                    property string loadedBody: ""
                    onGalleryChanged: screen.loadBody()
                    Component.onCompleted: screen.loadBody()
                }
            }
        }
    }

    // The bodies load from their files, given their bindings at creation: what the loader made of
    // a component of this file could not reach its names.
    function loadBody() {
        const kind = body.gallery ? "gallery" : "classic"
        if (body.loadedBody === kind) return
        body.loadedBody = kind
        if (body.gallery) {
            body.setSource("GalleryBody.qml", {
                focus: true,
                home: Qt.binding(() => screen.home),
                controller: Qt.binding(() => screen.controller),
                parental: Qt.binding(() => screen.parental),
                downloads: Qt.binding(() => downloadsScope.downloads),
                downloadsScope: downloadsScope
            })
        } else {
            body.setSource("ClassicHomeView.qml", {
                focus: true,
                home: Qt.binding(() => screen.home),
                controller: Qt.binding(() => screen.controller),
                parental: Qt.binding(() => screen.parental),
                downloads: Qt.binding(() => downloadsScope.downloads),
                downloadsScope: downloadsScope,
                mediaInfo: Qt.binding(() => screen.mediaInfo),
                notices: Qt.binding(() => screen.home ? screen.home.notices : null)
            })
        }
    }

    HomeSnackBar {
        id: snack
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(560, parent.width - 32)
        home: screen.home
    }

    // The home's own questions: the complete list, the panel's guide, the view choice.
    HomeQuestions {
        home: screen.home
        ready: screen.rootState ? screen.rootState.windowMade : true
    }

    // The organize dialog's questions: the actions, the move and merge pickers, a name.
    OrganizeChannelDialogs {
        dialogs: screen.home ? screen.home.dialogs : null
    }

    // The downloads dialog of the top bar's and the gallery header's downloads buttons.
    DownloadsDialogHost {
        dialogs: screen.home ? screen.home.dialogs : null
        downloads: downloadsScope.downloads
    }

    // The guide's dialogs: a programme, the reminders, a reminder's alert.
    GuideDialogs {
        dialogs: screen.home ? screen.home.dialogs : null
    }

    // The settings and the add-playlist form open over the window, not over this screen.
    Connections {
        target: screen.home ? screen.home.dialogs : null
        function onAddSourceRequested(sourceId) {
            if (screen.settingsDialogs) screen.settingsDialogs.showAddSourceDialog(sourceId)
        }
        function onSettingsRequested(section) {
            if (screen.settingsDialogs) screen.settingsDialogs.showSettingsDialog(section)
        }
    }
}
