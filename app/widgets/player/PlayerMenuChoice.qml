import QtQuick
import QtQuick.Controls
import Vexilo

// One choice of a player menu: a check-mark slot, then the text (and an optional hint below).
AbstractButton {
    id: choice

    property bool marked: false
    property string hint

    implicitWidth: 280
    implicitHeight: hint.length > 0 ? 52 : 40
    hoverEnabled: true
    Accessible.name: text

    contentItem: Item {
        AppIcon {
            id: mark
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            name: choice.marked ? "check-mark" : ""
            color: Theme.primary
        }
        Column {
            anchors.left: mark.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: parent.width
                text: choice.text
                color: "white"
                font.pixelSize: 14
                font.bold: choice.hint.length > 0
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                width: parent.width
                visible: choice.hint.length > 0
                text: choice.hint
                color: Theme.secondaryText
                font.pixelSize: 12
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    background: Rectangle {
        color: choice.activeFocus ? "#33FFFFFF" : choice.hovered ? "#1FFFFFFF" : "transparent"
    }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
