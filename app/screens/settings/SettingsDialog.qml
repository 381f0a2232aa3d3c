import QtQuick
import QtQuick.Controls
import Vexilo

// The settings: a header, the sections' navigation (beside the content from a body width of
// 720, an icon-only segmented row above it below that) and the current section, which follows
// every change of the application controller. Every change a section makes is stored at once.
Popup {
    id: dialog
    objectName: "settings-dialog"

    property AppController controller: null
    property ParentalController parental: null
    property PlayerPreferences preferences: null
    // The section to open at, by name; empty opens the first.
    property string initialSection: ""
    readonly property alias settingsState: settingsState
    readonly property bool television: TelevisionScope.active
    readonly property real areaWidth: parent ? parent.width : 980
    readonly property real areaHeight: parent ? parent.height : 760
    readonly property real inset: television ? 32 : 16

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.max(0, Math.min(980, areaWidth - 2 * inset))
    height: Math.max(0, Math.min(760, areaHeight - 2 * inset))
    x: Math.round((areaWidth - width) / 2)
    y: Math.round((areaHeight - height) / 2)
    Overlay.modal: Rectangle { color: Theme.scrim }
    background: Rectangle {
        radius: Theme.app.dialog.radius
        color: Theme.windowColor
        border.color: Theme.app.dialog.borderColor
        border.width: Theme.app.dialog.borderWidth
    }

    // The playlists section asks for the add-source dialog: "" adds, an id edits.
    signal addSourceRequested(string sourceId)

    SettingsDialogState {
        id: settingsState
        controller: dialog.controller
        Component.onCompleted: select(dialog.initialSection)
        onAllSourcesRemoved: dialog.close()
    }

    contentItem: FocusScope {
        LayoutMirroring.enabled: L10n.texts.rightToLeft
        LayoutMirroring.childrenInherit: true

        // On a television the current section's entry takes the first focus once it is open.
        TvWindowFocus {
            anchors.fill: parent

            Item {
                id: header
                objectName: "settings-header"
                anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 24; rightMargin: 16 }
                height: Math.max(titles.implicitHeight, badge.height) + (dialog.television ? 24 : 36)

                Rectangle {
                    id: badge
                    anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                    width: dialog.television ? 36 : 44
                    height: width
                    radius: 12
                    color: Theme.withOpacity(Theme.primary, 0.16)
                    AppIcon {
                        anchors.centerIn: parent
                        width: parent.width * 0.55
                        height: width
                        name: "settings"
                        color: Theme.primary
                    }
                }
                Column {
                    id: titles
                    anchors { left: badge.right; leftMargin: 14; right: close.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                    spacing: 2
                    Text {
                        objectName: "settings-title"
                        width: parent.width
                        text: L10n.texts.settingsTitle
                        color: Theme.text
                        font.pixelSize: Theme.app.type.titleLarge
                        font.weight: 800
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "settings-subtitle"
                        visible: !dialog.television
                        width: parent.width
                        text: L10n.texts.settingsSubtitle
                        color: Theme.secondaryText
                        font.pixelSize: Theme.app.type.bodySmall
                        elide: Text.ElideRight
                    }
                }
                AbstractButton {
                    id: close
                    objectName: "settings-close"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    width: 40
                    height: 40
                    hoverEnabled: true
                    onClicked: dialog.close()
                    AppToolTip {
                        text: L10n.texts.commonClose
                        wanted: close.hovered || close.visualFocus
                    }
                    contentItem: Item {
                        AppIcon {
                            anchors.centerIn: parent
                            width: 20
                            height: 20
                            name: "close"
                            color: Theme.text
                        }
                    }
                    background: Rectangle {
                        radius: width / 2
                        color: close.hovered || close.visualFocus ? Theme.withOpacity(Theme.text, 0.08) : "transparent"
                        border.width: close.activeFocus && Theme.television ? 2 : 1
                        border.color: close.activeFocus && Theme.television ? Theme.text : Theme.outline
                    }
                }
            }
            Rectangle {
                id: divider
                anchors { left: parent.left; right: parent.right; top: header.bottom }
                height: 1
                color: Theme.app.divider.color
            }

            Item {
                id: body
                objectName: "settings-body"
                anchors { left: parent.left; right: parent.right; top: divider.bottom; bottom: parent.bottom }
                readonly property bool sideNavigation: SettingsSections.sideNavigation(width)
                readonly property var sections: SettingsSections.visible(L10n.texts.localeName)

                TvInitialFocus {
                    id: navigation
                    objectName: "settings-navigation"
                    visible: body.sideNavigation
                    width: visible ? 240 : 0
                    anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                    SettingsNavigation {
                        anchors.fill: parent
                        anchors.margins: 12
                        sections: body.sections
                        current: settingsState.section
                        onChosen: (name) => settingsState.select(name)
                    }
                }
                Rectangle {
                    id: navigationDivider
                    visible: body.sideNavigation
                    anchors { left: navigation.right; top: parent.top; bottom: parent.bottom }
                    width: visible ? 1 : 0
                    color: Theme.app.divider.color
                }
                SettingsSegments {
                    id: segments
                    objectName: "settings-segments"
                    visible: !body.sideNavigation
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
                    height: visible ? implicitHeight : 0
                    sections: body.sections
                    current: settingsState.section
                    onChosen: (name) => settingsState.select(name)
                }

                Item {
                    id: content
                    objectName: "settings-content"
                    anchors {
                        left: navigationDivider.right
                        right: parent.right
                        top: body.sideNavigation ? parent.top : segments.bottom
                        bottom: parent.bottom
                    }
                    clip: true

                    Flickable {
                        id: scroller
                        anchors.fill: parent
                        visible: !dialog.television
                        contentWidth: width
                        contentHeight: page.implicitHeight
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: AppScrollbar {}

                        Loader {
                            id: page
                            objectName: "settings-page"
                            width: scroller.width
                            focus: true
                            readonly property string section: settingsState.section
                            property string loadedSection: ""
                            onSectionChanged: dialog.loadSection()
                            Component.onCompleted: dialog.loadSection()
                            onLoaded: {
                                const playlists = page.item as SettingsPlaylistsSection
                                if (playlists !== null)
                                    playlists.addSourceRequested.connect(sourceId => dialog.addSourceRequested(sourceId))
                            }
                        }
                    }
                    TvFit {
                        anchors.fill: parent
                        alignment: Qt.AlignTop | Qt.AlignLeft
                        child: dialog.television ? page : null
                    }
                }
            }
        }
    }

    // The sections load from their files, given their required properties at creation: what the
    // loader made of a component of this file could not reach its names.
    function loadSection() {
        const name = settingsState.section === "playback" || settingsState.section === "language"
                     || settingsState.section === "parental" || settingsState.section === "about"
                     ? settingsState.section : "playlists"
        if (name === page.loadedSection) return
        page.loadedSection = name
        switch (name) {
        case "playback":
            page.setSource("SettingsPlaybackSection.qml", {
                controller: Qt.binding(() => dialog.controller),
                preferences: Qt.binding(() => dialog.preferences)
            })
            break
        case "language":
            page.setSource("SettingsLanguageSection.qml", { preferences: Qt.binding(() => dialog.preferences) })
            break
        case "parental":
            page.setSource("SettingsParentalSection.qml", {
                controller: Qt.binding(() => dialog.controller),
                parental: Qt.binding(() => dialog.parental)
            })
            break
        case "about":
            page.setSource("SettingsAboutSection.qml", { controller: Qt.binding(() => dialog.controller) })
            break
        default:
            page.setSource("SettingsPlaylistsSection.qml", {
                controller: Qt.binding(() => dialog.controller),
                settingsState: settingsState
            })
        }
    }
}
