import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexilo

// The next card: the poster (tall and wide enough only), the heading with the countdown ring
// while counting, the title, the episode or group line and the buttons.
Rectangle {
    id: card
    objectName: "upnext-card"

    property var upNext: null
    property bool tall: true
    property bool counting: false
    property bool ended: false
    property int remaining: 30

    signal continueClicked()
    signal cancelClicked()
    signal replayClicked()
    signal hideClicked()
    signal disableClicked()

    readonly property alias continueButton: continueButton
    // A button that goes while it has the focus (Cancel once the count stops) would take the
    // remote's focus with it, unseen: the focus goes to Play instead.
    function keepFocus(button: Item) {
        if (!button.visible && button.activeFocus) continueButton.forceActiveFocus(Qt.TabFocusReason)
    }
    readonly property string detail: {
        if (!upNext) return ""
        if (upNext.hasEpisode) return Labels.episodeLabel(L10n.texts, upNext.season, upNext.episode)
        return upNext.group || ""
    }

    implicitHeight: row.implicitHeight + 32
    radius: 14
    color: "#E6141416"
    border.width: 1
    border.color: "#26FFFFFF"

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14

        PosterImage {
            objectName: "upnext-poster"
            visible: card.tall && card.width >= 340
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 56
            Layout.preferredHeight: 80
            source: card.upNext && card.upNext.logo ? card.upNext.logo : ""
            fallbackIcon: "movie"
            radius: 6
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    objectName: "upnext-heading"
                    Layout.fillWidth: true
                    text: card.counting ? L10n.texts.upNextCountdownHeading : L10n.texts.upNextHeading
                    color: "#B3FFFFFF"
                    font.pixelSize: 12
                    font.bold: true
                    font.letterSpacing: 1.2
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                UpNextOverlayRing {
                    visible: card.counting
                    remaining: card.remaining
                }
            }
            Text {
                objectName: "upnext-title"
                Layout.fillWidth: true
                text: card.upNext ? card.upNext.title : ""
                color: "white"
                font.pixelSize: 17
                font.bold: true
                wrapMode: Text.Wrap
                maximumLineCount: card.tall ? 4 : 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                objectName: "upnext-detail"
                visible: text.length > 0
                Layout.fillWidth: true
                text: card.detail
                color: "#CCFFFFFF"
                font.pixelSize: 13
                maximumLineCount: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Flow {
                objectName: "upnext-actions"
                Layout.fillWidth: true
                Layout.topMargin: 6
                spacing: 8
                UpNextOverlayButton {
                    id: continueButton
                    objectName: "upnext-play"
                    filled: true
                    iconName: "play"
                    text: L10n.texts.upNextContinue
                    onClicked: card.continueClicked()
                }
                UpNextOverlayButton {
                    objectName: "upnext-cancel"
                    visible: card.counting
                    text: L10n.texts.commonCancel
                    onClicked: card.cancelClicked()
                    onVisibleChanged: card.keepFocus(this)
                }
                UpNextOverlayButton {
                    objectName: "upnext-replay"
                    visible: !card.counting && card.ended
                    iconName: "replay"
                    text: L10n.texts.upNextReplay
                    onClicked: card.replayClicked()
                    onVisibleChanged: card.keepFocus(this)
                }
                UpNextOverlayButton {
                    objectName: "upnext-hide"
                    visible: !card.counting && !card.ended
                    text: L10n.texts.upNextHide
                    onClicked: card.hideClicked()
                    onVisibleChanged: card.keepFocus(this)
                }
            }
            AbstractButton {
                id: disableLink
                objectName: "upnext-disable-autoplay"
                visible: card.counting
                Layout.fillWidth: true
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                text: L10n.texts.upNextDisableAutoplay
                Accessible.name: text
                implicitHeight: linkText.implicitHeight + 8
                contentItem: Text {
                    id: linkText
                    text: disableLink.text
                    color: disableLink.hovered || disableLink.activeFocus ? "white" : "#B3FFFFFF"
                    font.pixelSize: 12
                    font.underline: disableLink.hovered || disableLink.activeFocus
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: card.disableClicked()
                onVisibleChanged: card.keepFocus(this)
            }
        }
    }
}
