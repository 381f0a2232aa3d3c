import QtQuick
import Vexilo

// The body of a movie's or an episode's info pane: genres, plot, credits and the loading line.
Column {
    id: body

    // The pane's details, given at creation.
    required property InfoPaneModel info

    spacing: 10
    Flow {
        objectName: "vod-genres"
        visible: body.info.genres.length > 0
        width: parent.width
        spacing: 6
        Repeater {
            model: body.info.genres
            InfoGenreChip { required property string modelData; genre: modelData }
        }
    }
    Text {
        horizontalAlignment: Text.AlignLeft
        objectName: "vod-plot"
        visible: body.info.plot !== ""
        width: parent.width
        text: body.info.plot
        color: Theme.text
        font.pixelSize: Theme.app.type.bodyMedium
        wrapMode: Text.Wrap
        maximumLineCount: 6
        elide: Text.ElideRight
        lineHeight: 1.15
    }
    InfoCreditLine {
        horizontalAlignment: Text.AlignLeft
        objectName: "vod-director"
        visible: body.info.director !== ""
        width: parent.width
        label: L10n.texts.homeCreditDirector
        value: body.info.director
    }
    InfoCreditLine {
        horizontalAlignment: Text.AlignLeft
        objectName: "vod-cast"
        visible: body.info.cast !== ""
        width: parent.width
        label: L10n.texts.homeCreditCast
        value: body.info.cast
    }
    Text {
        horizontalAlignment: Text.AlignLeft
        objectName: "vod-info-loading"
        visible: body.info.loadingDetails
        width: parent.width
        text: L10n.texts.homeSearchingInfo
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodySmall
    }
}
