import QtQuick
import Vexilo

// The mark in the headers of the home screens.
BrandMark {
    // The application controller the headers pass in.
    property AppController controller: null
}
