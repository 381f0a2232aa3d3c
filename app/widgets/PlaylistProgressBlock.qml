import QtQuick
import QtQuick.Controls
import Vexilo

// One playlist load's progress: the stage, a bar of the fraction done and the counts; in the slow
// stage only, a Cancel button that asks for `cancelRequested`. Shows the value it is given and keeps
// nothing between values.
Column {
    id: block

    // The controller's progress.
    property ThrottledProgress progress: null
    signal cancelRequested()

    readonly property string stage: progress ? progress.stageName : "connecting"
    readonly property bool slow: stage === "slow"

    spacing: 0

    Text {
        objectName: "list-progress-title"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: PlaylistTexts.stageTitle(L10n.texts.localeName, block.stage)
        color: Theme.text
        font.pixelSize: Theme.app.type.titleMedium
        font.weight: Font.Medium
    }

    Item { width: 1; height: 16 }

    ProgressBar {
        id: bar
        objectName: "list-progress"
        width: parent.width
        height: 8
        from: 0
        to: 1
        value: block.progress ? block.progress.fraction : 0
        background: Rectangle {
            implicitHeight: 8
            radius: 6
            color: Theme.withOpacity(Theme.text, 0.12)
        }
        contentItem: Item {
            implicitHeight: 8
            Rectangle {
                objectName: "list-progress-fill"
                // The fill grows from the start edge: from the right in a right-to-left language.
                x: bar.mirrored ? parent.width - width : 0
                width: bar.position * parent.width
                height: parent.height
                radius: 6
                color: Theme.primary
            }
        }
    }

    Item { width: 1; height: 12 }

    Text {
        objectName: "list-progress-channels"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: PlaylistTexts.detailLine(L10n.texts.localeName, block.stage,
                                       block.progress ? block.progress.entries : 0,
                                       block.progress ? block.progress.bytes : 0)
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodyMedium
    }

    Item { width: 1; height: 16; visible: block.slow }

    Loader {
        id: cancelLoader
        active: block.slow
        visible: active
        anchors.horizontalCenter: parent.horizontalCenter
        sourceComponent: AppButton {
            objectName: "list-progress-cancel"
            kind: "outlined"
            text: L10n.texts.commonCancel
        }
        onLoaded: {
            const cancel = cancelLoader.item as AppButton
            cancel.clicked.connect(block.cancelRequested)
            cancel.forceActiveFocus()
        }
    }
}
