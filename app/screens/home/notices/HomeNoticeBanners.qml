import QtQuick
import Vexilo

// The home's banners, in their order: a failed refresh over the saved copy, a list cut short,
// the organizer's introduction. Each takes no space while its condition does not hold.
Column {
    id: banners
    objectName: "home-notices"

    property HomeNotices notices: null

    HomeNoticeBanner {
        objectName: "list-sync-notice"
        width: parent.width
        visible: banners.notices ? banners.notices.syncVisible : false
        icon: "warning"
        tone: Theme.warning
        text: banners.notices ? banners.notices.syncText : ""
        maximumLineCount: 3
        AppButton {
            objectName: "list-sync-retry"
            text: L10n.texts.commonRetry
            onClicked: banners.notices.retrySync()
        }
        HomeNoticeCloseButton {
            objectName: "list-sync-dismiss"
            onClicked: banners.notices.dismissSync()
        }
    }
    HomeNoticeBanner {
        objectName: "list-limited-notice"
        width: parent.width
        visible: banners.notices ? banners.notices.limitedVisible : false
        icon: "memory"
        tone: Theme.toneColor("info")
        text: banners.notices ? banners.notices.limitedText : ""
        maximumLineCount: 2
    }
    HomeNoticeBanner {
        objectName: "organizer-intro-notice"
        width: parent.width
        visible: banners.notices ? banners.notices.introVisible : false
        icon: "sparkle"
        tone: "#FF5FC8"
        text: L10n.texts.organizerIntroNotice
        AppButton {
            objectName: "organizer-intro-notice-ok"
            kind: "text"
            text: L10n.texts.organizerIntroGotIt
            onClicked: banners.notices.dismissIntro()
        }
        HomeNoticeCloseButton {
            objectName: "organizer-intro-notice-close"
            onClicked: banners.notices.dismissIntro()
        }
    }
}
