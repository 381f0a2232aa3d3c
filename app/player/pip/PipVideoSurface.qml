pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vexilo

// The floating window's content: black, the player's video centred, and a small white spinner
// while the player opens or reconnects.
Rectangle {
    id: surface
    objectName: "pip-video-surface"

    property PlayerController player: null

    // Read again on every notification of the player.
    property int revision: 0
    readonly property PlaybackEngine engine: {
        revision;
        return player ? PipCoordinator.engineOf(player) : null;
    }
    readonly property bool waiting: {
        revision;
        return player !== null && (player.phase === "opening" || player.phase === "reconnecting");
    }

    color: "black"

    Connections {
        target: surface.player
        function onChanged() { surface.revision++ }
    }

    Repeater {
        // A one-engine model: another engine replaces the view instead of reusing it.
        model: surface.engine !== null && String(surface.player.view).length > 0 ? [surface.engine] : []
        delegate: Loader {
            required property PlaybackEngine modelData
            objectName: "pip-video"
            anchors.centerIn: parent
            width: surface.width
            height: surface.height
            Component.onCompleted: setSource(surface.player.view, { engine: modelData })
        }
    }

    BusyIndicator {
        objectName: "pip-spinner"
        anchors.centerIn: parent
        width: 24
        height: 24
        Material.accent: "white"
        running: surface.waiting
        visible: running
    }
}
