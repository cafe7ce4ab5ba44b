import QtQuick
import QtQuick.Controls
import QtTest
import Velamor
import VelamorTest

TestCase {
    id: testCase
    name: "FormulaSelectionScreen"
    when: windowShown
    visible: true
    width: 450
    height: 1700

    Component {
        id: screenComponent
        FormulaSelectionScreen { width: 450; height: 1700 }
    }

    Component {
        id: shortScreenComponent
        FormulaSelectionScreen { width: 450; height: 500 }
    }

    Component {
        id: stackComponent
        StackView {
            width: 450
            height: 1700
            initialItem: Item {}
        }
    }


    function optionIds(model) {
        return model.options.map(function (o) { return o.id })
    }

    function selectedIds(model) {
        return model.options.concat(model.recordings)
                .filter(function (o) { return o.selected })
                .map(function (o) { return o.id })
    }

    // Every test starts with an empty library, no formula chosen and the men's formulas shown,
    // whatever the one before it left.
    function init() {
        var model = createTemporaryQmlObject("import Velamor; FormulaSelectionModel {}", testCase)
        while (model.recordings.length > 0)
            model.deleteRecording(model.recordings[0].id)
        model.choose("")
        model.chooseGender(true)
    }

    function test_marks_and_gender_variants() {
        var model = createTemporaryQmlObject("import Velamor; FormulaSelectionModel {}", testCase)
        model.choose("")
        compare(selectedIds(model), [""])
        model.chooseGender(true)
        verify(optionIds(model).indexOf("formula6") < 0)
        model.chooseGender(false)
        verify(optionIds(model).indexOf("formula6") >= 0)
        model.choose("formula6")
        compare(selectedIds(model), ["formula6"])
        model.chooseGender(true)
        compare(selectedIds(model), []) // chosen but not offered to men: nothing marked
        model.chooseGender(true) // tapping the selected segment changes nothing
        verify(model.isMale)
        compare(model.genderAccessibleName, "Sunt: Bărbat. Apasă pentru a comuta.")
        model.chooseGender(false)
        compare(model.genderAccessibleName, "Sunt: Femeie. Apasă pentru a comuta.")
        var first = model.options[0]
        compare(first.accessibleName, "Fără formulă, Doar muzica de binecuvântare")
        compare(model.options[1].accessibleName.indexOf(", selectat"), -1)
        model.choose("")
    }

    function test_screen_lists_and_chip() {
        var screen = createTemporaryObject(screenComponent, testCase)
        var hint = findChild(screen, "emptyHint")
        verify(hint.visible)
        verify(findChild(screen, "newChip").visible)
        TestControls.addRecordings(10, 9600)
        verify(!findChild(screen, "emptyHint").visible)
        verify(!findChild(screen, "newChip").visible)
        var toggle = findChild(screen, "genderToggle")
        var model = createTemporaryQmlObject("import Velamor; FormulaSelectionModel {}", testCase)
        model.chooseGender(true)
        mouseClick(findChild(toggle, "segment_Bărbat"))
        verify(model.isMale)
        mouseClick(findChild(toggle, "segment_Femeie"))
        verify(!model.isMale)
        compare(findChild(screen, "genderRow").Accessible.name, "Sunt: Femeie. Apasă pentru a comuta.")
        var first = model.recordings[0]
        var tile = findChild(screen, "recording_" + first.id)
        verify(tile)
        compare(tile.Accessible.name, first.name + ", 0:09")
    }

    function test_rename_and_delete() {
        TestControls.addRecordings(1, 9600)
        var model = createTemporaryQmlObject("import Velamor; FormulaSelectionModel {}", testCase)
        var before = TestControls.recordingNames()
        var id = model.recordings[0].id
        var name = model.recordings[0].name
        model.rename(id, name, "    ")
        model.rename(id, name, name)
        compare(TestControls.recordingNames(), before)
        model.rename(id, name, "  Nume nou  ")
        compare(TestControls.recordingNames()[0], "Nume nou")
        compare(model.recordings[0].id, id)

        model.choose(id)
        compare(selectedIds(model), [id])
        compare(model.recordings[0].accessibleName, "Nume nou, 0:09, selectat")
        model.deleteRecording(id)
        tryCompare(model, "canAddMore", true)
        compare(selectedIds(model), [""]) // deleting the chosen recording clears the formula
    }

    // A tap and a screen reader's press must both choose and close the page, including when the
    // choice rebuilds the very row that was pressed.
    function test_choosing_or_going_back_closes_the_screen_data() {
        return [
            { tag: "formula, tap", target: "option_formula1", accessible: false, chosen: "formula1" },
            { tag: "formula, accessible press", target: "option_formula2", accessible: true, chosen: "formula2" },
            { tag: "no formula, tap", target: "option_none", accessible: false, chosen: "" },
            { tag: "no formula, accessible press", target: "option_none", accessible: true, chosen: "" },
            { tag: "recording, tap", target: "recording", accessible: false, chosen: "recording" },
            { tag: "recording, accessible press", target: "recording", accessible: true, chosen: "recording" },
            { tag: "back arrow, tap", target: "backButton", accessible: false, chosen: "formula3" },
            { tag: "back arrow, accessible press", target: "backButton", accessible: true, chosen: "formula3" },
        ]
    }
    function test_choosing_or_going_back_closes_the_screen(data) {
        TestControls.addRecordings(1, 9600)
        var model = createTemporaryQmlObject("import Velamor; FormulaSelectionModel {}", testCase)
        model.choose("formula3")
        var recordingId = model.recordings[0].id
        var stack = createTemporaryObject(stackComponent, testCase)
        var screen = stack.push(screenComponent)
        tryCompare(stack, "busy", false)
        compare(stack.depth, 2)

        var name = data.target === "recording" ? "recording_" + recordingId : data.target
        var target = findChild(screen, name)
        verify(target, name)
        if (data.accessible)
            target.Accessible.pressAction()
        else
            mouseClick(target)

        tryCompare(stack, "depth", 1)
        compare(selectedIds(model), [data.chosen === "recording" ? recordingId : data.chosen])
    }

    // Both a tap and a screen reader's press on "+ Nou" open the recording sheet on the page.
    function test_new_chip_opens_the_recording_sheet_data() {
        return [
            { tag: "tap", accessible: false },
            { tag: "accessible press", accessible: true },
        ]
    }
    function test_new_chip_opens_the_recording_sheet(data) {
        var screen = createTemporaryObject(screenComponent, testCase)
        var chip = findChild(screen, "newChip")
        verify(chip.visible)
        if (data.accessible)
            chip.Accessible.pressAction()
        else
            mouseClick(chip)

        tryVerify(() => findChild(screen.Overlay.overlay, "readyView") !== null)
        keyClick(Qt.Key_Escape)
        tryVerify(() => findChild(screen.Overlay.overlay, "readyView") === null)
    }

    // An import a test left running, ended by cleanup() so that the next test starts idle.
    property bool pendingImport: false

    function cleanup() {
        TestControls.setAccessibilityActive(false)
        if (pendingImport)
            TestControls.failImport("unreadable")
        pendingImport = false
        RecordingImportNotifier.dismissMessage()
    }

    // What a screen reader hears of the screen: every text shown, in the lists, the recording's
    // menu, the dialogs and the import's progress and problems, for either gender.
    function test_every_shown_text_is_heard_data() {
        return [
            { tag: "no recordings", recordings: 0 },
            { tag: "recordings", recordings: 2 },
            { tag: "for a woman", recordings: 1, woman: true },
            { tag: "a recording's menu", recordings: 1, show: function (screen) {
                var button = findChild(screen, "menuButton")
                mouseClick(button)
                tryCompare(button.menu, "opened", true)
            } },
            { tag: "renaming", recordings: 1, show: function (screen) {
                screen.showRenameDialog("recording_x", "Formula veche")
                tryCompare(findChild(screen, "renameDialog"), "opened", true)
            } },
            { tag: "deleting", recordings: 1, show: function (screen) {
                screen.showDeleteConfirmation("recording_x", "Formula veche")
                tryCompare(findChild(screen, "deleteDialog"), "opened", true)
            } },
            { tag: "importing", recordings: 1, show: function (screen) {
                TestControls.openFiles(["/tmp/colinda.mp3"])
                testCase.pendingImport = true
                verify(findChild(screen, "importStatus").visible)
            } },
            { tag: "an import that failed", recordings: 1, show: function (screen) {
                TestControls.openFiles(["/tmp/lung.mp3"])
                TestControls.failImport("tooLong")
                verify(findChild(screen, "importProblems").visible)
            } },
        ]
    }
    function test_every_shown_text_is_heard(data) {
        var model = createTemporaryQmlObject("import Velamor; FormulaSelectionModel {}", testCase)
        TestControls.addRecordings(data.recordings, 9600)
        model.chooseGender(!data.woman)
        RecordingImportNotifier.dismissMessage()
        TestControls.setAccessibilityActive(true)
        var screen = createTemporaryObject(screenComponent, testCase)
        if (data.show)
            data.show(screen)
        compare(SpokenTextGuard.unspoken(testCase.Window.window), [])
        for (var heading of ["appBarTitle", "recordingsHeader"])
            compare(TestControls.accessibleOf(findChild(screen, heading)).role, Accessible.Heading, heading)
    }

    // In a short window the gender row lies below the fold, where a screen reader does not show
    // it: the focus brings it into view, and Space or a screen reader's Toggle switch it.
    function test_gender_row_answers_the_keyboard_and_a_screen_reader() {
        var screen = createTemporaryObject(shortScreenComponent, testCase)
        var model = createTemporaryQmlObject("import Velamor; FormulaSelectionModel {}", testCase)
        model.chooseGender(true)
        var row = findChild(screen, "genderRow")
        function inView() {
            var top = row.mapToItem(screen, 0, 0).y
            return top >= 0 && top + row.height <= screen.height
        }
        verify(!inView())
        row.forceActiveFocus()
        tryVerify(inView)
        verify(row.Accessible.checked)
        keyClick(Qt.Key_Space)
        verify(!model.isMale)
        verify(!row.Accessible.checked)
        // The women's list is longer and pushes the row down; it stays in view.
        tryVerify(inView)
        row.Accessible.toggleAction()
        verify(model.isMale)
        row.Accessible.pressAction()
        verify(!model.isMale)
    }

    // "Importă fișier" opens the program's own chooser where the desktop has none; the files
    // checked there are imported one by one, with the chip away meanwhile, and a file that cannot
    // be imported says why until dismissed.
    function test_import_chip_chooses_files_and_shows_how_the_import_goes() {
        var model = createTemporaryQmlObject("import Velamor; FormulaSelectionModel {}", testCase)
        var before = model.recordings.length
        var screen = createTemporaryObject(screenComponent, testCase)
        var chip = findChild(screen, "importChip")
        var chooser = findChild(screen, "importChooser")
        verify(chip.visible)
        compare(chip.Accessible.name, "Importă un fișier audio ca înregistrare")
        TestControls.writeMusicFile("Formula profesorului.ogg")
        chip.Accessible.pressAction()
        tryVerify(() => chooser.opened)
        findChild(chooser.contentItem, "entry_Formula profesorului.ogg").Accessible.pressAction()
        findChild(chooser.contentItem, "chooserAccept").Accessible.pressAction()
        // The chooser answers once it has closed.
        var status = findChild(screen, "importStatus")
        tryVerify(() => !chooser.visible && status.visible)
        verify(!chip.visible)
        TestControls.finishImport(4200)
        verify(!status.visible)
        verify(chip.visible)
        compare(model.recordings.length, before + 1)
        compare(model.recordings[before].name, "Formula profesorului")
        compare(model.recordings[before].durationText, "0:04")

        TestControls.openFiles(["/tmp/lung.mp3"])
        TestControls.failImport("tooLong")
        var problems = findChild(screen, "importProblems")
        verify(problems.visible)
        compare(findChild(screen, "importMessage").text, "Fișierul „lung.mp3” este mai lung de 1:00.")
        compare(model.recordings.length, before + 1)
        findChild(screen, "dismissImportMessage").Accessible.pressAction()
        verify(!problems.visible)
    }
}
