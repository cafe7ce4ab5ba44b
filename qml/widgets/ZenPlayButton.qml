import QtQuick
import Velamor

// The round start / pause / resume button. The owner decides what a tap does; the button only
// shows the session's state: filled with a pause icon while playing, an outlined play icon
// otherwise. Absent once the session is complete.
ZenPressable {
    id: button

    property real size: 100

    readonly property bool playing: HomeViewModel.isPlaying

    visible: HomeViewModel.playButtonVisible
    implicitWidth: visible ? size : 0
    implicitHeight: visible ? size : 0
    Behavior on size { enabled: !VelamorApp.reduceMotion; NumberAnimation { duration: button.zen.durationShort } }

    Accessible.name: HomeViewModel.playButtonLabel
    ringRadius: width / 2

    onTapped: HapticFeedback.lightImpact()

    background: Rectangle {
        radius: width / 2
        color: button.playing ? button.zen.accent : "transparent"
        border.width: 2
        border.color: button.zen.accent
        Behavior on color { enabled: !VelamorApp.reduceMotion; ColorAnimation { duration: button.zen.durationShort } }
    }

    readonly property real iconSize: size * 0.6
    readonly property real playIconWidth: iconSize * 0.6
    readonly property real playIconHeight: iconSize * 0.7

    contentItem: Item {
        Accessible.ignored: true

        // Pause: two rounded bars.
        Row {
            visible: button.playing
            anchors.centerIn: parent
            spacing: button.iconSize * 0.2
            Rectangle {
                width: button.iconSize * 0.22
                height: button.iconSize * 0.7
                radius: width / 4
                color: button.zen.onAccent
            }
            Rectangle {
                width: button.iconSize * 0.22
                height: button.iconSize * 0.7
                radius: width / 4
                color: button.zen.onAccent
            }
        }
        // Play: a triangle nudged right so it looks centred.
        TintedImage {
            objectName: "playIcon"
            visible: !button.playing
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: button.iconSize * 0.06
            width: button.playIconWidth
            height: button.playIconHeight
            source: "qrc:/assets/icons/play.png"
            color: button.zen.accent
        }
    }
}
