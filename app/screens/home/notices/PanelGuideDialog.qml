import QtQuick
import QtQuick.Controls
import Vexilo

// Offers the guide that the source's panel usually publishes: "Get the panel's guide" closes
// with true, "Don't request it" with false; Escape closes without an answer and a click outside
// does nothing.
ReaderAlertDialog {
    id: dialog
    objectName: "panel-guide-dialog"

    property string sourceName: ""

    icon: "timeline"
    tone: "info"
    maxWidth: 460
    closePolicy: Popup.CloseOnEscape
    title: L10n.texts.homePanelGuideTitle
    text: L10n.texts.homePanelGuideBody(sourceName)
    actions: [
        AppButton {
            objectName: "panel-guide-decline"
            text: L10n.texts.homePanelGuideDecline
            kind: "text"
            onClicked: dialog.done(false)
        },
        AppButton {
            objectName: "panel-guide-accept"
            text: L10n.texts.homePanelGuideAccept
            kind: "filled"
            onClicked: dialog.done(true)
        }
    ]
}
