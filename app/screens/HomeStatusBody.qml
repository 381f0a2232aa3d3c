import QtQuick
import QtQuick.Controls
import Vexilo

// The home screen's body where no view of its own shows it yet: the selected playlist's name,
// its loading progress, its failure with a retry, its number of entries and the home's banners.
FocusScope {
    id: home
    objectName: "home-body"

    // The application controller: `selectedSourceName`, `phaseName`, `loadProgress`,
    // `loadErrorMessage`, `entryCount`, `reloadLater()`, `cancelListLoad()`.
    property var controller: null
    // The home's notices (`HomeNotices`) for the banners.
    property var notices: null
    // The home's state (HomeController).
    property var homeState: null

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

        // The home's banners: a failed refresh, a list cut short, the organizer's introduction.
        HomeNoticeBanners {
            width: parent.width
            notices: home.notices
        }
    }
}
