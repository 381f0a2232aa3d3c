pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The stored playlists, one card each (kind, and the in-use mark on the selected one) with edit
// and delete, then the add button. Deleting asks first; the removal itself belongs to the
// dialog's state, which closes the dialog once no playlist is left.
Column {
    id: section
    objectName: "settings-playlists"

    required property AppController controller
    required property SettingsDialogState settingsState

    // "" to add a playlist, a source's id to edit it.
    signal addSourceRequested(string sourceId)

    padding: 24
    spacing: 12

    function confirmRemove(id: string, name: string) {
        const dialog = removeDialog.createObject(section, { sourceName: name, destroyOnClose: true }) as PlaylistRemoveDialog
        dialog.finished.connect(function (yes) {
            if (yes === true) section.settingsState.startRemovingSource(id)
        })
        dialog.open()
    }

    Component {
        id: removeDialog
        PlaylistRemoveDialog {}
    }

    Repeater {
        model: section.controller ? section.controller.sources : []
        delegate: Rectangle {
            id: card
            required property var modelData
            readonly property bool inUse: section.controller !== null && modelData.id === section.controller.selectedSourceId
            objectName: "playlist-card-" + modelData.id
            width: section.width - section.leftPadding - section.rightPadding
            height: Math.max(64, texts.implicitHeight + 24)
            radius: Theme.app.card.radius
            color: Theme.app.card.color
            border.color: card.inUse ? Theme.withOpacity(Theme.primary, 0.6) : Theme.app.card.borderColor
            border.width: Theme.app.card.borderWidth

            AppIcon {
                id: kindIcon
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                width: 24
                height: 24
                name: card.modelData.kind === "xtream" ? "server" : "link"
                color: card.inUse ? Theme.primary : Theme.secondaryText
            }
            Column {
                id: texts
                anchors { left: kindIcon.right; leftMargin: 14; right: buttons.left; rightMargin: 8 }
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: "playlist-title-" + card.modelData.id
                    width: parent.width
                    text: card.modelData.name
                    color: Theme.text
                    font.pixelSize: Theme.app.type.bodyLarge
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "playlist-subtitle-" + card.modelData.id
                    width: parent.width
                    text: SettingsSections.cardSubtitle(L10n.texts.localeName, card.modelData.kind, card.inUse)
                    color: Theme.secondaryText
                    font.pixelSize: Theme.app.type.bodySmall
                    elide: Text.ElideRight
                }
            }
            Row {
                id: buttons
                anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                spacing: 4
                ChannelPanelIconButton {
                    objectName: "edit-playlist-" + card.modelData.id
                    iconName: "edit"
                    tooltip: L10n.texts.settingsEditPlaylist
                    onClicked: section.addSourceRequested(card.modelData.id)
                }
                ChannelPanelIconButton {
                    objectName: "remove-playlist-" + card.modelData.id
                    iconName: "delete"
                    tooltip: L10n.texts.settingsPlaylistRemove
                    onClicked: section.confirmRemove(card.modelData.id, card.modelData.name)
                }
            }
        }
    }

    Flow {
        objectName: "settings-playlist-actions"
        width: section.width - section.leftPadding - section.rightPadding
        spacing: 8
        AppButton {
            objectName: "settings-add-playlist"
            kind: "filled"
            text: L10n.texts.settingsAddPlaylist
            // Room for the icon at the start, mirrored right to left.
            leftPadding: mirrored ? 20 : 44
            rightPadding: mirrored ? 44 : 20
            onClicked: section.addSourceRequested("")
            AppIcon {
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                width: 20
                height: 20
                name: "add"
                color: Theme.onPrimary
            }
        }
        TvListsPhoneButton {
            controller: section.controller
        }
    }
    // The per-playlist cards (the organizer's, then the viewing habits') follow here, only while
    // a playlist exists.
    // Both load from their files, given their required properties at creation: a loader cannot
    // make this file's own components. Made after the column laid out, each lays it out again at
    // once, as an inline item was laid out.
    Loader {
        id: organizerCard
        objectName: "settings-organizer"
        active: section.controller !== null && section.controller.hasSources
        visible: active
        width: section.width - section.leftPadding - section.rightPadding
        Component.onCompleted: organizerCard.setSource("OrganizerSettingsCard.qml", {
            organizer: Qt.binding(() => section.controller ? section.controller.organizer : null)
        })
        onLoaded: section.forceLayout()
    }
    Loader {
        id: habitsCard
        objectName: "settings-habits"
        active: section.controller !== null && section.controller.hasSources
        visible: active
        width: section.width - section.leftPadding - section.rightPadding
        Component.onCompleted: habitsCard.setSource("HabitsSettingsCard.qml", {
            habits: Qt.binding(() => section.controller ? section.controller.habits : null),
            sourceId: Qt.binding(() => section.controller ? section.controller.selectedSourceId : "")
        })
        onLoaded: section.forceLayout()
    }
}
