import QtQuick
import Velamor

// A tile with one large value over a small caption; it only reports the tap.
ZenPressable {
    id: tile

    property string value
    property string label
    property color valueColor: zen.accent

    implicitHeight: 84
    implicitWidth: 120

    Accessible.name: SessionFormatting.valueSelectorLabel(label, value)

    background: Rectangle {
        radius: 12
        color: tile.pressed ? Qt.rgba(tile.zen.accent.r, tile.zen.accent.g, tile.zen.accent.b, 0.1) : "transparent"
        Behavior on color { enabled: !VelamorApp.reduceMotion; ColorAnimation { duration: 100 } }
    }

    contentItem: Column {
        Accessible.ignored: true

        Item {
            width: parent.width
            height: parent.height - caption.height
            Text {
                anchors.centerIn: parent
                text: tile.value
                color: tile.valueColor
                font.pixelSize: SessionFormatting.valueFontSize(tile.value)
                font.weight: Font.Medium
                // Scaled down, never up, to the width.
                scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
                Accessible.ignored: true
            }
        }
        Text {
            id: caption
            anchors.horizontalCenter: parent.horizontalCenter
            text: tile.label
            color: tile.zen.textSecondary
            font.pixelSize: 14 * VelamorApp.textScale
            scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
            Accessible.ignored: true
        }
    }
}
