pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The header's reload button: reloads the selected playlist; disabled without one; while the
// list loads it turns into a small progress circle that does nothing when pressed. A button
// that had the focus when a load began takes it back once the load ends.
ChannelPanelIconButton {
    id: button
    objectName: "header-reload"

    // The application controller: `selectedSourceId`, `phaseName`, `reloadLater()`.
    property AppController controller: null

    readonly property bool loading: controller !== null && controller.phaseName === "loading"
    property bool focusedAtLoadStart: false

    enabled: controller !== null && controller.selectedSourceId.length > 0
    iconName: loading ? "" : "refresh"
    iconSize: 22
    implicitWidth: 40
    implicitHeight: 40
    tooltip: L10n.texts.homeReloadTooltip

    onClicked: if (!loading && controller) controller.reloadLater()

    onLoadingChanged: {
        if (loading) {
            focusedAtLoadStart = activeFocus
        } else if (focusedAtLoadStart) {
            focusedAtLoadStart = false
            // After the frame the load's end rebuilds, if the button is still there.
            refocus.restart()
        }
    }
    Timer {
        id: refocus
        interval: 0
        onTriggered: if (button.visible && button.enabled) button.forceActiveFocus()
    }

    // The program's own turning arc, in the accent: bright on the dark header in every style.
    PlayerSpinner {
        objectName: "header-reload-busy"
        visible: button.loading
        anchors.centerIn: parent
        width: 20
        height: 20
        stroke: 2.5
        color: Theme.primary
    }
}
