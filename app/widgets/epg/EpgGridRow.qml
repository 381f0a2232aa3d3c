pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// One channel of the guide grid, 72 px high: its programme blocks along the timeline and its
// channel cell pinned at the start edge. Reused as the list scrolls.
Item {
    id: row
    objectName: "epg-row"

    required property int index
    required property string name
    required property bool detached
    required property bool selected
    required property EpgGridLayout layout
    required property EpgGridFocus keyFocus
    required property EpgGridRows rows
    // The viewport's start edge on the row and its width: the row is as wide as the timeline's
    // content and moves with it; what stays on screen (the channel cell, the row's tint and
    // rule, the "no info" note) stands there.
    property real viewX: 0
    property real viewWidth: width
    property var guide: null
    property date now
    property bool gridFocused: false
    property color highlight: Theme.primary

    signal channelTapped()
    signal programmeTapped(date start)
    signal detailsRequested(date start)
    // The pointer rests on an item whose tooltip is `text`, or left `item`.
    signal tipRequested(Item item, string text, int delay)
    signal tipLeft(Item item)

    EpgRowBlocks {
        id: blocks
        layout: row.layout
        rows: row.rows
        row: row.index
        guide: row.guide
        now: row.now
    }

    // The playing channel's tint lies under its boxes, which lie under all rows (below).
    Rectangle {
        parent: row.parent
        z: -2
        x: row.x + row.viewX
        y: row.y
        width: row.viewWidth
        height: row.height
        visible: row.visible && row.selected
        color: Theme.withOpacity(row.highlight, 0.10)
    }
    Rectangle {
        x: row.viewX
        anchors.bottom: parent.bottom
        width: row.viewWidth
        height: 1
        color: Theme.withOpacity(Theme.outline, 0.6)
    }

    // The boxes of all the row's blocks in one drawing. It stands among the rows, beneath all
    // of them: the renderer then draws the boxes of every row on screen in one go, and the
    // titles of all rows in a few more, where a row's boxes between two rows' titles would cut
    // them into a batch per row.
    EpgRowBoxes {
        objectName: "epg-row-boxes"
        parent: row.parent
        z: -1
        x: row.x
        y: row.y
        width: row.width
        height: row.height
        // A row put aside for reuse is hidden, and so are its boxes.
        visible: row.visible
        blocks: blocks
        hoveredIndex: blockGestures.hoveredBlock !== null ? blockGestures.hoveredBlock.index : -1
        focusShown: row.gridFocused && !row.keyFocus.onChannel && row.keyFocus.row === row.index
        focusedStart: row.keyFocus.start
        highlight: row.highlight
        ink: Theme.text
        outline: Theme.outline
    }

    // The texts of the timeline's blocks in place: the row moves with the timeline as a whole.
    Item {
        id: track
        width: row.width
        height: row.height
        Repeater {
            model: blocks
            delegate: EpgProgrammeBlock {
                y: 5
                height: row.height - 10
                highlight: row.highlight
            }
        }
    }

    // One pointer area for all the row's blocks (a row shows many, the pointer is on one): it
    // finds the block under the pointer. A channel playing in another window takes no gesture.
    MouseArea {
        id: blockGestures
        objectName: "epg-block-gestures"
        anchors.fill: parent
        enabled: !row.detached
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        property EpgProgrammeBlock hoveredBlock: null

        function blockAt(x: real, y: real): EpgProgrammeBlock {
            const inTrack = blockGestures.mapToItem(track, x, y)
            return track.childAt(inTrack.x, inTrack.y) as EpgProgrammeBlock
        }
        function hover(block: EpgProgrammeBlock) {
            if (block === blockGestures.hoveredBlock) return
            const left = blockGestures.hoveredBlock
            blockGestures.hoveredBlock = block
            if (left) row.tipLeft(left)
            if (block) row.tipRequested(block, blocks.tipAt(block.index), 400)
        }
        onPositionChanged: function (mouse) { blockGestures.hover(blockGestures.blockAt(mouse.x, mouse.y)) }
        onExited: blockGestures.hover(null)
        onEnabledChanged: if (!enabled) blockGestures.hover(null)
        onClicked: function (mouse) {
            const block = blockGestures.blockAt(mouse.x, mouse.y)
            if (!block) return
            if (mouse.button === Qt.RightButton) row.detailsRequested(block.start)
            else row.programmeTapped(block.start)
        }
        onPressAndHold: function (mouse) {
            const block = blockGestures.blockAt(mouse.x, mouse.y)
            if (block && mouse.button === Qt.LeftButton) row.detailsRequested(block.start)
        }
    }

    Text {
        objectName: "epg-no-info"
        visible: !blocks.hasProgrammes
        anchors.left: cell.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        // Laid out only on a row that shows it.
        text: blocks.hasProgrammes ? "" : L10n.texts.guideNoInfoAvailable
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodySmall
        renderTypeQuality: Text.LowRenderTypeQuality
    }

    EpgChannelCell {
        id: cell
        x: row.layout.mirrored ? row.viewX + row.viewWidth - width : row.viewX
        width: row.layout.channelWidth
        height: parent.height
        highlight: row.highlight
        focused: row.gridFocused && row.keyFocus.onChannel && row.keyFocus.row === row.index
        name: row.name
        logo: blocks.logoUrl
        detached: row.detached
        selected: row.selected
        onTapped: row.channelTapped()
        onHovered: function (inside) {
            if (inside) row.tipRequested(cell, row.name, 600)
            else row.tipLeft(cell)
        }
    }
}
