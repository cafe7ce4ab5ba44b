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

        // The ring of `item` is shown, and no other ring is.
        function ringsShown(item, out) {
            if (!item || item.visible === false)
                return out
            if (item.objectName === "focusRing")
                out.push(item)
            const children = item.children !== undefined ? item.children : []
            for (let i = 0; i < children.length; ++i)
                ringsShown(children[i], out)
            return out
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
                const rings = ringsShown(scope, [])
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
            compare(walk(home, 11), ["journalButton", "timeDisplay", "repetitionsSelector",
                                     "formulaSelector", "toggleRow", "toggleRow", "toggleRow",
                                     "playButton", "brushButton", "screenLockButton",
                                     "journalButton"])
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
