pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The head of a title's page, above its episodes: the header block (wide, the poster beside one
// column; narrow, poster and title in a row with the rest below at full width), the cast,
// similar titles and the seasons or the episodes' heading.
Column {
    id: head

    property DetailPageModel model: null
    property bool wide: false
    property real margin: 16
    property real windowWidth: 1280
    property real windowHeight: 800
    property real textScale: 1
    property DownloadsScope downloadsScope: null
    // The play button of the shown facts block, once it is made.
    property Item playButton: null

    // The facts load from their file, given their bindings at creation: a loader cannot make this
    // file's own components.
    function loadFacts(loader: Loader) {
        loader.setSource("GalleryDetailFacts.qml", {
            model: Qt.binding(() => head.model),
            wide: Qt.binding(() => head.wide),
            downloadsScope: Qt.binding(() => head.downloadsScope)
        })
    }

    topPadding: head.margin
    bottomPadding: 12
    spacing: 24

    // The header block: wide, the poster beside one column; narrow, poster and title in
    // a row with the rest below at full width.
    Row {
        objectName: head.wide ? "detail-wide" : "detail-narrow"
        x: head.margin
        width: parent.width - 2 * head.margin
        spacing: head.wide ? 28 : 16
        PosterImage {
            objectName: "detail-poster"
            width: head.wide ? 200 : 120
            height: width * 1.5
            source: head.model ? head.model.poster : ""
            fallbackIcon: "movie"
            radius: 10
        }
        Column {
            id: titleColumn
            width: parent.width - (head.wide ? 200 : 120) - parent.spacing
            spacing: 14
            Column {
                width: parent.width
                spacing: 6
                Text {
                    horizontalAlignment: Text.AlignLeft
                    width: parent.width
                    text: head.model ? head.model.kindLabel : ""
                    color: Theme.primary
                    font.pixelSize: 12
                    font.weight: Font.Bold
                    font.letterSpacing: L10n.texts.rightToLeft ? 0 : 1.4
                }
                Text {
                    objectName: "detail-title"
                    horizontalAlignment: Text.AlignLeft
                    width: parent.width
                    text: head.model ? head.model.title : ""
                    color: Theme.text
                    font.pixelSize: head.wide ? 30 : Theme.app.type.titleLarge
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }
            Loader {
                id: wideFacts
                width: parent.width
                active: head.wide
                visible: active
                Component.onCompleted: head.loadFacts(wideFacts)
                onLoaded: {
                    head.playButton = (wideFacts.item as GalleryDetailFacts).playButton
                    // Made after the columns laid out: they lay out again at once.
                    titleColumn.forceLayout()
                    head.forceLayout()
                }
            }
        }
    }
    Loader {
        id: narrowFacts
        x: head.margin
        width: parent.width - 2 * head.margin
        active: !head.wide
        visible: active
        Component.onCompleted: head.loadFacts(narrowFacts)
        onLoaded: {
            head.playButton = (narrowFacts.item as GalleryDetailFacts).playButton
            head.forceLayout()
        }
    }

    // The cast.
    Column {
        x: head.margin
        width: parent.width - 2 * head.margin
        visible: head.model !== null && head.model.castChips.length > 0
        spacing: 12
        Text {
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            text: head.model ? head.model.castHeading : ""
            color: Theme.text
            font.pixelSize: 18
            font.weight: Font.Bold
        }
        Flow {
            objectName: "detail-cast"
            width: parent.width
            spacing: 10
            Repeater {
                model: head.model ? head.model.castChips : []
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
        visible: head.model !== null && head.model.hasSimilar
        height: visible ? shelf.implicitHeight : 0
        GalleryShelf {
            id: shelf
            x: head.margin - 4
            width: parent.width - 2 * head.margin + 8
            label: L10n.texts.homeSimilarTitle
            view: -1
            items: head.model ? head.model.similar : null
            windowWidth: head.windowWidth
            windowHeight: head.windowHeight
            textScale: head.textScale
            onOpenItem: function (row) { head.model.openSimilar(row) }
        }
    }

    // The seasons, or a heading with the number of episodes.
    Item {
        width: parent.width
        visible: head.model !== null && head.model.isSeries
        height: visible ? (seasons.visible ? seasons.height : episodesHeading.implicitHeight) : 0
        ListView {
            id: seasons
            objectName: "detail-seasons"
            visible: head.model !== null && head.model.seasonChips.length > 0
            width: parent.width
            height: 40
            orientation: ListView.Horizontal
            spacing: 8
            leftMargin: head.margin
            rightMargin: head.margin
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: head.model ? head.model.seasonChips : []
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
                onClicked: head.model.chooseSeason(modelData.number)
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
            x: head.margin
            width: parent.width - 2 * head.margin
            horizontalAlignment: Text.AlignLeft
            text: head.model ? head.model.episodesHeading : ""
            color: Theme.text
            font.pixelSize: 18
            font.weight: Font.Bold
        }
    }
}
