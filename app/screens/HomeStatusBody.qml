import QtQuick
import QtQuick.Controls
import Vexilo

// The home screen's body until its classic and gallery views exist: the selected playlist's
// name, its loading progress, its failure with a retry, its number of entries, the home's
// banners, and the channel panel of the current live view once loaded.
FocusScope {
    id: home
    objectName: "home-body"

    // The application controller: `selectedSourceName`, `phaseName`, `loadProgress`,
    // `loadErrorMessage`, `entryCount`, `reloadLater()`, `cancelListLoad()`.
    property var controller: null
    // The home's notices (`HomeNotices`) for the banners.
    property var notices: null
    // The home's state (HomeController), for the channel panel.
    property var homeState: null

    readonly property string phase: controller ? controller.phaseName : "idle"
    readonly property var progress: controller ? controller.loadProgress : null
    readonly property bool showsPanel: phase === "loaded" && panelHost.model !== null

    ChannelPanelHost {
        id: panelHost
        home: home.homeState
        windowWidth: home.Window.width
        windowHeight: home.Window.height
    }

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
        y: home.showsPanel ? 16 : Math.max(24, (parent.height - height) / 2)
        spacing: home.showsPanel ? 8 : 20

        BrandMark {
            visible: !home.showsPanel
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

    ChannelPanel {
        objectName: "home-channel-panel"
        visible: home.showsPanel
        anchors.top: column.bottom
        anchors.topMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(1200, parent.width - 32)
        focus: visible
        model: panelHost.model
    }
}
