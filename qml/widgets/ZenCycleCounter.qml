import QtQuick
import Velamor

// Which repetition is running, e.g. "2 / 7".
Item {
    id: counter

    readonly property var zen: VelamorApp.theme.zen
    readonly property bool shown: HomeViewModel.cycleCounterVisible

    visible: shown
    implicitWidth: shown ? column.implicitWidth : 0
    implicitHeight: shown ? column.implicitHeight : 0

    Accessible.role: Accessible.StaticText
    Accessible.name: PlaybackDisplay.cycleLabel

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12

        Text {
            objectName: "cycleText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: PlaybackDisplay.cycleText
            color: counter.zen.accent
            font.pixelSize: 65 * VelamorApp.textScale
            font.weight: Font.Light
            font.family: TabularDigitFont.family
            Accessible.ignored: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "REPETAREA CURENTĂ"
            color: counter.zen.textSecondary
            font.pixelSize: 15 * VelamorApp.textScale
            font.weight: Font.Medium
            font.letterSpacing: 1.0
            Accessible.ignored: true
        }
    }
}
