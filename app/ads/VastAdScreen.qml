import QtQuick
import QtQuick.Controls
import Vexilo

// The interstitial ad: the video over the whole page, letterboxed on black, no playback
// controls; the ad badge at the top left (with the seconds left when the ad cannot be
// skipped) and, for a skippable ad, a skip button at the bottom right that counts down and
// then enables. Back does nothing: the page ends with the ad, the skip button, an error or the
// watchdog.
FocusScope {
    id: screen
    objectName: "vast-ad-screen"

    required property VastAdScreenState page

    readonly property bool skippable: page !== null && page.skippable

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back || event.key === Qt.Key_Backspace)
            event.accepted = true
    }
    Component.onCompleted: {
        if (skippable) skipButton.forceActiveFocus()
        else screen.forceActiveFocus()
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    // Nothing under the ad can be clicked or scrolled.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => { wheel.accepted = true }
    }

    MpvVideoView {
        objectName: "ad-video"
        anchors.fill: parent
        engine: screen.page ? screen.page.engine as MpvPlaybackEngine : null
    }

    Rectangle {
        objectName: "ad-badge"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 16
        width: badgeText.implicitWidth + 20
        height: badgeText.implicitHeight + 8
        radius: 4
        color: "#B3000000"
        border.width: 1
        border.color: "#66FFFFFF"

        Text {
            id: badgeText
            objectName: "ad-badge-text"
            anchors.centerIn: parent
            text: screen.skippable || screen.page === null
                  ? L10n.texts.adBadge
                  : L10n.texts.adBadge + " · " + screen.page.secondsLeft + " s"
            color: "white"
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }

    // Over any picture: white on a dark glass, dimmed while it counts down.
    Button {
        id: skipButton
        objectName: "ad-skip"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        focus: true
        visible: screen.skippable
        enabled: screen.skippable && screen.page.canSkip
        padding: 0
        horizontalPadding: 20
        verticalPadding: 10
        text: !screen.skippable ? "" : screen.page.canSkip ? L10n.texts.adSkip : L10n.texts.adSkipIn(screen.page.skipWaitSeconds)
        onClicked: screen.page.skip()

        contentItem: Text {
            text: skipButton.text
            color: "white"
            opacity: skipButton.enabled ? 1 : 0.75
            font.pixelSize: 16
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 4
            color: skipButton.down ? "#E6000000" : "#B3000000"
            border.width: skipButton.activeFocus && skipButton.visualFocus ? 2 : 1
            border.color: skipButton.enabled ? "white" : "#80FFFFFF"
        }
    }
}
