import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velamor

// The stock busy indicator in a theme colour, for one drawn on a coloured control (a filled
// button's onAccent). Beside ZenMaterialColors, the one view that speaks to the Material style.
BusyIndicator {
    property color color: VelamorApp.theme.accent

    Material.accent: color
}
