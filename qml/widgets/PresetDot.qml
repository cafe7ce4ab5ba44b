import QtQuick
import QtQuick.Templates as T
import Velamor

// One round swatch of a colour preset; a completed tap emits tapped().
T.AbstractButton {
    id: dot

    required property var preset
    required property real size

    signal tapped()

    readonly property var zen: VelamorApp.theme.zen

    implicitWidth: size
    implicitHeight: size
    padding: 0
    hoverEnabled: false
    scale: pressed ? 0.95 : 1.0
    Behavior on scale { enabled: !VelamorApp.reduceMotion; NumberAnimation { duration: dot.zen.durationShort } }

    Accessible.role: Accessible.Button
    Accessible.name: preset.label
    Accessible.onPressAction: tapped()
    onClicked: tapped()

    background: null

    ZenFocusRing {
        controlRadius: width / 2
        shown: dot.visualFocus
    }
    contentItem: Item {
        Loader {
            objectName: "swatchPainter"
            anchors.fill: parent
            active: dot.preset.isMonochrome
            sourceComponent: HalfCirclePainter {}
        }
        Rectangle {
            objectName: "swatchCircle"
            anchors.fill: parent
            visible: !dot.preset.isMonochrome
            radius: width / 2
            color: dot.preset.isDark ? "black" : dot.preset.color
            border.width: dot.preset.isDark ? 0.5 : 0
            border.color: dot.zen.border
        }
    }
}
