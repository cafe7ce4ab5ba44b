import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velamor

// The one root screen: set a session up, follow and steer it, and see that it has finished.
// It keeps no state of its own; everything shown comes from the session settings, the
// recordings and the published playback state.
Item {
    id: screen

    readonly property var zen: VelamorApp.theme.zen
    readonly property var config: SessionConfigNotifier.state
    readonly property bool compact: height < 800
    readonly property real titleLetterSpacing: width < 340 ? 2 : 4
    readonly property real playButtonSize: compact ? 80 : 100
    readonly property real stopButtonSize: compact ? 48 : 56
    readonly property real gapAboveTitle: zen ? (compact ? zen.spacingMd : zen.spacingXl) : 0
    readonly property real gapUnderTimeDisplay: zen ? (compact ? zen.spacingMd : zen.spacingXl) : 0
    readonly property real bottomGap: zen ? (compact ? zen.spacingMd : zen.spacingXxl) : 0

    // The sheet or dialog on top, closed by a choice or by the user.
    property var topSheet: null
    // The configuration of the build in which a picker's tile was tapped.
    property var pickerConfig: config

    function _handlePlayTap() {
        HomeViewModel.handlePlayTap()
    }

    function _handlePlayPauseTap() {
        HomeViewModel.handlePlayPauseTap()
    }

    function _handleStopTap() {
        HomeViewModel.handleStopTap()
    }

    function _showFormulaPicker() {
        const page = Qt.resolvedUrl("FormulaSelectionScreen.qml")
        stack.push(formulaScreenAvailable() ? page : Qt.resolvedUrl("FormulaSelectionPlaceholder.qml"))
    }

    function formulaScreenAvailable() {
        const probe = Qt.createComponent(Qt.resolvedUrl("FormulaSelectionScreen.qml"),
                                         Component.PreferSynchronous)
        const ready = probe.status === Component.Ready
        probe.destroy()
        return ready
    }

    function showZenBottomSheet(title, child) {
        const sheet = sheetComponent.createObject(screen, { title: title, child: child })
        sheet.finished.connect(() => {
            if (topSheet === sheet)
                topSheet = null
            sheet.destroy()
        })
        topSheet = sheet
        sheet.open()
        return sheet
    }

    // Calls onResult with the chosen count, or with undefined when cancelled or dismissed.
    function showCustomRepetitionsPicker(currentValue, onResult) {
        const dialog = customRepetitionsComponent.createObject(screen, { currentValue: currentValue })
        dialog.finished.connect(result => {
            if (topSheet === dialog)
                topSheet = null
            dialog.destroy()
            onResult(result)
        })
        topSheet = dialog
        dialog.open()
        return dialog
    }

    function _closeTopSheet() {
        if (topSheet)
            topSheet.close()
    }

    function _showDurationPicker(config) {
        pickerConfig = config
        showZenBottomSheet("Alege durata", durationContent)
    }

    function _showRepetitionsPicker(config) {
        pickerConfig = config
        showZenBottomSheet("Repetări", repetitionsContent)
    }

    Component {
        id: sheetComponent
        ZenBottomSheet {}
    }

    Component {
        id: customRepetitionsComponent
        CustomRepetitionsDialog {}
    }

    Component {
        id: durationContent
        DurationPickerContent {
            selectedDurationMs: screen.pickerConfig.cycleDurationSeconds * 1000
            onSelected: durationMs => {
                SessionConfigNotifier.updateDuration(Math.round(durationMs / 1000))
                screen._closeTopSheet()
            }
        }
    }

    Component {
        id: repetitionsContent
        RepetitionsPickerContent {
            currentValue: screen.pickerConfig.repetitions
            onSelected: value => {
                SessionConfigNotifier.updateRepetitions(value)
                screen._closeTopSheet()
            }
            onCustomTap: {
                const start = screen.pickerConfig.repetitions
                screen._closeTopSheet()
                screen.showCustomRepetitionsPicker(start, result => {
                    if (result !== undefined)
                        SessionConfigNotifier.updateRepetitions(result)
                })
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: screen.zen ? screen.zen.background : "transparent"
    }

    Text {
        visible: !screen.zen
        anchors.centerIn: parent
        text: "Theme not configured"
    }

    StackView {
        id: stack
        objectName: "homeStack"
        anchors.fill: parent
        visible: !!screen.zen
        initialItem: homePage
    }

    component Title: Text {
        required property string accessibleLabel
        Layout.fillWidth: true
        Layout.leftMargin: screen.zen.spacingLg
        Layout.rightMargin: screen.zen.spacingLg
        Layout.topMargin: screen.gapAboveTitle
        horizontalAlignment: Text.AlignHCenter
        text: "VELAMOR"
        color: screen.zen.textSecondary
        font.pixelSize: 24 * VelamorApp.textScale
        font.weight: Font.Medium
        font.letterSpacing: screen.titleLetterSpacing
        lineHeight: 1.4
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 10
        Accessible.role: Accessible.Heading
        Accessible.name: accessibleLabel
    }

    Component {
        id: homePage

        Item {
            Loader {
                anchors.fill: parent
                active: HomeViewModel.layout === HomeViewModel.IdleLayout
                sourceComponent: idleLayout
            }
            Loader {
                anchors.fill: parent
                active: HomeViewModel.layout === HomeViewModel.PlaybackLayout
                sourceComponent: playbackLayout
            }
            Loader {
                anchors.fill: parent
                active: HomeViewModel.layout === HomeViewModel.CompleteLayout
                sourceComponent: ZenSessionComplete { objectName: "sessionComplete" }
            }

            // The only controls available in every layout but the completion view.
            ZenThemeSelector {
                objectName: "themeSelector"
                visible: HomeViewModel.layout !== HomeViewModel.CompleteLayout
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.leftMargin: screen.zen.spacingLg
                anchors.bottomMargin: screen.bottomGap
            }
            ZenScreenLockButton {
                objectName: "screenLockButton"
                visible: HomeViewModel.layout !== HomeViewModel.CompleteLayout
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: screen.zen.spacingLg
                anchors.bottomMargin: screen.bottomGap
            }
        }
    }

    Component {
        id: idleLayout

        ColumnLayout {
            objectName: "idleLayout"
            spacing: 0

            Title {
                objectName: "title"
                accessibleLabel: "Velamor - aplicație pentru velamor"
                Layout.bottomMargin: screen.compact ? screen.zen.spacingLg : screen.zen.spacingXxl
            }

            ZenTimeDisplay {
                objectName: "timeDisplay"
                focus: true
                Layout.alignment: Qt.AlignHCenter
                onTapped: screen._showDurationPicker(screen.config)
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: screen.gapUnderTimeDisplay
                Layout.leftMargin: screen.zen.spacingLg
                Layout.rightMargin: screen.zen.spacingLg
                spacing: screen.zen.spacingMd

                ZenValueSelector {
                    objectName: "repetitionsSelector"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    value: SessionFormatting.repetitionsValue(screen.config.repetitions)
                    label: "REPETĂRI"
                    onTapped: screen._showRepetitionsPicker(screen.config)
                }
                ZenValueSelector {
                    objectName: "formulaSelector"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    value: HomeViewModel.formulaDisplayValue
                    label: "FORMULĂ SPECIALĂ"
                    valueColor: HomeViewModel.formulaChosen ? screen.zen.accent
                                                            : screen.zen.textSecondary
                    onTapped: screen._showFormulaPicker()
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: toggles.implicitHeight + 2 * screen.zen.spacingMd

                ZenToggleGroup {
                    id: toggles
                    objectName: "toggleGroup"
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 2 * screen.zen.spacingLg, 420)
                    items: [
                        ZenToggleItem {
                            label: "Gong"
                            value: screen.config.bellEnabled
                            onChangeRequested: SessionConfigNotifier.toggleBell()
                        },
                        ZenToggleItem {
                            label: "Muzică de fundal"
                            value: !screen.config.silentModeEnabled
                            onChangeRequested: SessionConfigNotifier.toggleSilentMode()
                        },
                        ZenToggleItem {
                            label: "Formulă de mulțumire"
                            value: screen.config.thanksgivingFormulaEnabled
                            onChangeRequested: SessionConfigNotifier.toggleThanksgivingFormula()
                        }
                    ]
                }
            }

            ZenPlayButton {
                objectName: "playButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: screen.bottomGap
                size: screen.playButtonSize
                onTapped: screen._handlePlayTap()
            }
        }
    }

    Component {
        id: playbackLayout

        ColumnLayout {
            objectName: "playbackLayout"
            spacing: 0

            Title {
                objectName: "title"
                accessibleLabel: "Velamor - sesiune în desfășurare"
                Layout.bottomMargin: screen.compact ? screen.zen.spacingMd : screen.zen.spacingXl
            }

            ColumnLayout {
                readonly property bool showsFormulaText: HomeViewModel.formulaTextVisible
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: screen.zen.spacingLg
                Layout.rightMargin: screen.zen.spacingLg
                spacing: 0

                Item { Layout.fillHeight: !parent.showsFormulaText }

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
                    color: screen.zen.accent
                    font.pixelSize: 16 * VelamorApp.textScale
                    font.weight: Font.Medium
                }
                Text {
                    objectName: "formulaTitle"
                    visible: parent.showsFormulaText
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    Layout.bottomMargin: 16
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: HomeViewModel.formulaDisplayValue
                    color: screen.zen.textSecondary
                    font.pixelSize: 21 * VelamorApp.textScale
                }
                // A new panel for every spoken formula, so each one scrolls from the top.
                Loader {
                    objectName: "formulaTextLoader"
                    active: parent.showsFormulaText
                    visible: active
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.bottomMargin: screen.zen.spacingMd
                    sourceComponent: ZenFormulaText { objectName: "formulaText" }
                }

                ZenProgressDisplay {
                    objectName: "progressDisplay"
                    visible: shown && !HomeViewModel.formulaStatusVisible
                    Layout.fillWidth: true
                }

                Item { Layout.fillHeight: !parent.showsFormulaText }
            }

            Row {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: screen.zen.spacingMd
                Layout.bottomMargin: screen.bottomGap
                spacing: 32

                ZenStopButton {
                    objectName: "stopButton"
                    anchors.verticalCenter: parent.verticalCenter
                    size: screen.stopButtonSize
                    onTapped: screen._handleStopTap()
                }
                ZenPlayButton {
                    objectName: "playPauseButton"
                    anchors.verticalCenter: parent.verticalCenter
                    size: screen.playButtonSize
                    onTapped: screen._handlePlayPauseTap()
                }
            }
        }
    }
}
