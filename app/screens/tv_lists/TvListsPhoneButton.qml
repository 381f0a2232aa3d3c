import QtQuick
import Vexilo

// "From your phone": opens the phone-to-TV dialog. Takes no space unless the TV-lists service is
// available (TV mode with a relay).
Item {
    id: phoneButton

    property AppController controller: null
    readonly property bool available: TvListsService.available

    implicitWidth: available ? button.implicitWidth : 0
    implicitHeight: available ? button.implicitHeight : 0
    width: implicitWidth
    height: implicitHeight
    visible: available

    AppButton {
        id: button
        objectName: "tv-lists-phone"
        anchors.fill: parent
        enabled: phoneButton.available
        kind: "outlined"
        text: L10n.texts.tvListsPhoneButton
        // Room for the icon at the start, mirrored right to left.
        leftPadding: mirrored ? 20 : 44
        rightPadding: mirrored ? 44 : 20
        onClicked: TvListsService.showDialog(phoneButton.controller)
        AppIcon {
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            width: 20
            height: 20
            name: "qr-code"
            color: button.labelColor
        }
    }
}
