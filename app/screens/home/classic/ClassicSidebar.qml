pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The classic view's category list: a heading with the number of categories, a search field and
// the entries of the tab's views that pass the search. A tap hands the entry's row of the whole
// list to `chosen`. The search starts empty for each tab (the host keys the element per tab).
FocusScope {
    id: sidebar

    // The home's views model of the current tab.
    property HomeViewsModel views: null
    property int currentIndex: 0
    signal chosen(int row)

    ClassicSidebarFilter {
        id: filter
        sourceModel: sidebar.views
    }

    Column {
        id: header
        width: parent.width
        padding: 12
        spacing: 10

        Row {
            width: parent.width - 24
            Text {
                width: parent.width - count.width
                horizontalAlignment: Text.AlignLeft
                text: L10n.texts.categoryListTitle
                color: Theme.text
                font.pixelSize: Theme.app.type.titleSmall
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            Text {
                id: count
                objectName: "sidebar-count"
                text: filter.categoryCount
                color: Theme.secondaryText
                font.pixelSize: Theme.app.type.bodySmall
            }
        }
        AppTextField {
            objectName: "sidebar-search"
            width: parent.width - 24
            placeholderText: L10n.texts.categorySearchHint
            font.pixelSize: Theme.app.type.bodyMedium
            topPadding: 8
            bottomPadding: 8
            onTextChanged: filter.search = text
        }
    }

    ListView {
        id: list
        objectName: "sidebar-list"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.topMargin: 4
        x: 6
        width: parent.width - 12
        clip: true
        model: filter
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: tile
            required property int index
            required property string label
            required property var model
            // "icon" is the button's own property: the role is read through the model.
            readonly property string iconName: model.icon
            required property int count
            required property bool special
            readonly property int entryRow: filter.sourceRow(index)

            objectName: "sidebar-entry-" + entryRow
            width: ListView.view.width
            height: 40
            leftPadding: 10
            rightPadding: 10
            highlighted: entryRow === sidebar.currentIndex
            onClicked: sidebar.chosen(entryRow)

            background: Rectangle {
                color: tile.highlighted ? Theme.withOpacity(Theme.primary, 0.16)
                                        : tile.hovered ? Theme.withOpacity(Theme.text, 0.06) : "transparent"
                radius: 8
            }
            contentItem: Row {
                spacing: 10
                AppIcon {
                    visible: tile.iconName !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    name: tile.iconName
                    color: tile.special ? Theme.warning : Theme.secondaryText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - entryCount.width - (tile.iconName !== "" ? 28 : 0) - 10
                    horizontalAlignment: Text.AlignLeft
                    text: tile.label
                    color: tile.highlighted ? Theme.primary : Theme.text
                    font.pixelSize: Theme.app.type.bodyMedium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    id: entryCount
                    anchors.verticalCenter: parent.verticalCenter
                    text: tile.count
                    color: Theme.secondaryText
                    font.pixelSize: Theme.app.type.bodySmall
                }
            }
        }
    }
}
