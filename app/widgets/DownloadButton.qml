import QtQuick
import QtQuick.Controls
import Vexilo

// The download button of an entry for the selected source. Shows nothing without a downloads
// scope, without a controller in it or without a selected source.
AbstractButton {
    id: button
    objectName: "download-button"

    property var scope: null
    property var entry: null
    property bool compact: true

    readonly property bool available: scope !== null && scope.downloads !== null && scope.downloads !== undefined
                                      && scope.sourceId() !== "" && entry !== null
    visible: available
    implicitWidth: available ? 36 : 0
    implicitHeight: available ? 36 : 0
    contentItem: AppIcon { name: "download"; color: Theme.secondaryText }
}
