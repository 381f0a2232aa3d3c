import QtQuick
import Vexilo

// The gallery's guide page: the home's live channels in a channel panel of their own.
Item {
    id: guide

    property HomeController home: null
    property ChannelOrganizer organizer: null
    property real windowWidth: 1280
    property real windowHeight: 800

    ChannelPanelHost {
        id: guideHost
        home: guide.home
        guidePage: true
        windowWidth: guide.windowWidth
        windowHeight: guide.windowHeight
    }
    ChannelPanel {
        objectName: "gallery-guide-panel"
        anchors.fill: parent
        anchors.margins: 12
        focus: true
        organizer: guide.organizer
        model: guideHost.model
    }
}
