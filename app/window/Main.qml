import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    id: window
    objectName: "main-window"
    width: 1280
    height: 760
    minimumWidth: 800
    minimumHeight: 500
    visible: true
    title: "Vexilon"
    Material.theme: Material.Dark

    Label {
        objectName: "product-name"
        anchors.centerIn: parent
        text: "Vexilon"
        font.pixelSize: 48
        font.weight: Font.DemiBold
    }
}
