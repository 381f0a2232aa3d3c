import QtQuick
import Vexilo

// The head of a movie's or an episode's info pane: kind, title, group, meta row and download
// button.
Column {
    id: head

    // The pane's details, given at creation.
    required property InfoPaneModel info
    property bool seriesMode: false
    property DownloadsScope downloadsScope: null

    spacing: 6
    Text {
        horizontalAlignment: Text.AlignLeft
        width: parent.width
        text: head.info.episode ? L10n.texts.homeKindSeries : L10n.texts.homeKindMovie
        color: Theme.primary
        font.pixelSize: 11
        font.weight: Font.Bold
        font.letterSpacing: L10n.texts.rightToLeft ? 0 : 1.4
    }
    Text {
        horizontalAlignment: Text.AlignLeft
        objectName: "vod-title"
        width: parent.width
        text: head.info.title
        color: Theme.text
        font.pixelSize: Theme.app.type.titleLarge
        font.weight: Font.Bold
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }
    Text {
        horizontalAlignment: Text.AlignLeft
        objectName: "vod-group"
        visible: head.info.group !== ""
        width: parent.width
        text: head.info.group
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodyMedium
        elide: Text.ElideRight
    }
    Row {
        id: metaRow
        objectName: "vod-meta"
        visible: head.info.hasMeta
        width: parent.width
        spacing: 0
        AppIcon {
            visible: head.info.rating !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            name: "star-filled"
            color: Theme.warning
        }
        Text {
            id: ratingText
            horizontalAlignment: Text.AlignLeft
            objectName: "vod-rating"
            visible: head.info.rating !== ""
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 4
            text: head.info.rating
            color: Theme.text
            font.pixelSize: Theme.app.type.bodyMedium
            font.weight: Font.Bold
        }
        Item {
            objectName: "vod-meta-gap"
            visible: head.info.rating !== "" && head.info.metaTexts !== ""
            width: 12
            height: 1
        }
        Text {
            horizontalAlignment: Text.AlignLeft
            objectName: "vod-meta-texts"
            visible: head.info.metaTexts !== ""
            anchors.verticalCenter: parent.verticalCenter
            // From what comes before it, not from its own place: a mirrored row places an item
            // after its width.
            width: Math.max(0, Math.min(implicitWidth, metaRow.width - (ratingText.visible ? 16 + ratingText.width + 12 : 0)))
            text: head.info.metaTexts
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodyMedium
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    DownloadButton {
        objectName: "vod-download"
        anchors.left: parent.left
        visible: !head.seriesMode && available
        scope: head.downloadsScope
        entry: head.seriesMode ? null : head.info.entry
        compact: false
    }
}
