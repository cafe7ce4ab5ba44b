import QtQuick
import Velamor

// Text in one of the theme's text roles (TextRole): its size, grown with the window's text
// scale, its weight, letter spacing, slant and colour. Stays out of the accessibility tree, as a
// Text does; ZenLabel is the one a screen reader reads.
Text {
    property int role: TextRole.BodyMedium
    // A text inside a box of fixed size does not grow with the others.
    property real textScale: VelamorApp.textScale
    readonly property textStyle roleStyle: VelamorApp.theme.text.style(role)

    color: roleStyle.color
    // Whole pixels, rounded down: left to the engine, compiled code truncates and interpreted
    // code rounds.
    font.pixelSize: Math.floor(roleStyle.pixelSize * textScale)
    font.weight: roleStyle.weight
    font.letterSpacing: roleStyle.letterSpacing
    font.italic: roleStyle.italic
}
