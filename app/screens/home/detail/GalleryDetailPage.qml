import QtQuick
import QtQuick.Controls
import Vexilo

// The gallery's page for one movie or series: poster, title, facts, genres, plot, director,
// resume bar and actions, the cast, similar titles and, for a series, the season chips and the
// episode rows, in one vertical list. Give it the gallery (its detail item is shown) or a
// DetailPageModel of its own; back (Escape) asks the host to close it.
FocusScope {
    id: page

    // The GalleryModel whose detail item is shown.
    property QtObject gallery: null
    // The page's state; made from `gallery` unless given.
    property DetailPageModel model: ownModel
    // The downloads scope that offers download buttons, or null.
    property DownloadsScope downloadsScope: null
    property real windowWidth: Window.window ? Window.window.width : width
    property real windowHeight: Window.window ? Window.window.height : height
    property real textScale: 1

    readonly property bool wide: width >= 640
    readonly property real margin: wide ? 24 : 16
    readonly property string pageKey: model ? model.pageKey : ""

    signal closeRequested()

    // The play button of the shown header block, once it is made.
    property Item playButton: null
    // In TV mode the play button takes the first focus, once the list has laid it out.
    onPlayButtonChanged: if (TelevisionScope.active && playButton) Qt.callLater(function () {
        if (page.playButton && page.playButton.visible) page.playButton.forceActiveFocus()
    })

    DetailPageModel {
        id: ownModel
        gallery: page.gallery
        language: L10n.texts.localeName
    }

    Keys.onEscapePressed: page.closeRequested()
    Keys.onBackPressed: page.closeRequested()

    ListView {
        id: list
        objectName: "detail-page"
        anchors.fill: parent
        clip: true
        focus: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        model: page.model ? page.model.episodes : null
        spacing: 4
        header: pageHeader
        footer: Item { width: list.width; height: 32 }
        delegate: GalleryEpisodeRow {
            required property int index
            required property var model
            objectName: model.key
            x: page.margin - 7
            width: list.width - 2 * page.margin + 14
            number: model.number
            heading: model.heading
            title: model.title
            plot: model.plot
            image: model.image
            hasRating: model.hasRating
            ratingText: model.ratingText
            ratingColor: model.ratingColor
            hasProgress: model.hasProgress
            completed: model.completed
            positionMs: model.positionMs
            durationMs: model.durationMs
            inProgress: model.inProgress
            fraction: model.fraction
            entry: model.entry
            downloadsScope: page.downloadsScope
            onTapped: page.model.playEpisode(index)
        }
    }

    Component {
        id: pageHeader
        Column {
            id: headerColumn
            width: list.width
            topPadding: page.margin
            bottomPadding: 12
            spacing: 24

            // The header block: wide, the poster beside one column; narrow, poster and title in
            // a row with the rest below at full width.
            Row {
                objectName: page.wide ? "detail-wide" : "detail-narrow"
                x: page.margin
                width: parent.width - 2 * page.margin
                spacing: page.wide ? 28 : 16
                PosterImage {
                    objectName: "detail-poster"
                    width: page.wide ? 200 : 120
                    height: width * 1.5
                    source: page.model ? page.model.poster : ""
                    fallbackIcon: "movie"
                    radius: 10
                }
                Column {
                    width: parent.width - (page.wide ? 200 : 120) - parent.spacing
                    spacing: 14
                    Column {
                        width: parent.width
                        spacing: 6
                        Text {
                            horizontalAlignment: Text.AlignLeft
                            width: parent.width
                            text: page.model ? page.model.kindLabel : ""
                            color: Theme.primary
                            font.pixelSize: 12
                            font.weight: Font.Bold
                            font.letterSpacing: L10n.texts.rightToLeft ? 0 : 1.4
                        }
                        Text {
                            objectName: "detail-title"
                            horizontalAlignment: Text.AlignLeft
                            width: parent.width
                            text: page.model ? page.model.title : ""
                            color: Theme.text
                            font.pixelSize: page.wide ? 30 : Theme.app.type.titleLarge
                            font.weight: Font.Bold
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                        }
                    }
                    Loader {
                        width: parent.width
                        active: page.wide
                        visible: active
                        sourceComponent: facts
                    }
                }
            }
            Loader {
                x: page.margin
                width: parent.width - 2 * page.margin
                active: !page.wide
                visible: active
                sourceComponent: facts
            }

            // The cast.
            Column {
                x: page.margin
                width: parent.width - 2 * page.margin
                visible: page.model !== null && page.model.castChips.length > 0
                spacing: 12
                Text {
                    horizontalAlignment: Text.AlignLeft
                    width: parent.width
                    text: page.model ? page.model.castHeading : ""
                    color: Theme.text
                    font.pixelSize: 18
                    font.weight: Font.Bold
                }
                Flow {
                    objectName: "detail-cast"
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: page.model ? page.model.castChips : []
                        GalleryCastChip {
                            required property var modelData
                            name: modelData.name
                            initials: modelData.initials
                            photo: modelData.photo
                        }
                    }
                }
            }

            // Similar titles.
            Item {
                objectName: "detail-similar"
                width: parent.width
                visible: page.model !== null && page.model.hasSimilar
                height: visible ? shelf.implicitHeight : 0
                GalleryShelf {
                    id: shelf
                    x: page.margin - 4
                    width: parent.width - 2 * page.margin + 8
                    label: L10n.texts.homeSimilarTitle
                    view: -1
                    items: page.model ? page.model.similar : null
                    windowWidth: page.windowWidth
                    windowHeight: page.windowHeight
                    textScale: page.textScale
                    onOpenItem: function (row) { page.model.openSimilar(row) }
                }
            }

            // The seasons, or a heading with the number of episodes.
            Item {
                width: parent.width
                visible: page.model !== null && page.model.isSeries
                height: visible ? (seasons.visible ? seasons.height : episodesHeading.implicitHeight) : 0
                ListView {
                    id: seasons
                    objectName: "detail-seasons"
                    visible: page.model !== null && page.model.seasonChips.length > 0
                    width: parent.width
                    height: 40
                    orientation: ListView.Horizontal
                    spacing: 8
                    leftMargin: page.margin
                    rightMargin: page.margin
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: page.model ? page.model.seasonChips : []
                    delegate: AbstractButton {
                        id: season
                        required property var modelData
                        objectName: "detail-season-" + modelData.number
                        readonly property bool selected: modelData.selected
                        height: 36
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        implicitWidth: seasonLabel.implicitWidth + 32
                        focusPolicy: Qt.StrongFocus
                        checkable: false
                        onClicked: page.model.chooseSeason(modelData.number)
                        Keys.onReturnPressed: clicked()
                        contentItem: Text {
                            id: seasonLabel
                            text: season.modelData.label
                            color: season.selected ? "white" : Theme.text
                            font.pixelSize: 14
                            font.weight: season.selected ? Font.Bold : Font.Normal
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            radius: height / 2
                            color: season.selected ? Theme.primary : "#1F2457"
                            border.width: season.activeFocus ? 2 : 1
                            border.color: season.activeFocus ? "white" : (season.selected ? Theme.primary : "#2D3375")
                        }
                    }
                }
                Text {
                    id: episodesHeading
                    objectName: "detail-episodes-heading"
                    visible: !seasons.visible
                    x: page.margin
                    width: parent.width - 2 * page.margin
                    horizontalAlignment: Text.AlignLeft
                    text: page.model ? page.model.episodesHeading : ""
                    color: Theme.text
                    font.pixelSize: 18
                    font.weight: Font.Bold
                }
            }
        }
    }

    // Items 4 to 10 of the header block: facts, genres, plot, director, loading, resume, actions.
    Component {
        id: facts
        Column {
            spacing: 14
            Flow {
                objectName: "detail-facts"
                width: parent.width
                spacing: 12
                GalleryRatingBadge {
                    visible: page.model !== null && page.model.hasRating
                    text: page.model ? page.model.ratingText : ""
                    tone: page.model && page.model.hasRating ? page.model.ratingColor : "transparent"
                }
                Text {
                    objectName: "detail-meta"
                    visible: text !== ""
                    height: 22
                    verticalAlignment: Text.AlignVCenter
                    text: page.model ? page.model.metaText : ""
                    color: Theme.secondaryText
                    font.pixelSize: 14
                }
                Text {
                    objectName: "detail-counts"
                    visible: text !== ""
                    height: 22
                    verticalAlignment: Text.AlignVCenter
                    text: page.model ? page.model.countsText : ""
                    color: Theme.secondaryText
                    font.pixelSize: 14
                }
                Text {
                    objectName: "detail-watched"
                    visible: text !== ""
                    height: 22
                    verticalAlignment: Text.AlignVCenter
                    text: page.model ? page.model.watchedText : ""
                    color: Theme.success
                    font.pixelSize: 14
                }
            }
            Flow {
                objectName: "detail-genres"
                width: parent.width
                spacing: 8
                visible: page.model !== null && page.model.genres.length > 0
                Repeater {
                    model: page.model ? page.model.genres : []
                    InfoGenreChip {
                        required property string modelData
                        genre: modelData
                    }
                }
            }
            Text {
                objectName: "detail-plot"
                horizontalAlignment: Text.AlignLeft
                visible: text !== ""
                width: parent.width
                text: page.model ? page.model.plot : ""
                color: Theme.text
                font.pixelSize: 15
                lineHeight: 1.3
                wrapMode: Text.Wrap
                maximumLineCount: page.wide ? 8 : 6
                elide: Text.ElideRight
            }
            InfoCreditLine {
                objectName: "detail-director"
                visible: value !== ""
                width: parent.width
                label: L10n.texts.homeCreditDirector
                value: page.model ? page.model.director : ""
            }
            Text {
                objectName: "detail-loading"
                horizontalAlignment: Text.AlignLeft
                visible: page.model !== null && page.model.loading
                width: parent.width
                text: L10n.texts.homeSearchingInfo
                color: Theme.secondaryText
                font.pixelSize: 13
                font.italic: true
            }
            GalleryResumeBar {
                anchors.left: parent.left
                visible: page.model !== null && page.model.resumable
                fraction: page.model ? page.model.resumeFraction : 0
                text: page.model ? page.model.resumeText : ""
            }
            Row {
                objectName: "detail-actions"
                anchors.left: parent.left
                spacing: 12
                AppButton {
                    id: playButton
                    objectName: "detail-play"
                    visible: page.model !== null && page.model.hasPrimary
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.model ? page.model.playLabel : ""
                    leftPadding: 18
                    contentItem: Row {
                        spacing: 8
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 22
                            height: 22
                            name: "play"
                            color: playButton.labelColor
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: playButton.text
                            font: playButton.font
                            color: playButton.labelColor
                        }
                    }
                    onClicked: page.model.play()
                    Component.onCompleted: page.playButton = playButton
                }
                FavoriteButton {
                    objectName: "detail-favorite"
                    anchors.verticalCenter: parent.verticalCenter
                    iconSize: 28
                    favorite: page.model ? page.model.favorite : false
                    addTooltip: page.model ? page.model.favoriteAddTooltip : ""
                    removeTooltip: page.model ? page.model.favoriteRemoveTooltip : ""
                    onToggleRequested: page.model.toggleFavorite()
                }
                DownloadButton {
                    objectName: "detail-download"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: available && page.model !== null && page.model.showDownload
                    scope: page.downloadsScope
                    entry: page.model && page.model.showDownload ? page.model.primaryEntry : null
                    compact: false
                }
            }
        }
    }
}
