import QtQuick
import QtQuick.Controls
import Vexilo

// The series of a view: a search over their titles with the count of the shown ones, and lazy
// rows (poster, title, seasons and episodes, star, chevron). A tap opens the series' page: back,
// the title and star, season chips when it has several seasons, and its episodes, a tap on one
// playing it through the home's selection.
FocusScope {
    id: shows
    objectName: "series-list"

    // The view's HomeSeriesListModel.
    property var list: null
    // The open series' row in `list`, or -1.
    property int openRow: -1
    property string openTitle: ""
    property string openKey: ""
    property var episodes: []
    property var seasons: []
    property int season: -1

    function open(row, title, key) {
        const found = list.episodes(row)
        const numbers = []
        let chosen = -1
        for (const episode of found) {
            if (episode.season >= 0 && numbers.indexOf(episode.season) < 0) numbers.push(episode.season)
            if (episode.selected && episode.season >= 0) chosen = episode.season
        }
        numbers.sort((a, b) => a - b)
        episodes = found
        seasons = numbers
        season = chosen >= 0 ? chosen : numbers.length > 0 ? numbers[0] : -1
        openTitle = title
        openKey = key
        openRow = row
    }
    function close() {
        openRow = -1
        episodes = []
    }

    // Favourites and the selection change rows: the open page follows its series' rows.
    Connections {
        target: shows.list
        function onDataChanged() { if (shows.openRow >= 0) shows.episodes = shows.list.episodes(shows.openRow) }
        function onModelReset() { shows.close() }
    }

    LibrarySearchFilter {
        id: filter
        sourceModel: shows.list
        roleName: "title"
        search: header.text
    }

    Item {
        anchors.fill: parent
        visible: shows.openRow < 0

        LibrarySearchHeader {
            id: header
            width: parent.width
            focus: shows.openRow < 0
            hint: L10n.texts.librarySeriesSearchHint
            countText: L10n.texts.librarySeriesCount(filter.count)
        }

        ListView {
            objectName: "series-rows"
            anchors.top: header.bottom
            anchors.topMargin: 8
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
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
                mainText: title
                subText: {
                    const parts = []
                    if (seasonCount > 0) parts.push(L10n.texts.librarySeasonCount(seasonCount))
                    parts.push(L10n.texts.libraryEpisodeCount(episodeCount))
                    if (watchedCount > 0) parts.push(L10n.texts.libraryWatchedCount(watchedCount))
                    return parts.join(" · ")
                }
                onClicked: shows.open(sourceRow, title, key)
                leading: PosterImage {
                    width: 44
                    height: 62
                    source: rowItem.logo
                    fallbackIcon: "movie"
                }
                FavoriteButton {
                    objectName: "fav-" + rowItem.key
                    anchors.verticalCenter: parent.verticalCenter
                    iconSize: 22
                    favorite: rowItem.favorite
                    addTooltip: L10n.texts.favoritesAddSeries
                    removeTooltip: L10n.texts.favoritesRemoveSeries
                    toggle: function () { shows.list.toggleFavorite(rowItem.sourceRow) }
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

        Text {
            visible: filter.count === 0 && header.text.trim() !== ""
            anchors.centerIn: parent
            text: L10n.texts.libraryNoSeriesMatches
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodyMedium
        }
    }

    // The open series.
    Item {
        objectName: "series-detail"
        anchors.fill: parent
        visible: shows.openRow >= 0

        Row {
            id: detailHead
            width: parent.width
            spacing: 8
            ChannelPanelIconButton {
                objectName: "series-back"
                anchors.verticalCenter: parent.verticalCenter
                iconName: LayoutMirroring.enabled ? "chevron-right" : "chevron-left"
                tooltip: L10n.texts.libraryBackToSeries
                onClicked: shows.close()
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 36 - 40 - 16
                horizontalAlignment: Text.AlignLeft
                text: shows.openTitle
                color: Theme.text
                font.pixelSize: Theme.app.type.titleMedium
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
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
                    required property int modelData
                    objectName: "season-" + modelData
                    implicitWidth: seasonLabel.implicitWidth + 20
                    selected: modelData === shows.season
                    onClicked: shows.season = modelData
                    Text {
                        id: seasonLabel
                        anchors.centerIn: parent
                        text: L10n.texts.librarySeason(parent.modelData)
                        color: parent.selected ? Theme.primary : Theme.text
                        font.pixelSize: Theme.app.type.bodySmall
                    }
                }
            }
        }

        ListView {
            objectName: "episode-rows"
            anchors.top: chips.bottom
            anchors.topMargin: 8
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            model: shows.episodes.filter(e => shows.seasons.length === 0 || e.season === shows.season)
            delegate: LibraryRow {
                id: episodeRow
                required property var modelData
                objectName: "episode-" + modelData.url
                width: ListView.view.width
                mainText: modelData.number >= 0 ? L10n.texts.libraryEpisode(modelData.number) : modelData.name
                subText: modelData.detached ? L10n.texts.libraryDetached : modelData.number >= 0 ? modelData.name : ""
                selectedEntry: modelData.selected
                greyed: modelData.detached
                onClicked: shows.list.selectEpisode(shows.openRow, shows.episodes.indexOf(modelData))
                leading: Rectangle {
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
            }
        }
    }
}
