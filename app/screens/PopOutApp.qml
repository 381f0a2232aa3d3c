import QtQuick
import QtQuick.Controls
import Vexilo

// A pop-out window: the program's frame with the product mark and the entry's name, and one
// page, the player view of the window's own controller with the title only (no favourite star,
// pop-out or up-next). Its fullscreen action opens the fullscreen page inside this window.
AppWindow {
    id: app
    objectName: "pop-out-window"
    width: 640
    height: 480
    visible: false

    // Given by the process's start-up.
    property PlayerController player: null
    property var item: null
    property string itemName: ""

    LayoutMirroring.enabled: L10n.texts.rightToLeft
    LayoutMirroring.childrenInherit: true

    ResizeSafeTooltips {
        anchors.fill: parent
        quietMs: 400

        AppFrame {
            anchors.fill: parent
            allowControlsHosts: false
            showMark: true
            title: app.itemName

            StackView {
                id: navigator
                objectName: "pop-out-navigator"
                anchors.fill: parent
                focus: true
                initialItem: Rectangle {
                    objectName: "pop-out-page"
                    color: "black"

                    PlayerView {
                        objectName: "pop-out-player-view"
                        anchors.fill: parent
                        focus: true
                        player: app.player
                        item: app.item
                        showTitle: true
                        routeCurrent: parent.StackView.status === StackView.Active
                    }
                }
                Component.onCompleted: PlayerRoute.navigator = navigator
            }
        }
    }
}
