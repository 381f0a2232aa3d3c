import QtQuick
import Vexilo

// A gallery card's desktop face: the picture with its badges and progress, and under it two
// lines.
Column {
    id: face
    // The card this shows, given at creation.
    required property GalleryCard card

    Rectangle {
        objectName: "card-image-area"
        width: face.card.cardWidth
        height: face.card.imageHeight
        radius: 10
        color: Theme.surface
        clip: true

        GalleryCardImage {
            anchors.fill: parent
            source: face.card.logo
            poster: face.card.poster
            initial: face.card.initial
        }
        // The badges are made only on the cards that show them: most cards show none, and a
        // shelf's cards are made many at a time. Each loads from its file once shown: a loader
        // cannot make this file's own components.
        Loader {
            id: rating
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 6
            active: face.card.hasRating
            function load() {
                if (active && status === Loader.Null)
                    setSource("GalleryRatingBadge.qml", {
                        text: Qt.binding(() => face.card.ratingText),
                        tone: Qt.binding(() => face.card.ratingColor),
                        compact: Qt.binding(() => face.card.cardWidth < 150)
                    })
            }
            onActiveChanged: load()
            Component.onCompleted: load()
        }
        Loader {
            id: live
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 6
            active: !face.card.hasRating && face.card.liveProgress >= 0
            function load() {
                if (active && status === Loader.Null)
                    setSource("GalleryLiveBadge.qml", { spoken: Qt.binding(() => L10n.texts.playerLiveTooltip) })
            }
            onActiveChanged: load()
            Component.onCompleted: load()
        }
        Loader {
            id: watchedMark
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 6
            active: face.card.watched || face.card.watchedEpisodes > 0
            function load() {
                if (active && status === Loader.Null)
                    setSource("GalleryWatchedMark.qml", {
                        watched: Qt.binding(() => face.card.watched),
                        watchedEpisodes: Qt.binding(() => face.card.watchedEpisodes),
                        episodeCount: Qt.binding(() => face.card.episodeCount)
                    })
            }
            onActiveChanged: load()
            Component.onCompleted: load()
        }
        Rectangle {
            objectName: "card-progress"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            visible: face.card.barValue >= 0
            height: 4
            width: parent.width * Math.max(0, Math.min(1, face.card.barValue))
            color: face.card.liveProgress >= 0 ? "#E53935" : Theme.primary
        }
    }
    Item {
        width: face.card.cardWidth
        height: face.card.textHeight
        Column {
            anchors.fill: parent
            anchors.topMargin: 4
            Text {
                objectName: "card-title"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: face.card.headline
                color: Theme.text
                font.pixelSize: (face.card.phone ? 13 : 14) * Math.min(face.card.textScale, 1.5)
                font.weight: Font.DemiBold
                lineHeight: 1.25
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            Text {
                objectName: "card-subtitle"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                visible: text.length > 0
                text: face.card.subtitle
                color: Theme.secondaryText
                font.pixelSize: (face.card.phone ? 11.5 : 12.5) * Math.min(face.card.textScale, 1.5)
                lineHeight: 1.25
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }
}
