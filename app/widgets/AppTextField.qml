import QtQuick
import QtQuick.Controls
import Vexilo

// The program's filled text field. `error` draws the error border; inside the dialog kit
// (`kit`, set by the dialog) it takes the kit's darker glass look.
TextField {
    id: control

    property bool kit: false
    property bool error: false
    readonly property var appearance: kit ? Theme.reader.textField : Theme.app.textField

    leftPadding: appearance.paddingHorizontal
    rightPadding: appearance.paddingHorizontal
    topPadding: appearance.paddingVertical
    bottomPadding: appearance.paddingVertical
    topInset: 0
    bottomInset: 0
    implicitHeight: contentHeight + topPadding + bottomPadding
    font.pixelSize: Theme.app.type.bodyLarge
    color: Theme.text
    placeholderTextColor: Theme.secondaryText
    selectionColor: Theme.withOpacity(Theme.primary, 0.4)
    selectedTextColor: Theme.text

    background: Rectangle {
        implicitWidth: 200
        radius: control.appearance.radius
        color: control.appearance.fill
        border.width: {
            const a = control.appearance
            if (control.activeFocus) return control.error ? a.focusedErrorBorderWidth : a.focusedBorderWidth
            return control.error ? a.errorBorderWidth : a.borderWidth
        }
        border.color: {
            const a = control.appearance
            if (control.error) return a.errorBorderColor
            return control.activeFocus ? a.focusedBorderColor : a.borderColor
        }
    }
}
