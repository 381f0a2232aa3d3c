import QtQuick

// Gives the elements below it the optional download controller and the current source id; a
// download button finds it through its `scope`.
Item {
    objectName: "downloads-scope"
    property var downloads: null
    // A function answering the current source id ("" when none).
    property var sourceId: function () { return "" }
}
