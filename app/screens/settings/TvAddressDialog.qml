import QtQuick

import Vexilo

// A site page on a television, where no browser exists: its QR code for a phone and its short
// address to type elsewhere. Close takes the first focus.
ReaderAlertDialog {
    id: dialog
    objectName: "tv-address-dialog"

    property string link: ""
    property string address: ""

    icon: "qr-code"
    tone: "info"
    maxWidth: 720

    content: TvFitWidth {
        designWidth: 640
        child: Row {
            width: 640
            spacing: 24
            QrCodeView {
                objectName: "tv-address-qr"
                data: dialog.link
                size: 176
                Accessible.role: Accessible.Graphic
                Accessible.name: dialog.address
            }
            Column {
                id: words
                width: 640 - 176 - 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                Text {
                    width: parent.width
                    text: L10n.texts.tvAddressBody
                    color: Theme.secondaryText
                    font.pixelSize: Theme.reader.type.bodyMedium
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "tv-address"
                    width: parent.width
                    text: dialog.address
                    // An address reads left to right in every language.
                    LayoutMirroring.enabled: false
                    horizontalAlignment: Text.AlignLeft
                    textFormat: Text.PlainText
                    color: Theme.primary
                    font.pixelSize: 30
                    font.weight: 800
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 12
                    elide: Text.ElideNone
                }
            }
        }
    }
    actions: [
        AppButton {
            objectName: "tv-address-close"
            text: L10n.texts.commonClose
            kind: "filled"
            onClicked: dialog.done(true)
        }
    ]
}
