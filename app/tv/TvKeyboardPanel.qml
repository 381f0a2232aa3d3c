pragma ComponentBehavior: Bound
import QtQuick
import Vexilo

// The on-screen keyboard of remote-control mode: the keys of the focused field's pages at the
// bottom of the window, over the content (which the focus root lifts out of its way), at most
// 46 % of the window's height. The remote moves its key cursor through the focus root; the
// pointer may press a key too. Never mirrored: the keys keep their order in every language.
Rectangle {
    id: keyboardPanel

    objectName: "tv-keyboard"
    readonly property TvKeyboardLayout keys: TvKeyboard.layout
    readonly property var rows: keys.rows
    // The widest row, in key units.
    readonly property int rowUnits: {
        let widest = 1
        for (const row of keyboardPanel.rows) {
            let units = 0
            for (const key of row) units += key.span
            widest = Math.max(widest, units)
        }
        return widest
    }
    readonly property real room: parent ? parent.height : 0
    readonly property real gap: Math.max(4, Math.round(room / 150))
    readonly property real keyHeight: Math.min(72, (height - 2 * padding - (rows.length - 1) * gap) / Math.max(1, rows.length))
    readonly property real unit: Math.min(keyHeight * 1.5, (width - 2 * padding - (rowUnits - 1) * gap) / rowUnits)
    readonly property real padding: Math.max(8, Math.round(room / 70))

    visible: TvKeyboard.panelShown
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
    height: Math.min(Math.round(room * 0.46), 2 * padding + rows.length * 72 + (rows.length - 1) * gap)
    color: Theme.raised
    border.color: Theme.outline
    border.width: 1

    Binding {
        target: TvKeyboard
        property: "language"
        value: L10n.texts ? L10n.texts.localeName : ""
    }

    Column {
        anchors.centerIn: parent
        spacing: keyboardPanel.gap

        Repeater {
            model: keyboardPanel.rows

            Row {
                id: keyRow
                required property var modelData
                required property int index
                readonly property int rowIndex: index
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: keyboardPanel.gap

                Repeater {
                    model: keyRow.modelData

                    Rectangle {
                        id: keyCap
                        required property var modelData
                        required property int index
                        readonly property bool current: keyboardPanel.keys.cursorRow === keyRow.rowIndex
                                                         && keyboardPanel.keys.cursorColumn === keyCap.index
                        objectName: "tv-key-" + modelData.label
                        width: keyboardPanel.unit * modelData.span + keyboardPanel.gap * (modelData.span - 1)
                        height: keyboardPanel.keyHeight
                        radius: 8
                        color: current ? Theme.primary : (modelData.kind === "insert" ? Theme.surface : Theme.background)
                        border.width: current ? 3 : (modelData.active ? 2 : 1)
                        border.color: current ? Theme.onPrimary : (modelData.active ? Theme.primary : Theme.outline)

                        Text {
                            anchors.centerIn: parent
                            text: keyCap.modelData.label
                            color: keyCap.current ? Theme.onPrimary : Theme.text
                            font.pixelSize: Math.round(keyboardPanel.keyHeight * 0.42)
                            font.bold: keyCap.current
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: TvKeyboard.pressKeyAt(keyRow.rowIndex, keyCap.index)
                        }
                    }
                }
            }
        }
    }
}
