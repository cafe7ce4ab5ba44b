import QtQuick
import Velamor

// A round button showing one of our pictograms in a theme colour.
ZenPressable {
    id: button

    property url iconSource
    property color iconColor: zen.textSecondary
    property real iconSize: 24

    implicitWidth: 48
    implicitHeight: 48
    ringRadius: width / 2

    background: Rectangle {
        radius: width / 2
        color: button.pressed ? button.zen.accentTint : "transparent"
    }
    contentItem: Item {
        Accessible.ignored: true
        TintedImage {
            anchors.centerIn: parent
            width: button.iconSize
            height: button.iconSize
            source: button.iconSource
            color: button.iconColor
        }
    }
}
