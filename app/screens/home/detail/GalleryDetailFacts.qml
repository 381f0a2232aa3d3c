import QtQuick
import QtQuick.Controls
import Vexilo

// Items 4 to 10 of a title page's header block: facts, genres, plot, director, loading, resume,
// actions.
Column {
    id: facts

    required property DetailPageModel model
    property bool wide: false
    property DownloadsScope downloadsScope: null
    readonly property Item playButton: playButton

    spacing: 14
    Flow {
        objectName: "detail-facts"
        width: parent.width
        spacing: 12
        GalleryRatingBadge {
            visible: facts.model !== null && facts.model.hasRating
            text: facts.model ? facts.model.ratingText : ""
            tone: facts.model && facts.model.hasRating ? facts.model.ratingColor : "transparent"
        }
        Text {
            objectName: "detail-meta"
            visible: text !== ""
            height: 22
            verticalAlignment: Text.AlignVCenter
            text: facts.model ? facts.model.metaText : ""
            color: Theme.secondaryText
            font.pixelSize: 14
        }
        Text {
            objectName: "detail-counts"
            visible: text !== ""
            height: 22
            verticalAlignment: Text.AlignVCenter
            text: facts.model ? facts.model.countsText : ""
            color: Theme.secondaryText
            font.pixelSize: 14
        }
        Text {
            objectName: "detail-watched"
            visible: text !== ""
            height: 22
            verticalAlignment: Text.AlignVCenter
            text: facts.model ? facts.model.watchedText : ""
            color: Theme.success
            font.pixelSize: 14
        }
    }
    Flow {
        objectName: "detail-genres"
        width: parent.width
        spacing: 8
        visible: facts.model !== null && facts.model.genres.length > 0
        Repeater {
            model: facts.model ? facts.model.genres : []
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
        text: facts.model ? facts.model.plot : ""
        color: Theme.text
        font.pixelSize: 15
        lineHeight: 1.3
        wrapMode: Text.Wrap
        maximumLineCount: facts.wide ? 8 : 6
        elide: Text.ElideRight
    }
    InfoCreditLine {
        objectName: "detail-director"
        visible: value !== ""
        width: parent.width
        label: L10n.texts.homeCreditDirector
        value: facts.model ? facts.model.director : ""
    }
    Text {
        objectName: "detail-loading"
        horizontalAlignment: Text.AlignLeft
        visible: facts.model !== null && facts.model.loading
        width: parent.width
        text: L10n.texts.homeSearchingInfo
        color: Theme.secondaryText
        font.pixelSize: 13
        font.italic: true
    }
    GalleryResumeBar {
        anchors.left: parent.left
        visible: facts.model !== null && facts.model.resumable
        fraction: facts.model ? facts.model.resumeFraction : 0
        text: facts.model ? facts.model.resumeText : ""
    }
    Row {
        objectName: "detail-actions"
        anchors.left: parent.left
        spacing: 12
        AppButton {
            id: playButton
            objectName: "detail-play"
            visible: facts.model !== null && facts.model.hasPrimary
            anchors.verticalCenter: parent.verticalCenter
            text: facts.model ? facts.model.playLabel : ""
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
            onClicked: facts.model.play()
        }
        FavoriteButton {
            objectName: "detail-favorite"
            anchors.verticalCenter: parent.verticalCenter
            iconSize: 28
            favorite: facts.model ? facts.model.favorite : false
            addTooltip: facts.model ? facts.model.favoriteAddTooltip : ""
            removeTooltip: facts.model ? facts.model.favoriteRemoveTooltip : ""
            onToggleRequested: facts.model.toggleFavorite()
        }
        DownloadButton {
            objectName: "detail-download"
            anchors.verticalCenter: parent.verticalCenter
            visible: available && facts.model !== null && facts.model.showDownload
            scope: facts.downloadsScope
            entry: facts.model && facts.model.showDownload ? facts.model.primaryEntry : null
            compact: false
        }
    }
}
