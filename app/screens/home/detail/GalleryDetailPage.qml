pragma ComponentBehavior: Bound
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
    property GalleryModel gallery: null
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
    onPlayButtonChanged: if (TelevisionScope.active && playButton) playFocus.restart()
    Timer {
        id: playFocus
        interval: 0
        onTriggered: if (page.playButton && page.playButton.visible) page.playButton.forceActiveFocus()
    }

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
        // The head takes its bindings once made and grows, which moves the list's origin but
        // not its position: a list at its start stays there.
        property bool atStart: true
        onContentYChanged: atStart = contentY - originY < 1
        onOriginYChanged: if (atStart) contentY = originY
        // Both loaded from their files: a list cannot make this file's own components as its
        // header or footer.
        header: Qt.createComponent("GalleryDetailHeader.qml")
        footer: Qt.createComponent("GalleryListEnd.qml")
        onHeaderItemChanged: {
            const head = list.headerItem as GalleryDetailHeader
            if (head === null) return
            head.width = Qt.binding(() => list.width)
            head.model = Qt.binding(() => page.model)
            head.wide = Qt.binding(() => page.wide)
            head.margin = Qt.binding(() => page.margin)
            head.windowWidth = Qt.binding(() => page.windowWidth)
            head.windowHeight = Qt.binding(() => page.windowHeight)
            head.textScale = Qt.binding(() => page.textScale)
            head.downloadsScope = Qt.binding(() => page.downloadsScope)
            page.playButton = Qt.binding(() => head.playButton)
            // Its height is known before the list places the episodes, as for an inline head.
            head.forceLayout()
        }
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
}
