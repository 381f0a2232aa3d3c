import QtQuick
import QtQuick.Controls
import Vexilo

// The home's classic view: the top bar, a divider, the home's banners and the body. The body
// shows the load error, the loading block, or the loaded playlist arranged by width, lite and TV
// mode (ClassicLayout): the category sidebar (inline from 900 wide, else in the drawer the menu
// button opens), the list of the current view, and outside lite mode the preview pane with the
// player and the info of the selected entry.
FocusScope {
    id: classic
    objectName: "classic-home"

    property HomeController home: null
    property AppController controller: null
    property ParentalController parental: null
    property DownloadController downloads: null
    // The scope the download buttons of the information pane and the list rows read.
    property DownloadsScope downloadsScope: null
    property MediaInfoController mediaInfo: null
    property HomeNotices notices: null

    readonly property bool television: TelevisionScope.active
    readonly property bool lite: home ? home.lite : false
    readonly property bool hasIndex: home ? home.hasIndex : false
    readonly property var arrangement: ClassicLayout.arrangement(width, lite, television, hasIndex)
    readonly property bool wide: arrangement.wide
    readonly property string bodyKind: arrangement.body
    readonly property string phase: controller ? controller.phaseName : "idle"
    readonly property string tabName: home ? home.tabName : "live"
    readonly property HomeViewsModel views: home ? home.views : null

    // A category chosen in the sidebar (a locked one asks for the PIN first).
    function chooseCategory(index) { if (home) home.requestChooseCategory(index) }
    function openDrawer() { drawer.open() }
    // The sidebar loads from its file with its bindings: what a loader made of a component of
    // this file could not reach its names.
    function loadSidebar(loader: Loader) {
        loader.setSource("ClassicSidebar.qml", {
            views: Qt.binding(() => classic.views),
            currentIndex: Qt.binding(() => classic.views ? classic.views.currentIndex : 0)
        })
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    ChannelPanelHost {
        id: panelHost
        home: classic.home
        windowWidth: classic.Window.width
        windowHeight: classic.Window.height
    }
    PlayerViewHost {
        id: playerHost
        home: classic.home
    }

    Column {
        id: head
        width: parent.width
        ClassicTopBar {
            id: topBar
            x: classic.television ? 32 : 16
            width: parent.width - 2 * x
            home: classic.home
            controller: classic.controller
            parental: classic.parental
            downloads: classic.downloads
            dialogs: classic.home ? classic.home.dialogs : null
            wide: classic.wide
            screenWidth: classic.width
            menuShown: classic.arrangement.drawer
            onMenuRequested: classic.openDrawer()
        }
        Item { width: 1; height: 8 }
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.outline
        }
        HomeNoticeBanners {
            width: parent.width
            notices: classic.notices
        }
    }

    Item {
        id: body
        objectName: "classic-body"
        anchors.top: head.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: classic.television ? 32 : 0
        anchors.rightMargin: classic.television ? 32 : 0
        anchors.topMargin: classic.television ? 12 : 0
        anchors.bottomMargin: classic.television ? 12 : 0

        LoadError {
            anchors.fill: parent
            visible: classic.phase === "error"
            focus: visible
            controller: classic.controller
            home: classic.home
        }
        ListLoading {
            anchors.fill: parent
            visible: classic.phase === "idle" || classic.phase === "loading"
            progress: classic.controller ? classic.controller.loadProgress : null
            onCancelRequested: if (classic.controller) classic.controller.cancelListLoad()
        }

        // A focus scope, so that the focus reaches the list area inside it.
        FocusScope {
            id: loaded
            objectName: "classic-loaded"
            anchors.fill: parent
            visible: classic.phase === "loaded"
            focus: visible

            readonly property bool sidebarInline: classic.bodyKind.startsWith("sidebar")
            readonly property bool previewShown: !classic.lite && classic.bodyKind !== "list" && classic.bodyKind !== "sidebar-list"
            readonly property bool previewBeside: classic.bodyKind === "sidebar-list-preview"

            // The inline sidebar, made anew for each tab.
            Loader {
                id: sidebar
                objectName: "sidebar-" + classic.tabName
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: loaded.sidebarInline ? classic.arrangement.sidebarWidth : 0
                active: loaded.sidebarInline && classic.views !== null
                property string tabName: classic.tabName
                onTabNameChanged: if (active) { active = false; active = true }
                Component.onCompleted: classic.loadSidebar(sidebar)
                onLoaded: (sidebar.item as ClassicSidebar).chosen.connect(row => classic.chooseCategory(row))
            }
            Rectangle {
                id: sidebarDivider
                visible: loaded.sidebarInline
                anchors.left: sidebar.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: visible ? 1 : 0
                color: Theme.outline
            }

            Item {
                id: content
                anchors.left: sidebarDivider.right
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom

                // The preview: a row of 300 above the list (wide), the player alone at most
                // 45 % of the height above it (narrow), or stacked 300 wide at the end (TV).
                Item {
                    id: previewSlot
                    visible: loaded.previewShown
                    anchors.top: parent.top
                    anchors.right: parent.right
                    width: loaded.previewBeside ? 300 : parent.width
                    height: !visible ? 0
                          : loaded.previewBeside ? parent.height
                          : classic.bodyKind === "sidebar-preview-list" ? 300
                          : Math.min((parent.width - 32) * 9 / 16 + 24, parent.height * 0.45)

                    HomePlayerArea {
                        id: preview
                        anchors.fill: parent
                        anchors.margins: 12
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        item: classic.home ? classic.home.selectedEntry : null
                        player: classic.home && previewSlot.visible ? classic.home.player : null
                        controller: classic.controller
                        mediaInfo: classic.mediaInfo
                        home: classic.home
                        downloadsScope: classic.downloadsScope
                        wide: classic.bodyKind === "sidebar-preview-list"
                        stacked: loaded.previewBeside
                        detached: classic.home ? classic.home.selectedDetached : false
                        host: playerHost
                        openInWindowAction: classic.home && classic.home.hasSelected && !classic.home.selectedDetached
                                            ? function () { classic.home.selection.requestOpenInWindow() } : null
                    }
                }
                Rectangle {
                    id: previewDivider
                    visible: loaded.previewShown
                    color: Theme.outline
                    anchors.top: loaded.previewBeside ? parent.top : previewSlot.bottom
                    anchors.bottom: loaded.previewBeside ? parent.bottom : undefined
                    anchors.right: loaded.previewBeside ? previewSlot.left : parent.right
                    anchors.left: loaded.previewBeside ? undefined : parent.left
                    width: loaded.previewBeside ? 1 : undefined
                    height: loaded.previewBeside ? undefined : 1
                }

                ClassicListArea {
                    id: listArea
                    anchors.left: parent.left
                    anchors.right: loaded.previewBeside ? previewDivider.left : parent.right
                    anchors.top: loaded.previewShown && !loaded.previewBeside ? previewDivider.bottom : parent.top
                    anchors.bottom: parent.bottom
                    anchors.margins: 16
                    focus: true
                    home: classic.home
                    panelHost: panelHost
                    organizer: classic.controller ? classic.controller.organizer : null
                    downloadsScope: classic.downloadsScope
                }
            }
        }
    }

    // The sidebar in a drawer below 900 wide, built anew at each opening.
    Drawer {
        id: drawer
        objectName: "classic-drawer"
        edge: L10n.texts.rightToLeft ? Qt.RightEdge : Qt.LeftEdge
        width: Math.min(320, classic.width * 0.85)
        height: classic.height
        interactive: classic.arrangement.drawer
        background: Rectangle { color: "#0D0F2B" }
        onClosed: drawerSidebar.active = false
        onAboutToShow: drawerSidebar.active = true

        Loader {
            id: drawerSidebar
            objectName: "drawer-" + classic.tabName
            anchors.fill: parent
            anchors.topMargin: 12
            active: false
            Component.onCompleted: classic.loadSidebar(drawerSidebar)
            onLoaded: (drawerSidebar.item as ClassicSidebar).chosen.connect(function (row) {
                drawer.close()
                classic.chooseCategory(row)
            })
        }
    }
    // A wider window takes the sidebar back inline.
    onWideChanged: if (wide) drawer.close()
}
