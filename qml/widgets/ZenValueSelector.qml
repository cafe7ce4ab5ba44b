import QtQuick
import QtQuick.Layouts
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
        color: tile.pressed ? tile.zen.accentTint : "transparent"
        Behavior on color { enabled: !VelamorApp.reduceMotion; ColorAnimation { duration: 100 } }
    }

    contentItem: ColumnLayout {
        spacing: 0
        Accessible.ignored: true

        // The value takes whatever height the caption leaves.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Text {
                objectName: "valueText"
                anchors.centerIn: parent
                text: tile.value
                // A two-line formula title is centred line by line.
                horizontalAlignment: Text.AlignHCenter
                color: tile.valueColor
                font.pixelSize: SessionFormatting.valueFontSize(tile.value) * VelamorApp.textScale
                font.weight: Font.Medium
                // Scaled down, never up, to the width.
                scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
                Accessible.ignored: true
            }
        }
        Text {
            objectName: "valueCaption"
            Layout.alignment: Qt.AlignHCenter
            text: tile.label
            color: tile.zen.textSecondary
            font.pixelSize: 14 * VelamorApp.textScale
            scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
            Accessible.ignored: true
        }
    }
}
