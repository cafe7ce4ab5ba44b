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

        ZenText {
            objectName: "cycleText"
            role: TextRole.Counter
            anchors.horizontalCenter: parent.horizontalCenter
            text: PlaybackDisplay.cycleText
            color: counter.zen.accent
            font.family: TabularDigitFont.family
            Accessible.ignored: true
        }
        ZenText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "REPETAREA CURENTĂ"
            role: TextRole.CounterLabel
            color: counter.zen.textSecondary
            Accessible.ignored: true
        }
    }
}
