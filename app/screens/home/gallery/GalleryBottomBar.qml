pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The compact gallery's bottom bar, 60 high: live, movies, series, favorites and history with
// the rail's icons, their labels at one font size that fits all five on one line each. No
// guide and no search here: search sits in the header.
Rectangle {
    id: bar
    objectName: "gallery-bottom-bar"

    // The gallery's page state (GalleryPageState).
    property GalleryPageState pageState: null
    // The platform's text scale; the fit caps it for the labels.
    property real textScale: 1

    readonly property int selectedIndex: pageState ? pageState.barIndex : 0
    readonly property var labels: [L10n.texts.homeTabLive, L10n.texts.homeTabMovies, L10n.texts.homeTabSeries,
                                   L10n.texts.galleryFavorites, L10n.texts.categoryHistory]
    readonly property var icons: ["tv", "movie", "video-collection", "star", "history"]
    readonly property var keys: ["bar-live", "bar-movies", "bar-series", "bar-favorites", "bar-history"]
    readonly property real labelSize: GallerySizes.navigationLabelFontSize(labels, fontProbe.font, textScale, width)

    implicitHeight: 60
    color: "#0D0F2B"

    Text { id: fontProbe; visible: false; font.pixelSize: 12; font.weight: Font.Medium }

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: "#2D3375"
    }

    Row {
        anchors.fill: parent
        Repeater {
            model: 5
            AbstractButton {
                id: destination
                required property int index
                readonly property bool selected: bar.selectedIndex === index
                objectName: bar.keys[index]
                width: bar.width / 5
                height: bar.height
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                Accessible.name: bar.labels[index]
                onClicked: if (bar.pageState) bar.pageState.chooseDestination(index)

                contentItem: Column {
                    spacing: 2
                    topPadding: 7
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 56
                        height: 28
                        radius: 14
                        color: destination.selected ? Theme.withOpacity("#FF5FC8", 0.16)
                             : destination.hovered || destination.visualFocus ? Theme.withOpacity(Theme.text, 0.06)
                             : "transparent"
                        AppIcon {
                            anchors.centerIn: parent
                            width: 22
                            height: 22
                            name: bar.icons[destination.index]
                            color: destination.selected ? "#FF5FC8" : "#9EA2D0"
                        }
                    }
                    Text {
                        width: destination.width
                        horizontalAlignment: Text.AlignHCenter
                        text: bar.labels[destination.index]
                        color: destination.selected ? Theme.text : "#9EA2D0"
                        font.pixelSize: bar.labelSize
                        font.weight: destination.selected ? Font.DemiBold : Font.Medium
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
                background: Item {}
            }
        }
    }
}
