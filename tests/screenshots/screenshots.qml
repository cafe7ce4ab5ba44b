import QtQuick
import QtQuick.Controls
import QtTest
import Velamor
import VelamorTest

// Renders every screen, sheet and dialog in three presets at two window sizes into the folder
// named by VELAMOR_SCREENSHOTS, as <preset>-<width>x<height>-<view>.png. Run by
// scripts/screenshots; not a test.
Item {
    id: root
    width: 450
    height: 900

    Binding {
        target: VelamorApp
        property: "windowSize"
        value: Qt.size(root.width, root.height)
    }

    Component { id: homeComponent; HomeScreen { anchors.fill: parent } }

    TestCase {
        name: "Screenshots"
        when: windowShown

        readonly property string folder: TestControls.environment("VELAMOR_SCREENSHOTS")
        property string prefix

        function preset(id) {
            for (const p of ThemePresetNotifier.presets) {
                if (p.id === id)
                    return p
            }
            fail("no preset " + id)
        }

        function shoot(view) {
            waitForRendering(root)
            wait(50)
            const path = folder + "/" + prefix + "-" + view + ".png"
            grabImage(root).save(path)
        }

        function home() {
            return findChild(root, "homeStack").parent
        }

        function waitForSheet(h) {
            tryVerify(() => h.topSheet && h.topSheet.opened)
        }

        function closeSheet(h) {
            keyClick(Qt.Key_Escape)
            tryCompare(h, "topSheet", null)
        }

        function test_everyView_data() {
            const rows = []
            for (const p of ["purple", "gold", "dark"])
                for (const s of [[450, 900], [350, 700]])
                    rows.push({ tag: p + "-" + s[0] + "x" + s[1], preset: p, width: s[0], height: s[1] })
            return rows
        }

        function test_everyView(data) {
            verify(folder.length > 0, "VELAMOR_SCREENSHOTS names no folder")
            TestControls.setReduceMotion(true)
            ThemePresetNotifier.selectPreset(preset(data.preset))
            root.width = data.width
            root.height = data.height
            prefix = data.tag
            if (TestControls.recordingNames().length === 0)
                TestControls.addRecordings(2, 9600)
            SessionConfigNotifier.updateFormula("formula5")

            const h = createTemporaryObject(homeComponent, root)
            shoot("home")

            mouseClick(findChild(h, "timeDisplay"))
            waitForSheet(h)
            shoot("duration-sheet")
            closeSheet(h)

            mouseClick(findChild(h, "reminderButton"))
            waitForSheet(h)
            shoot("reminder-sheet")
            closeSheet(h)

            mouseClick(findChild(h, "repetitionsSelector"))
            waitForSheet(h)
            shoot("repetitions-sheet")
            mouseClick(findChild(h.topSheet.contentItem, "customRepetitionsButton"))
            tryVerify(() => h.topSheet && h.topSheet.opened && h.topSheet.currentValue !== undefined)
            shoot("repetitions-dialog")
            closeSheet(h)

            mouseClick(findChild(h, "brushButton"))
            tryCompare(findChild(h, "paletteCard"), "opacity", 1)
            shoot("theme-selector")
            mouseClick(findChild(h, "brushButton"))

            findChild(h, "timeDisplay").forceActiveFocus(Qt.TabFocusReason)
            shoot("focus-ring")

            const stack = findChild(h, "homeStack")
            mouseClick(findChild(h, "formulaSelector"))
            tryCompare(stack, "busy", false)
            const screen = stack.currentItem
            shoot("formula-screen")
            const menuButton = findChild(screen, "menuButton")
            menuButton.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryCompare(menuButton.menu, "opened", true)
            shoot("formula-menu")
            keyClick(Qt.Key_Escape)
            tryCompare(menuButton.menu, "opened", false)
            screen.showRenameDialog("recording_1", "Formula 1")
            tryCompare(findChild(screen, "renameDialog"), "opened", true)
            shoot("rename-dialog")
            keyClick(Qt.Key_Escape)
            screen.showDeleteConfirmation("recording_1", "Formula 1")
            tryCompare(findChild(screen, "deleteDialog"), "opened", true)
            shoot("delete-dialog")
            keyClick(Qt.Key_Escape)
            const sheet = screen.showRecordingDialog()
            tryCompare(sheet, "opened", true)
            shoot("recording-sheet")
            sheet.close()
            tryVerify(() => findChild(screen.Overlay.overlay, "readyView") === null)
            screen.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)
            tryCompare(stack, "busy", false)

            mouseClick(findChild(h, "playButton"))
            tryCompare(HomeViewModel, "layout", HomeViewModel.PlaybackLayout)
            shoot("playback")
            PlaybackControls.stop()
            tryCompare(HomeViewModel, "layout", HomeViewModel.IdleLayout)
            // A music-only session of one cycle, so one finished sound completes it.
            SessionConfigNotifier.updateFormula("")
            SessionConfigNotifier.updateRepetitions(1)
            if (SessionConfigNotifier.state.bellEnabled)
                SessionConfigNotifier.toggleBell()
            if (SessionConfigNotifier.state.thanksgivingFormulaEnabled)
                SessionConfigNotifier.toggleThanksgivingFormula()
            mouseClick(findChild(h, "playButton"))
            tryCompare(HomeViewModel, "layout", HomeViewModel.PlaybackLayout)
            TestControls.reportPosition(20000)
            shoot("playback-music")
            TestControls.completeSound()
            tryCompare(HomeViewModel, "layout", HomeViewModel.CompleteLayout)
            shoot("complete")
            PlaybackControls.stop()
            tryCompare(HomeViewModel, "layout", HomeViewModel.IdleLayout)
        }
    }
}
