pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The download button once the entry has a download: its status (compact: the indicator
// alone) and the menu of what can be done with it.
AbstractButton {
    id: statusButton

    required property DownloadButtonState buttonState
    required property bool compact
    objectName: statusButton.buttonState.key
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: statusButton.buttonState.tooltip
    implicitWidth: statusButton.compact ? 32 : statusBox.implicitWidth
    implicitHeight: statusButton.compact ? 32 : 36
    onClicked: statusMenuPopup.popup(statusButton, 0, statusButton.height)

    contentItem: Item {
        DownloadIndicator {
            visible: statusButton.compact
            anchors.centerIn: parent
            size: 22
            kind: statusButton.buttonState.indicator
            value: statusButton.buttonState.indicatorValue
        }
        Rectangle {
            id: statusBox
            visible: !statusButton.compact
            anchors.fill: parent
            implicitWidth: statusRow.implicitWidth + 28
            radius: 20
            color: statusButton.down ? Theme.withOpacity(Theme.text, 0.12)
                 : statusButton.hovered || statusButton.visualFocus ? Theme.withOpacity(Theme.text, 0.06)
                 : "transparent"
            border.width: statusButton.activeFocus && Theme.television ? 2 : 1
            border.color: statusButton.activeFocus && Theme.television ? Theme.text : Theme.outline
            Row {
                id: statusRow
                anchors.centerIn: parent
                spacing: 8
                DownloadIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 18
                    kind: statusButton.buttonState.indicator
                    value: statusButton.buttonState.indicatorValue
                }
                Text {
                    objectName: "download-status-label"
                    anchors.verticalCenter: parent.verticalCenter
                    text: statusButton.buttonState.statusLabel
                    maximumLineCount: 1
                    color: Theme.text
                    font.pixelSize: Theme.app.type.labelLarge
                }
            }
        }
    }
    background: Rectangle {
        visible: statusButton.compact
        radius: 8
        color: statusButton.down ? Theme.withOpacity(Theme.text, 0.12)
             : statusButton.hovered || statusButton.visualFocus ? Theme.withOpacity(Theme.text, 0.08)
             : "transparent"
    }
    AppToolTip {
        text: statusButton.buttonState.tooltip
        // Under the focus only while the label is not shown in full: the remote's OK on
        // Download hands the focus to this button, which must not raise its own label again.
        wanted: statusButton.hovered || (statusButton.visualFocus && statusButton.compact)
    }
    Menu {
        id: statusMenuPopup
        objectName: "download-status-menu"
        Instantiator {
            model: statusButton.buttonState.menuItems
            delegate: MenuItem {
                required property var modelData
                objectName: "download-menu-" + modelData.action
                height: 48
                text: modelData.text
                onTriggered: statusButton.buttonState.act(modelData.action)
            }
            onObjectAdded: (index, object) => statusMenuPopup.insertItem(index, object)
            onObjectRemoved: (index, object) => statusMenuPopup.removeItem(object)
        }
    }
}
