import QtQuick
import Vexilo

AppWindow {
    id: window
    objectName: "main-window"
    width: 1280
    height: 760
    minimumWidth: 800
    minimumHeight: 500
    visible: true
    title: "Vexilon"

    BrandMark {
        anchors.centerIn: parent
        size: 64
    }
}
