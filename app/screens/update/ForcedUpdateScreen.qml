import QtQuick
import QtQuick.Controls
import Vexilo

// The only thing a blocked program offers: the update. Takes every click and key (Escape and Back
// lead nowhere); the action button has the focus from the start and is disabled while the
// update is being downloaded or installed. On a television the remote's OK presses it.
FocusScope {
    id: screen
    objectName: "forced-update"

    // The minimum version and the running one; the line naming both shows when both are known.
    property string required: ""
    property string current: ""
    property UpdateController updateController: null
    signal updateRequested()

    readonly property bool working: updateController ? updateController.working : false

    LayoutMirroring.enabled: L10n.texts.rightToLeft
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }
    MouseArea {
        objectName: "forced-update-scrim"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => wheel.accepted = true
    }
    // A remote's OK goes on to the focus root, which presses the focused action with it.
    Keys.onPressed: (event) => event.accepted = !screen.remoteOk(event.key)
    Keys.onReleased: (event) => event.accepted = !screen.remoteOk(event.key)

    function remoteOk(key: int): bool {
        return TelevisionScope.active
            && (key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Select)
    }

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, column.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: Math.min(560, parent.width)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(0, (parent.height - implicitHeight) / 2)
            padding: 32

            readonly property real lineWidth: width - 2 * padding

            BrandMark {
                size: 72
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Item { width: 1; height: 28 }
            Text {
                objectName: "forced-update-title"
                width: column.lineWidth
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: L10n.texts.forcedUpdateTitle
                color: Theme.text
                font.pixelSize: Theme.app.type.headlineSmall
                font.weight: 800
            }
            Item { width: 1; height: 12 }
            Text {
                objectName: "forced-update-body"
                width: column.lineWidth
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: L10n.texts.forcedUpdateBody
                color: Theme.secondaryText
                font.pixelSize: Theme.app.type.bodyLarge
            }
            Item {
                width: 1
                height: 10
                visible: versions.visible
            }
            Text {
                id: versions
                objectName: "forced-update-versions"
                visible: screen.required !== "" && screen.current !== ""
                width: column.lineWidth
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: visible ? L10n.texts.forcedUpdateVersions(screen.current, screen.required) : ""
                color: Theme.secondaryText
                font.pixelSize: Theme.app.type.bodySmall
            }
            Item { width: 1; height: 28 }
            AppButton {
                id: action
                objectName: "forced-update-action"
                anchors.horizontalCenter: parent.horizontalCenter
                kind: "filled"
                focus: true
                enabled: !screen.working
                text: screen.working ? L10n.texts.forcedUpdateWorking : L10n.texts.forcedUpdateAction
                onClicked: screen.updateRequested()
            }
        }
    }

    Component.onCompleted: action.forceActiveFocus()
}
