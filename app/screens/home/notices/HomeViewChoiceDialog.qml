import QtQuick
import QtQuick.Controls
import Vexilo

// The first-run question between the two home views. A tap on a card chooses it; only the
// confirm button closes with the choice. `finished` reports the style confirmed, or "" when
// the dialog closed another way (the home then stores enhanced). A click outside does nothing.
Popup {
    id: dialog
    objectName: "home-view-dialog"

    property string choice: "enhanced"
    property string result: ""
    property bool destroyOnClose: false
    readonly property real areaWidth: parent ? parent.width : 920
    readonly property real areaHeight: parent ? parent.height : 800
    // The window decides how the cards stand.
    readonly property bool sideBySide: areaWidth >= 760
    readonly property real inset: areaWidth < 600 ? 12 : 24

    signal finished(string style)

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    width: Math.max(0, Math.min(920, areaWidth - 2 * inset))
    height: Math.min(card.implicitHeight, areaHeight - 2 * inset)
    x: Math.round((areaWidth - width) / 2)
    y: Math.round((areaHeight - height) / 2)
    background: null
    Overlay.modal: Rectangle { color: Theme.scrim }

    contentItem: ReaderGlassCard {
        id: card
        LayoutMirroring.enabled: L10n.texts.rightToLeft
        LayoutMirroring.childrenInherit: true
        padding: dialog.areaWidth < 600 ? 18 : 28
        contentItem: Flickable {
            id: scroller
            objectName: "home-view-dialog-scroller"
            implicitHeight: column.implicitHeight
            contentWidth: width
            contentHeight: column.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: contentHeight > height
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: column
                width: scroller.width
                spacing: 0

                Text {
                    objectName: "home-view-dialog-title"
                    width: parent.width
                    text: L10n.texts.homeViewChoiceTitle
                    wrapMode: Text.Wrap
                    color: Theme.text
                    font.pixelSize: Theme.app.type.headlineSmall
                    font.weight: 800
                }
                Item { width: 1; height: 8 }
                Text {
                    width: parent.width
                    text: L10n.texts.homeViewChoiceSubtitle
                    wrapMode: Text.Wrap
                    color: "#9EA2D0"
                    font.pixelSize: Theme.app.type.bodyMedium
                }
                Item { width: 1; height: 22 }

                // Side by side with equal widths and heights, or one above the other.
                Grid {
                    id: cards
                    objectName: "home-view-cards"
                    width: parent.width
                    columns: dialog.sideBySide ? 2 : 1
                    columnSpacing: 18
                    rowSpacing: 16
                    readonly property real cardWidth: dialog.sideBySide ? (width - columnSpacing) / 2 : width
                    readonly property real tallest: Math.max(enhancedCard.implicitHeight,
                                                             classicCard.implicitHeight)

                    HomeViewChoiceCard {
                        id: enhancedCard
                        style: "enhanced"
                        selected: dialog.choice === style
                        width: cards.cardWidth
                        height: dialog.sideBySide ? cards.tallest : implicitHeight
                        onTapped: dialog.choice = style
                        Keys.onPressed: (event) => dialog.arrowFromCard(enhancedCard, event)
                    }
                    HomeViewChoiceCard {
                        id: classicCard
                        style: "classic"
                        selected: dialog.choice === style
                        width: cards.cardWidth
                        height: dialog.sideBySide ? cards.tallest : implicitHeight
                        onTapped: dialog.choice = style
                        Keys.onPressed: (event) => dialog.arrowFromCard(classicCard, event)
                    }
                }
                Item { width: 1; height: 22 }
                Item {
                    width: parent.width
                    height: confirm.height
                    AppButton {
                        id: confirm
                        objectName: "home-view-confirm"
                        anchors.right: parent.right
                        text: L10n.texts.homeViewChoiceConfirm
                        leftPadding: 18
                        contentItem: Row {
                            spacing: 8
                            AppIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 20
                                height: 20
                                name: "check-mark"
                                color: confirm.labelColor
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: confirm.text
                                font: confirm.font
                                color: confirm.labelColor
                            }
                        }
                        onClicked: {
                            dialog.result = dialog.choice
                            dialog.close()
                        }
                        // Back up to the chosen card.
                        Keys.onPressed: (event) => {
                            if (event.key !== Qt.Key_Up && event.key !== Qt.Key_Left && event.key !== Qt.Key_Right)
                                return
                            dialog.focusCard(dialog.choice === "classic" ? classicCard : enhancedCard)
                            event.accepted = true
                        }
                    }
                }
            }
        }
    }

    function focusCard(card) {
        card.forceActiveFocus(Qt.TabFocusReason)
        dialog.choice = card.style
    }
    // Arrows go across the cards as the eye sees them (mirrored in right-to-left) and choose the
    // card they land on; past the last card they reach the confirm button.
    function arrowFromCard(card, event) {
        const first = card === enhancedCard
        const mirrored = L10n.texts.rightToLeft
        let towardsNext = false
        let towardsPrevious = false
        if (dialog.sideBySide) {
            towardsNext = event.key === (mirrored ? Qt.Key_Left : Qt.Key_Right)
            towardsPrevious = event.key === (mirrored ? Qt.Key_Right : Qt.Key_Left)
        } else {
            towardsNext = event.key === Qt.Key_Down
            towardsPrevious = event.key === Qt.Key_Up
        }
        if (towardsNext && first) dialog.focusCard(classicCard)
        else if (towardsPrevious && !first) dialog.focusCard(enhancedCard)
        else if (event.key === Qt.Key_Down) confirm.forceActiveFocus(Qt.TabFocusReason)
        else return
        event.accepted = true
    }

    onAboutToShow: {
        choice = "enhanced"
        result = ""
    }
    // The default answer, with its focus ring: Enter or Space confirms at once.
    onOpened: confirm.forceActiveFocus(Qt.TabFocusReason)
    onClosed: {
        finished(result)
        if (destroyOnClose) destroy()
    }
}
