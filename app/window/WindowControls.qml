import QtQuick
import Vexilo

// The three caption buttons: minimize, maximize or restore, close.
Row {
    id: controls

    property WindowFrame frame: WindowFrames.current

    visible: frame !== null && frame.isCustom
    LayoutMirroring.enabled: false

    CaptionButton {
        objectName: "window-minimize"
        label: "Minimizar"
        glyph: "minimize"
        onTapped: controls.frame.minimize()
    }
    CaptionButton {
        objectName: "window-maximize"
        readonly property bool maximized: controls.frame !== null && controls.frame.isMaximized
        label: maximized ? "Restaurar" : "Maximizar"
        glyph: maximized ? "restore" : "maximize"
        onTapped: controls.frame.toggleMaximize()
    }
    CaptionButton {
        objectName: "window-close"
        label: "Cerrar"
        glyph: "close"
        isClose: true
        onTapped: controls.frame.close()
    }
}
