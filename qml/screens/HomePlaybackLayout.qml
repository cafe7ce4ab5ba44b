import QtQuick
import Velamor

// The home screen while a session runs: the cycle counter, the formula being spoken or the
// progress of the current sound, and the stop and play / pause buttons.
// The panel's items stand one under the other, each a given gap under the one before it, the
// hidden ones taking no room. The spoken formula takes the height the others leave; without it,
// the items are centred in the panel as a block.
HomeLayout {
    id: playback
    objectName: "playbackLayout"

    titleLabel: "Velamor - sesiune în desfășurare"
    gapUnderTitle: metrics.compact ? zen.spacingMd : zen.spacingXl

    Item {
        id: panel
        readonly property bool showsFormulaText: HomeViewModel.formulaTextVisible
        // What the items and their gaps take, the spoken formula aside.
        readonly property real itemsHeight: cycleCounter.height + 24
            + (formulaStatusHeading.visible ? formulaStatusHeading.height : 0)
            + (formulaTitle.visible ? 6 + formulaTitle.height + 16 : 0)
            + (formulaTextLoader.visible ? playback.zen.spacingMd : 0)
            + (progressDisplay.visible ? progressDisplay.height : 0)
            + (endTime.visible ? playback.zen.spacingSm + endTime.height : 0)
            + (errorLine.visible ? playback.zen.spacingSm + errorLine.height : 0)
        readonly property real freeHeight: height - itemsHeight
        x: playback.zen.spacingLg
        y: playback.contentTop
        width: Math.max(0, playback.width - 2 * playback.zen.spacingLg)
        height: Math.max(itemsHeight,
                         playback.height - y - playback.zen.spacingMd - buttons.height - playback.metrics.bottomGap)

        ZenCycleCounter {
            id: cycleCounter
            objectName: "cycleCounter"
            y: panel.showsFormulaText ? 0 : Math.round(panel.freeHeight / 2)
            width: panel.width
            height: Math.ceil(implicitHeight)
        }

        ZenLabel {
            id: formulaStatusHeading
            objectName: "formulaStatusHeading"
            visible: HomeViewModel.formulaStatusVisible
            y: cycleCounter.y + cycleCounter.height + 24
            width: panel.width
            height: Math.ceil(implicitHeight)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: HomeViewModel.formulaStatusHeading
            role: TextRole.LabelLarge
            color: playback.zen.accent
            Accessible.role: Accessible.Heading
        }
        ZenLabel {
            id: formulaTitle
            objectName: "formulaTitle"
            visible: panel.showsFormulaText
            y: formulaStatusHeading.y + (formulaStatusHeading.visible ? formulaStatusHeading.height : 0) + 6
            width: panel.width
            height: Math.ceil(implicitHeight)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: HomeViewModel.formulaDisplayValue
            role: TextRole.Subheading
            color: playback.zen.textSecondary
            Accessible.role: Accessible.Heading
        }
        // A new panel for every spoken formula, so each one scrolls from the top.
        Loader {
            id: formulaTextLoader
            objectName: "formulaTextLoader"
            active: panel.showsFormulaText
            visible: active
            y: formulaTitle.y + (formulaTitle.visible ? formulaTitle.height + 16 : -6)
            width: panel.width
            height: Math.max(0, panel.freeHeight)
            sourceComponent: ZenFormulaText { objectName: "formulaText" }
        }

        ZenProgressDisplay {
            id: progressDisplay
            objectName: "progressDisplay"
            visible: shown && !HomeViewModel.formulaStatusVisible
            y: formulaTextLoader.y + (formulaTextLoader.visible ? formulaTextLoader.height + playback.zen.spacingMd : 0)
            width: panel.width
            height: Math.ceil(implicitHeight)
        }
        ZenLabel {
            id: endTime
            objectName: "endTime"
            visible: text !== ""
            y: progressDisplay.y + (progressDisplay.visible ? progressDisplay.height : 0) + playback.zen.spacingSm
            width: panel.width
            height: Math.ceil(implicitHeight)
            horizontalAlignment: Text.AlignHCenter
            text: SessionEndTime.text
            role: TextRole.BodySmall
        }
        ZenLabel {
            id: errorLine
            objectName: "errorLine"
            visible: text !== ""
            y: endTime.y + (endTime.visible ? endTime.height : 0) + playback.zen.spacingSm
            width: panel.width
            height: Math.ceil(implicitHeight)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: HomeViewModel.errorText
            role: TextRole.BodySmall
            color: playback.zen.error
            Accessible.role: Accessible.AlertMessage
        }
    }

    Row {
        id: buttons
        x: Math.round((playback.width - width) / 2)
        y: panel.y + panel.height + playback.zen.spacingMd
        spacing: playback.zen.spacingXl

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
