pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The organizer's card: the switch, then while on the grouping chips, the organizing row, the
// counts of the list's corrections and hidden channels, and the buttons that show the hidden
// channels and reset the corrections. Everything is read from the organizer again on each of
// its changes.
Rectangle {
    id: card
    objectName: "organizer-card"

    required property ChannelOrganizer organizer
    readonly property OrganizerSettingsState organizerState: orgState
    readonly property var dimensions: [
        { name: "genre", label: L10n.texts.organizerDimGenre },
        { name: "language", label: L10n.texts.settingsSectionLanguage },
        { name: "country", label: L10n.texts.organizerDimCountry },
        { name: "quality", label: L10n.texts.organizerDimQuality },
        { name: "type", label: L10n.texts.organizerDimType },
        { name: "region", label: L10n.texts.organizerDimRegion }
    ]

    implicitHeight: content.implicitHeight
    radius: 16
    color: Theme.app.card.color
    border.color: Theme.app.card.borderColor
    border.width: Theme.app.card.borderWidth

    OrganizerSettingsState {
        id: orgState
        organizer: card.organizer
    }

    function showHiddenChannels() {
        hiddenDialog.open()
    }

    // Only a yes resets; the source is the one the card showed when the button was pressed.
    function confirmReset(sourceId: string) {
        resetDialog.sourceId = sourceId
        resetDialog.open()
    }

    OrganizerHiddenDialog {
        id: hiddenDialog
        organizerState: orgState
    }
    OrganizerResetDialog {
        id: resetDialog
        property string sourceId: ""
        onFinished: (yes) => {
            if (yes === true) orgState.resetEdits(sourceId)
        }
    }

    component DimensionChip: AbstractButton {
        id: chip
        required property var modelData
        property OrganizerSettingsState settingsState: null
        objectName: "organizer-dim-" + chip.modelData.name
        checked: chip.settingsState !== null && chip.settingsState.dimensionName === chip.modelData.name
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        leftPadding: chip.checked ? 10 : 14
        rightPadding: 14
        topPadding: 7
        bottomPadding: 7
        text: chip.modelData.label
        Accessible.role: Accessible.RadioButton
        Accessible.checked: chip.checked
        onClicked: {
            if (chip.settingsState) chip.settingsState.chooseDimension(chip.modelData.name)
        }
        contentItem: Row {
            spacing: 6
            AppIcon {
                visible: chip.checked
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                name: "check-mark"
                color: Theme.text
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                color: chip.checked ? Theme.text : Theme.secondaryText
                font.pixelSize: Theme.app.type.bodyMedium
                font.weight: chip.checked ? Font.DemiBold : Font.Normal
            }
        }
        background: Rectangle {
            radius: 8
            color: chip.checked ? Theme.withOpacity(Theme.primary, 0.28)
                 : chip.hovered || chip.visualFocus ? Theme.withOpacity(Theme.text, 0.06) : "transparent"
            border.width: chip.activeFocus && Theme.television ? 2 : 1
            border.color: chip.activeFocus && Theme.television ? Theme.text
                        : chip.checked ? Theme.withOpacity(Theme.primary, 0.6) : Theme.outline
        }
    }

    Column {
        id: content
        width: parent.width
        bottomPadding: orgState.enabled ? 16 : 0

        SettingsSwitchCard {
            width: parent.width
            color: "transparent"
            border.width: 0
            key: "organizer-switch"
            title: L10n.texts.organizerTitle
            subtitle: L10n.texts.organizerDescription
            checked: orgState.enabled
            onToggled: (on) => orgState.switchEnabled(on)
        }

        Column {
            id: details
            objectName: "organizer-details"
            visible: orgState.enabled
            x: 16
            width: parent.width - 32

            Text {
                width: parent.width
                text: L10n.texts.organizerGroupBy
                color: Theme.text
                font.pixelSize: Theme.app.type.bodyMedium
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 8 }
            Flow {
                objectName: "organizer-dimensions"
                width: parent.width
                spacing: 8
                Repeater {
                    model: card.dimensions
                    delegate: DimensionChip { settingsState: orgState }
                }
            }

            Item { width: 1; height: 12; visible: computingRow.visible }
            Row {
                id: computingRow
                objectName: "organizer-computing"
                visible: orgState.computing
                width: parent.width
                spacing: 8
                PlayerSpinner {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    stroke: 2
                    color: Theme.primary
                    running: computingRow.visible
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - 22)
                    text: L10n.texts.organizerOrganizing
                    color: Theme.secondaryText
                    font.pixelSize: Theme.app.type.bodySmall
                    wrapMode: Text.Wrap
                }
            }

            Item { width: 1; height: 12; visible: counts.visible }
            Text {
                id: counts
                objectName: "organizer-corrections"
                visible: orgState.hasInput
                width: parent.width
                text: L10n.texts.organizerCorrectionsCount(orgState.correctionsCount) + " · "
                      + L10n.texts.organizerHiddenCount(orgState.hiddenCount)
                color: Theme.secondaryText
                font.pixelSize: Theme.app.type.bodySmall
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 8; visible: buttons.visible }
            Flow {
                id: buttons
                objectName: "organizer-buttons"
                visible: orgState.canShowHidden || orgState.canReset
                width: parent.width
                spacing: 12
                AppButton {
                    id: showHidden
                    objectName: "organizer-show-hidden"
                    visible: orgState.canShowHidden
                    width: Math.min(implicitWidth, buttons.width)
                    kind: "outlined"
                    text: L10n.texts.organizerShowHidden
                    onClicked: card.showHiddenChannels()
                }
                AppButton {
                    id: reset
                    objectName: "organizer-reset"
                    visible: orgState.canReset
                    width: Math.min(implicitWidth, buttons.width)
                    kind: "outlined"
                    text: L10n.texts.organizerResetEdits
                    onClicked: card.confirmReset(orgState.sourceId)
                }
            }
        }
    }
}
