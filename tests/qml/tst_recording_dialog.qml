import QtQuick
import QtTest
import Velamor
import VelamorTest

TestCase {
    id: testCase
    name: "RecordingDialog"
    when: windowShown
    width: 450
    height: 800

    Component {
        id: dialogComponent
        RecordingDialog {}
    }

    SignalSpy { id: finishedSpy; signalName: "finished" }

    function openDialog() {
        var dialog = createTemporaryObject(dialogComponent, testCase)
        finishedSpy.clear()
        finishedSpy.target = dialog
        dialog.open()
        tryCompare(dialog, "opened", true)
        return dialog
    }

    function part(dialog, name) {
        var item = findChild(dialog.body, name)
        verify(item, name)
        return item
    }

    function startRecording(dialog) {
        mouseClick(part(dialog, "startButton"))
        tryCompare(dialog.controller, "view", "recorder")
    }

    function cleanup() {
        TestControls.setAccessibilityActive(false)
        TestControls.setAccess("granted")
        TestControls.setStopGate(false)
        TestControls.setStopFails(false)
        TestControls.setAccessGate(false)
    }

    function texts(item) {
        var found = []
        if (item.text !== undefined && item.visible)
            found.push(item.text)
        for (var i = 0; i < item.children.length; ++i)
            found = found.concat(texts(item.children[i]))
        return found
    }

    // What a screen reader hears of the sheet in each of its states: every text shown.
    function test_every_shown_text_is_heard_data() {
        return [
            { tag: "ready", view: "ready", show: function (dialog) {} },
            { tag: "access refused", view: "permission", access: "refused", show: function (dialog) {
                mouseClick(part(dialog, "startButton"))
            } },
            { tag: "no microphone", view: "permission", access: "noDevice", show: function (dialog) {
                mouseClick(part(dialog, "startButton"))
            } },
            { tag: "recording", view: "recorder", show: function (dialog) {
                startRecording(dialog)
                TestControls.fireTicks(12)
                verify(part(dialog, "stopButton").visible)
            } },
            { tag: "paused", view: "recorder", show: function (dialog) {
                startRecording(dialog)
                TestControls.fireTicks(12)
                mouseClick(part(dialog, "pauseButton"))
                tryCompare(dialog.controller, "isPaused", true)
            } },
            { tag: "naming", view: "naming", show: function (dialog) {
                startRecording(dialog)
                TestControls.fireTicks(25)
                mouseClick(part(dialog, "stopButton"))
            } },
            { tag: "naming after the microphone went away", view: "naming", show: function (dialog) {
                startRecording(dialog)
                TestControls.fireTicks(32)
                TestControls.interrupt(false)
                tryVerify(function () { return part(dialog, "messageLabel").visible })
            } },
            { tag: "ready after the recording was lost", view: "ready", show: function (dialog) {
                startRecording(dialog)
                TestControls.fireTicks(12)
                TestControls.interrupt(true)
                tryVerify(function () { return part(dialog, "messageLabel").visible })
            } },
        ]
    }
    function test_every_shown_text_is_heard(data) {
        TestControls.setAccessibilityActive(true)
        TestControls.setAccess(data.access || "granted")
        var dialog = openDialog()
        data.show(dialog)
        tryCompare(dialog.controller, "view", data.view)
        compare(SpokenTextGuard.unspoken(testCase.Window.window), [])
        compare(TestControls.accessibleOf(part(dialog, data.view + "Title")).role, Accessible.Heading)
        dialog.close()
        tryCompare(finishedSpy, "count", 1)
    }

    function test_permission_view_says_what_is_missing_data() {
        return [
            { tag: "access refused", access: "refused", title: "Acces la microfon refuzat",
              hint: "Permite accesul la microfon din setările sistemului pentru a înregistra formule." },
            { tag: "no microphone", access: "noDevice", title: "Nu a fost găsit niciun microfon.",
              hint: "Conectează un microfon pentru a înregistra formule." },
        ]
    }

    function test_permission_view_says_what_is_missing(data) {
        TestControls.setAccess(data.access)
        var dialog = openDialog()
        mouseClick(part(dialog, "startButton"))
        tryCompare(dialog.controller, "view", "permission")
        var shown = texts(part(dialog, "permissionView"))
        verify(shown.indexOf(data.title) >= 0, shown)
        verify(shown.indexOf(data.hint) >= 0, shown)
        compare(TestControls.sessionStatus(), "idle")
        mouseClick(part(dialog, "closeButton"))
        tryCompare(finishedSpy, "count", 1)
        compare(finishedSpy.signalArguments[0][0], undefined)
    }

    // "Începe" tapped while the microphone is still being looked for starts once it is found.
    function test_start_waits_for_the_answer_on_the_microphone() {
        TestControls.setAccessGate(true)
        var dialog = openDialog()
        mouseClick(part(dialog, "startButton"))
        wait(50)
        compare(dialog.controller.view, "ready")
        compare(TestControls.sessionStatus(), "idle")
        TestControls.openAccessGate()
        tryCompare(dialog.controller, "view", "recorder")
        compare(TestControls.sessionStatus(), "recording")
        dialog.controller.cancel()
        tryCompare(finishedSpy, "count", 1)
    }

    // The time stops with the microphone and what was captured is offered for saving.
    function test_interruption_keeps_what_was_recorded() {
        var dialog = openDialog()
        startRecording(dialog)
        var path = TestControls.sessionFilePath()
        TestControls.fireTicks(32)
        TestControls.interrupt(false)
        tryCompare(dialog.controller, "view", "naming")
        var message = part(dialog, "messageLabel")
        verify(message.visible)
        compare(message.text, "Microfonul nu mai este disponibil, așa că înregistrarea s-a oprit. Ce s-a înregistrat până atunci poate fi salvat.")
        part(dialog, "nameField").text = "Formula întreruptă"
        // As a screen reader saves it.
        part(dialog, "saveButton").Accessible.pressAction()
        tryCompare(finishedSpy, "count", 1)
        var stored = TestControls.recording(TestControls.recordingNames().length - 1)
        compare(stored.filePath, path)
        compare(stored.durationMs, 3200)
        verify(TestControls.fileExists(path))
    }

    // A recorder that lost the file says so and leaves the dialog ready for the next attempt.
    function test_interruption_that_lost_the_file_starts_over() {
        var dialog = openDialog()
        startRecording(dialog)
        var path = TestControls.sessionFilePath()
        TestControls.fireTicks(12)
        TestControls.interrupt(true)
        tryCompare(dialog.controller, "view", "ready")
        compare(part(dialog, "messageLabel").text, "Înregistrarea s-a întrerupt și nu a putut fi păstrată.")
        compare(TestControls.sessionStatus(), "idle")
        tryVerify(function () { return !TestControls.fileExists(path) })
        TestControls.setStopFails(false)
        startRecording(dialog)
        verify(!part(dialog, "messageLabel").visible)
        dialog.controller.cancel()
        tryCompare(finishedSpy, "count", 1)
    }

    function test_recorder_view_times_and_stop_button() {
        var checks = TestControls.permissionChecks()
        var dialog = openDialog()
        verify(part(dialog, "readyView").visible)
        startRecording(dialog)
        // Asked once, when the dialog opened, and not again on the way to the microphone.
        compare(TestControls.permissionChecks(), checks + 1)
        compare(part(dialog, "elapsedLabel").text, "0:00")
        compare(part(dialog, "remainingLabel").text, "Maxim 1:00 rămas")
        verify(part(dialog, "recordingStatus").visible)
        verify(!part(dialog, "stopButton").visible)
        TestControls.fireTicks(10)
        compare(part(dialog, "elapsedLabel").text, "0:01")
        verify(!part(dialog, "stopButton").visible) // 1.0 s is not more than a second
        TestControls.fireTicks(1)
        verify(part(dialog, "stopButton").visible)
        compare(part(dialog, "remainingLabel").text, "Maxim 0:58 rămas")
        dialog.controller.cancel()
        tryCompare(finishedSpy, "count", 1)
    }

    function test_pause_and_resume() {
        var dialog = openDialog()
        startRecording(dialog)
        var elapsed = part(dialog, "elapsedLabel")
        verify(Qt.colorEqual(elapsed.color, dialog.accent))
        mouseClick(part(dialog, "pauseButton"))
        tryCompare(dialog.controller, "isPaused", true)
        verify(part(dialog, "pausedStatus").visible)
        verify(!part(dialog, "recordingStatus").visible)
        compare(part(dialog, "pauseButton").label, "Continuă")
        verify(Qt.colorEqual(elapsed.color, dialog.textPrimary))
        mouseClick(part(dialog, "pauseButton"))
        tryCompare(dialog.controller, "isPaused", false)
        compare(part(dialog, "pauseButton").label, "Pauză")
        dialog.controller.cancel()
        tryCompare(finishedSpy, "count", 1)
    }

    function test_stop_names_and_saves_with_the_file_id() {
        var dialog = openDialog()
        startRecording(dialog)
        var path = TestControls.sessionFilePath()
        TestControls.fireTicks(25)
        mouseClick(part(dialog, "stopButton"))
        tryCompare(dialog.controller, "view", "naming")
        var field = part(dialog, "nameField")
        compare(field.text, "Înregistrare 1")

        dialog.controller.saveRecording("   ")
        compare(dialog.controller.view, "naming")
        compare(finishedSpy.count, 0)

        field.text = "  Formula mea "
        mouseClick(part(dialog, "saveButton"))
        tryCompare(finishedSpy, "count", 1)
        var saved = finishedSpy.signalArguments[0][0]
        var names = TestControls.recordingNames()
        compare(names[names.length - 1], "Formula mea")
        var stored = TestControls.recording(names.length - 1)
        compare(stored.filePath, path)
        compare(stored.id + ".m4a", path.substring(path.lastIndexOf("/") + 1))
        compare(stored.durationMs, 2500)
        compare(saved.id, stored.id)
        verify(TestControls.fileExists(path))
    }

    function test_automatic_stop_at_the_limit_counts_once() {
        var dialog = openDialog()
        startRecording(dialog)
        TestControls.setStopGate(true)
        TestControls.fireTicks(600)
        compare(part(dialog, "elapsedLabel").text, "1:00")
        tryVerify(function () { return TestControls.recorderCalls().indexOf("stop") >= 0 })
        mouseClick(part(dialog, "stopButton")) // a second stop while the first runs
        dialog.controller.stopRecording()
        TestControls.openStopGate()
        tryCompare(dialog.controller, "view", "naming")
        compare(TestControls.recorderCalls().filter(function (c) { return c === "stop" }).length, 1)
        compare(part(dialog, "nameField").text.indexOf("Înregistrare "), 0)
        dialog.controller.cancel()
        tryCompare(finishedSpy, "count", 1)
    }

    function test_dismissing_while_recording_discards_the_file() {
        var dialog = openDialog()
        startRecording(dialog)
        var path = TestControls.sessionFilePath()
        verify(TestControls.fileExists(path))
        mouseClick(part(dialog, "pauseButton"))
        tryCompare(dialog.controller, "isPaused", true)
        dialog.close()
        tryCompare(finishedSpy, "count", 1)
        tryVerify(function () { return !TestControls.fileExists(path) })
        compare(TestControls.sessionStatus(), "idle")
    }

    function test_cancel_from_naming_leaves_no_file() {
        var count = TestControls.recordingNames().length
        var dialog = openDialog()
        startRecording(dialog)
        var path = TestControls.sessionFilePath()
        TestControls.fireTicks(20)
        dialog.controller.stopRecording()
        tryCompare(dialog.controller, "view", "naming")
        mouseClick(part(dialog, "namingCancelButton"))
        tryCompare(finishedSpy, "count", 1)
        tryVerify(function () { return !TestControls.fileExists(path) })
        compare(TestControls.recordingNames().length, count)
    }
}
