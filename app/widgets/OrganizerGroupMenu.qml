import QtQuick
import QtQuick.Controls
import Vexilo

// The organizer's menu for a category of the live list. The organizer is off until its
// classifier exists, so the menu holds no entry and nothing opens it.
Menu {
    objectName: "organizer-group-menu"
    property var organizer: null
    property string categoryKey: ""
}
