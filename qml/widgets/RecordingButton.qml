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
    ringRadius: zen.radiusLg
    Accessible.name: label

    contentItem: Column {
        spacing: 6
        Accessible.ignored: true
        Rectangle {
            width: 56
            height: 56
            radius: width / 2
            anchors.horizontalCenter: parent.horizontalCenter
            color: root.zen.tintOf(root.color)
            border.width: 1
            border.color: root.zen.tintEdgeOf(root.color)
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
            role: TextRole.Caption
            color: root.color
        }
    }
}
