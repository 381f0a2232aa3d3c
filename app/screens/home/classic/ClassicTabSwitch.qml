pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The tab switch of the classic top bar: three segments (live TV, movies, series) with the
// current tab filled and no check mark. Each label is one centred line, scaled down to fit its
// segment. `chosen` tells the tab's number.
Rectangle {
    id: tabs
    objectName: "tab-switch"

    property int tab: 0
    signal chosen(int tab)

    implicitWidth: 360
    implicitHeight: 40
    radius: height / 2
    color: "transparent"
    border.color: Theme.outline
    border.width: 1

    Row {
        anchors.fill: parent
        anchors.margins: 1
        Repeater {
            model: [L10n.texts.homeTabLive, L10n.texts.homeTabMovies, L10n.texts.homeTabSeries]
            delegate: AbstractButton {
                id: segment
                required property int index
                required property string modelData
                readonly property bool selected: index === tabs.tab
                objectName: "tab-" + ["live", "movies", "series"][index]
                width: parent.width / 3
                height: parent.height
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.name: modelData
                Accessible.checked: selected
                onClicked: if (!selected) tabs.chosen(index)

                background: Rectangle {
                    radius: height / 2
                    color: segment.selected ? Theme.withOpacity(Theme.primary, 0.22)
                         : segment.hovered || segment.visualFocus ? Theme.withOpacity(Theme.text, 0.06) : "transparent"
                    border.width: segment.activeFocus && Theme.television ? 2 : 0
                    border.color: Theme.text
                }
                // One line, centred, never wrapped, made smaller when the segment is narrow.
                contentItem: Text {
                    leftPadding: 10
                    rightPadding: 10
                    text: segment.modelData
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.NoWrap
                    maximumLineCount: 1
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 9
                    font.pixelSize: Theme.app.type.bodyMedium
                    font.weight: segment.selected ? Font.Bold : Font.Medium
                    color: segment.selected ? Theme.text : Theme.secondaryText
                }
            }
        }
    }
}
