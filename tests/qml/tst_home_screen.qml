import QtQuick
import QtTest
import Velamor
import VelamorTest

Item {
    id: root
    width: 450
    height: 900

    Component { id: homeComponent; HomeScreen { anchors.fill: parent } }

    SignalSpy { id: configSpy; target: SessionConfigNotifier; signalName: "stateChanged" }

    TestCase {
        name: "HomeScreen"
        when: windowShown

        // Every test starts from the settings of a first start, whatever the one before it left.
        function init() {
            configure({ bell: false, thanksgiving: false })
        }

        function cleanup() {
            TestControls.setAccessibilityActive(false)
            PlaybackControls.stop()
            tryCompare(HomeViewModel, "layout", HomeViewModel.IdleLayout)
            TestControls.setReduceMotion(false)
            root.width = 450
            root.height = 900
        }

        // Brings the stored settings to a known session, whatever earlier tests left.
        function configure(settings) {
            const c = SessionConfigNotifier.state
            if (c.bellEnabled !== settings.bell)
                SessionConfigNotifier.toggleBell()
            if (c.thanksgivingFormulaEnabled !== settings.thanksgiving)
                SessionConfigNotifier.toggleThanksgivingFormula()
            if (c.silentModeEnabled)
                SessionConfigNotifier.toggleSilentMode()
            SessionConfigNotifier.updateFormula(settings.formula || "")
            SessionConfigNotifier.updateRepetitions(settings.repetitions || 1)
            SessionConfigNotifier.updateDuration(settings.seconds || 60)
        }

        function phase() {
            return PlaybackStateProvider.state.phase
        }

        // Starts the configured session from the idle play button; returns the play/pause button.
        function startFromIdle(home) {
            mouseClick(Items.findShown(home, "playButton"))
            tryCompare(HomeViewModel, "layout", HomeViewModel.PlaybackLayout)
            tryVerify(() => Items.findShown(home, "playPauseButton") !== null)
            return Items.findShown(home, "playPauseButton")
        }

        function formulaPanel(home) {
            tryVerify(() => Items.findShown(home, "formulaText") !== null)
            return Items.findShown(home, "formulaText")
        }

        function test_firstStartShowsTheDefaults() {
            const home = createTemporaryObject(homeComponent, root)
            compare(Items.findShown(home, "timeDisplay").durationLabel, "1 min")
            compare(Items.findShown(home, "repetitionsSelector").value, "1×")
            const formula = Items.findShown(home, "formulaSelector")
            compare(formula.value, "+")
            compare(formula.valueColor, home.zen.textSecondary)
            const rows = Items.findAll(home, "toggleRow")
            compare(rows.length, 3)
            compare(rows[0].Accessible.name, "Gong: dezactivat. Apasă pentru a comuta.")
            compare(rows[1].Accessible.name, "Muzică de fundal: activat. Apasă pentru a comuta.")
            compare(rows[2].Accessible.name, "Formulă de mulțumire: dezactivat. Apasă pentru a comuta.")
            compare(Items.findShown(home, "title").Accessible.name, "Velamor - aplicație pentru velamor")
            compare(Items.findShown(home, "playButton").Accessible.name, "Pornește binecuvântarea")
        }

        // The Material controls of later views, and their popups, take the application's theme
        // and follow a change of it, though the home screen itself never loads the style.
        function test_materialControlsFollowTheTheme() {
            const home = createTemporaryObject(homeComponent, root)
            // The window takes the colours once the first frame is up; a popup made before then
            // keeps the style's own.
            const window = createTemporaryQmlObject(`
                import QtQuick
                import QtQuick.Controls.Material
                Item { readonly property color seenAccent: Material.accent }`, home)
            tryCompare(window, "seenAccent", VelamorApp.theme.accent)
            const probe = createTemporaryQmlObject(`
                import QtQuick
                import QtQuick.Controls.Material
                Popup {
                    readonly property int seenTheme: Material.theme
                    readonly property color seenAccent: Material.accent
                    readonly property color seenForeground: Material.foreground
                }`, home)
            probe.open()
            for (const id of ["gold", "dark", "purple"]) {
                ThemePresetNotifier.selectPreset(ThemePresetNotifier.presets.find(p => p.id === id))
                tryCompare(probe, "seenTheme", VelamorApp.isDark ? 1 : 0)
                tryCompare(probe, "seenAccent", VelamorApp.theme.accent)
                tryCompare(probe, "seenForeground", VelamorApp.theme.foreground)
            }
        }

        // Files opened with the program show the formula screen, where their import is seen; a
        // running session is left alone.
        function test_filesFromOutsideShowTheFormulaScreen() {
            const home = createTemporaryObject(homeComponent, root)
            const stack = Items.findShown(home, "homeStack")
            startFromIdle(home)
            TestControls.openFiles(["/tmp/a.wav"])
            TestControls.finishImport(3000)
            compare(stack.depth, 1)
            PlaybackControls.stop()
            tryCompare(HomeViewModel, "layout", HomeViewModel.IdleLayout)
            TestControls.openFiles(["/tmp/b.wav"])
            compare(stack.depth, 2)
            TestControls.openFiles(["/tmp/c.wav"])
            compare(stack.depth, 2)
            TestControls.finishImport(3000)
            TestControls.finishImport(3000)
        }

        function test_backgroundMusicSwitchSetsSilentMode() {
            const home = createTemporaryObject(homeComponent, root)
            const silentBefore = SessionConfigNotifier.state.silentModeEnabled
            mouseClick(Items.findAll(home, "toggleRow")[1], 30, 20)
            compare(SessionConfigNotifier.state.silentModeEnabled, !silentBefore)
            mouseClick(Items.findAll(home, "toggleRow")[1], 30, 20)
            compare(SessionConfigNotifier.state.silentModeEnabled, silentBefore)
        }

        function test_cancelledPlayPressStartsNothing() {
            const home = createTemporaryObject(homeComponent, root)
            const play = Items.findShown(home, "playButton")
            mousePress(play)
            tryCompare(play, "scale", 0.95)
            mouseMove(play, play.width + 200, -200)
            mouseRelease(play, play.width + 200, -200)
            tryCompare(play, "scale", 1.0)
            wait(50)
            compare(HomeViewModel.layout, HomeViewModel.IdleLayout)
        }

        function test_playTapStartsAndPauseOffersToContinue() {
            configure({ bell: false, thanksgiving: false })
            const home = createTemporaryObject(homeComponent, root)
            mouseClick(Items.findShown(home, "playButton"))
            tryCompare(HomeViewModel, "layout", HomeViewModel.PlaybackLayout)
            tryVerify(() => Items.findShown(home, "cycleCounter") !== null)
            compare(Items.findShown(home, "title").Accessible.name, "Velamor - sesiune în desfășurare")
            tryVerify(() => Items.findShown(home, "progressDisplay") !== null)
            const playPause = Items.findShown(home, "playPauseButton")
            tryCompare(playPause.Accessible, "name", "Pauză")
            mouseClick(playPause)
            tryCompare(playPause.Accessible, "name", "Continuă")
            verify(Items.findShown(home, "stopButton") !== null)
            mouseClick(Items.findShown(home, "stopButton"))
            tryCompare(HomeViewModel, "layout", HomeViewModel.IdleLayout)
        }

        function test_vanishedRecordingIsForgottenAndNothingStarts() {
            const home = createTemporaryObject(homeComponent, root)
            SessionConfigNotifier.updateFormula("recording_gone")
            compare(SessionConfigNotifier.state.formulaId, "recording_gone")
            mouseClick(Items.findShown(home, "playButton"))
            compare(SessionConfigNotifier.state.hasFormulaId, false)
            wait(50)
            compare(HomeViewModel.layout, HomeViewModel.IdleLayout)
            compare(Items.findShown(home, "formulaSelector").value, "+")
        }

        function test_customRepetitionsAt49ConfirmsIt() {
            const home = createTemporaryObject(homeComponent, root)
            SessionConfigNotifier.updateRepetitions(49)
            mouseClick(Items.findShown(home, "repetitionsSelector"))
            tryVerify(() => home.topSheet !== null && home.topSheet.opened)
            const sheet = home.topSheet
            mouseClick(Items.findShown(sheet.contentItem, "customRepetitionsButton"))
            tryVerify(() => home.topSheet !== null && home.topSheet !== sheet && home.topSheet.opened)
            const dialog = home.topSheet
            compare(Items.findShown(dialog.contentItem, "repetitionsWheel").currentIndex, 48)
            configSpy.clear()
            mouseClick(Items.findShown(dialog.contentItem, "confirmButton"))
            tryCompare(configSpy, "count", 1)
            compare(SessionConfigNotifier.state.repetitions, 49)
        }

        function test_compactSizes() {
            const home = createTemporaryObject(homeComponent, root)
            const play = Items.findShown(home, "playButton")
            tryCompare(play, "width", 100)
            compare(play.height, 100)
            root.height = 700
            // The diameter animates to its new value, and the layout takes it on its next polish.
            tryCompare(play, "width", 80)
            compare(play.height, 80)
            root.height = 900
            tryCompare(play, "width", 100)

            startFromIdle(home)
            tryVerify(() => Items.findShown(home, "stopButton") !== null)
            const stop = Items.findShown(home, "stopButton")
            tryCompare(stop, "width", 56)
            tryCompare(Items.findShown(home, "playPauseButton"), "width", 100)
            root.height = 799
            tryCompare(stop, "width", 48)
            compare(stop.height, 48)
            tryCompare(Items.findShown(home, "playPauseButton"), "width", 80)

            root.width = 320
            compare(Items.findShown(home, "title").font.letterSpacing, 2)
            root.width = 450
            root.height = 900
            compare(Items.findShown(home, "title").font.letterSpacing, 4)
        }

        function test_thanksgivingHidesStopButtonButKeepsPause() {
            configure({ bell: false, thanksgiving: true })
            const home = createTemporaryObject(homeComponent, root)
            const playPause = startFromIdle(home)
            tryVerify(() => phase() === PlaybackPhase.Music)
            verify(Items.findShown(home, "stopButton") !== null)

            TestControls.completeSound()
            tryVerify(() => phase() === PlaybackPhase.ThanksgivingFormula)
            tryVerify(() => Items.findShown(home, "stopButton") === null)
            compare(HomeViewModel.layout, HomeViewModel.PlaybackLayout)
            const heading = Items.findShown(home, "formulaStatusHeading")
            compare(heading.text, "Se redă formula de mulțumire...")
            compare(Items.findShown(home, "formulaTitle"), null)
            compare(Items.findShown(home, "formulaText"), null)
            compare(Items.findShown(home, "progressDisplay"), null)

            tryCompare(playPause.Accessible, "name", "Pauză")
            mouseClick(playPause)
            tryCompare(playPause.Accessible, "name", "Continuă")
            compare(phase(), PlaybackPhase.ThanksgivingFormula)
            compare(Items.findShown(home, "stopButton"), null)
            mouseClick(playPause)
            tryCompare(playPause.Accessible, "name", "Pauză")
        }

        function test_completeShowsSummaryAndBackReturnsToIdle() {
            configure({ bell: false, thanksgiving: false, repetitions: 2, seconds: 45 })
            const home = createTemporaryObject(homeComponent, root)
            startFromIdle(home)
            TestControls.completeSound()
            tryVerify(() => PlaybackStateProvider.state.currentCycle === 2)
            TestControls.completeSound()
            tryCompare(HomeViewModel, "layout", HomeViewModel.CompleteLayout)

            tryVerify(() => Items.findShown(home, "sessionComplete") !== null)
            const complete = Items.findShown(home, "sessionComplete")
            compare(Items.findShown(complete, "summaryText").text, "2 repetări × 45s")
            compare(complete.Accessible.name, "Sesiune completă. 2 repetări de 45s finalizate.")
            for (const name of ["playButton", "playPauseButton", "stopButton", "title",
                                "themeSelector", "screenLockButton"])
                compare(Items.findShown(home, name), null, name)

            mouseClick(Items.findShown(complete, "backButton"))
            tryCompare(HomeViewModel, "layout", HomeViewModel.IdleLayout)
            compare(phase(), PlaybackPhase.Idle)
            tryVerify(() => Items.findShown(home, "playButton") !== null)
            compare(Items.findShown(home, "playButton").Accessible.name, "Pornește binecuvântarea")
            compare(Items.findShown(home, "sessionComplete"), null)
        }

        // A session that cannot start says why where the user is, until the next one starts.
        function test_failedStartIsTold() {
            configure({ bell: false, thanksgiving: false })
            TestControls.addRecordings(1, 3000)
            const recordings = RecordingsNotifier.state
            const gone = recordings[recordings.length - 1]
            SessionConfigNotifier.updateFormula(gone.id)
            const home = createTemporaryObject(homeComponent, root)
            compare(Items.findShown(home, "errorLine"), null)
            mouseClick(Items.findShown(home, "playButton"))
            tryVerify(() => Items.findShown(home, "errorLine") !== null)
            const line = Items.findShown(home, "errorLine")
            compare(line.text, "Înregistrarea aleasă nu mai există.")
            compare(line.Accessible.role, Accessible.AlertMessage)
            compare(HomeViewModel.layout, HomeViewModel.IdleLayout)

            SessionConfigNotifier.updateFormula("")
            startFromIdle(home)
            compare(HomeViewModel.errorText, "")
            compare(Items.findShown(home, "errorLine"), null)
        }

        // Everything the idle layout shows, after each change of a setting, without a session.
        function idleTexts(home) {
            const rows = Items.findAll(home, "toggleRow")
            return {
                duration: Items.findShown(home, "timeDisplay").durationLabel,
                repetitions: Items.findShown(home, "repetitionsSelector").value,
                formula: Items.findShown(home, "formulaSelector").value,
                total: Items.findShown(home, "totalDuration").text,
                toggles: rows.map(r => r.Accessible.name)
            }
        }

        function test_idleTextsFollowEverySetting() {
            configure({ bell: false, thanksgiving: false, formula: "formula1", repetitions: 2,
                        seconds: 45 })
            const home = createTemporaryObject(homeComponent, root)
            const off = (label) => label + ": dezactivat. Apasă pentru a comuta."
            const on = (label) => label + ": activat. Apasă pentru a comuta."
            const expected = {
                duration: "45 sec", repetitions: "2×", formula: "Dumnezeu Tatăl",
                total: "Durata totală: 3 min 14 s",
                toggles: [off("Gong"), on("Muzică de fundal"), off("Formulă de mulțumire")]
            }
            compare(idleTexts(home), expected)
            const steps = [
                [() => SessionConfigNotifier.updateRepetitions(3),
                 { repetitions: "3×", total: "Durata totală: 4 min 51 s" }],
                [() => SessionConfigNotifier.toggleBell(),
                 { total: "Durata totală: 5 min 12 s",
                   toggles: [on("Gong"), on("Muzică de fundal"), off("Formulă de mulțumire")] }],
                [() => SessionConfigNotifier.toggleThanksgivingFormula(),
                 { total: "Durata totală: 5 min 31 s",
                   toggles: [on("Gong"), on("Muzică de fundal"), on("Formulă de mulțumire")] }],
                [() => SessionConfigNotifier.updateDuration(90),
                 { duration: "1 m 30 s", total: "Durata totală: 7 min 46 s" }],
                [() => SessionConfigNotifier.toggleSilentMode(),
                 { toggles: [on("Gong"), off("Muzică de fundal"), on("Formulă de mulțumire")] }],
                [() => SessionConfigNotifier.updateFormula("formula4"),
                 { formula: "Autobinecuvântare", total: "Durata totală: 6 min 13 s" }],
                [() => SessionConfigNotifier.updateFormula(""),
                 { formula: "+", total: "Durata totală: 5 min 10 s" }],
            ]
            for (const [change, shown] of steps) {
                change()
                Object.assign(expected, shown)
                compare(idleTexts(home), expected, JSON.stringify(shown))
            }
            SessionConfigNotifier.toggleSilentMode()
        }

        function test_formulaTextScrollsAtTheVoicesPace() {
            configure({ bell: false, thanksgiving: false, formula: "formula1" })
            root.height = 700
            const home = createTemporaryObject(homeComponent, root)
            startFromIdle(home)
            compare(phase(), PlaybackPhase.Formula)
            const panel = formulaPanel(home)
            tryVerify(() => panel.scrolling)
            verify(panel.maxScrollOffset > 0, "the text must overflow the panel for this test")
            const scroll = panel.scrollAnimation
            compare(scroll.duration, HomeViewModel.formulaScrollRemainingMs)
            verify(scroll.duration >= 30000, "a formula lasts tens of seconds")
            compare(scroll.easing.type, Easing.Linear)
            compare(scroll.from, 0)
            compare(scroll.to, 1)

            // The offset follows the clock at the one speed that ends with the formula, once the
            // panel has its height.
            waitForRendering(panel)
            const range = panel.maxScrollOffset
            const speed = range / scroll.duration
            const offset0 = panel.scrollOffset
            const t0 = Date.now()
            wait(1200)
            compare(panel.maxScrollOffset, range)
            const measured = (panel.scrollOffset - offset0) / (Date.now() - t0)
            verify(measured > 0.6 * speed && measured < 1.4 * speed,
                   "speed " + measured + " px/ms, expected " + speed)
            verify(panel.scrolling)
        }

        // Each pause holds the text; each resume goes on from where the voice is, at the pace
        // that ends with it; a resize keeps it where the voice is.
        function test_formulaTextFollowsTheVoiceThroughPauses() {
            configure({ bell: false, thanksgiving: false, formula: "formula1" })
            root.height = 700
            const home = createTemporaryObject(homeComponent, root)
            const playPause = startFromIdle(home)
            const panel = formulaPanel(home)
            tryVerify(() => panel.scrolling)
            const length = HomeViewModel.formulaScrollRemainingMs
            waitForRendering(panel)
            for (const voiceAt of [length / 4, length / 2, length * 0.8]) {
                TestControls.reportPosition(voiceAt)
                mouseClick(playPause)
                tryCompare(playPause.Accessible, "name", "Continuă")
                verify(!panel.scrolling)
                fuzzyCompare(panel.scrollOffset, panel.maxScrollOffset * voiceAt / length, 1)
                const frozen = panel.scrollOffset
                wait(300)
                compare(panel.scrollOffset, frozen)

                mouseClick(playPause)
                tryCompare(playPause.Accessible, "name", "Pauză")
                compare(Items.findShown(home, "formulaText"), panel)
                verify(panel.scrolling)
                compare(panel.scrollAnimation.duration, length - voiceAt)
                tryVerify(() => panel.scrollOffset > frozen + 1)
            }

            // Narrower, the text runs longer; it stays at the voice's share of it.
            const progress = panel.progress
            root.width = 350
            tryVerify(() => Math.abs(panel.scrollOffset - panel.progress * panel.maxScrollOffset) <= 1)
            verify(panel.progress >= progress)
            verify(panel.scrolling)
        }

        // A pause that the user then scrolls by hand leaves his place until the voice goes on.
        function test_handScrollWhilePausedGivesWayToTheVoice() {
            configure({ bell: false, thanksgiving: false, formula: "formula1" })
            root.height = 700
            const home = createTemporaryObject(homeComponent, root)
            const playPause = startFromIdle(home)
            const panel = formulaPanel(home)
            waitForRendering(panel)
            TestControls.reportPosition(HomeViewModel.formulaScrollRemainingMs / 2)
            mouseClick(playPause)
            tryVerify(() => !panel.scrolling)
            const voice = panel.scrollOffset
            mouseDrag(panel, panel.width / 2, panel.height / 2, 0, 60)
            tryVerify(() => panel.scrollOffset < voice - 10)
            mouseClick(playPause)
            tryVerify(() => panel.scrolling)
            fuzzyCompare(panel.scrollOffset, voice, 2)
        }

        // What a screen reader hears of the screen in each part of a session: every text shown.
        function test_everyShownTextIsHeard_data() {
            return [
                { tag: "idle", settings: { bell: false, thanksgiving: false }, phase: PlaybackPhase.Idle,
                  headings: ["title"] },
                { tag: "lengths sheet", settings: { bell: false, thanksgiving: false },
                  phase: PlaybackPhase.Idle, headings: ["title"], sheet: "timeDisplay" },
                { tag: "repetitions sheet", settings: { bell: false, thanksgiving: false },
                  phase: PlaybackPhase.Idle, headings: ["title"], sheet: "repetitionsSelector" },
                { tag: "catalogue formula", settings: { bell: false, thanksgiving: false, formula: "formula1" },
                  phase: PlaybackPhase.Formula, headings: ["title", "formulaStatusHeading", "formulaTitle"] },
                { tag: "recorded formula", settings: { bell: false, thanksgiving: false, recording: true },
                  phase: PlaybackPhase.Formula, headings: ["title", "formulaStatusHeading", "formulaTitle"] },
                { tag: "music", settings: { bell: false, thanksgiving: false }, phase: PlaybackPhase.Music,
                  headings: ["title"] },
                { tag: "gong", settings: { bell: true, thanksgiving: false }, phase: PlaybackPhase.Bell,
                  headings: ["title"] },
                { tag: "thanksgiving", settings: { bell: false, thanksgiving: true },
                  phase: PlaybackPhase.ThanksgivingFormula, headings: ["title", "formulaStatusHeading"] },
                { tag: "complete", settings: { bell: false, thanksgiving: false }, phase: PlaybackPhase.Complete,
                  headings: ["completeTitle"] },
            ]
        }
        function test_everyShownTextIsHeard(data) {
            TestControls.setAccessibilityActive(true)
            if (data.settings.recording) {
                // Imported, so that its file exists and the session plays it.
                TestControls.openFiles([TestControls.writeFile("formula.wav").toString().replace("file://", "")])
                TestControls.finishImport(9600)
                data.settings.formula = TestControls.recording(TestControls.recordingNames().length - 1).id
            }
            configure(data.settings)
            const home = createTemporaryObject(homeComponent, root)
            if (data.phase !== PlaybackPhase.Idle) {
                startFromIdle(home)
                while (phase() !== data.phase) {
                    const before = phase()
                    TestControls.completeSound()
                    tryVerify(() => phase() !== before)
                }
            }
            if (data.phase === PlaybackPhase.Complete)
                tryVerify(() => Items.findShown(home, "sessionComplete") !== null)
            else if (data.phase !== PlaybackPhase.Idle)
                tryVerify(() => Items.findShown(home, "endTime") !== null)
            if (data.sheet) {
                mouseClick(Items.findShown(home, data.sheet))
                tryVerify(() => home.topSheet !== null && home.topSheet.opened)
                const title = Items.findShown(home.topSheet.contentItem, "sheetTitle")
                compare(TestControls.accessibleOf(title).role, Accessible.Heading)
            }
            compare(SpokenTextGuard.unspoken(root.Window.window), [])
            for (const name of data.headings)
                compare(TestControls.accessibleOf(Items.findShown(home, name)).role, Accessible.Heading, name)
        }

        function test_progressBarFollowsThePositionInWholePixels_data() {
            // A 45-second cycle on a 200 px track.
            return [
                { tag: "44.4 px rounds down", positionMs: 10000, fill: 44 },
                { tag: "66.7 px rounds up", positionMs: 15000, fill: 67 },
                { tag: "past the end", positionMs: 60000, fill: 200 },
            ]
        }

        function test_progressBarFollowsThePositionInWholePixels(data) {
            configure({ bell: false, thanksgiving: false, seconds: 45 })
            const home = createTemporaryObject(homeComponent, root)
            startFromIdle(home)
            tryVerify(() => phase() === PlaybackPhase.Music)
            tryVerify(() => Items.findShown(home, "progressDisplay") !== null)
            const track = Items.findShown(home, "progressTrack")
            compare(track.width, 200)
            // Positions are published at most every 100 ms: report until one gets through.
            tryVerify(() => {
                TestControls.reportPosition(data.positionMs)
                return PlaybackStateProvider.state.positionMs === data.positionMs
            })
            tryCompare(Items.findShown(home, "progressFill"), "width", data.fill)
        }

        function openDurationSheet(home) {
            mouseClick(Items.findShown(home, "timeDisplay"))
            tryVerify(() => home.topSheet !== null && home.topSheet.opened)
            return home.topSheet
        }

        function test_sheetDismissals_data() {
            return [
                { tag: "Escape", dismiss: (home, sheet) => keyClick(Qt.Key_Escape) },
                { tag: "tap outside", dismiss: (home, sheet) => mouseClick(home, home.width / 2, 40) },
                { tag: "drag down", dismiss: (home, sheet) => dragSheet(sheet, 150) },
            ]
        }

        function test_sheetDismissals(data) {
            configure({ bell: false, thanksgiving: false, seconds: 90 })
            const home = createTemporaryObject(homeComponent, root)
            const sheet = openDurationSheet(home)
            configSpy.clear()
            data.dismiss(home, sheet)
            tryCompare(home, "topSheet", null)
            compare(configSpy.count, 0)
            compare(SessionConfigNotifier.state.cycleDurationMs, 90000)
        }

        // Drags the sheet down by dy window pixels from a point near its top, in steps, and
        // returns how far the sheet had followed before the release.
        function dragSheet(sheet, dy) {
            const start = sheet.contentItem.mapToItem(root, sheet.width / 2, 30)
            mousePress(root, start.x, start.y)
            for (let d = 5; d <= dy; d += 5)
                mouseMove(root, start.x, start.y + d, -1, Qt.LeftButton)
            const followed = sheet.dragOffset
            mouseRelease(root, start.x, start.y + dy)
            return followed
        }

        function test_shortDragFollowsThePointerAndSnapsBack() {
            const home = createTemporaryObject(homeComponent, root)
            const sheet = openDurationSheet(home)
            verify(sheet.height > 3 * 40, "a 40 px drag must be a short one for this sheet")
            const followed = dragSheet(sheet, 40)
            verify(Math.abs(followed - 40) < 1, "the sheet followed " + followed + " px")
            tryVerify(() => sheet.dragOffset === 0)
            verify(sheet.opened)
            verify(home.topSheet === sheet)
        }

        function test_reduceMotion_data() {
            return [
                { tag: "animations on", reduce: false },
                { tag: "animations off", reduce: true },
            ]
        }

        function test_reduceMotion(data) {
            configure({ bell: false, thanksgiving: false })
            TestControls.setReduceMotion(data.reduce)
            const home = createTemporaryObject(homeComponent, root)
            const play = Items.findShown(home, "playButton")
            mousePress(play)
            // Without animations the press shows at once; otherwise it is still on its way.
            if (data.reduce)
                compare(play.scale, 0.95)
            else
                verify(play.scale > 0.95)
            tryCompare(play, "scale", 0.95)
            mouseRelease(play)

            tryCompare(HomeViewModel, "layout", HomeViewModel.PlaybackLayout)
            TestControls.completeSound()
            tryCompare(HomeViewModel, "layout", HomeViewModel.CompleteLayout)
            tryVerify(() => Items.findShown(home, "checkCircle") !== null)
            const circle = Items.findShown(home, "checkCircle")
            if (data.reduce) {
                compare(circle.scale, 1)
                compare(circle.opacity, 1)
            } else {
                verify(circle.scale < 1)
                tryCompare(circle, "scale", 1)
                compare(circle.opacity, 1)
            }
        }
    }
}
