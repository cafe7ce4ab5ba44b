import QtQuick
import Velamor

// A chip of the recordings header ("+ Nou", "Importă fișier"): the accent on its own tint.
ZenPressable {
    id: chip

    property string iconSource
    required property string label

    ringRadius: zen.radiusLg
    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(32, implicitContentHeight + topPadding + bottomPadding)
    background: Rectangle {
        radius: chip.zen.radiusLg
        color: chip.zen.accentTint
    }
    contentItem: Row {
        spacing: chip.zen.spacingXs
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
            role: TextRole.LabelSmall
            color: chip.zen.accent
        }
    }
}
