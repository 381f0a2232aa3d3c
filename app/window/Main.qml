import QtQuick
import Vexilo

// The main window. The program entry shows it once the window frame is set up.
AppWindow {
    id: window
    objectName: "main-window"
    width: 1280
    height: 760
    minimumWidth: 800
    minimumHeight: 500
    visible: false
    title: "Vexilon"

    ResizeSafeTooltips {
        anchors.fill: parent

        AppFrame {
            anchors.fill: parent
            versionLabel: Qt.application.version.length > 0 ? "v" + Qt.application.version : ""

            BrandMark {
                anchors.centerIn: parent
                size: 64
            }
        }
    }
}
