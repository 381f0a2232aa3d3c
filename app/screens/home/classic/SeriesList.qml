pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The series of a view: a search over their titles with the count of the shown ones, the
// "Continue watching" cards while not searching, and lazy rows (poster, title, seasons, episodes
// and watched, star, chevron). A tap opens the series' page: back, the title and star, season
// chips when it has several seasons, and its episodes (number badge, watched badge, download,
// progress bar), a tap on one playing it through the home's selection. The page stays open
// across rebuilds until back is pressed. On a remote the rows take the first focus, the last
// stops Down, stars are skipped and holding OK on a series row toggles its favorite.
FocusScope {
    id: shows
    objectName: "series-list"

    // The view's HomeSeriesListModel and the home's continue cards.
    property HomeSeriesListModel list: null
    property ContinueRowModel continueRow: null
    property DownloadsScope downloadsScope: null

    // The open series, by its library key ("" for none), and its row in `list`.
    property string openKey: ""
    property int openRow: -1
    property string openTitle: ""
    property bool openFavorite: false
    property var episodes: []
    property var seasons: []
    property int season: -1

    readonly property bool searching: header.text.trim() !== ""
    readonly property var shownEpisodes: episodes.filter(e => seasons.length === 0 || e.season === season)

    function open(row, title, key) {
        openKey = key
        openTitle = title
        season = list.openingSeason(row)
        follow()
    }
    function close() {
        openKey = ""
        openRow = -1
        episodes = []
        seasons = []
    }
    // Reads the open series' rows again (favourites, selection, progress, a rebuild).
    function follow() {
        if (openKey === "") return
        const row = list ? list.rowOfKey(openKey) : -1
        if (row < 0) {
            close()
            return
        }
        openRow = row
        episodes = list.episodes(row)
        seasons = list.seasons(row)
        openFavorite = list.isFavorite(row)
    }

    Connections {
        target: shows.list
        function onDataChanged() { shows.follow() }
        function onModelReset() { shows.follow() }
    }

    LibrarySearchFilter {
        id: filter
        sourceModel: shows.list
        roleName: "title"
        search: header.text
    }

    Item {
        anchors.fill: parent
        visible: shows.openKey === ""

        LibrarySearchHeader {
            id: header
            width: parent.width
            focus: shows.openKey === "" && !TelevisionScope.active
            hint: L10n.texts.librarySeriesSearchHint
            countText: L10n.texts.librarySeriesCount(filter.count)
        }

        Item {
            id: continueSlot
            anchors.top: header.bottom
            anchors.topMargin: visible ? 8 : 0
            width: parent.width
            visible: shows.continueRow !== null && shows.continueRow.count > 0 && !shows.searching
            height: visible ? 150 : 0
            ContinueWatchingRow {
                anchors.fill: parent
                model: shows.continueRow
            }
        }

        TvInitialFocus {
            anchors.top: continueSlot.bottom
            anchors.topMargin: 8
            anchors.bottom: parent.bottom
            width: parent.width
            focus: TelevisionScope.active && shows.openKey === ""

            ListView {
                id: seriesRows
                objectName: "series-rows"
                anchors.fill: parent
                clip: true
                focus: true
                keyNavigationEnabled: true
                model: filter
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                delegate: LibraryRow {
                    id: rowItem
                    required property int index
                    required property string title
                    required property string logo
                    required property int episodeCount
                    required property int seasonCount
                    required property int watchedCount
                    required property bool favorite
                    required property string key
                    readonly property int sourceRow: filter.sourceRow(index)
                    objectName: "series-" + key
                    width: ListView.view.width
                    last: index === seriesRows.count - 1
                    mainText: title
                    subText: {
                        const parts = []
                        if (seasonCount > 0) parts.push(L10n.texts.librarySeasonCount(seasonCount))
                        parts.push(L10n.texts.libraryEpisodeCount(episodeCount))
                        if (watchedCount > 0) parts.push(L10n.texts.libraryWatchedCount(watchedCount))
                        return parts.join(" · ")
                    }
                    onClicked: shows.open(sourceRow, title, key)
                    holdsFavorite: true
                    onFavoriteHeld: shows.list.toggleFavorite(rowItem.sourceRow)
                    leading: PosterImage {
                        width: 44
                        height: 62
                        source: rowItem.logo
                        fallbackIcon: "movie"
                    }
                    FavoriteButton {
                        id: star
                        objectName: "fav-" + rowItem.key
                        anchors.verticalCenter: parent.verticalCenter
                        iconSize: 22
                        favorite: rowItem.favorite
                        addTooltip: L10n.texts.favoritesAddSeries
                        removeTooltip: L10n.texts.favoritesRemoveSeries
                        onToggleRequested: shows.list.toggleFavorite(rowItem.sourceRow)
                        Component.onCompleted: TvFocus.skipFocus(star)
                    }
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        name: LayoutMirroring.enabled ? "chevron-left" : "chevron-right"
                        color: Theme.secondaryText
                    }
                }
            }
        }

        Text {
            visible: filter.count === 0 && shows.searching
            anchors.centerIn: parent
            text: L10n.texts.libraryNoSeriesMatches
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodyMedium
        }
    }

    // The open series.
    FocusScope {
        objectName: "series-detail"
        anchors.fill: parent
        visible: shows.openKey !== ""
        focus: shows.openKey !== ""

        Item {
            id: detailHead
            width: parent.width
            height: Math.max(40, detailTitle.implicitHeight)
            ChannelPanelIconButton {
                id: back
                objectName: "series-back"
                x: LayoutMirroring.enabled ? parent.width - width : 0
                anchors.verticalCenter: parent.verticalCenter
                iconName: LayoutMirroring.enabled ? "chevron-right" : "chevron-left"
                tooltip: L10n.texts.libraryBackToSeries
                onClicked: shows.close()
            }
            Text {
                id: detailTitle
                x: LayoutMirroring.enabled ? detailStar.width + 8 : back.width + 8
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - back.width - detailStar.width - 16
                horizontalAlignment: Text.AlignLeft
                text: shows.openTitle
                color: Theme.text
                font.pixelSize: Theme.app.type.titleMedium
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            FavoriteButton {
                id: detailStar
                objectName: "fav-" + shows.openKey
                x: LayoutMirroring.enabled ? 0 : parent.width - width
                anchors.verticalCenter: parent.verticalCenter
                iconSize: 24
                favorite: shows.openFavorite
                addTooltip: L10n.texts.favoritesAddSeries
                removeTooltip: L10n.texts.favoritesRemoveSeries
                onToggleRequested: if (shows.openRow >= 0) shows.list.toggleFavorite(shows.openRow)
            }
        }

        Flow {
            id: chips
            anchors.top: detailHead.bottom
            anchors.topMargin: 8
            width: parent.width
            spacing: 6
            visible: shows.seasons.length > 1
            height: visible ? implicitHeight : 0
            Repeater {
                model: shows.seasons.length > 1 ? shows.seasons : []
                delegate: ChannelPanelIconButton {
                    id: chip
                    required property int modelData
                    objectName: "season-" + modelData
                    implicitWidth: seasonLabel.implicitWidth + 20
                    selected: modelData === shows.season
                    onClicked: shows.season = modelData
                    Text {
                        id: seasonLabel
                        anchors.centerIn: parent
                        text: L10n.texts.librarySeason(chip.modelData)
                        color: chip.selected ? Theme.primary : Theme.text
                        font.pixelSize: Theme.app.type.bodySmall
                    }
                }
            }
        }

        TvInitialFocus {
            anchors.top: chips.bottom
            anchors.topMargin: 8
            anchors.bottom: parent.bottom
            width: parent.width

            ListView {
                id: episodeRows
                objectName: "episode-rows"
                anchors.fill: parent
                clip: true
                focus: true
                keyNavigationEnabled: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                model: shows.shownEpisodes
                delegate: LibraryRow {
                    id: episodeRow
                    required property var modelData
                    required property int index
                    objectName: "episode-" + modelData.url
                    width: ListView.view.width
                    last: index === episodeRows.count - 1
                    mainText: modelData.number >= 0 ? L10n.texts.libraryEpisode(modelData.number) : modelData.name
                    subText: modelData.detached ? L10n.texts.libraryDetached : modelData.number >= 0 ? modelData.name : ""
                    selectedEntry: modelData.selected
                    greyed: modelData.detached
                    barProgress: modelData.progress
                    onClicked: shows.list.selectEpisode(shows.openRow, shows.episodes.indexOf(modelData))
                    leading: Rectangle {
                        objectName: episodeRow.modelData.number >= 0 ? "episode-number" : "episode-play"
                        width: 36
                        height: 36
                        radius: 18
                        color: Theme.raised
                        Text {
                            visible: episodeRow.modelData.number >= 0
                            anchors.centerIn: parent
                            text: episodeRow.modelData.number
                            color: Theme.text
                            font.pixelSize: Theme.app.type.bodySmall
                            font.weight: Font.Bold
                        }
                        AppIcon {
                            visible: episodeRow.modelData.number < 0
                            anchors.centerIn: parent
                            width: 18
                            height: 18
                            name: "play"
                            color: Theme.text
                        }
                    }
                    AppIcon {
                        visible: episodeRow.modelData.detached
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        name: "open-in-new"
                        color: Theme.secondaryText
                    }
                    WatchedBadge {
                        visible: !episodeRow.modelData.detached && kind !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        kind: episodeRow.modelData.badge
                        positionText: episodeRow.modelData.badgeText
                        tooltip: episodeRow.modelData.badgeTooltip
                    }
                    DownloadButton {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: available && !episodeRow.modelData.detached
                        scope: shows.downloadsScope
                        entry: episodeRow.modelData.detached ? null : episodeRow.modelData.entry
                    }
                }
            }
        }
    }
}
