import QtQuick
import Vexilo

// Wraps the whole application. While the forced-update controller is `blocked`, the application
// stays underneath but takes no input and no focus, and the forced-update screen covers it.
// Checks the minimum version when created (always) and on each return to the foreground (at most
// every 30 minutes, the controller's own spacing).
FocusScope {
    id: gate
    objectName: "forced-update-gate"

    property ForcedUpdateController forcedController: null
    property UpdateController updateController: null
    // The update button was pressed.
    signal updateRequested()

    default property alias content: application.data
    readonly property bool blocked: forcedController ? forcedController.blocked === true : false

    FocusScope {
        id: application
        objectName: "forced-update-application"
        anchors.fill: parent
        enabled: !gate.blocked
        focus: !gate.blocked
    }

    Loader {
        id: cover
        anchors.fill: parent
        active: gate.blocked
        focus: gate.blocked
        sourceComponent: ForcedUpdateScreen {}
        onLoaded: {
            const screen = cover.item as ForcedUpdateScreen
            screen.required = Qt.binding(() => gate.forcedController ? gate.forcedController.floorVersion : "")
            screen.current = Qt.binding(() => gate.forcedController ? gate.forcedController.runningVersion : "")
            screen.updateController = Qt.binding(() => gate.updateController)
            screen.updateRequested.connect(gate.updateRequested)
            screen.forceActiveFocus()
        }
    }

    Connections {
        target: Qt.application
        function onStateChanged(state) {
            if (state === Qt.ApplicationActive && gate.forcedController)
                gate.forcedController.startCheck(false)
        }
    }

    Component.onCompleted: if (forcedController) forcedController.startCheck(true)
}
