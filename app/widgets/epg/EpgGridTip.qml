import QtQuick.Controls

// The guide grid's one tooltip, loaded by file: a bound inline component cannot be made by a
// Loader.
ToolTip {
    objectName: "epg-tooltip"
}
