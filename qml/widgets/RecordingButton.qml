import QtQuick
import QtQuick.Controls.Material
import Velamor

// Round action button with its label below.
Item {
    id: root
    property string icon
    property string label
    property color color
    signal tapped()

    implicitWidth: Math.max(56, caption.implicitWidth)
    implicitHeight: 56 + 6 + caption.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: root.tapped()

    Rectangle {
        id: circle
        width: 56
        height: 56
        radius: 28
        anchors.horizontalCenter: parent.horizontalCenter
        color: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.1)
        border.width: 1
        border.color: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.3)
        Label {
            anchors.centerIn: parent
            text: root.icon
            font.pixelSize: 28 * VelamorApp.textScale
            color: root.color
        }
    }
    Label {
        id: caption
        anchors.top: circle.bottom
        anchors.topMargin: 6
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.label
        font.pixelSize: 12 * VelamorApp.textScale
        color: root.color
    }
    TapHandler { onTapped: root.tapped() }
}
