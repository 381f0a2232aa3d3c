import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vexilo

// A top-level window of the program: the dark material base in the product's colours.
ApplicationWindow {
    color: Theme.background
    Material.theme: Material.Dark
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    Material.foreground: Theme.text
}
