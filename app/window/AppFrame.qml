import QtQuick
import Vexilo

// The program's own frame around a window's content: the title bar above, the content below.
// With the system's frame (`frame.isCustom` false) only the content shows. When screens may
// host the caption buttons themselves (not in lite mode), the title bar hides while one does.
// Thin zones along the edges resize the frameless window.
Item {
    id: root

    property WindowFrame frame: WindowFrames.current
    property bool allowControlsHosts: true
    property string title: ""
    property bool showMark: false
    property string versionLabel: ""
    default property alias content: contentArea.data

    readonly property bool hostAware: frame !== null && frame.isCustom && allowControlsHosts && !LiteScope.active
    // Found by WindowControlsHost through its ancestors; null where no screen may hide the bar.
    readonly property WindowFrameScope frameScope: hostAware ? scope : null
    readonly property bool titleBarShown: frame !== null && frame.isCustom && !frame.isFullscreen
                                          && !(hostAware && scope.controlsHosts > 0)

    WindowFrameScope {
        id: scope
        frame: root.frame
        versionLabel: root.versionLabel
    }

    Loader {
        id: titleBar
        objectName: "app-title-bar"
        active: root.titleBarShown
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: active ? 36 : 0
        sourceComponent: AppTitleBar {}
        onLoaded: {
            const bar = titleBar.item as AppTitleBar
            bar.frame = Qt.binding(() => root.frame)
            bar.title = Qt.binding(() => root.title)
            bar.showMark = Qt.binding(() => root.showMark)
            bar.versionLabel = Qt.binding(() => root.versionLabel)
        }
    }

    Item {
        id: contentArea
        objectName: "app-frame-content"
        anchors { left: parent.left; right: parent.right; top: titleBar.bottom; bottom: parent.bottom }
    }

    // Above everything else, so the outermost pixels always resize the window.
    WindowResizeZones {
        anchors.fill: parent
        z: 1
        frame: root.frame
    }
}
