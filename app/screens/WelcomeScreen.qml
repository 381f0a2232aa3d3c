import QtQuick
import QtQuick.Controls
import Vexilo

// The first screen of a new installation, shown while no playlist exists: a few lines about the
// program and the add-source form at once. Once the form's save succeeds the router shows the
// home screen; this screen does nothing itself to leave. Desktop and TV layouts.
FocusScope {
    id: welcome
    objectName: "welcome-screen"

    property AppController controller: null
    property ParentalController parental: null
    property PlayerPreferences preferences: null
    property SettingsDialogHost settingsDialogs: null

    readonly property bool television: TelevisionScope.active

    LayoutMirroring.enabled: L10n.texts.rightToLeft
    LayoutMirroring.childrenInherit: true

    function openLanguageDialog() {
        const dialog = languageDialog.createObject(welcome.Window.contentItem || welcome,
                                                   { preferences: welcome.preferences }) as LanguageDialog
        dialog.open()
    }

    Component {
        id: languageDialog
        LanguageDialog {
            onClosed: destroy()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    // The layouts load from their files, given their bindings at creation: what the loader made
    // of a component of this file could not reach its names.
    Loader {
        id: layoutLoader
        anchors.fill: parent
        focus: true
        property string loadedLayout: ""
        Component.onCompleted: welcome.loadLayout()
        onLoaded: {
            const desktop = layoutLoader.item as WelcomeDesktopLayout
            if (desktop !== null) desktop.languageRequested.connect(welcome.openLanguageDialog)
            const tv = layoutLoader.item as WelcomeTvLayout
            if (tv !== null) tv.languageRequested.connect(welcome.openLanguageDialog)
        }
    }
    onTelevisionChanged: welcome.loadLayout()
    function loadLayout() {
        const layout = welcome.television ? "WelcomeTvLayout.qml" : "WelcomeDesktopLayout.qml"
        if (layoutLoader.loadedLayout === layout) return
        layoutLoader.loadedLayout = layout
        layoutLoader.setSource(layout, {
            television: Qt.binding(() => welcome.television),
            controller: Qt.binding(() => welcome.controller),
            settingsDialogs: Qt.binding(() => welcome.settingsDialogs)
        })
    }
}
