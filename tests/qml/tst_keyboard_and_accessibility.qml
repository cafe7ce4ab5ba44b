import QtQuick
import QtTest
import Velamor
import VelamorTest

// The keyboard as a first-class input: Tab walks the controls in the order they are laid out and
// rings the one it is on; Enter and Space act; Escape and Alt+Left take one step back. And what a
// screen reader is told about the controls that switch something on and off.
Item {
    id: root
    width: 450
    height: 900

    Component { id: homeComponent; HomeScreen { anchors.fill: parent } }

    TestCase {
        name: "KeyboardAndAccessibility"
        when: windowShown

        function init() {
            TestControls.setReduceMotion(true)
        }

        function cleanup() {
            TestControls.setAccessibilityActive(false)
            TestControls.setReduceMotion(false)
        }

        function focused() {
            return root.Window.activeFocusItem
        }

        function isInside(item, ancestor) {
            for (let p = item; p; p = p.parent) {
                if (p === ancestor)
                    return true
            }
            return false
        }

        // Tabs through `count` controls from where the focus is, and returns what each was and
        // whether it alone drew its ring.
        function walk(scope, count) {
            const seen = []
            for (let i = 0; i < count; ++i) {
                keyClick(Qt.Key_Tab)
                const item = focused()
                verify(item, "Tab left the focus nowhere")
                const rings = Items.findAllShown(scope, "focusRing")
                verify(rings.length === 1, item.objectName + ": " + rings.length + " rings shown")
                verify(isInside(rings[0], item), item.objectName + " does not draw the ring shown")
                compare(rings[0].border.color, VelamorApp.theme.zen.focusRing)
                seen.push(item.objectName)
            }
            return seen
        }

        function test_homeTabOrderFollowsTheLayout() {
            const home = createTemporaryObject(homeComponent, root)
            root.forceActiveFocus()
            compare(walk(home, 12), ["reminderButton", "journalButton", "timeDisplay",
                                     "repetitionsSelector", "formulaSelector", "toggleRow",
                                     "toggleRow", "toggleRow", "playButton", "brushButton",
                                     "screenLockButton", "reminderButton"])
        }

        function test_keysOpenAndBackKeysClose_data() {
            return [
                { tag: "Escape", key: Qt.Key_Escape, modifiers: Qt.NoModifier },
                { tag: "Alt+Left", key: Qt.Key_Left, modifiers: Qt.AltModifier },
            ]
        }
        function test_keysOpenAndBackKeysClose(data) {
            const home = createTemporaryObject(homeComponent, root)
            const stack = findChild(home, "homeStack")

            // Space on the time display opens its sheet; the back key closes it.
            findChild(home, "timeDisplay").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            tryVerify(() => home.topSheet && home.topSheet.opened)
            keyClick(data.key, data.modifiers)
            tryCompare(home, "topSheet", null)

            // Enter on the formula tile opens the formula screen; the back key closes it.
            findChild(home, "formulaSelector").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryCompare(stack, "depth", 2)
            tryCompare(stack, "busy", false)
            const screen = stack.currentItem
            keyClick(Qt.Key_Tab)
            compare(focused().objectName, "backButton")

            // A dialog closes on its own, the screen stays.
            screen.showDeleteConfirmation("recording_x", "X")
            const del = findChild(screen, "deleteDialog")
            tryCompare(del, "opened", true)
            keyClick(data.key, data.modifiers)
            tryCompare(del, "opened", false)
            compare(stack.depth, 2)

            screen.forceActiveFocus()
            keyClick(data.key, data.modifiers)
            tryCompare(stack, "depth", 1)
        }

        function test_formulaScreenTabOrderFollowsTheLayout() {
            if (TestControls.recordingNames().length === 0)
                TestControls.addRecordings(1, 9600)
            if (!SessionConfigNotifier.state.isMale)
                SessionConfigNotifier.toggleGender()
            const home = createTemporaryObject(homeComponent, root)
            const stack = findChild(home, "homeStack")
            findChild(home, "formulaSelector").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryCompare(stack, "busy", false)
            const screen = stack.currentItem
            const model = createTemporaryQmlObject("import Velamor; FormulaSelectionModel {}", root)
            const expected = ["backButton"]
            for (const o of model.options)
                expected.push("option_" + (o.id || "none"))
            expected.push("importChip", "newChip")
            for (const r of model.recordings)
                expected.push("recording_" + r.id, "menuButton")
            expected.push("genderRow")
            compare(walk(screen, expected.length), expected)

            // The menu of a recording opens from the keyboard and closes with Alt+Left.
            const menuButton = findChild(screen, "menuButton")
            menuButton.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryCompare(menuButton.menu, "opened", true)
            keyClick(Qt.Key_Left, Qt.AltModifier)
            tryCompare(menuButton.menu, "opened", false)
            compare(stack.depth, 2)
        }

        // What a screen reader may do with a control, as Qt tells it over AT-SPI: each action once
        // (Qt lists one twice where the control also handles it itself).
        function actionsOf(item) {
            const names = TestControls.actionNames(item)
            return names.filter((name, i) => names.indexOf(name) === i)
        }

        // What a screen reader is told about an item (TestControls.accessibleOf).
        function told(item) {
            return TestControls.accessibleOf(item)
        }

        function formulaScreenOf(home) {
            const stack = findChild(home, "homeStack")
            findChild(home, "formulaSelector").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            tryCompare(stack, "busy", false)
            return stack.currentItem
        }

        // Every action a control offers does what its name says. A button offers Press, which
        // acts as a tap does, and no Toggle; a toggle offers Toggle and Press, each of which
        // switches it. Each row names a control, what it offers, and what its action must do:
        // `done()` is true once it has.
        function test_eachActionDoesWhatItSays_data() {
            const config = () => SessionConfigNotifier.state
            const button = ["Press", "SetFocus"]
            const toggle = ["Toggle", "Press", "SetFocus"]
            const menuItem = ["SetFocus", "Press"]
            return [
                { tag: "reminder", name: "reminderButton", actions: button,
                  done: home => home.topSheet !== null },
                { tag: "journal", name: "journalButton", actions: button,
                  done: home => findChild(home, "homeStack").depth === 2 },
                { tag: "duration", name: "timeDisplay", actions: button,
                  done: home => home.topSheet !== null },
                { tag: "repetitions", name: "repetitionsSelector", actions: button,
                  done: home => home.topSheet !== null },
                { tag: "formula", name: "formulaSelector", actions: button,
                  done: home => findChild(home, "homeStack").depth === 2 },
                { tag: "play", name: "playButton", actions: button,
                  done: () => HomeViewModel.layout === HomeViewModel.PlaybackLayout,
                  undo: home => {
                      TestControls.doAction(findChild(home, "stopButton"), "Press")
                      tryCompare(HomeViewModel, "layout", HomeViewModel.IdleLayout)
                  } },
                { tag: "theme", name: "brushButton", actions: button,
                  done: home => findChild(home, "themeSelector").open },
                { tag: "gong", name: "toggleRow", actions: toggle, value: () => config().bellEnabled },
                { tag: "keep the screen on", name: "screenLockButton", actions: toggle,
                  value: () => config().keepScreenOn },
                { tag: "back", screen: "formula", name: "backButton", actions: button,
                  done: home => findChild(home, "homeStack").depth === 1 },
                { tag: "a formula", screen: "formula", name: "option_formula1", actions: button,
                  done: () => config().formulaId === "formula1" },
                { tag: "no formula", screen: "formula", name: "option_none", actions: button,
                  done: () => config().formulaId === "" },
                { tag: "a recording", screen: "formula", name: "recording", actions: button,
                  done: home => findChild(home, "homeStack").depth === 1 },
                { tag: "new recording", screen: "formula", name: "newChip", actions: button,
                  done: () => findChild(root.Window.contentItem, "readyView") !== null,
                  // The sheet belongs to the window, not to the screen: it outlives the test.
                  undo: () => {
                      const sheet = root.Window.contentItem
                      TestControls.doAction(findChild(sheet, "cancelButton"), "Press")
                      tryVerify(() => findChild(sheet, "readyView") === null)
                  } },
                { tag: "a recording's options", screen: "formula", name: "menuButton",
                  actions: button, done: home => findChild(home, "menuButton").menu.opened },
                // Qt gives a menu item no action of its own: Press is the item's, after SetFocus.
                { tag: "rename", screen: "menu", name: "renameItem", actions: menuItem,
                  done: home => findChild(home, "renameDialog").opened },
                { tag: "delete", screen: "menu", name: "deleteItem", actions: menuItem,
                  done: home => findChild(home, "deleteDialog").opened },
                { tag: "gender", screen: "formula", name: "genderRow", actions: toggle,
                  value: () => config().isMale },
            ]
        }
        function test_eachActionDoesWhatItSays(data) {
            TestControls.setAccessibilityActive(true)
            if (TestControls.recordingNames().length === 0)
                TestControls.addRecordings(1, 9600)
            if (SessionConfigNotifier.state.formulaId !== "formula3")
                SessionConfigNotifier.updateFormula("formula3")
            const home = createTemporaryObject(homeComponent, root)
            let scope = home
            if (data.screen) {
                scope = formulaScreenOf(home)
                if (data.screen === "menu") {
                    const menu = findChild(scope, "menuButton").menu
                    menu.open()
                    tryCompare(menu, "opened", true)
                }
            }
            const name = data.name === "recording"
                ? "recording_" + SessionConfigNotifier.state.formulaId : data.name
            let control = data.screen === "menu"
                ? findChild(scope, "menuButton").menu.itemAt(data.name === "renameItem" ? 0 : 1)
                : findChild(scope, name)
            if (data.name === "recording") {
                const model = createTemporaryQmlObject("import Velamor; FormulaSelectionModel {}", root)
                control = findChild(scope, "recording_" + model.recordings[0].id)
            }
            verify(control, name)
            compare(actionsOf(control), data.actions)

            TestControls.doAction(control, "SetFocus")
            verify(control.activeFocus, "SetFocus left " + name + " without the focus")
            if (data.value) {
                for (const action of ["Toggle", "Press"]) {
                    const before = data.value()
                    TestControls.doAction(control, action)
                    compare(data.value(), !before, action)
                    compare(told(control).checked, !before, action)
                }
                return
            }
            TestControls.doAction(control, "Press")
            tryVerify(() => data.done(home, scope), 5000, "Press on " + name + " did nothing")
            if (data.undo)
                data.undo(home, scope)
        }

        // A disabled control is told as disabled, takes no focus, and a screen reader's press
        // does nothing, as a tap does nothing.
        function test_disabledControlDoesNothing() {
            TestControls.setAccessibilityActive(true)
            const button = createTemporaryQmlObject(
                "import Velamor; ZenTextButton { text: \"Exportă CSV\"; enabled: false }", root)
            const taps = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"tapped\" }",
                                                  root)
            taps.target = button
            verify(told(button).disabled)
            verify(!told(button).focusable)
            compare(actionsOf(button), ["Press"])
            TestControls.doAction(button, "Press")
            compare(taps.count, 0)
            button.enabled = true
            verify(!told(button).disabled)
            TestControls.doAction(button, "Press")
            compare(taps.count, 1)
        }

        // A screen reader writes a recording's new name into the rename dialog's field, within
        // the field's limit, and the dialog saves it; a read-only field refuses.
        function test_screenReaderWritesAName() {
            TestControls.setAccessibilityActive(true)
            if (TestControls.recordingNames().length === 0)
                TestControls.addRecordings(1, 9600)
            const home = createTemporaryObject(homeComponent, root)
            const screen = formulaScreenOf(home)
            const model = createTemporaryQmlObject("import Velamor; FormulaSelectionModel {}", root)
            const recording = model.recordings[0]
            screen.showRenameDialog(recording.id, recording.name)
            const dialog = findChild(screen, "renameDialog")
            tryCompare(dialog, "opened", true)
            const field = findChild(screen, "renameField")
            verify(TestControls.writeAccessibleText(field, "Numele scris de cititorul de ecran"))
            compare(field.text, "Numele scris de cititorul de ecran")
            verify(TestControls.writeAccessibleText(field, "x".repeat(60)))
            compare(field.text, "x".repeat(50))
            verify(TestControls.writeAccessibleText(field, "Nume nou"))
            TestControls.doAction(findChild(screen, "renameSave"), "Press")
            tryCompare(dialog, "opened", false)
            compare(TestControls.recordingNames()[0], "Nume nou")

            field.readOnly = true
            TestControls.writeAccessibleText(field, "Altceva")
            compare(field.text, "Nume nou")
        }

        // The custom count's wheel: pressing a count chooses it, and it is told as the chosen one.
        function test_wheelCountAnswersPress() {
            TestControls.setAccessibilityActive(true)
            const dialog = createTemporaryQmlObject(
                "import Velamor; CustomRepetitionsDialog { currentValue: 3 }", root)
            dialog.open()
            tryCompare(dialog, "opened", true)
            const wheel = findChild(dialog, "repetitionsWheel")
            tryCompare(wheel, "currentIndex", 2)
            function count(item, text) {
                if (item.text === text && item.Accessible.role === Accessible.ListItem)
                    return item
                for (let i = 0; i < item.children.length; ++i) {
                    const found = count(item.children[i], text)
                    if (found)
                        return found
                }
                return null
            }
            const four = count(wheel, "4")
            verify(four, "no count 4 on the wheel")
            compare(actionsOf(four), ["Press"])
            TestControls.doAction(four, "Press")
            compare(wheel.currentIndex, 3)
            tryVerify(() => told(four).selected)
            dialog.close()
        }

        // A screen reader sees each switch row as a check box with its state, also once it is
        // running (the controls then publish their own roles); the keep-screen-on button and
        // the gender row as checkable, with their state.
        function test_togglesAsAScreenReaderSeesThem() {
            TestControls.setAccessibilityActive(true)
            const home = createTemporaryObject(homeComponent, root)
            const rows = []
            const group = findChild(home, "toggleGroup")
            function collect(item) {
                if (item.objectName === "toggleRow")
                    rows.push(item)
                for (let i = 0; i < item.children.length; ++i)
                    collect(item.children[i])
            }
            collect(group)
            compare(rows.length, 3)
            const bell = SessionConfigNotifier.state.bellEnabled
            for (const row of rows) {
                const node = TestControls.accessibleOf(row)
                compare(node.role, Accessible.CheckBox, node.name)
                verify(node.checkable, node.name)
            }
            compare(TestControls.accessibleOf(rows[0]).checked, bell)
            rows[0].Accessible.toggleAction()
            compare(SessionConfigNotifier.state.bellEnabled, !bell)
            tryCompare(TestControls.accessibleOf(rows[0]), "checked", !bell)
            compare(TestControls.accessibleOf(rows[0]).role, Accessible.CheckBox)

            const lock = findChild(home, "screenLockButton")
            const on = SessionConfigNotifier.state.keepScreenOn
            let node = TestControls.accessibleOf(lock)
            verify(node.checkable, "keep-screen-on is not checkable")
            compare(node.checked, on)
            lock.Accessible.pressAction()
            compare(SessionConfigNotifier.state.keepScreenOn, !on)
            compare(TestControls.accessibleOf(lock).checked, !on)
            lock.Accessible.pressAction()

            const stack = findChild(home, "homeStack")
            mouseClick(findChild(home, "formulaSelector"))
            tryCompare(stack, "busy", false)
            const gender = findChild(stack.currentItem, "genderRow")
            node = TestControls.accessibleOf(gender)
            compare(node.role, Accessible.CheckBox)
            verify(node.checkable)
            compare(node.checked, SessionConfigNotifier.state.isMale)
            const male = SessionConfigNotifier.state.isMale
            gender.Accessible.toggleAction()
            compare(TestControls.accessibleOf(gender).checked, !male)
            compare(TestControls.accessibleOf(gender).name,
                    "Sunt: " + (male ? "Femeie" : "Bărbat") + ". Apasă pentru a comuta.")
        }
    }
}
