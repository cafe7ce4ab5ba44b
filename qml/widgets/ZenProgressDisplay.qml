import QtQuick
import Velamor

// Progress of the current music cycle or gong: a bar and "elapsed / total".
Item {
    id: display

    readonly property var zen: VelamorApp.theme.zen
    readonly property bool shown: HomeViewModel.progressVisible
    readonly property real fraction: PlaybackDisplay.progressFraction

    visible: shown
    implicitWidth: shown ? column.implicitWidth : 0
    implicitHeight: shown ? column.implicitHeight : 0

    Accessible.role: Accessible.ProgressBar
    Accessible.name: PlaybackDisplay.progressLabel

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: display.zen.spacingMd

        Rectangle {
            objectName: "progressTrack"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            height: 8
            radius: height / 2
            color: display.zen.progressTrack
            Accessible.ignored: true

            Rectangle {
                objectName: "progressFill"
                // Whole device pixels: a slow bar redraws only when it has visibly grown.
                width: Math.round(parent.width * display.fraction * Screen.devicePixelRatio)
                       / Screen.devicePixelRatio
                height: parent.height
                radius: height / 2
                color: display.zen.accent
                visible: width > 0
            }
        }
        ZenText {
            objectName: "progressText"
            role: TextRole.Figure
            anchors.horizontalCenter: parent.horizontalCenter
            text: PlaybackDisplay.progressText
            color: display.zen.textSecondary
            font.family: TabularDigitFont.family
            Accessible.ignored: true
        }
    }
}
