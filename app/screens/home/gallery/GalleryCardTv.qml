import QtQuick
import Vexilo

// A gallery card's television face: a box with the picture or an icon, badges and a caption
// bar.
Rectangle {
    id: face
    // The card this shows, given at creation.
    required property GalleryCard card

    objectName: "card-tv"
    radius: 10
    clip: true
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "#1F2457" }
        GradientStop { position: 1; color: "#0B0E24" }
    }
    NetworkImage {
        id: picture
        anchors.fill: parent
        source: face.card.logo
        decodeScale: 2
        fillMode: face.card.isVod ? Image.PreserveAspectCrop : Image.Stretch
    }
    // Stands in while the picture loads and after a failure.
    AppIcon {
        visible: !picture.ready
        anchors.centerIn: parent
        width: face.card.cardWidth * 0.22
        height: width
        name: face.card.isVod ? "movie" : "tv"
        color: Theme.secondaryText
    }
    // The badges are made only on the cards that show them, each from its file once shown: a
    // loader cannot make this file's own components.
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
        objectName: "card-caption"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: caption.implicitHeight + 10 + (face.card.progress >= 0 ? 9 : 4)
        color: Qt.rgba(0, 0, 0, 0.62)
        Text {
            id: caption
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 5
            horizontalAlignment: Text.AlignHCenter
            text: face.card.title
            color: "white"
            font.pixelSize: face.card.cardWidth < 100 ? 10.5 : 13
            font.weight: face.card.large ? Font.Bold : Font.Medium
            maximumLineCount: face.card.large || face.card.cardWidth < 100 ? 1 : 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        visible: face.card.progress >= 0
        height: 4
        width: parent.width * Math.max(0, Math.min(1, face.card.progress))
        color: Theme.primary
    }
}
