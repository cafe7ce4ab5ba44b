import QtQuick
import QtQuick.Layouts
import Velamor

// The home screen before a session: the cycle length, the repetitions, the formula, the
// toggles and the play button. A tap on a setting is only reported; the screen opens its picker.
HomeLayout {
    id: idle

    signal durationTapped()
    signal repetitionsTapped()
    signal formulaTapped()

    readonly property var config: SessionConfigNotifier.state

    titleLabel: "Velamor - aplicație pentru velamor"
    gapUnderTitle: metrics.tight ? zen.spacingMd : metrics.compact ? zen.spacingLg : zen.spacingXxl

    ZenTimeDisplay {
        objectName: "timeDisplay"
        focus: true
        Layout.alignment: Qt.AlignHCenter
        onTapped: idle.durationTapped()
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: idle.metrics.gapUnderTimeDisplay
        Layout.leftMargin: idle.zen.spacingLg
        Layout.rightMargin: idle.zen.spacingLg
        spacing: idle.zen.spacingMd

        ZenValueSelector {
            objectName: "repetitionsSelector"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            value: SessionFormatting.repetitionsValue(idle.config.repetitions)
            label: "REPETĂRI"
            onTapped: idle.repetitionsTapped()
        }
        ZenValueSelector {
            objectName: "formulaSelector"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            value: HomeViewModel.formulaDisplayValue
            label: "FORMULĂ SPECIALĂ"
            valueColor: HomeViewModel.formulaChosen ? idle.zen.accent : idle.zen.textSecondary
            onTapped: idle.formulaTapped()
        }
    }

    ZenLabel {
        objectName: "totalDuration"
        Layout.fillWidth: true
        Layout.topMargin: idle.zen.spacingSm
        horizontalAlignment: Text.AlignHCenter
        text: HomeViewModel.totalDurationText
        color: VelamorApp.theme.text.bodySmall.color
        font.pixelSize: VelamorApp.theme.text.bodySmall.pixelSize * VelamorApp.textScale
    }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: toggles.implicitHeight + (idle.metrics.tight ? 0 : 2 * idle.zen.spacingMd)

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
        objectName: "playButton"
        Layout.alignment: Qt.AlignHCenter
        Layout.bottomMargin: idle.metrics.bottomGap
        size: idle.metrics.playButtonSize
        onTapped: HomeViewModel.handlePlayTap()
    }
}
