import QtQuick
import QtQuick.Templates as T
import Velamor

// The one root screen: set a session up, follow and steer it, and see that it has finished.
// It keeps no state of its own; everything shown comes from the session settings, the
// recordings and the published playback state.
Item {
    id: screen

    readonly property var zen: VelamorApp.theme.zen

    // The sheet or dialog on top, closed by a choice or by the user.
    property var topSheet: null

    HomeMetrics {
        id: metrics
        width: screen.width
        height: screen.height
    }

    // What the first frame does not show is named by its file, not declared here, so that it is
    // compiled when first needed and not before the window appears.
    readonly property var _deferred: ({
        formulaScreen: Qt.resolvedUrl("FormulaSelectionScreen.qml"),
        journalScreen: Qt.resolvedUrl("JournalScreen.qml"),
        playbackLayout: Qt.resolvedUrl("HomePlaybackLayout.qml"),
        sessionComplete: Qt.resolvedUrl("../widgets/ZenSessionComplete.qml"),
        sheet: Qt.resolvedUrl("../widgets/ZenBottomSheet.qml"),
        customRepetitions: Qt.resolvedUrl("../widgets/CustomRepetitionsDialog.qml"),
        durationContent: Qt.resolvedUrl("../widgets/DurationPickerContent.qml"),
        repetitionsContent: Qt.resolvedUrl("../widgets/RepetitionsPickerContent.qml"),
        reminderContent: Qt.resolvedUrl("../widgets/ReminderContent.qml"),
        materialColors: Qt.resolvedUrl("../widgets/ZenMaterialColors.qml"),
        saveNotice: Qt.resolvedUrl("../widgets/ZenSaveNotice.qml")
    })
    property var _warmedUp: []

    // The session's own views are compiled on the loader's thread once the first frame is up, so
    // that a tap on play shows them at once.
    Connections {
        target: screen.Window.window
        enabled: screen._warmedUp.length === 0
        function onFrameSwapped() {
            screen._warmedUp = [screen._deferred.playbackLayout, screen._deferred.sessionComplete]
                .map(url => Qt.createComponent(url, Component.Asynchronous))
        }
    }

    // The application's colours for the Material controls, which the first frame has none of.
    Loader {
        asynchronous: true
        active: screen._warmedUp.length > 0
        source: screen._deferred.materialColors
    }

    function _component(name) {
        return Qt.createComponent(_deferred[name])
    }

    function _showFormulaPicker() {
        stack.push(_deferred.formulaScreen)
    }

    function _showJournal() {
        stack.push(_deferred.journalScreen)
    }

    function showZenBottomSheet(title, child) {
        const sheet = _component("sheet").createObject(screen, { title: title, child: child })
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
        const dialog = _component("customRepetitions").createObject(screen, { currentValue: currentValue })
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

    // The pickers start from the settings of the moment the tile was tapped.
    function _showDurationPicker(config) {
        const sheet = showZenBottomSheet("Alege durata", _component("durationContent")) as ZenBottomSheet
        const picker = sheet.contentChild as DurationPickerContent
        picker.selectedDurationMs = config.cycleDurationMs
        picker.selected.connect(durationMs => {
            SessionConfigNotifier.updateDuration(Math.round(durationMs / 1000))
            screen._closeTopSheet()
        })
    }

    function _showReminder() {
        const sheet = showZenBottomSheet("Amintire", _component("reminderContent")) as ZenBottomSheet
        const content = sheet.contentChild as ReminderContent
        content.done.connect(() => screen._closeTopSheet())
    }

    function _showRepetitionsPicker(config) {
        const sheet = showZenBottomSheet("Repetări", _component("repetitionsContent")) as ZenBottomSheet
        const picker = sheet.contentChild as RepetitionsPickerContent
        picker.currentValue = config.repetitions
        picker.selected.connect(value => {
            SessionConfigNotifier.updateRepetitions(value)
            screen._closeTopSheet()
        })
        picker.customTap.connect(() => {
            screen._closeTopSheet()
            screen.showCustomRepetitionsPicker(config.repetitions, result => {
                if (result !== undefined)
                    SessionConfigNotifier.updateRepetitions(result)
            })
        })
    }

    // Files opened with the program become recordings: the formula screen shows how that goes,
    // unless a session is on.
    Connections {
        target: RecordingImportNotifier
        function onFilesOpened() {
            if (HomeViewModel.layout === HomeViewModel.IdleLayout && stack.depth === 1)
                screen._showFormulaPicker()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: screen.zen.background
    }

    T.StackView {
        id: stack
        objectName: "homeStack"
        anchors.fill: parent
        initialItem: homePage

        // A page comes in from half a width aside while it fades in, and the page it covers or
        // uncovers moves half a width the same way while it fades out.
        component Slide: Transition {
            id: slide
            required property real fromX
            required property real toX
            required property real fromOpacity
            NumberAnimation {
                property: "x"
                from: slide.fromX
                to: slide.toX
                duration: VelamorApp.theme.zen.durationMedium
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                property: "opacity"
                from: slide.fromOpacity
                to: 1 - slide.fromOpacity
                duration: VelamorApp.theme.zen.durationMedium
                easing.type: Easing.OutCubic
            }
        }
        pushEnter: Slide { fromX: stack.width / 2; toX: 0; fromOpacity: 0 }
        pushExit: Slide { fromX: 0; toX: -stack.width / 2; fromOpacity: 1 }
        popEnter: Slide { fromX: -stack.width / 2; toX: 0; fromOpacity: 0 }
        popExit: Slide { fromX: 0; toX: stack.width / 2; fromOpacity: 1 }
    }

    // The first page of the stack: the layout of the session's phase, and the two controls every
    // layout but the completion view keeps.
    Item {
        id: homePage

        // First in the Tab order, top left; across from the journal, as small: a setting of the
        // day, not of the session.
        ReminderButton {
            objectName: "reminderButton"
            z: 1
            visible: HomeViewModel.layout === HomeViewModel.IdleLayout
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.leftMargin: screen.zen.spacingMd
            anchors.topMargin: metrics.gapAboveTitle
            onTapped: screen._showReminder()
        }
        // Next in the Tab order, top right; drawn above the layout.
        JournalButton {
            objectName: "journalButton"
            z: 1
            visible: HomeViewModel.layout === HomeViewModel.IdleLayout
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.rightMargin: screen.zen.spacingMd
            anchors.topMargin: metrics.gapAboveTitle
            onTapped: screen._showJournal()
        }
        Loader {
            id: idleLoader
            anchors.fill: parent
            active: HomeViewModel.layout === HomeViewModel.IdleLayout
            sourceComponent: HomeIdleLayout { objectName: "idleLayout" }
        }
        Loader {
            anchors.fill: parent
            active: HomeViewModel.layout === HomeViewModel.PlaybackLayout
            source: screen._deferred.playbackLayout
        }
        Loader {
            anchors.fill: parent
            active: HomeViewModel.layout === HomeViewModel.CompleteLayout
            source: screen._deferred.sessionComplete
        }

        Connections {
            target: idleLoader.item
            function onDurationTapped() { screen._showDurationPicker(SessionConfigNotifier.state) }
            function onRepetitionsTapped() { screen._showRepetitionsPicker(SessionConfigNotifier.state) }
            function onFormulaTapped() { screen._showFormulaPicker() }
        }

        ZenThemeSelector {
            objectName: "themeSelector"
            visible: HomeViewModel.layout !== HomeViewModel.CompleteLayout
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.leftMargin: screen.zen.spacingLg
            anchors.bottomMargin: metrics.bottomGap
        }
        ZenScreenLockButton {
            objectName: "screenLockButton"
            visible: HomeViewModel.layout !== HomeViewModel.CompleteLayout
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: screen.zen.spacingLg
            anchors.bottomMargin: metrics.bottomGap
        }
    }

    // A save that failed is told over whatever page is shown, until closed.
    Loader {
        objectName: "saveNotice"
        z: 2
        active: SettingsSaveNotice.text !== ""
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: screen.zen.spacingSm
        source: screen._deferred.saveNotice
    }
}
