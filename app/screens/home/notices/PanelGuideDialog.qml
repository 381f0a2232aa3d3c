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
    title: l10n.homePanelGuideTitle
    text: l10n.homePanelGuideBody(sourceName)
    actions: [
        AppButton {
            objectName: "panel-guide-decline"
            text: l10n.homePanelGuideDecline
            kind: "text"
            onClicked: dialog.done(false)
        },
        AppButton {
            objectName: "panel-guide-accept"
            text: l10n.homePanelGuideAccept
            kind: "filled"
            onClicked: dialog.done(true)
        }
    ]
}
