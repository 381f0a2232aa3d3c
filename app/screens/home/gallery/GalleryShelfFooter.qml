import QtQuick
import Vexilo

// The end of a television category shelf: its see-all card, one list spacing after the last
// card.
Item {
    id: footer

    // Only category shelves in TV mode show it.
    property bool shown: false
    property real gap: 0
    property real cardWidth: 130
    property real cardHeight: 195

    signal tapped()

    visible: shown
    width: shown ? seeAll.width + gap : 0
    GallerySeeAllCard {
        id: seeAll
        x: footer.gap
        cardWidth: footer.cardWidth
        cardHeight: footer.cardHeight
        label: L10n.texts.gallerySeeAll
        onTapped: footer.tapped()
    }
}
