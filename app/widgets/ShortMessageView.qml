import QtQuick
import QtQuick.Controls
import Vexilo

// Draws the window's short message (ShortMessage) at the bottom edge, above open dialogs. It
// takes no focus and no click, so the dialog under it keeps working.
Popup {
    id: view
    objectName: "short-message"

    readonly property real areaWidth: parent ? parent.width : 0
    readonly property real areaHeight: parent ? parent.height : 0
    // The last message stays while it fades out.
    property string shownText: ShortMessage.text

    Connections {
        target: ShortMessage
        function onChanged() { if (ShortMessage.shown) view.shownText = ShortMessage.text }
    }

    parent: Overlay.overlay
    z: 1000
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    visible: ShortMessage.shown
    padding: 0
    width: Math.max(0, Math.min(560, areaWidth - 32, label.implicitWidth))
    x: Math.round((areaWidth - width) / 2)
    y: Math.round(areaHeight - height - 24)
    background: Rectangle {
        radius: 10
        color: Theme.raised
        border.color: Theme.outline
    }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: ReducedMotion.active ? 0 : 150 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: ReducedMotion.active ? 0 : 150 }
    }

    contentItem: Text {
        id: label
        objectName: "short-message-text"
        leftPadding: 20
        rightPadding: 20
        topPadding: 12
        bottomPadding: 12
        text: view.shownText
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
        color: Theme.text
        font.pixelSize: Theme.app.type.bodyMedium
        horizontalAlignment: Text.AlignHCenter
    }
}
