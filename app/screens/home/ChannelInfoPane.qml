import QtQuick
import Vexilo

// The info pane beside the preview player: a hint without an entry, the movie or episode pane
// for on-demand entries, and for a live channel its logo, name and group with the programme on
// now and the next one from the guide.
Item {
    id: pane
    objectName: "channel-info"

    property var entry: null
    // The application controller: guide, guide phase and clock.
    property AppController controller: null
    // A guide handed over directly (the developer page), in place of the controller's.
    property InfoPaneGuideFeed guideFeed: null
    property MediaInfoController mediaInfo: null
    property HomeController home: null
    property bool detached: false
    property PlayerViewHost favoriteHost: null
    property DownloadsScope downloadsScope: null

    readonly property alias info: details

    clip: true

    InfoPaneModel {
        id: details
        entry: pane.entry
        controller: pane.controller
        guideFeed: pane.guideFeed
        language: L10n.texts.localeName
    }

    Text {
        horizontalAlignment: Text.AlignLeft
        objectName: "info-pick-channel"
        visible: details.kind === "none"
        width: parent.width
        text: L10n.texts.homePickChannel
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodyMedium
        wrapMode: Text.Wrap
    }

    Loader {
        id: vodLoader
        anchors.fill: parent
        active: details.kind === "vod"
        sourceComponent: VodInfoPane {}
        // What the loader makes cannot reach this file's names: it takes its bindings here.
        onLoaded: {
            const vod = vodLoader.item as VodInfoPane
            vod.entry = Qt.binding(() => pane.entry)
            vod.mediaInfo = Qt.binding(() => pane.mediaInfo)
            vod.home = Qt.binding(() => pane.home)
            vod.detached = Qt.binding(() => pane.detached)
            vod.favoriteHost = Qt.binding(() => pane.favoriteHost)
            vod.downloadsScope = Qt.binding(() => pane.downloadsScope)
        }
    }

    Column {
        id: live
        objectName: "live-info"
        visible: details.kind === "live"
        width: parent.width
        spacing: 12

        DetachedBadge { anchors.left: parent.left; visible: pane.detached }

        Row {
            width: parent.width
            spacing: 14
            // The channel panel's logo element, at 56.
            ChannelLogo {
                objectName: "info-logo"
                size: 56
                url: details.logo
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 56 - 14 - (star.visible ? star.width + 14 : 0)
                spacing: 2
                Text {
                    horizontalAlignment: Text.AlignLeft
                    objectName: "info-name"
                    width: parent.width
                    text: details.name
                    color: Theme.text
                    font.pixelSize: Theme.app.type.titleLarge
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    horizontalAlignment: Text.AlignLeft
                    objectName: "info-group"
                    visible: details.group !== ""
                    width: parent.width
                    text: details.group
                    color: Theme.secondaryText
                    font.pixelSize: Theme.app.type.bodyMedium
                    elide: Text.ElideRight
                }
            }
            InfoStar {
                id: star
                anchors.verticalCenter: parent.verticalCenter
                visible: pane.favoriteHost !== null
                favoriteHost: pane.favoriteHost
            }
        }

        Text {
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            text: L10n.texts.homeProgrammeHeading
            color: Theme.primary
            font.pixelSize: 11
            font.weight: Font.Bold
            font.letterSpacing: L10n.texts.rightToLeft ? 0 : 1.4
        }

        Text {
            horizontalAlignment: Text.AlignLeft
            objectName: "info-phase-line"
            visible: !details.hasCurrent
            width: parent.width
            text: details.phaseLine
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodyMedium
            wrapMode: Text.Wrap
        }

        Row {
            visible: details.hasCurrent
            width: parent.width
            spacing: 12
            // The programme's own picture covers the box; the channel's logo standing in fits it.
            Rectangle {
                objectName: "current-programme-image"
                visible: details.currentImage !== ""
                width: 64
                height: 64
                radius: 8
                color: Theme.raised
                clip: true
                NetworkImage {
                    anchors.fill: parent
                    source: details.currentImage
                    fillMode: details.currentImageIsLogo ? Image.PreserveAspectFit : Image.PreserveAspectCrop
                    decodeScale: 2
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (details.currentImage !== "" ? 64 + 12 : 0)
                spacing: 2
                Text {
                    horizontalAlignment: Text.AlignLeft
                    objectName: "current-programme"
                    width: parent.width
                    text: details.currentTitle
                    color: Theme.text
                    font.pixelSize: Theme.app.type.titleMedium
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    horizontalAlignment: Text.AlignLeft
                    objectName: "current-programme-time"
                    width: parent.width
                    text: details.currentTime
                    color: Theme.secondaryText
                    font.pixelSize: Theme.app.type.bodySmall
                    elide: Text.ElideRight
                }
            }
        }
        Text {
            horizontalAlignment: Text.AlignLeft
            objectName: "estimated-note"
            visible: details.hasCurrent && details.estimated
            width: parent.width
            text: L10n.texts.homeEstimatedScheduleNote
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodySmall
            wrapMode: Text.Wrap
        }
        Text {
            horizontalAlignment: Text.AlignLeft
            objectName: "current-programme-description"
            visible: details.hasCurrent && details.currentDescription !== ""
            width: parent.width
            text: details.currentDescription
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodySmall
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }

        Column {
            visible: details.hasNext
            width: parent.width
            spacing: 4
            topPadding: 4
            Text {
                horizontalAlignment: Text.AlignLeft
                objectName: "next-programme-heading"
                width: parent.width
                text: details.nextHeading
                color: Theme.secondaryText
                font.pixelSize: 11
                font.weight: Font.Bold
                font.letterSpacing: L10n.texts.rightToLeft ? 0 : 1.4
            }
            Text {
                horizontalAlignment: Text.AlignLeft
                objectName: "next-programme"
                width: parent.width
                text: details.nextTitle
                color: Theme.text
                font.pixelSize: Theme.app.type.bodyMedium
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
