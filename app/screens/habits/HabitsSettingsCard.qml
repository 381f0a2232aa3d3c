import QtQuick
import QtQuick.Controls
import Vexilo

// The viewing habits of this device: the switch for the "For you" suggestions and, while they
// are on and the selected playlist has a log, the button that erases that log. Everything shown
// is read from the controller again on each of its changes.
Rectangle {
    id: card
    objectName: "habits-card"

    required property ViewingHabitsController habits
    // The selected playlist's id; empty when none is selected.
    property string sourceId: ""
    // Counts the controller's changes, so that what is read through calls is read again.
    property int revision: 0
    readonly property bool canClear: habits !== null && habits.enabled && sourceId !== ""
                                     && revision >= 0 && habits.hasData(sourceId)
    // Set while this card's erase runs, so that only its own erase brings the notice.
    property bool clearing: false

    implicitHeight: content.implicitHeight
    radius: Theme.app.card.radius
    color: Theme.app.card.color
    border.color: Theme.app.card.borderColor
    border.width: Theme.app.card.borderWidth

    Connections {
        target: card.habits
        // A later change (the switch, another list's erase) makes the notice old news.
        function onChanged() {
            card.revision += 1
            notice.visible = false
        }
        function onCleared(id: string) {
            if (!card.clearing || id !== card.sourceId) return
            card.clearing = false
            notice.show()
        }
    }

    Column {
        id: content
        width: parent.width
        bottomPadding: clearButton.visible || notice.visible ? 16 : 0

        SettingsSwitchCard {
            width: parent.width
            color: "transparent"
            border.width: 0
            key: "habits-switch"
            title: L10n.texts.habitsTitle
            subtitle: L10n.texts.habitsDescription
            checked: card.habits !== null && card.habits.enabled
            onToggled: (on) => card.habits.requestSetEnabled(on)
        }
        AppButton {
            id: clearButton
            objectName: "habits-clear"
            visible: card.canClear
            anchors.left: parent.left
            anchors.leftMargin: 16
            width: Math.min(implicitWidth, card.width - 32)
            kind: "outlined"
            text: L10n.texts.habitsClear
            onClicked: {
                card.clearing = true
                card.habits.requestClear(card.sourceId)
            }
        }
        Text {
            id: notice
            objectName: "habits-cleared-notice"
            visible: false
            anchors.left: parent.left
            anchors.leftMargin: 16
            width: card.width - 32
            text: L10n.texts.habitsCleared
            color: Theme.success
            font.pixelSize: Theme.app.type.bodyMedium
            wrapMode: Text.Wrap

            function show() {
                visible = true
                hideTimer.restart()
            }
            Timer {
                id: hideTimer
                interval: 4000
                onTriggered: notice.visible = false
            }
        }
    }
}
