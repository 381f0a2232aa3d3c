pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// Adds a playlist (an M3U link with an optional guide link, or an Xtream Codes account) or edits
// a stored one: validates on submit, saves through the application controller and shows the
// download's progress meanwhile; a failed load shows in plain words and keeps what was typed.
FocusScope {
    id: form
    objectName: "add-source-form"

    property AppController controller: null
    // The id of the stored source being edited; empty when adding.
    property string editingId: ""
    // After a successful save; the form closes nothing itself.
    signal saved()
    // Focus the first control once shown (TV mode).
    property bool autofocus: false

    readonly property alias model: formState
    readonly property bool busy: formState.busy
    readonly property ThrottledProgress progress: controller ? controller.loadProgress : null

    implicitHeight: column.implicitHeight
    activeFocusOnTab: false

    AddSourceFormModel {
        id: formState
        controller: form.controller
        editingId: form.editingId
        onDone: form.saved()
    }

    Column {
        id: column
        width: parent.width
        spacing: 14

        // The kind: M3U link or Xtream Codes.
        Row {
            id: kinds
            objectName: "add-source-kind"
            width: parent.width
            spacing: 8
            enabled: !formState.busy
            Repeater {
                model: [
                    { kind: "m3u", icon: "link", label: L10n.texts.addSourceKindM3u },
                    { kind: "xtream", icon: "server", label: "Xtream Codes" }
                ]
                delegate: AbstractButton {
                    id: segment
                    required property var modelData
                    required property int index
                    readonly property bool chosen: formState.kind === modelData.kind
                    objectName: "add-source-kind-" + modelData.kind
                    width: (kinds.width - kinds.spacing) / 2
                    height: 44
                    checkable: false
                    onClicked: formState.kind = modelData.kind
                    contentItem: Row {
                        spacing: 8
                        Item { width: Math.max(0, (segment.width - 8 - icon.width - label.implicitWidth) / 2); height: 1 }
                        AppIcon {
                            id: icon
                            width: 18
                            height: 18
                            anchors.verticalCenter: parent.verticalCenter
                            name: segment.modelData.icon
                            color: segment.chosen ? Theme.text : Theme.secondaryText
                        }
                        Text {
                            id: label
                            anchors.verticalCenter: parent.verticalCenter
                            text: segment.modelData.label
                            color: segment.enabled ? (segment.chosen ? Theme.text : Theme.secondaryText)
                                                   : Theme.withOpacity(Theme.text, 0.38)
                            font.pixelSize: Theme.app.type.labelLarge
                            font.weight: Font.DemiBold
                        }
                    }
                    background: Rectangle {
                        color: segment.chosen ? Theme.withOpacity(Theme.primary, 0.28)
                                              : (segment.hovered ? Theme.withOpacity(Theme.text, 0.06) : "transparent")
                        border.width: segment.visualFocus ? 2 : 1
                        border.color: segment.visualFocus ? Theme.text : Theme.outline
                        radius: 12
                    }
                }
            }
        }

        FormTextField {
            id: nameField
            width: parent.width
            key: "source-name"
            label: L10n.texts.addSourceNameLabel
            hint: L10n.texts.addSourceNameHint
            enabled: !formState.busy
            text: formState.name
            onTextChanged: formState.name = text
            onAccepted: (formState.kind === "m3u" ? urlField : serverField).input.forceActiveFocus()
        }

        // M3U link
        FormTextField {
            id: urlField
            visible: formState.kind === "m3u"
            width: parent.width
            key: "m3u-url"
            label: L10n.texts.addSourceUrlLabel
            hint: L10n.texts.addSourceUrlHint
            message: formState.urlError
            enabled: !formState.busy
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText
            text: formState.url
            onTextChanged: formState.url = text
            onAccepted: epgField.input.forceActiveFocus()
        }
        SourceNotice {
            visible: formState.kind === "m3u" && formState.offersCompleteList
            width: parent.width
            key: "complete-list"
            text: L10n.texts.addSourceCompleteListNotice
            switchText: L10n.texts.addSourceCompleteListSwitch
            checked: formState.completeList
            switchEnabled: !formState.busy
            onToggled: (on) => formState.completeList = on
        }
        SourceNotice {
            visible: formState.kind === "m3u" && formState.offersPanelGuide
            width: parent.width
            key: "panel-guide"
            text: L10n.texts.addSourcePanelGuideNotice
            switchText: L10n.texts.addSourcePanelGuideSwitch
            checked: formState.panelGuide
            switchEnabled: !formState.busy
            onToggled: (on) => formState.panelGuide = on
        }
        FormTextField {
            id: epgField
            visible: formState.kind === "m3u"
            width: parent.width
            key: "m3u-epg-url"
            label: L10n.texts.addSourceEpgLabel
            hint: L10n.texts.addSourceEpgHint
            message: formState.epgUrlError
            enabled: !formState.busy
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText
            text: formState.epgUrl
            onTextChanged: formState.epgUrl = text
            onAccepted: formState.startSubmit()
        }

        // Xtream Codes account
        FormTextField {
            id: serverField
            visible: formState.kind === "xtream"
            width: parent.width
            key: "xtream-server"
            label: L10n.texts.addSourceServerLabel
            hint: L10n.texts.addSourceServerHint
            message: formState.serverError
            enabled: !formState.busy
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText
            text: formState.server
            onTextChanged: formState.server = text
            onAccepted: userField.input.forceActiveFocus()
        }
        FormTextField {
            id: userField
            visible: formState.kind === "xtream"
            width: parent.width
            key: "xtream-user"
            label: L10n.texts.addSourceUsernameLabel
            message: formState.usernameError
            enabled: !formState.busy
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            text: formState.username
            onTextChanged: formState.username = text
            onAccepted: passField.input.forceActiveFocus()
        }
        FormTextField {
            id: passField
            property bool obscured: true
            visible: formState.kind === "xtream"
            width: parent.width
            key: "xtream-pass"
            label: L10n.texts.addSourcePasswordLabel
            message: formState.passwordError
            input.enabled: !formState.busy
            echoMode: obscured ? TextInput.Password : TextInput.Normal
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhSensitiveData
            trailingSpace: 44
            text: formState.password
            onTextChanged: formState.password = text
            onAccepted: formState.startSubmit()

            // Stays usable while a save runs.
            AbstractButton {
                id: eye
                objectName: "xtream-pass-visibility"
                anchors.centerIn: parent
                width: 36
                height: 36
                onClicked: passField.obscured = !passField.obscured
                AppToolTip {
                    text: passField.obscured ? L10n.texts.addSourcePasswordShow : L10n.texts.addSourcePasswordHide
                    wanted: eye.hovered || eye.visualFocus
                }
                contentItem: AppIcon {
                    name: passField.obscured ? "visibility" : "visibility-off"
                    color: Theme.secondaryText
                }
                background: Rectangle {
                    radius: width / 2
                    color: eye.hovered || eye.visualFocus ? Theme.withOpacity(Theme.text, 0.08) : "transparent"
                }
            }
        }

        // The failure of the last save.
        Rectangle {
            objectName: "form-error"
            visible: formState.error.length > 0
            width: parent.width
            height: visible ? errorRow.implicitHeight + 24 : 0
            radius: 12
            color: Theme.withOpacity(Theme.error, 0.12)
            border.color: Theme.withOpacity(Theme.error, 0.6)
            Row {
                id: errorRow
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 10
                AppIcon {
                    width: 20
                    height: 20
                    name: "error"
                    color: Theme.error
                }
                Text {
                    objectName: "form-error-text"
                    width: parent.width - 30
                    text: formState.error
                    color: Theme.text
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.app.type.bodyMedium
                }
            }
        }

        AppButton {
            id: submit
            objectName: "add-source-submit"
            width: parent.width
            enabled: !formState.busy
            text: formState.busy ? "" : L10n.texts.addSourceSubmit
            onClicked: formState.startSubmit()
            BusyIndicator {
                anchors.centerIn: parent
                width: 24
                height: 24
                running: formState.busy
                visible: running
            }
        }

        // From its file: this file's own components are bound to it, which a loader cannot make.
        Loader {
            id: progressLoader
            width: parent.width
            active: formState.busy && form.progress !== null && form.progress.active === true
            visible: active
            source: "PlaylistProgressBlock.qml"
            onLoaded: {
                const block = progressLoader.item as PlaylistProgressBlock
                block.progress = Qt.binding(() => form.progress)
                block.cancelRequested.connect(() => { if (form.controller) form.controller.cancelListLoad() })
            }
        }
    }

    // After the first frame, unless a control elsewhere already holds the focus: focus resting
    // on one of the form's containers (the window's own items included) is nobody's.
    function focusIsFree(holder) {
        for (let item = form.parent; item; item = item.parent) {
            if (item === holder) return true
        }
        return !holder
    }
    Component.onCompleted: if (autofocus) autofocusLater.start()
    Timer {
        id: autofocusLater
        interval: 0
        onTriggered: if (form.focusIsFree(form.Window.activeFocusItem)) kinds.children[0].forceActiveFocus()
    }
}
