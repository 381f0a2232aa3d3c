import QtQuick
import QtQuick.Controls
import Vexilo

// A developer page that shows the theme and every variant of the common dialog, inline and
// (with "Open") as the real modal dialog.
AppWindow {
    id: gallery
    objectName: "theme-gallery"
    width: 1500
    height: 1500
    visible: true
    title: "Vexilon · gallery"

    // Key of a variant to open as a modal dialog once the page is shown.
    property string openOnStart: ""
    // Blocked from the start (a kept floor above the running version).
    property ForcedUpdateController forcedUpdateSample: null
    property UpdateController updateSample: null
    property AppController appSample: null
    property var lastResult: undefined
    // False while the dialog asked for at start is still opening.
    property bool settled: openOnStart === ""

    readonly property var variants: [
        { key: "brand", icon: "tv", tone: "brand", title: "Add this playlist?",
          text: "Vexilon downloads the list and keeps a copy on this computer so that it opens at once next time.",
          actions: [{ label: "Cancel", kind: "text", result: false },
                    { label: "Add playlist", kind: "filled", result: true }] },
        { key: "info", icon: "info", tone: "info", title: "Guide updated",
          text: "The programme guide now covers the next 7 days for 1,284 channels.",
          actions: [{ label: "Later", kind: "outlined", result: false },
                    { label: "Open guide", kind: "filled", result: true }] },
        { key: "warning", icon: "warning", tone: "warning", title: "Slow connection",
          text: "The list is taking longer than usual to download. You can keep waiting or try again later.",
          actions: [{ label: "Keep waiting", kind: "outlined", result: "wait" },
                    { label: "Cancel download", kind: "filled", result: "cancel" }] },
        { key: "danger", icon: "delete", tone: "danger", title: "Delete playlist?",
          text: "“Sports HD” and its favorites, history and downloads list will be removed from this computer.",
          actions: [{ label: "Cancel", kind: "outlined", result: false },
                    { label: "Delete", kind: "filled", result: true }] },
        { key: "success", icon: "check", tone: "success", title: "Download finished",
          text: "“Night Train (2019)” is ready to watch offline.",
          actions: [{ label: "OK", kind: "filled", result: true }] },
        { key: "no-icon", icon: "", tone: "brand", title: "Leave the player?",
          text: "Playback stops and the stream is closed.",
          actions: [{ label: "Stay", kind: "text", result: false },
                    { label: "Leave", kind: "filled", result: true }] },
        { key: "no-actions", icon: "lock", tone: "info", title: "Locked category",
          text: "Enter the PIN in Settings to show adult categories.", actions: [] },
        { key: "fields", icon: "lock", tone: "brand", title: "Xtream Codes account",
          text: "Your provider gave you these details.", fields: true,
          actions: [{ label: "Cancel", kind: "outlined", result: false },
                    { label: "Save", kind: "filled", result: true }] },
        { key: "long", icon: "info", tone: "info", title: "Licence notices", long: true,
          text: Array(14).fill("This program uses libraries under their own licences; their notices "
                               + "follow in full and apply to the parts they name.").join(" "),
          actions: [{ label: "Close", kind: "filled", result: true }] }
    ]

    function variant(key) {
        for (const v of variants) if (v.key === key) return v
        return null
    }

    function makeActions(owner, v, dialog) {
        return v.actions.map(a => actionButton.createObject(owner, {
            objectName: "action-" + a.label.toLowerCase().replace(/ /g, "-"),
            text: a.label, kind: a.kind,
            dialog: dialog, result: a.result }))
    }

    function openVariant(key) {
        if (key === "forced-update") {
            const gate = forcedUpdateComponent.createObject(gallery.contentItem)
            gallery.settled = true
            return gate
        }
        if (key === "channel-panel") {
            const demo = channelPanelComponent.createObject(gallery.contentItem)
            gallery.settled = true
            return demo
        }
        if (key.startsWith("detail-")) {
            const page = detailPageComponent.createObject(gallery.contentItem, { kind: key.substring(7) })
            gallery.settled = true
            return page
        }
        if (key === "category-grid") {
            const grid = categoryGridComponent.createObject(gallery.contentItem)
            gallery.settled = true
            return grid
        }
        if (key === "lite-suggestion") {
            const lite = liteSuggestionComponent.createObject(gallery.contentItem)
            lite.finished.connect(r => gallery.lastResult = r)
            lite.open()
            return lite
        }
        const v = variant(key)
        if (!v) return null
        const dialog = dialogComponent.createObject(gallery.contentItem, {
            objectName: "gallery-dialog-" + v.key, icon: v.icon, tone: v.tone, title: v.title, text: v.text })
        if (v.long) dialog.maxWidth = 520
        if (v.fields) dialog.content = fieldsComponent.createObject(dialog.card)
        dialog.actions = makeActions(dialog.card, v, dialog)
        dialog.finished.connect(r => gallery.lastResult = r)
        dialog.open()
        return dialog
    }

    Component {
        id: actionButton
        AppButton {
            property var dialog: null
            property var result
            onClicked: if (dialog) dialog.done(result)
        }
    }
    Component {
        id: dialogComponent
        ReaderAlertDialog {
            destroyOnClose: true
            onOpened: gallery.settled = true
        }
    }
    // The gate over nothing, blocked by the sample controller.
    Component {
        id: forcedUpdateComponent
        ForcedUpdateGate {
            anchors.fill: parent
            z: 10
            forcedController: gallery.forcedUpdateSample
            updateController: gallery.updateSample
        }
    }
    Component {
        id: channelPanelComponent
        ChannelPanelDemo { anchors.fill: parent; z: 10 }
    }
    Component {
        id: detailPageComponent
        DetailPageDemo { anchors.fill: parent; z: 10 }
    }
    Component {
        id: categoryGridComponent
        GalleryCategoryGridDemo { anchors.fill: parent; z: 10 }
    }
    Component {
        id: liteSuggestionComponent
        LiteSuggestionDialog {
            destroyOnClose: true
            onOpened: gallery.settled = true
        }
    }
    Component {
        id: fieldsComponent
        Column {
            spacing: 10
            AppTextField { width: parent.width; placeholderText: "Server address"; text: "http://panel.example" }
            AppTextField { width: parent.width; placeholderText: "User name"; error: true }
        }
    }

    Component.onCompleted: if (openOnStart !== "") Qt.callLater(() => openVariant(openOnStart))

    Flickable {
        anchors.fill: parent
        contentHeight: page.implicitHeight
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: page
            width: parent.width
            padding: 32
            spacing: 24

            Row {
                spacing: 24
                BrandMark { size: 40 }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: TelevisionScope.active ? "Television (remote-control) theme" : "Desktop theme"
                    color: Theme.secondaryText
                    font.pixelSize: Theme.app.type.titleMedium
                }
            }

            Row {
                spacing: 20
                VexiloMark { size: 24; anchors.verticalCenter: parent.verticalCenter }
                VexiloMark { size: 40; anchors.verticalCenter: parent.verticalCenter }
                VexiloMark { size: 64; anchors.verticalCenter: parent.verticalCenter }
                Item { width: 12; height: 1 }
                Repeater {
                    model: ["brand", "info", "warning", "danger", "success"]
                    ReaderIconBadge {
                        anchors.verticalCenter: parent.verticalCenter
                        tone: modelData
                        icon: ({ brand: "tv", info: "info", warning: "warning", danger: "error",
                                 success: "check" })[modelData]
                    }
                }
            }

            Row {
                spacing: 12
                AppButton { text: "Filled"; kind: "filled" }
                AppButton { text: "Outlined"; kind: "outlined" }
                AppButton { text: "Text"; kind: "text" }
                AppButton { text: "Disabled"; kind: "filled"; enabled: false }
                Item { width: 24; height: 1 }
                AppButton { text: "Kit filled"; kind: "filled"; kit: true }
                AppButton { text: "Kit outlined"; kind: "outlined"; kit: true }
                AppButton { text: "Kit text"; kind: "text"; kit: true }
            }

            Row {
                spacing: 12
                AppTextField { width: 260; placeholderText: "Playlist name" }
                AppTextField { width: 260; text: "not a link"; error: true }
                AppTextField { width: 260; placeholderText: "Kit field"; kit: true }
            }

            Row {
                spacing: 12
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Lite mode offer"
                    color: Theme.secondaryText
                    font.pixelSize: Theme.app.type.bodySmall
                }
                AppButton {
                    objectName: "open-lite-suggestion"
                    text: "Open"
                    kind: "text"
                    onClicked: gallery.openVariant("lite-suggestion")
                }
                Item { width: 24; height: 1 }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Forced update"
                    color: Theme.secondaryText
                    font.pixelSize: Theme.app.type.bodySmall
                }
                AppButton {
                    objectName: "open-forced-update"
                    text: "Open"
                    kind: "text"
                    onClicked: gallery.openVariant("forced-update")
                }
                Item { width: 24; height: 1 }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Channel panel"
                    color: Theme.secondaryText
                    font.pixelSize: Theme.app.type.bodySmall
                }
                AppButton {
                    objectName: "open-channel-panel"
                    text: "Open"
                    kind: "text"
                    onClicked: gallery.openVariant("channel-panel")
                }
                Item { width: 24; height: 1 }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Category grid"
                    color: Theme.secondaryText
                    font.pixelSize: Theme.app.type.bodySmall
                }
                AppButton {
                    objectName: "open-category-grid"
                    text: "Open"
                    kind: "text"
                    onClicked: gallery.openVariant("category-grid")
                }
                Item { width: 24; height: 1 }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Detail page"
                    color: Theme.secondaryText
                    font.pixelSize: Theme.app.type.bodySmall
                }
                Repeater {
                    model: ["movie", "series", "plain"]
                    AppButton {
                        required property string modelData
                        objectName: "open-detail-" + modelData
                        text: modelData
                        kind: "text"
                        onClicked: gallery.openVariant("detail-" + modelData)
                    }
                }
            }

            // The home view setting, over an application controller with no sources.
            HomeViewPicker {
                objectName: "gallery-home-view-picker"
                width: 560
                controller: gallery.appSample
            }

            Text {
                text: "Cards"
                color: Theme.text
                font.pixelSize: Theme.app.type.titleLarge
                font.weight: 800
            }

            // The gallery's cards in their states, sized by the window as on the front page.
            // No pictures here (no network): each card shows its initial.
            Flow {
                id: cards
                objectName: "theme-gallery-cards"
                width: page.width - 2 * page.padding
                spacing: 6
                readonly property bool phone: GallerySizes.isPhone(gallery.width, gallery.height)
                readonly property var posterSize: GallerySizes.cardMetrics(false, false, true, gallery.width,
                                                                           gallery.height, 1)
                readonly property var landscapeSize: GallerySizes.cardMetrics(false, false, false, gallery.width,
                                                                              gallery.height, 1)
                readonly property var samples: [
                    { title: "Night Train", subtitle: "Drama", rating: "7.3", tone: "#2EA043" },
                    { title: "Sunset Road", subtitle: "Action", rating: "5.5", tone: "#E09A1B", progress: 0.42 },
                    { title: "Grey Harbour", subtitle: "Thriller", rating: "4.2", tone: "#D33A3A", watched: true },
                    { title: "The Bakers", subtitle: "", watchedEpisodes: 3, episodeCount: 10, progress: 0.3 },
                    { title: "ésta noche", subtitle: "Comedia" },
                    { title: "News 24", headline: "Evening bulletin with a long title that wraps",
                      subtitle: "News 24", live: true, liveProgress: 0.35 },
                    { title: "Sport One", subtitle: "Sports", live: true, liveProgress: 0.8 },
                    { title: "Radio Plaza", subtitle: "Music", live: true }
                ]

                Repeater {
                    model: cards.samples
                    GalleryCard {
                        required property var modelData
                        cardWidth: modelData.live ? cards.landscapeSize.cardWidth : cards.posterSize.cardWidth
                        cardHeight: modelData.live ? cardWidth * 9 / 16 : cardWidth * 1.5
                        phone: cards.phone
                        poster: !modelData.live
                        isVod: !modelData.live
                        title: modelData.title
                        headline: modelData.headline || modelData.title
                        subtitle: modelData.subtitle
                        initial: GallerySizes.initial(modelData.title)
                        hasRating: modelData.rating !== undefined
                        ratingText: modelData.rating || ""
                        ratingColor: modelData.tone || "#2EA043"
                        progress: modelData.progress !== undefined ? modelData.progress : -1
                        liveProgress: modelData.liveProgress !== undefined ? modelData.liveProgress : -1
                        watched: modelData.watched === true
                        watchedEpisodes: modelData.watchedEpisodes || 0
                        episodeCount: modelData.episodeCount || 0
                    }
                }
            }

            Text {
                text: "Dialogs"
                color: Theme.text
                font.pixelSize: Theme.app.type.titleLarge
                font.weight: 800
            }

            Flow {
                width: page.width - 2 * page.padding
                spacing: 28

                Repeater {
                    model: gallery.variants
                    Column {
                        id: entry
                        required property var modelData
                        spacing: 8

                        Row {
                            spacing: 8
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: entry.modelData.key
                                color: Theme.secondaryText
                                font.pixelSize: Theme.app.type.bodySmall
                            }
                            AppButton {
                                objectName: "open-" + entry.modelData.key
                                text: "Open"
                                kind: "text"
                                onClicked: gallery.openVariant(entry.modelData.key)
                            }
                        }
                        ReaderDialogCard {
                            id: inline
                            objectName: "gallery-card-" + entry.modelData.key
                            icon: entry.modelData.icon
                            tone: entry.modelData.tone
                            title: entry.modelData.title
                            text: entry.modelData.text
                            maxHeight: entry.modelData.long ? 300 : Infinity
                            Component.onCompleted: {
                                if (entry.modelData.fields) content = fieldsComponent.createObject(inline)
                                actions = gallery.makeActions(inline, entry.modelData, null)
                            }
                        }
                    }
                }
            }
        }
    }
}
