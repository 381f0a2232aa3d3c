import QtQuick
import Vexilo

// A playlist load in two lines: the counts, then a bar of the fraction done.
Column {
    id: compact

    // The controller's progress (`stageName`, `entries`, `bytes`, `fraction`).
    property ThrottledProgress progress: null

    spacing: 8

    Text {
        objectName: "tv-lists-progress-channels"
        width: parent.width
        text: compact.progress
              ? PlaylistTexts.detailLine(L10n.texts.localeName, compact.progress.stageName,
                                         compact.progress.entries, compact.progress.bytes)
              : ""
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodyLarge
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    Rectangle {
        objectName: "tv-lists-progress"
        readonly property real fraction: compact.progress ? Math.max(0, Math.min(1, compact.progress.fraction)) : 0
        width: parent.width
        height: 8
        radius: 6
        color: Theme.withOpacity(Theme.text, 0.12)
        Rectangle {
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            width: parent.width * parent.fraction
            radius: 6
            color: Theme.primary
        }
    }
}
