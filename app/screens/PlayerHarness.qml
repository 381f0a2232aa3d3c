import QtQuick
import QtQuick.Controls
import Vexilo

// A developer page that plays one URL in the libmpv video view (--player-harness=URL), with a
// line naming the engine's state and fit. Later player states join this page.
Window {
    id: harness
    objectName: "player-harness"
    width: 1280
    height: 720
    visible: true
    color: "black"
    title: "Vexilon · player"

    property QtObject engine: null
    property string engineState: "opening"

    LayoutMirroring.enabled: l10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    MpvVideoView {
        objectName: "player-harness-video"
        anchors.fill: parent
        engine: harness.engine
    }

    Rectangle {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 12
        width: caption.implicitWidth + 24
        height: caption.implicitHeight + 12
        radius: 6
        color: "#99000000"

        Label {
            id: caption
            objectName: "player-harness-caption"
            anchors.centerIn: parent
            color: "white"
            text: harness.engineState + " · " + (harness.engine ? Labels.videoFitLabel(l10n, harness.engine.fitName)
                                                           : Labels.videoFitLabel(l10n, "original"))
        }
    }
}
