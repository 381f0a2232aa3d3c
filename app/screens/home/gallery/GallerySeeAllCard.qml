import QtQuick
import Vexilo

// TV mode: the last card of a category shelf, opening the whole category.
GalleryFocusTile {
    id: seeAll
    objectName: "shelf-see-all-card"

    property real cardWidth: 130
    property real cardHeight: 195
    property string label: ""

    width: cardWidth + 14
    height: cardHeight + 14

    Rectangle {
        width: seeAll.cardWidth
        height: seeAll.cardHeight
        radius: 10
        color: "transparent"
        border.color: Theme.outline
        border.width: 1.5
        Column {
            anchors.centerIn: parent
            spacing: 4
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: seeAll.label
                color: Theme.secondaryText
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 24
                height: 24
                name: seeAll.LayoutMirroring.enabled ? "chevron-left" : "chevron-right"
                color: Theme.secondaryText
            }
        }
    }
}
