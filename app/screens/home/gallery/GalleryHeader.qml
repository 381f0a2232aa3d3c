import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexilo

// The gallery's header, 52 high (48 compact): back or the brand mark, the page title, then the
// playlist picker, reload, the organizer's group menu, the parental lock, search (compact),
// downloads (with the count of running ones), settings and, when the window draws its own frame, its caption buttons. Then the whole header
// drags the window and a double tap maximizes it.
Rectangle {
    id: header
    objectName: "gallery-header"

    property HomeController home: null
    property AppController controller: null
    property ParentalController parental: null
    property DownloadController downloads: null
    property GalleryPageState pageState: null
    property bool compact: false
    // The platform's text scale; the header's one row holds up to one and a half times its text.
    property real textScale: 1
    readonly property real fontScale: Math.min(textScale, 1.5)
    // Compact, the icon buttons and their gaps narrow so that a 420-wide window still holds every
    // button beside the caption buttons.
    readonly property int buttonSide: compact ? 36 : 40

    readonly property bool hasBack: pageState !== null && pageState.canGoBack
    readonly property WindowFrameScope frameScope: controlsHost.scope
    readonly property bool customFrame: frameScope !== null && frameScope.frame !== null && frameScope.frame.isCustom
    readonly property bool fullscreen: customFrame && frameScope.frame.isFullscreen

    implicitHeight: compact ? 48 : 52
    color: "#0D0F2B"

    Item {
        id: dragArea
        objectName: header.customFrame ? "title-bar-drag" : "gallery-header-area"
        anchors.fill: parent
        DragHandler {
            enabled: header.customFrame
            target: null
            onActiveChanged: if (active && header.customFrame) header.frameScope.frame.startDragging()
        }
        TapHandler {
            enabled: header.customFrame
            onDoubleTapped: if (header.customFrame) header.frameScope.frame.toggleMaximize()
        }
    }

    // The caption buttons keep the title bar's place in every language: the top right corner.
    readonly property real controlsWidth: !customFrame ? 4 : fullscreen ? 12 : controls.implicitWidth
    readonly property bool mirrored: LayoutMirroring.enabled

    RowLayout {
        anchors.fill: parent
        // Mirrored, the row's leading margin is the right one: the buttons' room goes there.
        anchors.leftMargin: header.mirrored ? header.controlsWidth + 4 : 8
        anchors.rightMargin: header.mirrored ? 8 : header.controlsWidth + 4
        spacing: header.compact ? 2 : 4

        ChannelPanelIconButton {
            objectName: "gallery-back"
            visible: header.hasBack
            iconName: "arrow-back"
            iconSize: 22
            implicitWidth: header.buttonSide
            implicitHeight: 40
            // The arrow points against the reading direction.
            LayoutMirroring.enabled: false
            rotation: header.LayoutMirroring.enabled ? 180 : 0
            tooltip: L10n.texts.playerBackFromError
            onClicked: if (header.pageState) header.pageState.headerBack()
        }
        ProviderBrandMark {
            objectName: "gallery-brand"
            visible: !header.hasBack
            controller: header.controller
            size: header.compact ? 30 : 36
            showName: !header.compact
            textScale: header.fontScale
            Layout.leftMargin: 4
        }
        Text {
            visible: !header.compact && !header.hasBack
            text: "·"
            color: "#9EA2D0"
            font.pixelSize: Theme.app.type.titleLarge * header.fontScale
            Layout.leftMargin: 4
        }
        Text {
            objectName: "gallery-title"
            visible: !header.compact
            text: header.pageState ? header.pageState.title : ""
            color: Theme.text
            font.pixelSize: Theme.app.type.titleMedium * header.fontScale
            font.weight: Font.DemiBold
            maximumLineCount: 1
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.leftMargin: 4
        }
        Item { visible: header.compact; Layout.fillWidth: true }

        SourcePicker {
            controller: header.controller
            compact: header.compact
            textScale: header.fontScale
            onChosen: function (id) { if (header.home) header.home.chooseSource(id) }
        }
        GalleryReloadButton {
            controller: header.controller
            implicitWidth: header.buttonSide
        }
        OrganizerGroupMenu {
            allowed: !header.compact
            organizer: header.controller ? header.controller.organizer : null
        }
        ChannelPanelIconButton {
            objectName: "parental-lock"
            visible: header.parental !== null && header.parental.enabled
            readonly property bool locked: header.parental !== null && header.parental.locked
            iconName: locked ? "lock" : "lock-open"
            iconSize: 22
            implicitWidth: header.buttonSide
            implicitHeight: 40
            tooltip: locked ? L10n.texts.homeUnlockAdultTooltip : L10n.texts.homeLockAdultTooltip
            onClicked: if (header.home) header.home.requestToggleParentalLock()
        }
        ChannelPanelIconButton {
            objectName: "header-search"
            visible: header.compact && header.pageState !== null && header.pageState.loaded
            iconName: "search"
            iconSize: 22
            implicitWidth: header.buttonSide
            implicitHeight: 40
            tooltip: L10n.texts.gallerySearch
            onClicked: header.pageState.requestOpenFullKind("all")
        }
        DownloadsBadgeButton {
            objectName: "downloads-button"
            downloads: header.downloads
            iconSize: 22
            implicitWidth: header.buttonSide
            implicitHeight: 40
            onClicked: if (header.home) header.home.requestOpenDownloads()
        }
        ChannelPanelIconButton {
            objectName: "header-settings"
            visible: header.home !== null && header.home.dialogs !== null
            iconName: "settings"
            iconSize: 22
            implicitWidth: header.buttonSide
            implicitHeight: 40
            tooltip: L10n.texts.homeSettingsTooltip
            onClicked: header.home.dialogs.showSettings("")
        }
    }

    WindowControlsHost {
        id: controlsHost
        objectName: "gallery-controls-host"
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: header.customFrame ? header.controlsWidth : 0
        WindowControls {
            id: controls
            visible: header.customFrame && !header.fullscreen
            frame: header.customFrame ? header.frameScope.frame : null
            anchors.right: parent.right
            anchors.top: parent.top
        }
    }
}
