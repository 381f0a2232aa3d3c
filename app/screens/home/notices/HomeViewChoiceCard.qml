import QtQuick
import Vexilo

// One selectable card of the view choice: the view's miniature, a radio mark with its title
// (and "Recommended" on the enhanced one) and what the view is like. A tap chooses it.
Rectangle {
    id: card
    objectName: "home-view-" + style

    property string style: "enhanced"
    property bool selected: false
    readonly property bool enhanced: style === "enhanced"
    readonly property string title: enhanced ? L10n.texts.homeViewEnhancedTitle : L10n.texts.homeViewClassicTitle
    readonly property string body: enhanced ? L10n.texts.homeViewEnhancedBody : L10n.texts.homeViewClassicBody
    readonly property color accent: "#FF5FC8"
    readonly property color muted: "#9EA2D0"

    signal tapped()

    implicitHeight: content.implicitHeight + 2 * content.y
    radius: 16
    color: selected ? "#1F2457" : "#161A42"
    border.width: selected ? 2.5 : 1
    border.color: selected ? accent : Theme.withOpacity(muted, 0.25)
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: body
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: tapped()
    Keys.onSpacePressed: tapped()
    Keys.onReturnPressed: tapped()
    Keys.onEnterPressed: tapped()

    Column {
        id: content
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 12

        HomeViewPreview {
            objectName: "home-view-preview-" + card.style
            width: parent.width
            height: width / 1.6
            style: card.style
            radius: 10
        }
        Row {
            width: parent.width
            spacing: 10
            // The radio mark.
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                radius: 10
                color: "transparent"
                border.width: 2
                border.color: card.selected ? card.accent : card.muted
                Rectangle {
                    anchors.centerIn: parent
                    width: 10
                    height: 10
                    radius: 5
                    visible: card.selected
                    color: card.accent
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: card.title
                color: Theme.text
                font.pixelSize: Theme.app.type.titleMedium
                font.weight: 700
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                visible: card.enhanced
                width: badge.implicitWidth + 14
                height: badge.implicitHeight + 6
                radius: height / 2
                color: Theme.withOpacity(card.accent, 0.16)
                Text {
                    id: badge
                    anchors.centerIn: parent
                    text: L10n.texts.homeViewRecommended
                    color: card.accent
                    font.pixelSize: Theme.app.type.bodySmall
                    font.weight: 700
                }
            }
        }
        Text {
            width: parent.width
            text: card.body
            wrapMode: Text.Wrap
            color: card.muted
            font.pixelSize: Theme.app.type.bodyMedium
        }
    }

    // Focus from the keyboard shows as a second outline.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -4
        radius: card.radius + 4
        color: "transparent"
        border.width: 2
        border.color: Theme.text
        visible: card.activeFocus
    }

    TapHandler {
        onTapped: card.tapped()
    }
}
