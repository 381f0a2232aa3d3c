import QtQuick
import QtQuick.Controls
import Vexilo

// The application's scrollbar for a Flickable: standard unless the scroll behaviour hides
// scrollbars; `thumbVisibility` true keeps the thumb shown.
ScrollBar {
    property var thumbVisibility: undefined
    policy: AppScrollBehavior.hideScrollbars ? ScrollBar.AlwaysOff
          : (thumbVisibility === true ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded)
    // Remote-control mode uses wider thumbs.
    implicitWidth: TelevisionScope.active ? 14 : 10
}
