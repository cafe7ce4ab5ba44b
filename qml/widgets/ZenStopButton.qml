import QtQuick
import Velamor

// The round stop button, shown only while a formula, music or gong step runs.
ZenPressable {
    id: button

    property real size: 56

    visible: HomeViewModel.stopButtonVisible
    implicitWidth: visible ? size : 0
    implicitHeight: visible ? size : 0

    Accessible.name: "Oprește"
    ringRadius: width / 2

    onTapped: HapticFeedback.lightImpact()

    background: Rectangle {
        radius: width / 2
        color: button.pressed ? button.zen.accentTint : "transparent"
        border.width: 2
        border.color: button.zen.accent
        Behavior on color { enabled: !VelamorApp.reduceMotion; ColorAnimation { duration: button.zen.durationShort } }
    }

    contentItem: Item {
        Accessible.ignored: true
        Rectangle {
            anchors.centerIn: parent
            // A filled square reads as "stop" at 60 % of the circle's icon box.
            width: button.size * 0.6 * 0.6
            height: width
            radius: width * 0.12
            color: button.zen.accent
        }
    }
}
