pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The navigation rail of the wide gallery: the three tabs, the guide (on tall enough windows or
// in TV mode), favorites, history and search, each a focusable 52 by 52 tile with its label as
// tooltip. The selected entry shows its icon in the accent colour on a faint accent ground.
Rectangle {
    id: rail
    objectName: "gallery-rail"

    // The gallery's page state (GalleryPageState).
    property GalleryPageState pageState: null

    readonly property bool loaded: pageState !== null && pageState.loaded
    readonly property string selectedKey: pageState ? pageState.railSelected : ""
    readonly property var entries: [
        { key: "rail-live", icon: "tv", label: L10n.texts.homeTabLive, shown: true },
        { key: "rail-movies", icon: "movie", label: L10n.texts.homeTabMovies, shown: true },
        { key: "rail-series", icon: "video-collection", label: L10n.texts.homeTabSeries, shown: true },
        { key: "rail-guide", icon: "timeline", label: L10n.texts.guideModeGuideTooltip,
          shown: pageState !== null && pageState.guideEntry },
        { key: "rail-favorites", icon: "star", label: L10n.texts.galleryFavorites, shown: loaded },
        { key: "rail-history", icon: "history", label: L10n.texts.categoryHistory, shown: loaded },
        { key: "rail-search", icon: "search", label: L10n.texts.gallerySearch, shown: loaded }
    ]

    function activate(key) {
        if (!pageState) return
        switch (key) {
        case "rail-live": pageState.gotoTab(0); break
        case "rail-movies": pageState.gotoTab(1); break
        case "rail-series": pageState.gotoTab(2); break
        case "rail-guide": pageState.showGuidePage(); break
        case "rail-favorites": pageState.requestOpenFullKind("favorites"); break
        case "rail-history": pageState.showHistoryPage(); break
        case "rail-search": pageState.requestOpenFullKind("all"); break
        }
    }

    implicitWidth: TelevisionScope.active ? 84 : 72
    color: "#0D0F2B"

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            y: 12
            width: parent.width
            spacing: 6

            Repeater {
                model: rail.entries
                GalleryFocusTile {
                    id: tile
                    required property var modelData
                    readonly property bool selected: rail.selectedKey === modelData.key
                    objectName: modelData.key
                    visible: modelData.shown
                    // Centred by position: a tile the repeater is taking away has no parent.
                    x: (column.width - width) / 2
                    width: 52
                    height: visible ? 52 : 0
                    scale: 1
                    Accessible.name: modelData.label
                    onTapped: rail.activate(modelData.key)

                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: -3
                        radius: 12
                        color: tile.selected ? Theme.withOpacity("#FF5FC8", 0.14)
                             : hover.hovered ? Theme.withOpacity(Theme.text, 0.06) : "transparent"
                        AppIcon {
                            anchors.centerIn: parent
                            width: 26
                            height: 26
                            name: tile.modelData.icon
                            color: tile.selected ? "#FF5FC8" : "#9EA2D0"
                        }
                        HoverHandler { id: hover }
                    }
                    AppToolTip {
                        // Beside the rail: above or below a tile it would cover its neighbour.
                        x: tile.LayoutMirroring.enabled ? -implicitWidth - 10 : tile.width + 10
                        y: (tile.height - implicitHeight) / 2
                        text: tile.modelData.label
                        // Hovering hands the tile the focus, which stays when the pointer
                        // goes: only the remote's focus keeps the label up.
                        wanted: hover.hovered || (tile.activeFocus && TelevisionScope.active)
                    }
                }
            }
        }
    }
}
