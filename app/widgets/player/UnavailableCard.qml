pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// What the surface shows when the provider does not deliver the stream: the title, the
// technical text once tapped, and the ways out as buttons (another source, the next channel,
// back), the first one filled. With `autofocus` its first button takes the focus.
FocusScope {
    id: card
    objectName: "error-unavailable"

    property string title
    property string technical
    property bool autofocus: false
    // [{key, label, filled}] from the surface's rules.
    property var buttons: []
    property bool expanded: false
    readonly property color muted: "#A7B6C8"

    signal chosen(string key)

    readonly property real boxWidth: Math.min(360, Math.max(column.implicitWidth, 1))
    readonly property real fitScale: Math.min(1, (width - 24) / boxWidth, (height - 24) / Math.max(column.implicitHeight, 1))

    function button(key) {
        for (let i = 0; i < buttonRepeater.count; ++i) {
            const item = buttonRepeater.itemAt(i)
            if (item && item.objectName === key) return item
        }
        return null
    }

    MouseArea {
        objectName: "unavailable-tap"
        anchors.fill: parent
        onClicked: if (card.technical.length > 0) card.expanded = !card.expanded
    }

    Column {
        id: column
        anchors.centerIn: parent
        width: card.boxWidth
        scale: Math.max(0.1, card.fitScale)
        spacing: 10

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 40
            name: "error"
            color: card.muted
        }
        Text {
            objectName: "unavailable-title"
            width: Math.min(implicitWidth, 360)
            anchors.horizontalCenter: parent.horizontalCenter
            text: card.title
            color: "white"
            font.bold: true
            font.pixelSize: 17
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            objectName: "unavailable-technical"
            visible: card.expanded && card.technical.length > 0
            width: Math.min(implicitWidth, 360)
            anchors.horizontalCenter: parent.horizontalCenter
            text: card.technical
            color: card.muted
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
        Item { width: 1; height: 4 }
        Repeater {
            id: buttonRepeater
            model: card.buttons
            delegate: AppButton {
                required property var modelData
                objectName: modelData.key
                // The column, not the parent: a button the language replaced has none any more.
                anchors.horizontalCenter: column.horizontalCenter
                width: Math.min(Math.max(implicitWidth, 220), 360)
                kind: modelData.filled ? "filled" : "outlined"
                text: modelData.label
                onClicked: card.chosen(modelData.key)
            }
        }
    }

    // After the first frame, if the card is still shown.
    Timer {
        id: focusLater
        interval: 0
        onTriggered: {
            const first = buttonRepeater.count > 0 ? buttonRepeater.itemAt(0) : null
            if (first && card.visible) first.forceActiveFocus()
        }
    }
    Component.onCompleted: if (autofocus) focusLater.start()
    // A host that loads the card sets it just after making it.
    onAutofocusChanged: if (autofocus) focusLater.start()
}
