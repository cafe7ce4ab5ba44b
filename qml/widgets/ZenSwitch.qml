import QtQuick
import QtQuick.Templates as T
import Velamor

// The on/off mark of a toggle row: a pill, filled with the accent and its knob to the right
// when checked.
T.Switch {
    id: control

    readonly property var zen: VelamorApp.theme.zen

    // The size it had as a styled switch without a label: the indicator and the gap before one.
    implicitWidth: implicitIndicatorWidth + spacing + leftPadding + rightPadding
    implicitHeight: implicitIndicatorHeight + topPadding + bottomPadding
    padding: zen.spacingSm
    spacing: zen.spacingSm

    indicator: Rectangle {
        implicitWidth: 52
        implicitHeight: 32
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? control.zen.accent : "transparent"
        border.width: 2
        border.color: control.checked ? control.zen.accent : control.zen.textSecondary
        Behavior on color { enabled: !VelamorApp.reduceMotion; ColorAnimation { duration: control.zen.durationShort } }

        Rectangle {
            readonly property real diameter: control.checked ? 24 : 16
            width: diameter
            height: diameter
            radius: diameter / 2
            anchors.verticalCenter: parent.verticalCenter
            x: control.checked ? parent.width - diameter - 4 : 8
            color: control.checked ? control.zen.onAccent : control.zen.textSecondary
            Behavior on x { enabled: !VelamorApp.reduceMotion; NumberAnimation { duration: control.zen.durationShort } }
        }
    }
}
