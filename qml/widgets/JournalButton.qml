import QtQuick
import Velamor

// Opens the session journal: the notebook icon over its caption; it only reports the tap.
ZenPressable {
    id: button

    readonly property var caption: VelamorApp.theme.text.bodySmall

    implicitWidth: Math.max(48, label.implicitWidth + 2 * zen.spacingXs)
    implicitHeight: 48 + label.implicitHeight / 2

    Accessible.name: "Jurnal"

    background: Rectangle {
        radius: 12
        color: button.pressed ? button.zen.accentLight : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: button.zen.textSecondary
    }

    contentItem: Item {
        Accessible.ignored: true
        TintedImage {
            id: icon
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: button.zen.spacingXs
            width: 24
            height: 24
            source: "qrc:/assets/icons/journal.png"
            color: button.zen.textSecondary
        }
        Text {
            id: label
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: icon.bottom
            text: "Jurnal"
            color: button.caption.color
            font.pixelSize: 12 * VelamorApp.textScale
            Accessible.ignored: true
        }
    }
}
