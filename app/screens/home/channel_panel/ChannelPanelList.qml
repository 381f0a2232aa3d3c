pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// The channel panel's list body: one row per channel of the panel's model.
TvInitialFocus {
    id: body

    property ChannelPanelModel panelModel: null
    property bool organizeOn: false

    ListView {
        id: list
        objectName: "channel-list"
        anchors.fill: parent
        clip: true
        focus: true
        model: body.panelModel
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: true
        ScrollBar.vertical: ScrollBar {}
        delegate: ChannelPanelRow {
            id: row
            width: list.width
            panelModel: body.panelModel
            organizeOn: body.organizeOn
            last: row.index === list.count - 1
        }
    }
}
