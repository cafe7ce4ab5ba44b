import QtQuick
import Velamor

// The home screen before a session: the cycle length, the repetitions, the formula, the
// toggles and the play button. A tap on a setting is only reported; the screen opens its picker.
// From the top down, each item under the one before; the toggles take the height left over.
HomeLayout {
    id: idle

    signal durationTapped()
    signal repetitionsTapped()
    signal formulaTapped()

    readonly property var config: SessionConfigNotifier.state

    titleLabel: "Velamor - aplicație pentru velamor"
    gapUnderTitle: metrics.tight ? zen.spacingMd : metrics.compact ? zen.spacingLg : zen.spacingXxl

    ZenTimeDisplay {
        id: timeDisplay
        objectName: "timeDisplay"
        focus: true
        width: Math.min(Math.ceil(implicitWidth), idle.width)
        height: Math.ceil(implicitHeight)
        x: Math.round((idle.width - width) / 2)
        y: idle.contentTop
        onTapped: idle.durationTapped()
    }

    // Two tiles of one width, whole pixels apart, as high as the taller one.
    Item {
        id: selectors
        x: idle.zen.spacingLg
        y: timeDisplay.y + timeDisplay.height + idle.metrics.gapUnderTimeDisplay
        width: Math.max(0, idle.width - 2 * idle.zen.spacingLg)
        height: Math.max(repetitionsSelector.implicitHeight, formulaSelector.implicitHeight)
        readonly property real split: (width - idle.zen.spacingMd) / 2

        ZenValueSelector {
            id: repetitionsSelector
            objectName: "repetitionsSelector"
            width: Math.max(0, Math.round(selectors.split))
            value: SessionFormatting.repetitionsValue(idle.config.repetitions)
            label: "REPETĂRI"
            onTapped: idle.repetitionsTapped()
        }
        ZenValueSelector {
            id: formulaSelector
            objectName: "formulaSelector"
            x: Math.round(selectors.split + idle.zen.spacingMd)
            width: Math.max(0, selectors.width - x)
            value: HomeViewModel.formulaDisplayValue
            label: "FORMULĂ SPECIALĂ"
            valueColor: HomeViewModel.formulaChosen ? idle.zen.accent : idle.zen.textSecondary
            onTapped: idle.formulaTapped()
        }
    }

    ZenLabel {
        id: totalDuration
        objectName: "totalDuration"
        y: selectors.y + selectors.height + idle.zen.spacingSm
        width: idle.width
        horizontalAlignment: Text.AlignHCenter
        text: HomeViewModel.totalDurationText
        role: TextRole.BodySmall
    }

    // What the last session's failure was, until the next one starts.
    ZenLabel {
        id: errorLine
        objectName: "errorLine"
        visible: text !== ""
        y: totalDuration.y + totalDuration.height + idle.zen.spacingSm
        x: idle.zen.spacingLg
        width: idle.width - 2 * idle.zen.spacingLg
        height: Math.ceil(implicitHeight)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: HomeViewModel.errorText
        role: TextRole.BodySmall
        color: idle.zen.error
        Accessible.role: Accessible.AlertMessage
    }

    // What the play button leaves, never less than the toggles need.
    Item {
        id: toggleArea
        y: errorLine.visible ? errorLine.y + errorLine.height : totalDuration.y + totalDuration.height
        width: idle.width
        height: Math.max(toggles.implicitHeight + (idle.metrics.tight ? 0 : 2 * idle.zen.spacingMd),
                         idle.height - y - playButton.height - idle.metrics.bottomGap)

        ZenToggleGroup {
            id: toggles
            objectName: "toggleGroup"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * idle.zen.spacingLg, 420)
            items: [
                ZenToggleItem {
                    label: "Gong"
                    value: idle.config.bellEnabled
                    onChangeRequested: SessionConfigNotifier.toggleBell()
                },
                ZenToggleItem {
                    label: "Muzică de fundal"
                    value: !idle.config.silentModeEnabled
                    onChangeRequested: SessionConfigNotifier.toggleSilentMode()
                },
                ZenToggleItem {
                    label: "Formulă de mulțumire"
                    value: idle.config.thanksgivingFormulaEnabled
                    onChangeRequested: SessionConfigNotifier.toggleThanksgivingFormula()
                }
            ]
        }
    }

    ZenPlayButton {
        id: playButton
        objectName: "playButton"
        size: idle.metrics.playButtonSize
        width: Math.min(Math.ceil(implicitWidth), idle.width)
        height: Math.ceil(implicitHeight)
        x: Math.round((idle.width - width) / 2)
        y: toggleArea.y + toggleArea.height
        onTapped: HomeViewModel.handlePlayTap()
    }
}
