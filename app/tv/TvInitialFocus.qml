import QtQuick
import Vexilo

// Marks a region as the preferred place of the first focus in TV mode; outside TV mode it is a
// plain focus scope.
FocusScope {
    objectName: "tv-initial-focus"
    focus: TelevisionScope.active
}
