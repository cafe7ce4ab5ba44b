import QtQuick
import Velamor

// A chip of the recordings header ("+ Nou", "Importă fișier"): the accent on its own tint.
ZenPressable {
    id: chip

    property string iconSource
    required property string label

    ringRadius: 16
    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(32, implicitContentHeight + topPadding + bottomPadding)
    background: Rectangle {
        radius: 16
        color: chip.zen.accentTint
    }
    contentItem: Row {
        spacing: 4
        Accessible.ignored: true
        TintedImage {
            visible: chip.iconSource !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: 16 * VelamorApp.textScale
            height: width
            source: chip.iconSource
            color: chip.zen.accent
        }
        ZenLabel {
            objectName: chip.objectName + "Label"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            font.pixelSize: 14 * VelamorApp.textScale
            font.weight: Font.Medium
            color: chip.zen.accent
        }
    }
}
