pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The video fit menu of the controls bar: the five fits with a line on each. Every choice,
// the current one included, goes to `selected`; a choice or a dismissal hands focus back.
Item {
    id: menu
    objectName: "fit-menu"

    property string current: "original"
    readonly property alias popup: popup
    signal selected(string fit)
    signal opened()
    signal done()

    implicitWidth: 48
    implicitHeight: 48

    function open() {
        opened()
        popup.open()
    }

    PlayerButton {
        anchors.fill: parent
        label: L10n.texts.playerFitTooltip
        iconName: "aspect-ratio"
        onClicked: menu.open()
    }

    Popup {
        id: popup
        objectName: "fit-menu-popup"
        // A fixed width, placed from the button's far edge inward.
        width: 300
        y: -height - 8
        x: L10n.texts.rightToLeft ? 0 : menu.width - 300
        padding: 0
        topPadding: 6
        bottomPadding: 6
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        // At once, not after the closing fade: a key pressed meanwhile goes to the view.
        onAboutToHide: menu.done()
        onOpened: if (column.children.length > 0) column.children[0].forceActiveFocus()

        background: Rectangle {
            color: Theme.raised
            radius: 8
            border.color: "#24FFFFFF"
        }
        contentItem: Column {
            id: column
            LayoutMirroring.enabled: L10n.texts.rightToLeft
            LayoutMirroring.childrenInherit: true
            Repeater {
                model: PlayerUi.fitNames
                delegate: PlayerMenuChoice {
                    required property string modelData
                    objectName: "fit-" + modelData
                    width: 300
                    text: Labels.videoFitLabel(L10n.texts, modelData)
                    hint: Labels.videoFitDescription(L10n.texts, modelData)
                    marked: modelData === menu.current
                    onClicked: {
                        menu.selected(modelData)
                        popup.close()
                    }
                }
            }
        }
    }
}
