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
            radius: 6
            color: Qt.rgba(display.zen.textSecondary.r, display.zen.textSecondary.g,
                           display.zen.textSecondary.b, 0.2)
            Accessible.ignored: true

            Rectangle {
                objectName: "progressFill"
                // Whole device pixels: a slow bar redraws only when it has visibly grown.
                width: Math.round(parent.width * display.fraction * Screen.devicePixelRatio)
                       / Screen.devicePixelRatio
                height: parent.height
                radius: 6
                color: display.zen.accent
                visible: width > 0
            }
        }
        Text {
            objectName: "progressText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: PlaybackDisplay.progressText
            color: display.zen.textSecondary
            font.pixelSize: 20 * VelamorApp.textScale
            font.family: TabularDigitFont.family
            Accessible.ignored: true
        }
    }
}
