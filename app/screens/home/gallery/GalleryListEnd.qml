import QtQuick

// The room after a gallery list's last row.
Item {
    width: 1
    height: 32
}
