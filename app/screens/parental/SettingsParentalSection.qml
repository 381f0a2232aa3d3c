pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// Parental control: its state (off, on and locked, on and unlocked), turning it on, locking at
// once, changing the PIN and turning it off, and the categories of the loaded playlist it
// protects. Holds nothing itself: it follows the parental and application controllers.
Column {
    id: section
    objectName: "settings-parental"

    required property AppController controller
    required property ParentalController parental
    readonly property bool pinSet: section.parental !== null && section.parental.enabled
    readonly property bool pinLocked: section.parental !== null && section.parental.locked
    readonly property var detected: SettingsSections.parentalCategories(section.controller, section.controller !== null ? section.controller.entryCount : 0)
    readonly property real innerWidth: width - leftPadding - rightPadding

    padding: 24
    spacing: 16

    function openForm(flow: string) {
        const form = pinForm.createObject(section, { flow: flow }) as PinFormDialog
        form.open()
    }
    // On a television the focus must not stay on a button that the change just hid (turning on
    // hides "enable", locking hides "lock now"): it moves to the first action still shown.
    function keepFocusOnActions() {
        if (!TelevisionScope.active) return
        const focused = section.Window.activeFocusItem
        if (focused && focused.visible) return
        for (let i = 0; i < actions.children.length; ++i) {
            const button = actions.children[i]
            if (button.visible && button.enabled && button.activeFocusOnTab) {
                button.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
    }

    Text {
        width: section.innerWidth
        text: L10n.texts.settingsParentalTitle
        color: Theme.text
        font.pixelSize: Theme.app.type.titleMedium
        font.weight: 800
        wrapMode: Text.Wrap
    }
    Rectangle {
        width: section.innerWidth
        height: card.implicitHeight + 32
        radius: Theme.app.card.radius
        color: Theme.app.card.color
        border.color: Theme.app.card.borderColor
        border.width: Theme.app.card.borderWidth

        Column {
            id: card
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
            spacing: 10

            Row {
                width: parent.width
                spacing: 10
                AppIcon {
                    id: statusIcon
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22
                    height: 22
                    name: section.pinSet && section.pinLocked ? "lock" : "lock-open"
                    color: section.pinSet ? Theme.success : Theme.secondaryText
                }
                Text {
                    objectName: "parental-status"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - statusIcon.width - parent.spacing
                    text: !section.pinSet ? L10n.texts.settingsParentalOff
                        : section.pinLocked ? L10n.texts.settingsParentalOnLocked
                        : L10n.texts.settingsParentalOnUnlocked
                    color: Theme.text
                    font.pixelSize: Theme.app.type.bodyMedium
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                }
            }
            Text {
                objectName: "parental-pin-unreadable"
                width: parent.width
                visible: !section.pinSet && section.parental !== null && section.parental.storedPinUnreadable
                text: L10n.texts.settingsParentalPinUnreadable
                color: Theme.error
                font.pixelSize: Theme.app.type.bodySmall
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                text: L10n.texts.settingsParentalExplanation
                color: Theme.secondaryText
                font.pixelSize: Theme.app.type.bodySmall
                wrapMode: Text.Wrap
            }
            Flow {
                id: actions
                width: parent.width
                spacing: 8
                AppButton {
                    objectName: "parental-enable"
                    visible: !section.pinSet
                    kind: "filled"
                    text: L10n.texts.settingsParentalEnable
                    onClicked: section.openForm("enable")
                }
                AppButton {
                    objectName: "parental-lock-now"
                    visible: section.pinSet && !section.pinLocked
                    kind: "outlined"
                    text: L10n.texts.settingsParentalLockNow
                    onClicked: {
                        section.parental.lock()
                        focusKeeper.restart()
                    }
                }
                AppButton {
                    objectName: "parental-change"
                    visible: section.pinSet
                    kind: "outlined"
                    text: L10n.texts.settingsParentalChangePin
                    onClicked: section.openForm("change")
                }
                AppButton {
                    objectName: "parental-disable"
                    visible: section.pinSet
                    kind: "outlined"
                    text: L10n.texts.settingsParentalDisable
                    onClicked: section.openForm("disable")
                }
            }
        }
    }
    Text {
        width: section.innerWidth
        text: L10n.texts.settingsParentalProtectedCategories
        color: Theme.text
        font.pixelSize: Theme.app.type.titleSmall
        wrapMode: Text.Wrap
    }
    Text {
        objectName: "parental-none"
        visible: section.detected.length === 0
        width: section.innerWidth
        text: L10n.texts.settingsParentalNoneDetected
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodySmall
        wrapMode: Text.Wrap
    }
    Flow {
        objectName: "parental-detected"
        visible: section.detected.length > 0
        width: section.innerWidth
        spacing: 8
        Repeater {
            model: section.detected
            Rectangle {
                required property string modelData
                width: chipText.implicitWidth + 24
                height: chipText.implicitHeight + 12
                radius: height / 2
                color: Theme.withOpacity(Theme.text, 0.06)
                border.color: Theme.outline
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: parent.modelData
                    color: Theme.text
                    font.pixelSize: Theme.app.type.bodySmall
                }
            }
        }
    }
    Text {
        width: section.innerWidth
        text: L10n.texts.settingsParentalForgotPin
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodySmall
        wrapMode: Text.Wrap
    }

    Component {
        id: pinForm
        PinFormDialog {
            parental: section.parental
            destroyOnClose: true
            // After the dialog has handed the focus back.
            onFinished: focusKeeper.restart()
        }
    }
    Timer {
        id: focusKeeper
        interval: 0
        onTriggered: section.keepFocusOnActions()
    }
}
