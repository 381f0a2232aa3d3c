import QtQuick
import QtQuick.Controls
import Vexilo

// The stack that ad pages are pushed on, over the whole window. Empty and out of the way
// unless an ad shows; no ad shows in this program.
StackView {
    id: navigator
    objectName: "ad-navigator"
    visible: depth > 0
    enabled: depth > 0
    focus: depth > 0

    // Called by the ad presenter with the page's state; returns the page.
    function presentAd(page) {
        const item = push(adScreen, {"page": page}, StackView.Immediate)
        navigator.forceActiveFocus()
        return item
    }
    function dismissAd() {
        clear(StackView.Immediate)
    }

    Component {
        id: adScreen
        VastAdScreen {}
    }
}
