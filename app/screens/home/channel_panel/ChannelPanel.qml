import QtQuick
import QtQuick.Controls
import Vexilo

// The live channels of one home view, as a searchable list or as the rows of the guide grid:
// the search row (search, the organizer's group menu, the guide toolbar from 760 wide, the mode
// switch), the toolbar's own row or the channel count, the guide's notes, then the body. Every
// rule lives in `model` (a ChannelPanelModel); this lays it out and passes taps back.
FocusScope {
    id: panel
    objectName: "channel-panel"

    property ChannelPanelModel model: null
    // The application's channel organizer, for its group menu.
    property ChannelOrganizer organizer: null

    // The nearest organize scope; its callback is there only while the organizer is on.
    property OrganizeScope organizeScope: null
    readonly property bool organizeOn: organizeScope !== null && typeof organizeScope.organize === "function"
    readonly property bool guideMode: model ? model.guideMode : false
    readonly property string body: model ? model.body : "noMatches"

    Component.onCompleted: {
        for (let p = panel.parent; p; p = p.parent) {
            if (p.objectName === "organize-scope") {
                organizeScope = p as OrganizeScope
                break
            }
        }
    }
    Binding {
        target: panel.model
        property: "panelWidth"
        value: panel.width
        when: panel.model !== null
    }

    Column {
        id: head
        width: parent.width
        spacing: 8

        // 1. The search row.
        Item {
            id: searchRow
            objectName: "channel-search-row"
            width: parent.width
            height: Math.max(search.implicitHeight, inlineTools.visible ? inlineTools.height : 0, 36)

            AppTextField {
                id: search
                objectName: "channel-search"
                anchors.left: parent.left
                anchors.right: afterSearch.left
                anchors.rightMargin: inlineTools.visible ? 8 : 0
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: L10n.texts.homeChannelSearchHint
                leftPadding: LayoutMirroring.enabled ? 12 : 40
                rightPadding: LayoutMirroring.enabled ? 40 : 12
                topPadding: 8
                bottomPadding: 8
                font.pixelSize: Theme.app.type.bodyMedium
                text: panel.model ? panel.model.query : ""
                onTextEdited: if (panel.model) panel.model.query = text
                AppIcon {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    name: "search"
                    color: Theme.secondaryText
                }
            }

            Row {
                id: afterSearch
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 0

                // Shows itself only while the organizer is on.
                OrganizerGroupMenu {
                    id: groupMenu
                    organizer: panel.organizer
                }
                ChannelGuideControls {
                    id: inlineTools
                    objectName: "epg-toolbar-inline"
                    visible: panel.model !== null && panel.model.toolbarInline
                    inline: true
                    width: visible ? oneLineWidth : 0
                    anchors.verticalCenter: parent.verticalCenter
                    spanHours: panel.model ? panel.model.spanHours : 8
                    spanOptions: panel.model ? panel.model.spanOptions : []
                    dayLabel: panel.model ? panel.model.dayLabel : ""
                    onSpanChosen: function (hours) { panel.pickSpan(hours) }
                    onShiftRequested: function (hours) { panel.shift(hours) }
                    onNowRequested: panel.goNow()
                    onRemindersRequested: panel.openReminders()
                }
                Item { width: modeSwitch.visible ? 12 : 0; height: 1 }
                Row {
                    id: modeSwitch
                    objectName: "guide-mode-switch"
                    visible: panel.model !== null && panel.model.guideAvailable
                    width: visible ? implicitWidth : 0
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    ChannelPanelIconButton {
                        objectName: "guide-mode-list"
                        iconName: "list"
                        tooltip: L10n.texts.guideModeListTooltip
                        selected: !panel.guideMode
                        onClicked: if (panel.model) panel.model.guideMode = false
                    }
                    ChannelPanelIconButton {
                        objectName: "guide-mode-guide"
                        iconName: "calendar"
                        tooltip: L10n.texts.guideModeGuideTooltip
                        selected: panel.guideMode
                        onClicked: if (panel.model) panel.model.guideMode = true
                    }
                }
            }
        }

        // 2. The toolbar on its own row under 760, or the channel count in the list mode.
        ChannelGuideControls {
            objectName: "epg-toolbar-row"
            width: parent.width
            visible: panel.guideMode && panel.model !== null && !panel.model.toolbarInline
            height: visible ? implicitHeight : 0
            spanHours: panel.model ? panel.model.spanHours : 8
            spanOptions: panel.model ? panel.model.spanOptions : []
            dayLabel: panel.model ? panel.model.dayLabel : ""
            onSpanChosen: function (hours) { panel.pickSpan(hours) }
            onShiftRequested: function (hours) { panel.shift(hours) }
            onNowRequested: panel.goNow()
            onRemindersRequested: panel.openReminders()
        }
        Text {
            objectName: "channel-count"
            width: parent.width
            visible: !panel.guideMode
            horizontalAlignment: Text.AlignRight
            text: panel.model ? panel.model.countText : ""
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodySmall
        }

        // 3. and 4. The guide's notes.
        Text {
            objectName: "epg-derived-note"
            width: parent.width
            visible: panel.model !== null && panel.model.derivedNote
            wrapMode: Text.Wrap
            text: L10n.texts.guideDerivedNote
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodySmall
        }
        Row {
            objectName: "epg-refreshing"
            visible: panel.model !== null && panel.model.refreshing
            spacing: 8
            BusyIndicator {
                width: 12
                height: 12
                padding: 0
                anchors.verticalCenter: parent.verticalCenter
                running: parent.visible
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.texts.guideRefreshing
                color: Theme.secondaryText
                font.pixelSize: Theme.app.type.bodySmall
            }
        }
    }

    function pickSpan(hours) { if (panel.model) panel.model.spanHours = hours }
    function shift(hours) { if (panel.model) panel.model.shift(hours) }
    function goNow() { if (panel.model) panel.model.goNow() }
    function openReminders() { if (panel.model) panel.model.openReminders() }

    // 5. The body.
    Loader {
        id: bodyLoader
        objectName: "channel-panel-body"
        anchors.top: head.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        focus: true
        readonly property string kind: panel.body === "list" || panel.body === "grid" || panel.body === "noMatches"
                                       ? panel.body : "message"
        property string loadedKind: ""
        onKindChanged: panel.loadBody()
        Component.onCompleted: panel.loadBody()
        onLoaded: {
            const message = bodyLoader.item as ChannelGuideMessage
            if (message !== null) message.actionTriggered.connect(() => { if (panel.model) panel.model.retry() })
            const grid = bodyLoader.item as EpgGrid
            if (grid !== null) {
                grid.channelTapped.connect(row => panel.model.activateGuideRow(row))
                grid.programmeTapped.connect((row, start) => panel.model.programmeTap(row, start))
                grid.detailsRequested.connect((row, start) => panel.model.programmeDetails(row, start))
            }
        }
    }

    // The bodies but the plain one load from their files, given their bindings at creation: what
    // the loader made of a component of this file could not reach its names.
    function loadBody() {
        if (bodyLoader.loadedKind === bodyLoader.kind) return
        bodyLoader.loadedKind = bodyLoader.kind
        switch (bodyLoader.kind) {
        case "list":
            bodyLoader.setSource("ChannelPanelList.qml", {
                panelModel: Qt.binding(() => panel.model),
                organizeOn: Qt.binding(() => panel.organizeOn)
            })
            break
        case "grid":
            bodyLoader.setSource("EpgGrid.qml", {
                channels: Qt.binding(() => panel.model.guideRows),
                guide: Qt.binding(() => panel.model.guide),
                now: Qt.binding(() => panel.model.now),
                initialStart: Qt.binding(() => panel.model.anchored),
                spanMs: Qt.binding(() => panel.model.spanMs),
                rangeStart: Qt.binding(() => panel.model.rangeStart),
                rangeEnd: Qt.binding(() => panel.model.rangeEnd),
                controller: Qt.binding(() => panel.model.gridController)
            })
            break
        case "noMatches":
            bodyLoader.sourceComponent = noMatchesBody
            break
        default:
            bodyLoader.setSource("ChannelGuideMessage.qml", {
                objectName: Qt.binding(() => "epg-message-" + panel.body),
                busy: Qt.binding(() => panel.body === "loading"),
                icon: Qt.binding(() => panel.body === "error" ? "cloud-off" : "calendar-busy"),
                text: Qt.binding(() => panel.messageText()),
                actionText: Qt.binding(() => panel.body === "error" ? L10n.texts.commonRetry : "")
            })
        }
    }
    function messageText() {
        switch (panel.body) {
        case "loading": return L10n.texts.guideLoading
        case "error": return L10n.texts.guideDownloadFailed
        case "unavailable": return L10n.texts.guideUnavailable
        case "noEvents": return L10n.texts.guideNoEventsInRange
        }
        return ""
    }

    Component {
        id: noMatchesBody
        Item {
            Text {
                objectName: "channel-no-matches"
                anchors.centerIn: parent
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: L10n.texts.homeNoChannelMatches
                color: Theme.secondaryText
                font.pixelSize: Theme.app.type.bodyLarge
            }
        }
    }
}
