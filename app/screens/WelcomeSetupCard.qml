import QtQuick
import QtQuick.Controls
import Vexilo

// The welcome screen's setup card: the add-source form, with a retry when stored playlists
// could not be read and the phone button where a phone can send the playlist.
Rectangle {
    id: card
    objectName: "welcome-setup-card"

    property bool television: false
    property AppController controller: null

    readonly property real inset: card.television ? 16 : 24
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
            font.pixelSize: card.television ? Theme.app.type.titleMedium : Theme.app.type.titleLarge
            font.weight: 800
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: card.television ? 4 : 6 }
        Text {
            width: parent.width
            text: L10n.texts.welcomeSetupSubtitle
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodyMedium
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: card.television ? 12 : 20 }
        // Stored playlists that could not be read (a locked keyring): said here, with a retry.
        Column {
            objectName: "welcome-sources-unreadable"
            width: parent.width
            visible: card.controller ? card.controller.sourcesUnreadable === true : false
            spacing: 8
            bottomPadding: card.television ? 12 : 20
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
                onClicked: card.controller.retryReadingSources()
            }
        }
        AddSourceForm {
            width: parent.width
            controller: card.controller
            autofocus: card.television
        }
        // Typing a playlist with a remote is slow: a phone can send it (TV mode with a relay).
        Item { width: 1; height: 8; visible: phoneButton.available }
        TvListsPhoneButton {
            id: phoneButton
            controller: card.controller
        }
    }
}
