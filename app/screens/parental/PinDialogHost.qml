pragma ComponentBehavior: Bound
import QtQuick
import Vexilo

// The window's one PIN dialog: opens when the parental controller asks for the PIN and gives
// it the answer when it closes.
Item {
    id: host
    objectName: "pin-dialog-host"

    property ParentalController parental: null

    Connections {
        target: host.parental
        function onPinRequested(message: string) {
            const dialog = pinDialog.createObject(host, { message: message }) as PinDialog
            dialog.open()
        }
    }

    Component {
        id: pinDialog
        PinDialog {
            parental: host.parental
            destroyOnClose: true
            onFinished: (result) => host.parental.answerPin(result === true)
        }
    }
}
