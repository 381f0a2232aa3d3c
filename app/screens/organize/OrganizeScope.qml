import QtQuick

// Carries the home screen's organize action down to rows, cards and pages while the organizer is
// on; `organize` is null otherwise and the elements offer no organize entry.
Item {
    objectName: "organize-scope"
    property var organize: null
}
