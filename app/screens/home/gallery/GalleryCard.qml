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
    readonly property bool television: TelevisionScope.active

    readonly property real imageHeight: poster ? cardWidth * 1.5 : cardWidth * 9 / 16
    readonly property real textHeight: GallerySizes.textHeight(phone, Math.min(textScale, 1.5))
    readonly property real barValue: progress >= 0 ? progress : liveProgress

    liveChannel: !isVod
    width: cardWidth + 14
    height: (television ? cardHeight : imageHeight + textHeight) + 14

    Loader {
        width: card.cardWidth
        height: card.television ? card.cardHeight : card.imageHeight + card.textHeight
        sourceComponent: card.television ? tvCard : desktopCard
    }

    Component {
        id: desktopCard
        Column {
            Rectangle {
                objectName: "card-image-area"
                width: card.cardWidth
                height: card.imageHeight
                radius: 10
                color: Theme.surface
                clip: true

                GalleryCardImage {
                    anchors.fill: parent
                    source: card.logo
                    poster: card.poster
                    initial: card.initial
                }
                GalleryRatingBadge {
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.margins: 6
                    visible: card.hasRating
                    text: card.ratingText
                    tone: card.ratingColor
                    compact: card.cardWidth < 150
                }
                GalleryLiveBadge {
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.margins: 6
                    visible: !card.hasRating && card.liveProgress >= 0
                    Accessible.name: L10n.texts.playerLiveTooltip
                }
                GalleryWatchedMark {
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 6
                    visible: card.watched || card.watchedEpisodes > 0
                    watched: card.watched
                    watchedEpisodes: card.watchedEpisodes
                    episodeCount: card.episodeCount
                }
                Rectangle {
                    objectName: "card-progress"
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    visible: card.barValue >= 0
                    height: 4
                    width: parent.width * Math.max(0, Math.min(1, card.barValue))
                    color: card.liveProgress >= 0 ? "#E53935" : Theme.primary
                }
            }
            Item {
                width: card.cardWidth
                height: card.textHeight
                Column {
                    anchors.fill: parent
                    anchors.topMargin: 4
                    Text {
                        objectName: "card-title"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: card.headline
                        color: Theme.text
                        font.pixelSize: (card.phone ? 13 : 14) * Math.min(card.textScale, 1.5)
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
                        text: card.subtitle
                        color: Theme.secondaryText
                        font.pixelSize: (card.phone ? 11.5 : 12.5) * Math.min(card.textScale, 1.5)
                        lineHeight: 1.25
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }

    Component {
        id: tvCard
        Rectangle {
            objectName: "card-tv"
            radius: 10
            clip: true
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "#1F2457" }
                GradientStop { position: 1; color: "#0B0E24" }
            }
            NetworkImage {
                anchors.fill: parent
                source: card.logo
                decodeScale: 2
                fillMode: card.isVod ? Image.PreserveAspectCrop : Image.Stretch
                placeholder: Item {
                    AppIcon {
                        anchors.centerIn: parent
                        width: card.cardWidth * 0.22
                        height: width
                        name: card.isVod ? "movie" : "tv"
                        color: Theme.secondaryText
                    }
                }
            }
            GalleryRatingBadge {
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: 6
                visible: card.hasRating
                text: card.ratingText
                tone: card.ratingColor
                compact: card.cardWidth < 150
            }
            GalleryWatchedMark {
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 6
                visible: card.watched || card.watchedEpisodes > 0
                watched: card.watched
                watchedEpisodes: card.watchedEpisodes
                episodeCount: card.episodeCount
            }
            Rectangle {
                objectName: "card-caption"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: caption.implicitHeight + 10 + (card.progress >= 0 ? 9 : 4)
                color: Qt.rgba(0, 0, 0, 0.62)
                Text {
                    id: caption
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 5
                    horizontalAlignment: Text.AlignHCenter
                    text: card.title
                    color: "white"
                    font.pixelSize: card.cardWidth < 100 ? 10.5 : 13
                    font.weight: card.large ? Font.Bold : Font.Medium
                    maximumLineCount: card.large || card.cardWidth < 100 ? 1 : 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                visible: card.progress >= 0
                height: 4
                width: parent.width * Math.max(0, Math.min(1, card.progress))
                color: Theme.primary
            }
        }
    }
}
