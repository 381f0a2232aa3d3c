import QtQuick
import Vexilo

// The 36-pixel title bar: drag area with the mark, title and version, then the caption buttons.
Rectangle {
    id: bar

    property WindowFrame frame
    property string title: ""
    property bool showMark: false
    property string versionLabel: ""

    implicitHeight: 36
    color: "#0D0F2B"
    // The bar keeps one order in every language: mark, title and version from the left, the
    // caption buttons at the right, and the drag area between them.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    Behavior on color { ColorAnimation { duration: 200 } }

    Item {
        id: dragArea
        objectName: "title-bar-drag"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: controls.left }

        DragHandler {
            target: null
            grabPermissions: PointerHandler.CanTakeOverFromAnything
            onActiveChanged: if (active && bar.frame) bar.frame.startDragging()
        }
        TapHandler {
            onDoubleTapped: if (bar.frame) bar.frame.toggleMaximize()
        }

        Row {
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
            anchors.leftMargin: 12

            VexiloMark {
                visible: bar.showMark
                size: 18
                anchors.verticalCenter: parent.verticalCenter
            }
            Item { visible: bar.showMark; width: 8; height: 1 }

            Text {
                id: titleText
                visible: bar.title.length > 0
                text: bar.title
                color: "#9EA2D0"
                font.pixelSize: 14
                font.weight: 700
                elide: Text.ElideRight
                maximumLineCount: 1
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, dragArea.width - 12 - (bar.showMark ? 26 : 0) - version.width)
            }
            Item {
                visible: bar.title.length === 0
                height: 1
                width: Math.max(0, dragArea.width - 12 - (bar.showMark ? 26 : 0) - version.width)
            }

            Text {
                id: version
                objectName: "app-version"
                visible: bar.versionLabel.length > 0
                text: bar.versionLabel
                color: "#9EA2D0"
                font.pixelSize: 11
                font.weight: 500
                textFormat: Text.PlainText
                // Version numbers read left to right in every language.
                horizontalAlignment: Text.AlignLeft
                leftPadding: titleText.visible ? 12 : 0
                rightPadding: 12
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    WindowControls {
        id: controls
        frame: bar.frame
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
    }
}
