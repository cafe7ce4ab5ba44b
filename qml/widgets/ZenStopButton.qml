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

    onTapped: HapticFeedback.lightImpact()

    background: Rectangle {
        radius: width / 2
        color: button.pressed ? Qt.rgba(button.zen.accent.r, button.zen.accent.g,
                                        button.zen.accent.b, 0.1)
                              : "transparent"
        border.width: 2
        border.color: button.zen.accent
        Behavior on color { enabled: !VelamorApp.reduceMotion; ColorAnimation { duration: 100 } }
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
