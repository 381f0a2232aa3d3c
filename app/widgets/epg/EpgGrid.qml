pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The guide as a time grid: a ruler on top, one 72-px row per channel with its channel cell
// pinned at the start edge, programme blocks along a timeline that scrolls sideways, and the
// now line. Rows are built lazily and reused; each row makes the blocks of the visible window
// and a viewport either side. Taps are reported, never acted on. Right to left the channel
// column stands on the right and time runs leftwards.
FocusScope {
    id: grid
    objectName: "epg-grid"

    required property EpgGridRows channels
    property var guide: null
    property date now
    property date initialStart
    property double spanMs: 0
    property date rangeStart
    property date rangeEnd
    property EpgGridController controller: null

    signal channelTapped(int row)
    signal programmeTapped(int row, date start)
    signal detailsRequested(int row, date start)

    readonly property bool television: TelevisionScope.active
    readonly property real rulerHeight: 32
    readonly property real rowHeight: 72
    readonly property color highlight: Theme.primary
    readonly property alias layout: gridLayout
    readonly property alias keyFocus: keyFocus
    readonly property alias rowsView: rowsView

    activeFocusOnTab: true
    clip: true

    // The margins are filled once the first frame is on screen, and not while the program
    // still answers that frame's swap: that work is for the scrolls to come.
    property bool shownOnce: false
    Connections {
        target: grid.Window.window
        enabled: !grid.shownOnce && !marginsLater.running
        function onFrameSwapped() { marginsLater.start() }
    }
    Timer {
        id: marginsLater
        interval: 1
        onTriggered: grid.shownOnce = true
    }

    EpgGridLayout {
        id: gridLayout
        width: grid.width
        rangeStart: grid.rangeStart
        rangeEnd: grid.rangeEnd
        spanMs: grid.spanMs
        initialStart: grid.initialStart
        now: grid.now
        mirrored: grid.LayoutMirroring.enabled
        controller: grid.controller
        // Opening makes only the blocks on screen; those just off it come the frame after.
        offscreenMargins: grid.shownOnce
        onScrollRequested: function (contentX) { horizontal.contentX = contentX }
    }
    EpgRulerModel {
        id: rulerModel
        layout: gridLayout
        dayFont: Qt.font({ pixelSize: Theme.app.type.bodySmall, weight: 700 })
    }
    EpgGridFocus {
        id: keyFocus
        layout: gridLayout
        rows: grid.channels
        guide: grid.guide
        onRevealRow: function (row) { rowsView.positionViewAtIndex(row, ListView.Contain) }
    }

    onActiveFocusChanged: if (activeFocus) keyFocus.enter()

    function tapFocused() {
        if (grid.channels.isDetachedRow(keyFocus.row)) return
        if (keyFocus.onChannel) grid.channelTapped(keyFocus.row)
        else tapProgramme(keyFocus.row, keyFocus.start)
    }
    // The tapped programme is where the focus comes back when the dialog it opens closes.
    function tapProgramme(row, start) {
        keyFocus.hold(row, start)
        grid.programmeTapped(row, start)
    }
    function isOk(key) { return key === Qt.Key_Select || key === Qt.Key_Enter || key === Qt.Key_Return }

    // Holding OK on a remote opens the focused programme's details, on detached rows too; a
    // short press taps it.
    TvHoldToFavorite {
        target: grid
        onFavoriteRequested: if (!keyFocus.onChannel) grid.detailsRequested(keyFocus.row, keyFocus.start)
        onActivated: grid.tapFocused()
    }

    Keys.onPressed: function (event) {
        const later = gridLayout.mirrored ? -1 : 1
        switch (event.key) {
        case Qt.Key_Right:
            event.accepted = keyFocus.move(later, 0)
            return
        case Qt.Key_Left:
            event.accepted = keyFocus.move(-later, 0)
            return
        case Qt.Key_Up:
            event.accepted = keyFocus.move(0, -1)
            return
        case Qt.Key_Down:
            // The last row keeps the remote's focus in the grid.
            event.accepted = keyFocus.move(0, 1) || grid.television
            return
        }
        if (!grid.isOk(event.key)) return
        event.accepted = true
        if (!event.isAutoRepeat) grid.tapFocused()
    }

    // One tooltip for the whole grid, over the block or cell the pointer rests on; made when the
    // pointer first rests on one, not with the grid.
    property Item tipItem: null
    function showTip(item: Item, text: string, delay: int) {
        grid.tipItem = item
        tipLoader.active = true
        const made = tipLoader.item as ToolTip
        made.text = text
        made.delay = delay
        made.parent = item
        made.open()
    }
    // The pointer left `item`. Leaving is reported after entering the next item (a block's row
    // and the channel cell over it), so only the tooltip of the item left closes.
    function hideTip(item: Item) {
        if (item !== grid.tipItem) return
        const tip = tipLoader.item as ToolTip
        if (tip) tip.close()
        grid.tipItem = null
    }
    Loader {
        id: tipLoader
        active: false
        source: "EpgGridTip.qml"
    }

    Flickable {
        id: horizontal
        objectName: "epg-horizontal"
        anchors.fill: parent
        contentWidth: gridLayout.contentWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        onContentXChanged: gridLayout.scrolled(contentX)
        onMovementStarted: gridLayout.stopMove()
        ScrollBar.horizontal: AppScrollbar {}

        // Stays over the viewport: everything inside is placed in screen positions.
        Item {
            id: pane
            x: horizontal.contentX
            width: horizontal.width
            height: horizontal.height

            Item {
                id: ruler
                objectName: "epg-ruler"
                width: parent.width
                height: grid.rulerHeight
                clip: true

                // The timeline's part of the ruler: marks and labels that scroll under the channel
                // column are cut at its edge, as blocks are.
                Item {
                    id: rulerTimeline
                    x: gridLayout.mirrored ? 0 : gridLayout.channelWidth
                    width: Math.max(0, ruler.width - gridLayout.channelWidth)
                    height: ruler.height
                    clip: true
                    Item {
                        id: rulerTrack
                        x: gridLayout.trackX(gridLayout.offset) - rulerTimeline.x
                        width: gridLayout.contentWidth
                        height: ruler.height
                        Repeater {
                            model: rulerModel
                            // The mark itself, its label beside it: two items a tick.
                            delegate: Rectangle {
                                id: tick
                                required property real tickX
                                required property string label
                                required property bool day
                                required property bool labelShown
                                x: gridLayout.onTrack(tick.tickX, 1)
                                y: ruler.height - height
                                width: 1
                                height: 10
                                color: tick.day ? grid.highlight : Theme.outline
                                Text {
                                    objectName: tick.day ? "epg-day-tick" : "epg-tick"
                                    visible: tick.labelShown
                                    anchors.left: parent.left
                                    anchors.leftMargin: 5
                                    // Centred on the ruler, not on the mark at its foot.
                                    anchors.verticalCenter: parent.top
                                    anchors.verticalCenterOffset: tick.height - grid.rulerHeight / 2
                                    text: tick.label
                                    color: tick.day ? grid.highlight : Theme.secondaryText
                                    font.pixelSize: Theme.app.type.bodySmall
                                    renderTypeQuality: Text.LowRenderTypeQuality
                                    font.weight: tick.day ? 700 : 400
                                }
                            }
                        }
                    }
                }
                Rectangle {
                    objectName: "epg-channels-header"
                    anchors.left: parent.left
                    width: gridLayout.channelWidth
                    height: parent.height
                    color: Theme.surface
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        text: L10n.texts.guideChannelsHeader
                        color: Theme.secondaryText
                        font.pixelSize: Theme.app.type.bodySmall
                        renderTypeQuality: Text.LowRenderTypeQuality
                        font.weight: 700
                    }
                }
            }
            Rectangle {
                y: grid.rulerHeight
                width: parent.width
                height: 1
                color: Theme.outline
            }

            // The rows move with the timeline as one layer: the list stands where the track
            // does and is as wide as the content, and each row's channel cell stays put against
            // it. One moving layer instead of a moving track per row lets the renderer draw the
            // boxes and titles of all rows on screen in a few batches while the timeline scrolls.
            Item {
                id: rowsPort
                y: grid.rulerHeight + 1
                width: parent.width
                height: parent.height - y
                clip: true

                ListView {
                    id: rowsView
                    objectName: "epg-rows"
                    x: gridLayout.trackX(gridLayout.offset)
                    width: gridLayout.contentWidth
                    height: rowsPort.height
                    model: grid.channels
                    reuseItems: true
                    cacheBuffer: 0
                    boundsBehavior: Flickable.StopAtBounds
                    flickableDirection: Flickable.VerticalFlick
                    ScrollBar.vertical: rowsBar
                    WheelHandler {
                        acceptedModifiers: Qt.ShiftModifier
                        onWheel: function (event) {
                            const delta = event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x
                            gridLayout.scrollBy((gridLayout.mirrored ? 1 : -1) * delta / 120 * grid.rowHeight)
                        }
                    }
                    delegate: EpgGridRow {
                        id: rowItem
                        width: rowsView.width
                        height: grid.rowHeight
                        // Where the viewport's start edge falls on the row.
                        viewX: -rowsView.x
                        viewWidth: rowsPort.width
                        layout: grid.layout
                        keyFocus: grid.keyFocus
                        rows: grid.channels
                        guide: grid.guide
                        now: grid.now
                        gridFocused: grid.activeFocus
                        highlight: grid.highlight
                        onChannelTapped: grid.channelTapped(rowItem.index)
                        onProgrammeTapped: function (start) { grid.tapProgramme(rowItem.index, start) }
                        onDetailsRequested: function (start) { grid.detailsRequested(rowItem.index, start) }
                        onTipRequested: function (item, text, delay) { grid.showTip(item, text, delay) }
                        onTipLeft: function (item) { grid.hideTip(item) }
                    }
                }
                // Beside the viewport, not at the end of the wide list.
                AppScrollbar {
                    id: rowsBar
                    objectName: "epg-rows-scrollbar"
                    orientation: Qt.Vertical
                    anchors.right: parent.right
                    height: parent.height
                }
            }

            Item {
                id: nowLine
                objectName: "epg-now-line"
                visible: gridLayout.nowDrawn
                x: gridLayout.screenX(gridLayout.nowX, 0, gridLayout.offset)
                width: 0
                height: Math.min(grid.channels.count * grid.rowHeight + grid.rulerHeight + 1, pane.height)
                Rectangle {
                    x: -1
                    y: nowLabel.height
                    width: 2
                    height: parent.height - y
                    color: grid.highlight
                }
                Rectangle {
                    id: nowLabel
                    x: -width / 2
                    width: nowText.implicitWidth + 8
                    height: nowText.implicitHeight + 2
                    radius: 4
                    color: grid.highlight
                    Text {
                        id: nowText
                        objectName: "epg-now-label"
                        anchors.centerIn: parent
                        text: gridLayout.nowLabel
                        color: Theme.onPrimary
                        font.pixelSize: Theme.app.type.bodySmall
                        renderTypeQuality: Text.LowRenderTypeQuality
                        font.weight: 700
                    }
                }
            }
        }
    }
}
