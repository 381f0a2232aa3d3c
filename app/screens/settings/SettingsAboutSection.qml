import QtQuick
import QtQuick.Controls
import Vexilo

// About: the version with the update's state and buttons, the disclaimer, the maker's legal
// pages (none without a service host) and the open-source licences.
Column {
    id: section
    objectName: "settings-about"

    required property AppController controller
    readonly property real innerWidth: width - leftPadding - rightPadding

    padding: 24
    spacing: 16

    AboutSectionState {
        id: about
        controller: section.controller
        localeName: L10n.texts.localeName
    }

    // A site page: the browser, or on a television (no browser) its address and QR code.
    function openSiteLink(url, label: string) {
        if (TelevisionScope.active) {
            const dialog = addressDialog.createObject(section, { title: label, link: url.toString(),
                                                                 address: about.tvAddress(url) })
            dialog.open()
        } else {
            section.controller.openSiteLink(url)
        }
    }

    Rectangle {
        objectName: "version-card"
        width: section.innerWidth
        height: versionRow.implicitHeight + 32
        radius: Theme.app.card.radius
        color: Theme.app.card.color
        border.color: Theme.app.card.borderColor
        border.width: Theme.app.card.borderWidth

        Row {
            id: versionRow
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
            spacing: 12

            AppIcon {
                id: infoIcon
                width: 24
                height: 24
                name: "info"
                color: Theme.primary
            }
            Column {
                id: versionText
                width: versionRow.width - infoIcon.width - buttons.width - 2 * versionRow.spacing
                spacing: 4
                Text {
                    objectName: "version-title"
                    width: parent.width
                    text: about.title
                    color: Theme.text
                    font.pixelSize: Theme.app.type.titleSmall
                    font.weight: 800
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "update-status"
                    visible: text.length > 0
                    width: parent.width
                    text: about.statusLine
                    color: Theme.secondaryText
                    font.pixelSize: Theme.app.type.bodySmall
                    wrapMode: Text.Wrap
                }
                TextEdit {
                    objectName: "update-installed-file"
                    visible: text.length > 0
                    width: parent.width
                    text: about.installedFile
                    readOnly: true
                    selectByMouse: true
                    activeFocusOnTab: false
                    color: Theme.secondaryText
                    font.pixelSize: Theme.app.type.bodySmall
                    wrapMode: TextEdit.Wrap
                }
            }
            Flow {
                id: buttons
                width: Math.min(implicitButtons.width, versionRow.width * 0.5)
                spacing: 8
                // Reading order; the dialog's mirroring runs it right to left in Arabic.
                // The buttons' own widths, for the column beside them.
                Row {
                    id: implicitButtons
                    visible: false
                    spacing: 8
                    Item { width: check.visible ? check.implicitWidth : 0; height: 1 }
                    Item { width: install.visible ? install.implicitWidth : 0; height: 1 }
                    Item { width: download.visible ? download.implicitWidth : 0; height: 1 }
                }
                AppButton {
                    id: check
                    objectName: "update-check"
                    visible: about.showCheck
                    kind: "outlined"
                    text: L10n.texts.settingsUpdatesCheck
                    onClicked: about.checkNow()
                }
                AppButton {
                    id: install
                    objectName: "update-install"
                    visible: about.showInstall
                    kind: "filled"
                    text: L10n.texts.settingsUpdatesInstall
                    onClicked: about.install()
                }
                AppButton {
                    id: download
                    objectName: "update-download"
                    visible: about.showDownload
                    kind: about.downloadFilled ? "filled" : "outlined"
                    text: L10n.texts.settingsUpdatesDownload
                    onClicked: about.openDownloads()
                }
            }
        }
    }
    Text {
        objectName: "about-disclaimer"
        width: section.innerWidth
        // The text may open with the program's Latin name: a right-to-left mark keeps the
        // paragraph in the interface's direction (its full stop at the end, its lines aligned).
        text: (L10n.texts.rightToLeft ? "\u200F" : "") + L10n.texts.settingsAboutDisclaimer
        color: Theme.secondaryText
        font.pixelSize: Theme.app.type.bodyMedium
        wrapMode: Text.Wrap
    }
    Flow {
        objectName: "legal-links"
        visible: about.legalPages.length > 0
        width: section.innerWidth
        spacing: 8
        Repeater {
            model: about.legalPages
            // The buttons are wired here: a delegate sees nothing of the section.
            onItemAdded: (index, item) => {
                const page = about.legalPages[index]
                const button = item as AppButton
                if (button) button.clicked.connect(() => section.openSiteLink(page.url, page.label))
            }
            AppButton {
                required property var modelData
                objectName: modelData.key
                kind: "text"
                text: modelData.label
            }
        }
    }
    // At the start edge, which the dialog's mirroring turns to the right in right-to-left
    // languages (a column places nothing sideways by itself).
    Item {
        width: section.innerWidth
        height: licenses.height
        AppButton {
            id: licenses
            objectName: "open-source-licenses"
            anchors.left: parent.left
            kind: "text"
            text: L10n.texts.settingsOpenSourceLicenses
            onClicked: {
                const page = licensePage.createObject(section, { title: about.title, entries: about.licenseEntries() })
                page.open()
            }
        }
    }

    Component {
        id: licensePage
        LicensePage {
            destroyOnClose: true
        }
    }
    Component {
        id: addressDialog
        TvAddressDialog {
            destroyOnClose: true
        }
    }
}
