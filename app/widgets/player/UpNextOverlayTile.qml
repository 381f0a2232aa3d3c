import QtQuick
import QtQuick.Controls
import Vexilo

// One suggestion after the end: text only when compact (150 wide), else a poster above the text
// (104 wide). Activating it plays the suggestion.
AbstractButton {
    id: tile
    objectName: "upnext-suggestion-" + (suggestion ? suggestion.url : "")

    property var suggestion: null
    property bool compact: false

    readonly property string detail: suggestion ? Labels.upNextDetail(L10n.texts, suggestion) : ""

    implicitWidth: compact ? 150 : 104
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    padding: 0
    Accessible.name: suggestion ? suggestion.title : ""

    contentItem: Item {
        clip: true
        PosterImage {
            id: poster
            objectName: "upnext-suggestion-poster"
            visible: !tile.compact
            width: 104
            height: tile.compact ? 0 : 100
            source: tile.suggestion && tile.suggestion.logo ? tile.suggestion.logo : ""
            fallbackIcon: "movie"
            radius: 8
        }
        Column {
            x: tile.compact ? 10 : 0
            y: tile.compact ? 8 : poster.height + 6
            width: parent.width - 2 * x
            spacing: 2
            Text {
                width: parent.width
                text: tile.suggestion ? tile.suggestion.title : ""
                color: "white"
                font.pixelSize: 12
                font.bold: true
                wrapMode: Text.Wrap
                maximumLineCount: tile.compact ? 2 : 4
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                visible: text.length > 0
                width: parent.width
                text: tile.detail
                color: "#B3FFFFFF"
                font.pixelSize: 11
                maximumLineCount: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
    background: Rectangle {
        radius: 8
        color: tile.compact ? (tile.hovered ? "#33FFFFFF" : "#1FFFFFFF")
                            : (tile.hovered ? "#1FFFFFFF" : "transparent")
        border.width: tile.activeFocus ? 3 : 0
        border.color: "white"
    }
}
