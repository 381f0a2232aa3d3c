import QtQuick
import QtQuick.Controls
import Vexilo

// Shown while a seek settles, but only once it has taken 250 ms, so quick seeks show nothing:
// a dark rounded box with a spinner and the target time. Pointer events pass through.
Item {
    id: loader
    objectName: "seek-loader"

    // Milliseconds; below zero while unknown.
    property double target: -1
    property PlayerController player: null
    property bool shown: false

    // On the player's clock, as the seek it waits on.
    PlayerClockTimer {
        objectName: "seek-loader-delay"
        player: loader.player
        interval: 250
        running: true
        onTriggered: loader.shown = true
    }

    Rectangle {
        objectName: "seek-loader-box"
        visible: loader.shown
        anchors.centerIn: parent
        width: Math.max(96, content.implicitWidth + 40)
        height: content.implicitHeight + 32
        radius: 14
        color: "#B3000000"

        Column {
            id: content
            anchors.centerIn: parent
            spacing: 10
            PlayerSpinner {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 30
                height: 30
                running: loader.shown
            }
            Text {
                objectName: "seek-loader-time"
                visible: loader.target >= 0
                anchors.horizontalCenter: parent.horizontalCenter
                text: loader.target >= 0 ? PlayerUi.formatTime(loader.target) : ""
                color: "white"
                font.bold: true
                font.pixelSize: 16
            }
        }
    }
}
