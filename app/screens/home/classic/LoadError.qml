import QtQuick
import Vexilo

// A failed playlist load, centred: a crossed-out Wi-Fi mark when offline and a crossed-out
// cloud otherwise, the failure's message, Retry, and Edit playlist unless offline or without a
// selected source.
FocusScope {
    id: failure
    objectName: "load-error-view"

    // The application controller (`loadErrorFailure`, `selectedSourceId`, `reloadLater()`).
    property AppController controller: null
    property HomeController home: null

    readonly property bool offline: controller !== null && controller.loadErrorFailure === "offline"
    readonly property bool hasSource: controller !== null && controller.selectedSourceId !== ""

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 640)
        spacing: 16

        AppIcon {
            objectName: "load-error-icon"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48
            height: 48
            name: failure.offline ? "wifi-off" : "cloud-off"
            color: Theme.secondaryText
        }
        Text {
            objectName: "load-error"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: {
                // The controller words the failure in the language of the moment: read it again
                // when the language changes.
                L10n.texts.localeName
                return failure.controller && failure.controller.hasLoadError ? failure.controller.loadErrorMessage
                                                                             : L10n.texts.homeLoadFailed
            }
            color: Theme.text
            font.pixelSize: Theme.app.type.bodyLarge
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            AppButton {
                objectName: "load-error-retry"
                focus: true
                text: L10n.texts.commonRetry
                onClicked: if (failure.controller) failure.controller.reloadLater()
            }
            AppButton {
                objectName: "load-error-edit"
                visible: failure.hasSource && !failure.offline
                kind: "outlined"
                text: L10n.texts.settingsEditPlaylist
                onClicked: if (failure.home) failure.home.requestEditSource()
            }
        }
    }
}
