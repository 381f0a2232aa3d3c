import QtQuick
import QtQuick.Controls
import Vexilo

// The classic view's top bar. From 1200 wide (always in TV mode) one row: the brand mark on the
// left (its name from a left area of 430), the tab switch in the middle, the actions at the end.
// Narrower, two rows: the brand (wide) or the categories menu button, then the actions; under
// them the tab switch, centred when wide and stretched otherwise. The actions: the playlist
// picker (its name from 1100), reload, downloads, the parental lock and settings.
Item {
    id: bar
    objectName: "top-bar"

    property HomeController home: null
    property AppController controller: null
    property ParentalController parental: null
    property DownloadController downloads: null
    property HomeDialogs dialogs: null
    property bool wide: true
    // The width the classic screen gets: the breakpoints are the screen's.
    property real screenWidth: width
    property bool menuShown: false
    signal menuRequested()

    readonly property bool television: TelevisionScope.active
    readonly property bool oneRow: ClassicLayout.topBarOneRow(screenWidth, television)
    readonly property real leftArea: Math.max(0, (width - tabSwitch.width) / 2)

    implicitHeight: oneRow ? 56 : 56 + 8 + 40
    height: implicitHeight

    function chooseTab(tab) { if (home) home.tab = tab }

    ClassicTabSwitch {
        id: tabSwitch
        tab: bar.home ? bar.home.tab : 0
        onChosen: function (tab) { bar.chooseTab(tab) }
        width: bar.oneRow || bar.wide ? Math.min(implicitWidth, bar.width - 24) : bar.width
        x: (bar.width - width) / 2
        y: bar.oneRow ? (56 - height) / 2 : 56 + 8
    }

    // The brand mark on the left; in the two-row bar of a narrow window the menu button instead.
    ProviderBrandMark {
        objectName: "top-bar-brand"
        controller: bar.controller
        visible: bar.oneRow || bar.wide
        size: 38
        showName: bar.oneRow ? ClassicLayout.brandNameShown(bar.leftArea) : true
        x: LayoutMirroring.enabled ? bar.width - width : 0
        y: (56 - height) / 2
    }
    ChannelPanelIconButton {
        objectName: "categories-menu"
        visible: !bar.oneRow && !bar.wide && bar.menuShown
        iconName: "menu"
        tooltip: L10n.texts.homeCategoriesMenuTooltip
        x: LayoutMirroring.enabled ? bar.width - width : 0
        y: (56 - height) / 2
        onClicked: bar.menuRequested()
    }

    // The actions, at the end of the first row.
    Row {
        id: actions
        objectName: "top-bar-actions"
        spacing: 4
        x: LayoutMirroring.enabled ? 0 : bar.width - width
        y: (56 - height) / 2

        SourcePicker {
            anchors.verticalCenter: parent.verticalCenter
            controller: bar.controller
            compact: ClassicLayout.pickerCompact(bar.screenWidth)
            onChosen: function (id) { if (bar.home) bar.home.chooseSource(id) }
        }
        ChannelPanelIconButton {
            objectName: "reload-button"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "refresh"
            tooltip: L10n.texts.homeReloadTooltip
            enabled: bar.controller !== null && bar.controller.selectedSourceId !== ""
            onClicked: bar.controller.reloadLater()
        }
        DownloadsBadgeButton {
            objectName: "downloads-button"
            anchors.verticalCenter: parent.verticalCenter
            downloads: bar.downloads
            onClicked: if (bar.home) bar.home.requestOpenDownloads()
        }
        ChannelPanelIconButton {
            objectName: "parental-lock"
            visible: bar.parental !== null && bar.parental.enabled
            anchors.verticalCenter: parent.verticalCenter
            readonly property bool locked: bar.parental !== null && bar.parental.locked
            iconName: locked ? "lock" : "lock-open"
            tooltip: locked ? L10n.texts.homeUnlockAdultTooltip : L10n.texts.homeLockAdultTooltip
            onClicked: if (bar.home) bar.home.requestToggleParentalLock()
        }
        ChannelPanelIconButton {
            objectName: "settings-button"
            visible: bar.dialogs !== null
            anchors.verticalCenter: parent.verticalCenter
            iconName: "settings"
            tooltip: L10n.texts.homeSettingsTooltip
            onClicked: bar.dialogs.showSettings("")
        }
    }
}
