import QtQuick
import Vexilo

// One row of the home view setting: miniature, title, a two-line description and the check
// mark of the current view.
Rectangle {
    id: row
    objectName: "home-view-setting-" + style

    property string style: "enhanced"
    property bool selected: false
    readonly property bool enhanced: style === "enhanced"
    readonly property string title: enhanced ? L10n.texts.homeViewEnhancedTitle : L10n.texts.homeViewClassicTitle

    signal tapped()

    implicitHeight: Math.max(preview.height, texts.implicitHeight) + 24
    color: selected ? "#1F2457" : hover.hovered ? Theme.withOpacity(Theme.text, 0.04) : "transparent"
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: tapped()
    Keys.onSpacePressed: tapped()
    Keys.onReturnPressed: tapped()
    Keys.onEnterPressed: tapped()

    HomeViewPreview {
        id: preview
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 96
        height: 60
        style: row.style
        radius: 8
    }
    Column {
        id: texts
        anchors.left: preview.right
        anchors.leftMargin: 14
        anchors.right: check.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            width: parent.width
            text: row.title
            elide: Text.ElideRight
            color: Theme.text
            font.pixelSize: Theme.app.type.titleSmall
            font.weight: 700
        }
        Text {
            width: parent.width
            text: row.enhanced ? L10n.texts.homeViewEnhancedBody : L10n.texts.homeViewClassicBody
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: "#9EA2D0"
            font.pixelSize: Theme.app.type.bodySmall
        }
    }
    AppIcon {
        id: check
        objectName: "home-view-setting-check-" + row.style
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22
        name: "check-mark"
        color: "#FF5FC8"
        visible: row.selected
    }

    HoverHandler { id: hover }
    TapHandler { onTapped: row.tapped() }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        color: "transparent"
        border.width: 2
        border.color: Theme.text
        visible: row.activeFocus
    }
}
