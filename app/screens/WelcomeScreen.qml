import QtQuick
import QtQuick.Controls
import Vexilo

// The first screen of a new installation, shown while no playlist exists: a few lines about the
// program and the add-source form at once. Once the form's save succeeds the router shows the
// home screen; this screen does nothing itself to leave. Desktop and TV layouts.
FocusScope {
    id: welcome
    objectName: "welcome-screen"

    property AppController controller: null
    property ParentalController parental: null
    property PlayerPreferences preferences: null
    property SettingsDialogHost settingsDialogs: null

    readonly property bool television: TelevisionScope.active

    LayoutMirroring.enabled: L10n.texts.rightToLeft
    LayoutMirroring.childrenInherit: true

    function openLanguageDialog() {
        const dialog = languageDialog.createObject(welcome.Window.contentItem || welcome,
                                                   { preferences: welcome.preferences }) as LanguageDialog
        dialog.open()
    }

    Component {
        id: languageDialog
        LanguageDialog {
            onClosed: destroy()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Loader {
        anchors.fill: parent
        focus: true
        sourceComponent: welcome.television ? tvLayout : desktopLayout
    }

    // The header's three points.
    component Point: Row {
        property string icon
        property string text
        property real gap: 10
        width: parent ? parent.width : 0
        spacing: 12
        bottomPadding: gap
        AppIcon {
            width: 20
            height: 20
            name: parent.icon
            color: Theme.primary
        }
        Text {
            width: parent.width - 32
            text: parent.text
            color: Theme.text
            font.pixelSize: Theme.app.type.bodyLarge
            wrapMode: Text.Wrap
        }
    }

    component Header: Column {
        property bool compact: false
        BrandMark {
            size: parent.compact ? 40 : 48
        }
        Item { width: 1; height: parent.compact ? 16 : 32 }
        Text {
            objectName: "welcome-title"
            width: parent.width
            text: L10n.texts.welcomeTitle
            color: Theme.text
            font.pixelSize: parent.compact ? Theme.app.type.headlineSmall : Theme.app.type.headlineSmall * 1.25
            font.weight: 800
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: parent.compact ? 8 : 12 }
        Text {
            width: parent.width
            text: L10n.texts.welcomeSubtitle
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodyLarge
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: parent.compact ? 12 : 20 }
        Point { icon: "playlist-check"; text: L10n.texts.welcomePointNoChannels; gap: parent.compact ? 6 : 10 }
        Point { icon: "server"; text: L10n.texts.welcomePointCompatible; gap: parent.compact ? 6 : 10 }
        Point { icon: "lock"; text: L10n.texts.welcomePointPrivacy; gap: parent.compact ? 6 : 10 }
    }

    component SetupCard: Rectangle {
        id: card
        objectName: "welcome-setup-card"
        readonly property real inset: welcome.television ? 16 : 24
        implicitHeight: content.implicitHeight + 2 * inset
        radius: Theme.app.card.radius
        color: Theme.app.card.color
        border.color: Theme.app.card.borderColor
        border.width: Theme.app.card.borderWidth

        Column {
            id: content
            x: card.inset
            width: card.width - 2 * card.inset
            y: Math.max(card.inset, (card.height - height) / 2)
            Text {
                width: parent.width
                text: L10n.texts.welcomeSetupTitle
                color: Theme.text
                font.pixelSize: welcome.television ? Theme.app.type.titleMedium : Theme.app.type.titleLarge
                font.weight: 800
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: welcome.television ? 4 : 6 }
            Text {
                width: parent.width
                text: L10n.texts.welcomeSetupSubtitle
                color: Theme.secondaryText
                font.pixelSize: Theme.app.type.bodyMedium
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: welcome.television ? 12 : 20 }
            // Stored playlists that could not be read (a locked keyring): said here, with a retry.
            Column {
                objectName: "welcome-sources-unreadable"
                width: parent.width
                visible: welcome.controller ? welcome.controller.sourcesUnreadable === true : false
                spacing: 8
                bottomPadding: welcome.television ? 12 : 20
                Text {
                    width: parent.width
                    text: L10n.texts.errorSourcesUnreadable
                    color: Theme.error
                    font.pixelSize: Theme.app.type.bodyMedium
                    wrapMode: Text.Wrap
                }
                AppButton {
                    objectName: "welcome-sources-retry"
                    kind: "text"
                    text: L10n.texts.commonRetry
                    onClicked: welcome.controller.retryReadingSources()
                }
            }
            AddSourceForm {
                width: parent.width
                controller: welcome.controller
                autofocus: welcome.television
            }
            // Typing a playlist with a remote is slow: a phone can send it (TV mode with a relay).
            Item { width: 1; height: 8; visible: phoneButton.available }
            TvListsPhoneButton {
                id: phoneButton
                controller: welcome.controller
            }
        }
    }

    component Buttons: Row {
        spacing: 4
        AppButton {
            objectName: "welcome-language"
            kind: "text"
            text: LanguageChoices.autonym(L10n.texts.localeName)
            leftPadding: 40
            onClicked: welcome.openLanguageDialog()
            AppIcon {
                width: 20
                height: 20
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "language"
                color: Theme.text
            }
        }
        AppButton {
            id: settingsButton
            objectName: "welcome-settings"
            visible: welcome.settingsDialogs !== null
            kind: "text"
            width: 44
            onClicked: welcome.settingsDialogs.showSettingsDialog(SettingsSections.first())
            AppToolTip {
                text: L10n.texts.homeSettingsTooltip
                wanted: settingsButton.hovered
            }
            AppIcon {
                anchors.centerIn: parent
                width: 22
                height: 22
                name: "settings"
                color: Theme.text
            }
        }
    }

    Component {
        id: desktopLayout
        Flickable {
            id: page
            objectName: "welcome-page"
            contentWidth: width
            contentHeight: Math.max(height, block.height + 48)
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: AppScrollbar {}

            Item {
                id: block
                objectName: "welcome-columns"
                readonly property bool wide: page.width >= 880
                readonly property real columnWidth: wide ? (width - 40) / 2 : width
                width: Math.min(1080, page.width - 48)
                x: (page.width - width) / 2
                y: Math.max(24, (page.contentHeight - height) / 2)
                height: wide ? Math.max(header.implicitHeight, card.implicitHeight)
                             : header.implicitHeight + 24 + card.implicitHeight

                Item {
                    id: headerBox
                    objectName: "welcome-header"
                    width: block.columnWidth
                    height: block.wide ? block.height : header.implicitHeight
                    anchors.left: parent.left
                    Header {
                        id: header
                        width: parent.width
                        y: (parent.height - implicitHeight) / 2
                    }
                }
                SetupCard {
                    id: card
                    width: block.columnWidth
                    height: block.wide ? block.height : implicitHeight
                    anchors.right: parent.right
                    y: block.wide ? 0 : headerBox.height + 24
                }
            }

            Buttons {
                objectName: "welcome-buttons"
                anchors { top: parent.top; right: parent.right; topMargin: 8; rightMargin: 8 }
            }
        }
    }

    Component {
        id: tvLayout
        Item {
            objectName: "welcome-tv"
            Row {
                id: halves
                anchors { fill: parent; leftMargin: 40; rightMargin: 40; topMargin: 24; bottomMargin: 24 }
                spacing: 32
                readonly property real half: (width - spacing) / 2

                // Each half is laid out at its full width and scaled down to fit its height.
                Item {
                    width: halves.half
                    height: halves.height
                    Column {
                        id: intro
                        objectName: "welcome-tv-intro"
                        width: parent.width
                        scale: Math.min(1, parent.height / Math.max(1, implicitHeight))
                        transformOrigin: LayoutMirroring.enabled ? Item.TopRight : Item.TopLeft
                        Header {
                            width: parent.width
                            compact: true
                        }
                        Item { width: 1; height: 12 }
                        Buttons {}
                    }
                }
                Item {
                    width: halves.half
                    height: halves.height
                    SetupCard {
                        width: parent.width
                        height: implicitHeight
                        scale: Math.min(1, parent.height / Math.max(1, implicitHeight))
                        transformOrigin: LayoutMirroring.enabled ? Item.TopRight : Item.TopLeft
                    }
                }
            }
        }
    }
}
