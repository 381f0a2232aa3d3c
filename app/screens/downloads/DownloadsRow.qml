pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexilo

// One download in the dialog: poster, title on up to two lines, status and size, the failure
// and conversion texts, the bar, then its buttons (show in folder, skip the conversion, pause,
// resume or retry, cancel or delete).
Item {
    id: row

    required property DownloadsListModel list
    required property string recordId
    required property string title
    required property string logo
    required property string sizeLine
    required property string failureText
    required property string conversionText
    required property bool conversionWarns
    required property string bar
    required property real barValue
    required property string status
    required property var actions

    objectName: "download-row-" + recordId
    implicitHeight: Math.max(62, texts.implicitHeight) + 16

    PosterImage {
        id: poster
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.topMargin: 8
        width: 44
        height: 62
        radius: 6
        source: row.logo
        fallbackIcon: "movie"
    }

    Column {
        id: texts
        anchors.left: poster.right
        anchors.leftMargin: 12
        anchors.right: buttons.left
        anchors.rightMargin: 8
        anchors.top: parent.top
        anchors.topMargin: 8
        spacing: 3

        Text {
            objectName: "download-title"
            width: parent.width
            text: row.title
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.text
            font.pixelSize: Theme.app.type.bodyMedium
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "download-size"
            width: parent.width
            text: row.sizeLine
            elide: Text.ElideRight
            color: Theme.secondaryText
            font.pixelSize: Theme.app.type.bodySmall
        }
        Text {
            objectName: "download-failure-" + row.recordId
            visible: text !== ""
            width: parent.width
            text: row.failureText
            wrapMode: Text.Wrap
            color: Theme.warning
            font.pixelSize: Theme.app.type.bodySmall
        }
        Text {
            objectName: "download-conversion-" + row.recordId
            visible: text !== ""
            width: parent.width
            text: row.conversionText
            wrapMode: Text.Wrap
            color: row.conversionWarns ? Theme.warning : Theme.secondaryText
            font.pixelSize: Theme.app.type.bodySmall
        }
        Item {
            visible: row.bar !== "none"
            width: parent.width
            height: 10
            DownloadBar {
                objectName: "download-bar-" + row.recordId
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spinning: row.bar === "spinner"
                value: row.barValue
                tint: row.status === "converting" ? Theme.secondary : Theme.primary
            }
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0
        Repeater {
            model: row.actions
            delegate: ChannelPanelIconButton {
                required property string modelData
                readonly property var look: ({
                    showFolder: ["folder", L10n.texts.downloadMenuShowFolder, "download-folder-"],
                    skipConversion: ["stop", L10n.texts.downloadMenuSkipConversion, "download-skip-conversion-"],
                    pause: ["pause", L10n.texts.downloadMenuPause, "download-pause-"],
                    resume: ["refresh", L10n.texts.downloadMenuResume, "download-resume-"],
                    retry: ["refresh", L10n.texts.downloadMenuRetry, "download-resume-"],
                    cancel: ["close", L10n.texts.downloadMenuCancel, "download-remove-"],
                    "delete": ["delete", L10n.texts.downloadMenuDelete, "download-remove-"]
                })[modelData]
                objectName: look[2] + row.recordId
                iconName: look[0]
                tooltip: look[1]
                onClicked: row.list.act(row.recordId, modelData)
            }
        }
    }
}
