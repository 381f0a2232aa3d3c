import QtQuick
import Vexilo

// A red box: the label in white bold letters, or without one a small on-air mark.
Rectangle {
    id: badge
    objectName: "card-live"

    property string label: ""
    // What a screen reader says for it.
    property string spoken: ""

    Accessible.name: spoken

    implicitWidth: label.length > 0 ? text.implicitWidth + 12 : 24
    implicitHeight: 20
    radius: 5
    color: "#E53935"

    Text {
        id: text
        anchors.centerIn: parent
        visible: badge.label.length > 0
        text: badge.label
        color: "white"
        font.pixelSize: 13
        font.weight: Font.Bold
    }
    // On air: a dot with two waves.
    Item {
        anchors.centerIn: parent
        visible: badge.label.length === 0
        width: 14
        height: 14
        Rectangle {
            anchors.centerIn: parent
            width: 5
            height: 5
            radius: 2.5
            color: "white"
        }
        Rectangle {
            anchors.centerIn: parent
            width: 12
            height: 12
            radius: 6
            color: "transparent"
            border.color: "white"
            border.width: 1.5
            opacity: 0.8
        }
    }
}
