import QtQuick
import Vexilo

// One gallery card over a focus tile. On a desktop: the picture with its badges and progress,
// and under it two lines (the programme running now and the title, or the title and the group).
// On a television: a box with the picture or an icon, badges and a caption bar.
GalleryFocusTile {
    id: card
    objectName: "gallery-card"

    property string title: ""
    property string headline: title
    property string subtitle: ""
    property string logo: ""
    property string initial: "?"
    property bool hasRating: false
    property string ratingText: ""
    property color ratingColor: "#2EA043"
    property real liveProgress: -1
    property real progress: -1
    property bool watched: false
    property int watchedEpisodes: 0
    property int episodeCount: 0
    property bool isVod: true

    property real cardWidth: 200
    property real cardHeight: 300 // the TV card's box
    property bool poster: isVod
    property bool large: false
    property bool phone: false
    property real textScale: 1
    // The face is made in small steps in the window's idle time while this holds (made out of
    // sight); at once when it stops holding.
    property bool faceLater: false
    readonly property bool television: TelevisionScope.active

    readonly property real imageHeight: poster ? cardWidth * 1.5 : cardWidth * 9 / 16
    readonly property real textHeight: GallerySizes.textHeight(phone, Math.min(textScale, 1.5))
    readonly property real barValue: progress >= 0 ? progress : liveProgress

    liveChannel: !isVod
    width: cardWidth + 14
    height: (television ? cardHeight : imageHeight + textHeight) + 14

    // Each face loads from its file, given the card at creation: what the loader made of a
    // component of this file could not reach its names.
    onTelevisionChanged: face.setSource(card.television ? "GalleryCardTv.qml" : "GalleryCardDesktop.qml", { card: card })
    Loader {
        id: face
        asynchronous: card.faceLater
        width: card.cardWidth
        height: card.television ? card.cardHeight : card.imageHeight + card.textHeight
        Component.onCompleted: face.setSource(card.television ? "GalleryCardTv.qml" : "GalleryCardDesktop.qml",
                                              { card: card })
    }
}
