import QtQuick
import Vexilo

// A locked adult view of the gallery: the home's locked placeholder, whose PIN opens it.
FocusScope {
    id: locked

    property string label: ""

    signal unlockRequested()

    LockedLibrary {
        anchors.fill: parent
        focus: true
        label: locked.label
        onUnlockRequested: locked.unlockRequested()
    }
}
