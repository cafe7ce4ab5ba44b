import QtQuick
import Velamor

// A dialog's action: its text in a theme colour on a quiet pill, or filled with the accent.
ZenPressable {
    id: button

    property color textColor: zen.accent
    property bool filled: false

    implicitWidth: Math.max(64, implicitContentWidth + 2 * zen.spacingMd)
    implicitHeight: Math.max(48, implicitContentHeight + zen.spacingSm)
    ringRadius: height / 2
    Accessible.name: text

    background: Rectangle {
        radius: height / 2
        color: button.filled ? button.zen.accent
                             : (button.pressed ? button.zen.accentTint : "transparent")
    }
    contentItem: ZenText {
        text: button.text
        role: TextRole.LabelMedium
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.filled ? button.zen.onAccent : button.textColor
        Accessible.ignored: true
    }
}
