import QtQuick
import QtTest
import Velamor
import VelamorTest

Item {
    id: root
    width: 400
    height: 900

    Component { id: valueSelector; ZenValueSelector { width: 160 } }
    Component {
        id: toggleGroup
        ZenToggleGroup {
            width: 360
            items: [
                ZenToggleItem { label: "Eticheta 0"; value: false },
                ZenToggleItem { label: "Eticheta 1"; value: true },
                ZenToggleItem { label: "Eticheta 2"; value: false }
            ]
        }
    }
    Component { id: durationPicker; DurationPickerContent { width: 360 } }
    Component { id: repetitionsPicker; RepetitionsPickerContent { width: 360 } }
    Component { id: customDialog; CustomRepetitionsDialog {} }

    SignalSpy { id: tapSpy; signalName: "tapped" }

    // What a screen reader hears of each widget of the session's settings: every text shown.
    TestCase {
        name: "SpokenTexts"
        when: windowShown

        function cleanup() {
            TestControls.setAccessibilityActive(false)
        }

        function test_everyShownTextIsHeard_data() {
            return [
                { tag: "value tile", component: valueSelector, properties: { value: "7×", label: "REPETĂRI" } },
                { tag: "toggles", component: toggleGroup, properties: {} },
                { tag: "lengths", component: durationPicker, properties: { selectedDurationMs: 120000 } },
                { tag: "repetitions", component: repetitionsPicker, properties: { currentValue: 7 } },
                { tag: "repetitions of a custom count", component: repetitionsPicker,
                  properties: { currentValue: 12 } },
                { tag: "custom count", component: customDialog, properties: { currentValue: 12 }, open: true },
            ]
        }
        function test_everyShownTextIsHeard(data) {
            TestControls.setAccessibilityActive(true)
            const widget = createTemporaryObject(data.component, root, data.properties)
            if (data.open) {
                widget.open()
                tryCompare(widget, "opened", true)
            }
            compare(SpokenTextGuard.unspoken(root.Window.window), [])
        }
    }

    TestCase {
        name: "ZenValueSelector"
        when: windowShown

        function test_labelAndSize_data() {
            return [
                { tag: "plus", value: "+", size: 36 },
                { tag: "five characters", value: "12345", size: 36 },
                { tag: "six characters", value: "123456", size: 24 },
            ]
        }
        function test_labelAndSize(data) {
            const tile = createTemporaryObject(valueSelector, root, { value: data.value, label: "REPETĂRI" })
            compare(tile.Accessible.name, "REPETĂRI: " + data.value + ". Apasă pentru a schimba.")
            compare(tile.Accessible.role, Accessible.Button)
            compare(SessionFormatting.valueFontSize(tile.value), data.size)
        }

        function test_pressShrinksAndTapReports() {
            const tile = createTemporaryObject(valueSelector, root, { value: "7×", label: "REPETĂRI" })
            tapSpy.target = tile
            tapSpy.clear()
            mousePress(tile)
            tryCompare(tile, "scale", 0.95)
            mouseRelease(tile)
            tryCompare(tile, "scale", 1.0)
            compare(tapSpy.count, 1)
        }

        function test_cancelledPressRunsNothing() {
            const tile = createTemporaryObject(valueSelector, root, { value: "7×", label: "REPETĂRI" })
            tapSpy.target = tile
            tapSpy.clear()
            mousePress(tile, 10, 10)
            tryCompare(tile, "scale", 0.95)
            mouseMove(tile, tile.width + 100, tile.height + 100)
            mouseRelease(tile, tile.width + 100, tile.height + 100)
            tryCompare(tile, "scale", 1.0)
            compare(tapSpy.count, 0)
        }

        function test_keyboardActivates() {
            const tile = createTemporaryObject(valueSelector, root, { value: "7×", label: "REPETĂRI" })
            tapSpy.target = tile
            tapSpy.clear()
            tile.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            compare(tapSpy.count, 2)
        }
    }

    TestCase {
        name: "ZenToggleGroup"
        when: windowShown

        function makeGroup() {
            return createTemporaryObject(toggleGroup, root)
        }

        function test_rowsAndDividers() {
            const group = makeGroup()
            const rows = Items.findAll(group, "toggleRow")
            compare(rows.length, 3)
            const dividers = Items.findAll(group, "toggleDivider").filter(d => d.visible)
            compare(dividers.length, 2)
            compare(rows[0].Accessible.name, "Eticheta 0: dezactivat. Apasă pentru a comuta.")
            compare(rows[0].Accessible.checked, false)
            compare(rows[1].Accessible.name, "Eticheta 1: activat. Apasă pentru a comuta.")
            compare(rows[1].Accessible.checked, true)
            verify(rows[0].Accessible.checkable)
            verify(rows[0].height >= 56)
        }

        function test_rowTapAsksForTheInverse() {
            const group = makeGroup()
            const requests = []
            group.items[0].changeRequested.connect(v => requests.push(v))
            const row = Items.findAll(group, "toggleRow")[0]
            mouseClick(row, 30, row.height / 2)
            compare(requests, [true])
        }

        function test_switchAsksAndWaitsForTheOwner() {
            const group = makeGroup()
            const requests = []
            group.items[1].changeRequested.connect(v => requests.push(v))
            const toggle = Items.findAll(group, "toggleSwitch")[1]
            mouseClick(toggle)
            compare(requests, [false])
            // Nothing changed the setting, so the switch still shows it.
            compare(toggle.checked, true)
            group.items[1].value = false
            compare(toggle.checked, false)
        }
    }

    TestCase {
        name: "Pickers"
        when: windowShown

        function test_durationChips() {
            const picker = createTemporaryObject(durationPicker, root, { selectedDurationMs: 120000 })
            const spy = []
            picker.selected.connect(ms => spy.push(ms))
            const chip = findChild(picker, "durationChip3")
            compare(chip.text, "2 min")
            compare(chip.Accessible.name, "2 min, selectat")
            compare(findChild(picker, "durationChip0").Accessible.name, "45 sec")
            mouseClick(chip)
            mouseClick(findChild(picker, "durationChip0"))
            compare(spy, [120000, 45000])
        }

        function test_noChipSelectedForAnUnknownLength() {
            const picker = createTemporaryObject(durationPicker, root, { selectedDurationMs: 61000 })
            for (let i = 0; i < 5; ++i)
                verify(!findChild(picker, "durationChip" + i).selected)
        }

        function test_repetitionCells_data() {
            return [
                { tag: "21", value: 21, custom: "Personalizat", selectedCell: 21 },
                { tag: "12", value: 12, custom: "Personalizat, selectat: 12", selectedCell: -1 },
            ]
        }
        function test_repetitionCells(data) {
            const picker = createTemporaryObject(repetitionsPicker, root, { currentValue: data.value })
            for (const v of [1, 2, 3, 5, 7, 9, 21, 49]) {
                const cell = findChild(picker, "repetitionCell" + v)
                compare(cell.selected, v === data.selectedCell)
                compare(cell.Accessible.name, v === data.selectedCell ? v + ", selectat" : String(v))
            }
            compare(findChild(picker, "customRepetitionsButton").Accessible.name, data.custom)
        }

        function test_repetitionChoices() {
            const picker = createTemporaryObject(repetitionsPicker, root, { currentValue: 1 })
            const chosen = []
            let custom = 0
            picker.selected.connect(v => chosen.push(v))
            picker.customTap.connect(() => ++custom)
            mouseClick(findChild(picker, "repetitionCell49"))
            mouseClick(findChild(picker, "customRepetitionsButton"))
            compare(chosen, [49])
            compare(custom, 1)
        }
    }

    TestCase {
        name: "CustomRepetitionsDialog"
        when: windowShown

        function openAt(value) {
            const dialog = createTemporaryObject(customDialog, root, { currentValue: value })
            dialog.open()
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function test_confirmWithoutScrollingReturnsTheStart() {
            const dialog = openAt(49)
            const results = []
            dialog.finished.connect(r => results.push(r))
            const wheel = findChild(dialog.contentItem, "repetitionsWheel")
            compare(wheel.currentIndex, 48)
            compare(wheel.Accessible.name, "Selector de repetări, valoare curentă: 49")
            mouseClick(findChild(dialog.contentItem, "confirmButton"))
            tryCompare(results, "length", 1)
            compare(results[0], 49)
        }

        function test_movedWheelGivesItsEntry() {
            const dialog = openAt(7)
            const results = []
            dialog.finished.connect(r => results.push(r))
            const wheel = findChild(dialog.contentItem, "repetitionsWheel")
            wheel.currentIndex = 11
            // The label keeps the value the dialog opened with.
            compare(wheel.Accessible.name, "Selector de repetări, valoare curentă: 7")
            const confirm = findChild(dialog.contentItem, "confirmButton")
            compare(confirm.Accessible.name, "Confirmă selecția")
            mouseClick(confirm)
            tryCompare(results, "length", 1)
            compare(results[0], 12)
        }

        function test_cancelAndEscapeGiveNothing_data() {
            return [ { tag: "cancel", escape: false }, { tag: "escape", escape: true } ]
        }
        function test_cancelAndEscapeGiveNothing(data) {
            const dialog = openAt(5)
            const results = []
            dialog.finished.connect(r => results.push(r))
            findChild(dialog.contentItem, "repetitionsWheel").currentIndex = 20
            if (data.escape)
                keyClick(Qt.Key_Escape)
            else
                mouseClick(findChild(dialog.contentItem, "cancelButton"))
            tryCompare(results, "length", 1)
            compare(results[0], undefined)
        }
    }
}
