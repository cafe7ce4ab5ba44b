import QtQuick
import Velamor

// Opens the session journal: the notebook icon over its caption; it only reports the tap.
ZenPressable {
    id: button


    implicitWidth: Math.max(48, contentItem.implicitWidth + 2 * zen.spacingXs)
    implicitHeight: contentItem.implicitHeight + 2 * zen.spacingXs

    Accessible.name: "Jurnal"

    background: Rectangle {
        radius: button.zen.radiusMd
        color: button.pressed ? button.zen.accentLight : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: button.zen.textSecondary
    }

    contentItem: Column {
        Accessible.ignored: true
        TintedImage {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 24
            height: 24
            source: "qrc:/assets/icons/journal.png"
            color: button.zen.textSecondary
        }
        ZenText {
            anchors.horizontalCenter: parent.horizontalCenter
            role: TextRole.Caption
            text: "Jurnal"
            Accessible.ignored: true
        }
    }
}
