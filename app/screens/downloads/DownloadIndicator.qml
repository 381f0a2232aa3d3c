import QtQuick
import Vexilo

// The face of a download's status: a ring while queued, downloading or converting, a pause in
// amber, an error in red, a done mark in green, or an amber warning when the conversion had to
// keep the original. Everything fits a square of `size`.
Item {
    id: indicator

    // DownloadRecordView's indicator name, and its value (-1 spins).
    property string kind: ""
    property real value: -1
    property real size: 22

    implicitWidth: size
    implicitHeight: size

    DownloadRing {
        objectName: indicator.kind === "converting" ? "conversion-progress" : "download-progress"
        anchors.fill: parent
        visible: indicator.kind === "spinner" || indicator.kind === "progress" || indicator.kind === "converting"
        value: indicator.kind === "spinner" ? -1 : indicator.value
        color: indicator.kind === "converting" ? Theme.secondary : Theme.primary
    }
    AppIcon {
        objectName: "download-state-icon"
        anchors.fill: parent
        visible: name !== ""
        name: {
            switch (indicator.kind) {
            case "paused": return "pause"
            case "failed": return "error"
            case "warning": return "warning"
            case "done": return "check"
            default: return ""
            }
        }
        color: indicator.kind === "failed" ? Theme.error
             : indicator.kind === "done" ? Theme.success : Theme.warning
    }
}
