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
        radius: tile.zen.radiusMd
        color: tile.pressed ? tile.zen.accentTint : "transparent"
        Behavior on color { enabled: !VelamorApp.reduceMotion; ColorAnimation { duration: tile.zen.durationShort } }
    }

    contentItem: content

    // The caption at the bottom, centred on a whole pixel; the value takes whatever height the
    // caption leaves. A caption wider than the tile widens the column it is centred in, as a
    // column layout did. A text's height is a whole number of pixels already. Declared apart
    // from contentItem, as its items have ids.
    Item {
        id: content
        readonly property real columnWidth: Math.max(width, caption.width)
        readonly property real columnHeight: Math.max(height, caption.height)
        Accessible.ignored: true

        Item {
            width: content.columnWidth
            height: content.columnHeight - caption.height
            ZenText {
                objectName: "valueText"
                role: TextRole.LabelLarge
                anchors.centerIn: parent
                text: tile.value
                // A two-line formula title is centred line by line.
                horizontalAlignment: Text.AlignHCenter
                color: tile.valueColor
                // How large depends on how long the value is.
                font.pixelSize: Math.floor(SessionFormatting.valueFontSize(tile.value) * textScale)
                // Scaled down, never up, to the width.
                scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
                Accessible.ignored: true
            }
        }
        ZenText {
            id: caption
            role: TextRole.BodySmall
            objectName: "valueCaption"
            width: Math.ceil(implicitWidth)
            x: Math.round((content.columnWidth - width) / 2)
            y: content.columnHeight - height
            text: tile.label
            color: tile.zen.textSecondary
            scale: Math.min(1, content.width / Math.max(1, implicitWidth))
            Accessible.ignored: true
        }
    }
}
