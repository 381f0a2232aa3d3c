import QtQuick
import Vexilo

// Wraps the whole application. While the application is in picture-in-picture and the preview's
// player is the one in front, the application stays alive but hidden and deaf, and that
// player's video fills the window; otherwise the application shows unchanged.
Item {
    id: host
    objectName: "pip-overlay-host"

    // The process's coordinator unless given another (tests).
    property PipCoordinator coordinator: PipCoordinator
    default property alias content: application.data

    readonly property PlayerController overlayPlayer: coordinator && coordinator.active ? coordinator.overlayPlayer : null
    readonly property bool overlaid: overlayPlayer !== null

    Item {
        id: application
        objectName: "pip-application"
        anchors.fill: parent
        visible: !host.overlaid
        enabled: !host.overlaid
    }

    Loader {
        id: overlay
        objectName: "pip-overlay"
        anchors.fill: parent
        active: host.overlaid
        sourceComponent: PipVideoSurface {}
        onLoaded: (overlay.item as PipVideoSurface).player = Qt.binding(() => host.overlayPlayer)
    }
}
