import QtQuick
import QtQuick.Layouts
import Velamor

// The home screen while a session runs: the cycle counter, the formula being spoken or the
// progress of the current sound, and the stop and play / pause buttons.
HomeLayout {
    id: playback
    objectName: "playbackLayout"

    titleLabel: "Velamor - sesiune în desfășurare"
    gapUnderTitle: metrics.compact ? zen.spacingMd : zen.spacingXl

    ColumnLayout {
        id: panel
        readonly property bool showsFormulaText: HomeViewModel.formulaTextVisible
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.leftMargin: playback.zen.spacingLg
        Layout.rightMargin: playback.zen.spacingLg
        spacing: 0

        Item { Layout.fillHeight: !panel.showsFormulaText }

        ZenCycleCounter {
            objectName: "cycleCounter"
            Layout.fillWidth: true
        }
        Item { implicitHeight: 24 }

        Text {
            objectName: "formulaStatusHeading"
            visible: HomeViewModel.formulaStatusVisible
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: HomeViewModel.formulaStatusHeading
            color: playback.zen.accent
            font.pixelSize: 16 * VelamorApp.textScale
            font.weight: Font.Medium
        }
        Text {
            objectName: "formulaTitle"
            visible: panel.showsFormulaText
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.bottomMargin: 16
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: HomeViewModel.formulaDisplayValue
            color: playback.zen.textSecondary
            font.pixelSize: 21 * VelamorApp.textScale
        }
        // A new panel for every spoken formula, so each one scrolls from the top.
        Loader {
            objectName: "formulaTextLoader"
            active: panel.showsFormulaText
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.bottomMargin: playback.zen.spacingMd
            sourceComponent: ZenFormulaText { objectName: "formulaText" }
        }

        ZenProgressDisplay {
            objectName: "progressDisplay"
            visible: shown && !HomeViewModel.formulaStatusVisible
            Layout.fillWidth: true
        }
        Text {
            objectName: "endTime"
            visible: text !== ""
            Layout.fillWidth: true
            Layout.topMargin: playback.zen.spacingSm
            horizontalAlignment: Text.AlignHCenter
            text: SessionEndTime.text
            color: VelamorApp.theme.text.bodySmall.color
            font.pixelSize: VelamorApp.theme.text.bodySmall.pixelSize * VelamorApp.textScale
        }

        Item { Layout.fillHeight: !panel.showsFormulaText }
    }

    Row {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: playback.zen.spacingMd
        Layout.bottomMargin: playback.metrics.bottomGap
        spacing: 32

        ZenStopButton {
            objectName: "stopButton"
            anchors.verticalCenter: parent.verticalCenter
            size: playback.metrics.stopButtonSize
            onTapped: HomeViewModel.handleStopTap()
        }
        ZenPlayButton {
            objectName: "playPauseButton"
            anchors.verticalCenter: parent.verticalCenter
            size: playback.metrics.playButtonSize
            onTapped: HomeViewModel.handlePlayPauseTap()
        }
    }
}
