import QtQuick
import QtQuick.Shapes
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
    Behavior on size { enabled: !VelamorApp.reduceMotion; NumberAnimation { duration: 100 } }

    Accessible.name: HomeViewModel.playButtonLabel

    onTapped: HapticFeedback.lightImpact()

    background: Rectangle {
        radius: width / 2
        color: button.playing ? button.zen.accent : "transparent"
        border.width: 2
        border.color: button.zen.accent
        Behavior on color { enabled: !VelamorApp.reduceMotion; ColorAnimation { duration: 100 } }
    }

    contentItem: Item {
        Accessible.ignored: true
        readonly property real iconSize: button.size * 0.6

        // Pause: two rounded bars.
        Row {
            visible: button.playing
            anchors.centerIn: parent
            spacing: parent.iconSize * 0.2
            Repeater {
                model: 2
                Rectangle {
                    width: parent.parent.iconSize * 0.22
                    height: parent.parent.iconSize * 0.7
                    radius: width / 4
                    color: button.zen.onAccent
                }
            }
        }
        // Play: a triangle nudged right so it looks centred. The path is left open: the fill
        // closes it, and a closing segment back onto the start point makes the OpenGL
        // triangulator drop the whole fill.
        Shape {
            id: playIcon
            objectName: "playIcon"
            visible: !button.playing
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: parent.iconSize * 0.06
            width: parent.iconSize * 0.6
            height: parent.iconSize * 0.7
            // Multisampled, so the slanted edges are smooth under OpenGL.
            layer.enabled: true
            layer.samples: 4
            ShapePath {
                strokeWidth: -1
                fillColor: button.zen.accent
                startX: 0; startY: 0
                PathLine { x: playIcon.width; y: playIcon.height / 2 }
                PathLine { x: 0; y: playIcon.height }
            }
        }
    }
}
