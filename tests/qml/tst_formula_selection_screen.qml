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


    function optionIds(model) {
        return model.options.map(function (o) { return o.id })
    }

    function selectedIds(model) {
        return model.options.concat(model.recordings)
                .filter(function (o) { return o.selected })
                .map(function (o) { return o.id })
    }

    function test_a_marks_and_gender_variants() {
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

    function test_b_screen_lists_and_chip() {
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
        var tile = findChild(screen, "recording_recording_1")
        verify(tile)
        compare(tile.Accessible.name, "Formula 1, 0:09")
    }

    function test_c_rename_and_delete() {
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
}
