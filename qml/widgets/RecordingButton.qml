import QtQuick
import Velamor

// Round action button of the recording sheet, its pictogram inside and its label below.
ZenPressable {
    id: root
    property url iconSource
    property string label
    property color color

    implicitWidth: Math.max(56, implicitContentWidth)
    implicitHeight: implicitContentHeight
    ringRadius: 16
    Accessible.name: label

    contentItem: Column {
        spacing: 6
        Accessible.ignored: true
        Rectangle {
            width: 56
            height: 56
            radius: 28
            anchors.horizontalCenter: parent.horizontalCenter
            color: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.1)
            border.width: 1
            border.color: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.3)
            TintedImage {
                anchors.centerIn: parent
                width: 28
                height: 28
                source: root.iconSource
                color: root.color
            }
        }
        ZenLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.label
            font.pixelSize: 12 * VelamorApp.textScale
            color: root.color
        }
    }
}
