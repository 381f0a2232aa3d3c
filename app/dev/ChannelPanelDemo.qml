import QtQuick
import Vexilo
import VexiloDev

// The channel panel over sample channels for the developer gallery page: the list mode and the
// guide mode side by side when wide, one above the other when narrow.
Rectangle {
    id: demo
    objectName: "channel-panel-demo"
    color: Theme.background

    LayoutMirroring.enabled: l10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    readonly property bool wide: width >= 1200

    ChannelPanelSample { id: listSample }
    ChannelPanelSample {
        id: guideSample
        timetable: true
        Component.onCompleted: model.guideMode = true
    }

    ChannelPanel {
        objectName: "channel-panel-demo-list"
        x: 24
        y: 24
        width: demo.wide ? 420 : demo.width - 48
        height: demo.wide ? demo.height - 48 : (demo.height - 72) / 2
        model: listSample.model
    }
    ChannelPanel {
        objectName: "channel-panel-demo-guide"
        x: demo.wide ? 468 : 24
        y: demo.wide ? 24 : 48 + (demo.height - 72) / 2
        width: demo.wide ? demo.width - 492 : demo.width - 48
        height: demo.wide ? demo.height - 48 : (demo.height - 72) / 2
        model: guideSample.model
    }
}
