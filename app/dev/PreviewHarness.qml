import QtQuick
import Vexilo

// A developer page of the home's preview pane (--preview-harness): one stand-in entry in the
// player area, wide (player beside the info), stacked (info under the player) or alone.
Window {
    id: harness
    objectName: "preview-harness"
    width: 1280
    height: 720
    visible: true
    color: Theme.background
    title: "Vexilon · preview"

    property var entry: null
    property InfoPaneGuideFeed guideFeed: null
    property MediaInfoController mediaInfo: null
    property PlayerController player: null
    property bool detached: false
    property string arrangement: "wide"
    // The entry's favourite star, on at first.
    property PlayerViewHost host: null

    LayoutMirroring.enabled: l10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    HomePlayerArea {
        anchors.fill: parent
        anchors.margins: 24
        item: harness.entry
        player: harness.player
        guideFeed: harness.guideFeed
        mediaInfo: harness.mediaInfo
        wide: harness.arrangement === "wide"
        stacked: harness.arrangement === "stacked"
        detached: harness.detached
        host: harness.host
    }
}
