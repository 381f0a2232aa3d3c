import QtQuick
import Vexilo

// Thin zones along the window's edges and corners that hand a press to the window manager as a
// resize: a frameless window has no borders of its own to grab. Off while the window is
// maximized or fullscreen, and with the system's frame.
Item {
    id: zones
    objectName: "window-resize-zones"

    property WindowFrame frame: WindowFrames.current
    // How far into the window an edge can be grabbed, and the size of a corner.
    property real edge: 5
    property real corner: 12

    readonly property bool active: frame !== null && frame.isCustom && !frame.isFullscreen && !frame.isMaximized

    visible: active
    LayoutMirroring.enabled: false

    component Zone: MouseArea {
        property int edges: 0
        acceptedButtons: Qt.LeftButton
        hoverEnabled: true
        onPressed: (mouse) => {
            mouse.accepted = true
            if (zones.frame) zones.frame.startResizing(edges)
        }
    }

    Zone {
        objectName: "resize-left"
        edges: Qt.LeftEdge
        cursorShape: Qt.SizeHorCursor
        x: 0; y: zones.corner
        width: zones.edge; height: zones.height - 2 * zones.corner
    }
    Zone {
        objectName: "resize-right"
        edges: Qt.RightEdge
        cursorShape: Qt.SizeHorCursor
        x: zones.width - zones.edge; y: zones.corner
        width: zones.edge; height: zones.height - 2 * zones.corner
    }
    Zone {
        objectName: "resize-top"
        edges: Qt.TopEdge
        cursorShape: Qt.SizeVerCursor
        x: zones.corner; y: 0
        width: zones.width - 2 * zones.corner; height: zones.edge
    }
    Zone {
        objectName: "resize-bottom"
        edges: Qt.BottomEdge
        cursorShape: Qt.SizeVerCursor
        x: zones.corner; y: zones.height - zones.edge
        width: zones.width - 2 * zones.corner; height: zones.edge
    }
    Zone {
        objectName: "resize-top-left"
        edges: Qt.TopEdge | Qt.LeftEdge
        cursorShape: Qt.SizeFDiagCursor
        x: 0; y: 0
        width: zones.corner; height: zones.edge
    }
    Zone {
        edges: Qt.TopEdge | Qt.LeftEdge
        cursorShape: Qt.SizeFDiagCursor
        x: 0; y: 0
        width: zones.edge; height: zones.corner
    }
    Zone {
        objectName: "resize-top-right"
        edges: Qt.TopEdge | Qt.RightEdge
        cursorShape: Qt.SizeBDiagCursor
        x: zones.width - zones.corner; y: 0
        width: zones.corner; height: zones.edge
    }
    Zone {
        edges: Qt.TopEdge | Qt.RightEdge
        cursorShape: Qt.SizeBDiagCursor
        x: zones.width - zones.edge; y: 0
        width: zones.edge; height: zones.corner
    }
    Zone {
        objectName: "resize-bottom-left"
        edges: Qt.BottomEdge | Qt.LeftEdge
        cursorShape: Qt.SizeBDiagCursor
        x: 0; y: zones.height - zones.edge
        width: zones.corner; height: zones.edge
    }
    Zone {
        edges: Qt.BottomEdge | Qt.LeftEdge
        cursorShape: Qt.SizeBDiagCursor
        x: 0; y: zones.height - zones.corner
        width: zones.edge; height: zones.corner
    }
    Zone {
        objectName: "resize-bottom-right"
        edges: Qt.BottomEdge | Qt.RightEdge
        cursorShape: Qt.SizeFDiagCursor
        x: zones.width - zones.corner; y: zones.height - zones.edge
        width: zones.corner; height: zones.edge
    }
    Zone {
        edges: Qt.BottomEdge | Qt.RightEdge
        cursorShape: Qt.SizeFDiagCursor
        x: zones.width - zones.edge; y: zones.height - zones.corner
        width: zones.edge; height: zones.corner
    }
}
