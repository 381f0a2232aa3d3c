import QtQuick
import QtQuick.Controls
import Vexilo

// The home screen's body until its classic and gallery views exist: the selected playlist's
// name, its loading progress, its failure with a retry, the notice over a saved copy, and its
// number of entries.
FocusScope {
    id: home
    objectName: "home-body"

    // The application controller: `selectedSourceName`, `phaseName`, `loadProgress`,
    // `loadErrorMessage`, `hasSyncNotice`, `syncNoticeMessage`, `syncNoticeSavedAt`, `now`,
    // `entryCount`, `reloadLater()`, `dismissSyncNotice()`, `cancelListLoad()`.
    property var controller: null

    readonly property string phase: controller ? controller.phaseName : "idle"
    readonly property var progress: controller ? controller.loadProgress : null

    LayoutMirroring.enabled: l10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Column {
        id: column
        width: Math.min(560, parent.width - 48)
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(24, (parent.height - height) / 2)
        spacing: 20

        BrandMark {
            size: 48
            anchors.horizontalCenter: parent.horizontalCenter
        }

        Text {
            objectName: "home-playlist-name"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: home.controller ? home.controller.selectedSourceName : ""
            visible: text.length > 0
            color: Theme.text
            font.pixelSize: Theme.app.type.headlineSmall
            font.weight: 800
        }

        // Loading: the progress of the download, or a plain line while the saved copy is read.
        Loader {
            width: parent.width
            active: home.phase === "loading"
            visible: active
            sourceComponent: home.progress && home.progress.active ? progressBlock : loadingLine
        }
        Component {
            id: progressBlock
            PlaylistProgressBlock {
                progress: home.progress
                cancelAction: function () { if (home.controller) home.controller.cancelListLoad() }
            }
        }
        Component {
            id: loadingLine
            Text {
                objectName: "home-loading"
                horizontalAlignment: Text.AlignHCenter
                text: l10n.homeLoadingList
                color: Theme.secondaryText
                font.pixelSize: Theme.app.type.bodyLarge
            }
        }

        // Failure without a saved copy.
        Column {
            objectName: "home-load-error"
            width: parent.width
            visible: home.phase === "error"
            spacing: 16
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: l10n.homeLoadFailed
                color: Theme.text
                font.pixelSize: Theme.app.type.titleMedium
            }
            Text {
                objectName: "home-load-error-message"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: home.controller ? home.controller.loadErrorMessage : ""
                color: Theme.secondaryText
                font.pixelSize: Theme.app.type.bodyMedium
            }
            AppButton {
                objectName: "home-retry"
                anchors.horizontalCenter: parent.horizontalCenter
                text: l10n.commonRetry
                onClicked: if (home.controller) home.controller.reloadLater()
            }
        }

        Text {
            objectName: "home-channel-count"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            visible: home.phase === "loaded"
            text: l10n.homeChannelCount(home.controller ? home.controller.entryCount : 0)
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodyLarge
        }

        // A refresh failed and the saved copy is shown.
        Rectangle {
            objectName: "list-sync-notice"
            width: parent.width
            visible: home.controller ? home.controller.hasSyncNotice === true : false
            height: visible ? notice.implicitHeight + 24 : 0
            radius: 12
            color: Theme.withOpacity(Theme.warning, 0.12)
            border.color: Theme.withOpacity(Theme.warning, 0.5)

            Column {
                id: notice
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 8
                Text {
                    objectName: "list-sync-text"
                    width: parent.width
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    text: home.controller && home.controller.hasSyncNotice
                          ? PlaylistTexts.syncNotice(l10n.localeName, home.controller.syncNoticeSavedAt,
                                                     home.controller.now, home.controller.syncNoticeMessage)
                          : ""
                    color: Theme.text
                    font.pixelSize: Theme.app.type.bodyMedium
                }
                Row {
                    spacing: 8
                    AppButton {
                        objectName: "list-sync-retry"
                        text: l10n.commonRetry
                        onClicked: home.controller.reloadLater()
                    }
                    AppButton {
                        objectName: "list-sync-dismiss"
                        kind: "text"
                        text: l10n.commonClose
                        onClicked: home.controller.dismissSyncNotice()
                    }
                }
            }
        }
    }
}
