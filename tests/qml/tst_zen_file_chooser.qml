import QtQuick
import QtTest
import Velamor
import VelamorTest

// The file choosers of the import and the journal's export: the program's own where the desktop
// has none (opaque, in Romanian, several files at once, from the music folder, by keyboard and
// by a screen reader's actions), the desktop's where it runs.
Item {
    id: root
    width: 450
    height: 900

    Component { id: formulaComponent; FormulaSelectionScreen { anchors.fill: parent } }
    Component { id: homeComponent; HomeScreen { anchors.fill: parent } }

    TestCase {
        name: "ZenFileChooser"
        when: windowShown

        function initTestCase() {
            for (const file of ["Colinde/Steaua.mp3", "b 10.mp3", "b 9.MP3", "a.ogg", "note.txt",
                                ".ascuns.mp3"])
                TestControls.writeMusicFile(file)
        }

        function cleanup() {
            TestControls.setDesktopChooser(false)
            RecordingImportNotifier.dismissMessage()
        }

        function focused() {
            return root.Window.activeFocusItem
        }

        function child(chooser, name) {
            const item = findChild(chooser.contentItem, name)
            verify(item, name)
            return item
        }

        // The formula screen with room in the library, and its import chooser.
        function formulaScreen() {
            const model = createTemporaryQmlObject("import Velamor; FormulaSelectionModel {}", root)
            while (model.recordings.length > 5)
                model.deleteRecording(model.recordings[0].id)
            return createTemporaryObject(formulaComponent, root)
        }

        function openImport(screen) {
            const chooser = findChild(screen, "importChooser")
            findChild(screen, "importChip").Accessible.pressAction()
            tryVerify(() => chooser.opened)
            return chooser
        }

        // What a screen reader reads for each row, in order.
        function rows(chooser) {
            const list = child(chooser, "entryList")
            const names = []
            for (let i = 0; i < list.count; ++i)
                names.push(list.itemAtIndex(i).Accessible.name)
            return names
        }

        function test_importChooserIsOpaqueAndRomanianFromTheMusicFolder() {
            const chooser = openImport(formulaScreen())
            compare(chooser.title, "Importă fișiere audio")
            compare(child(chooser, "folderLabel").text, TestControls.musicFolder())
            compare(child(chooser, "parentFolderButton").text, "Dosarul părinte")
            compare(child(chooser, "homeFolderButton").text, "Acasă")
            compare(child(chooser, "filter_0").text, "Fișiere audio")
            compare(child(chooser, "filter_1").text, "Toate fișierele")
            compare(child(chooser, "chooserCancel").Accessible.name, "Anulează")
            const accept = child(chooser, "chooserAccept")
            compare(accept.Accessible.name, "Deschide")
            verify(!accept.enabled)
            verify(!child(chooser, "fileNameField").visible)
            // Folders first, hidden files and other kinds left out, numbers by their value.
            compare(rows(chooser), ["Colinde, dosar", "a.ogg, fișier", "b 9.MP3, fișier",
                                    "b 10.mp3, fișier"])

            // What lies under the card does not show through it. Qt's software renderer ignores
            // an opacity change under 1e-5, so when the fade's last frame lands that close to 1
            // the card stays painted at 254/255: one level off, never more.
            const window = root.Window.contentItem
            const image = grabImage(window)
            const probe = chooser.background.mapToItem(window, 6, chooser.height / 2)
            const shown = image.pixel(Math.round(probe.x), Math.round(probe.y))
            const surface = VelamorApp.theme.zen.surface
            for (const channel of ["r", "g", "b"])
                verify(Math.abs(shown[channel] - surface[channel]) <= 1 / 255 + 1e-9,
                       shown + " is not " + surface)

            child(chooser, "chooserCancel").Accessible.pressAction()
            tryVerify(() => !chooser.visible)
        }

        // Arrows move, Space and Enter check, Tab reaches the answers; what is checked is imported.
        function test_severalFilesAreCheckedAndImportedByKeyboard() {
            const screen = formulaScreen()
            const before = TestControls.recordingNames().length
            const chooser = openImport(screen)
            const list = child(chooser, "entryList")
            tryVerify(() => list.activeFocus)
            compare(list.currentIndex, 0)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(rows(chooser), ["Colinde, dosar", "a.ogg, fișier, bifat", "b 9.MP3, fișier",
                                    "b 10.mp3, fișier, bifat"])
            verify(list.itemAtIndex(1).Accessible.checked)
            verify(!list.itemAtIndex(2).Accessible.checked)
            const accept = child(chooser, "chooserAccept")
            verify(accept.enabled)

            // Tab walks the answers, then wraps round to the folders, the filters and the list,
            // back on the row it left; one ring shows where the keyboard is.
            const order = []
            for (let i = 0; i < 7; ++i) {
                keyClick(Qt.Key_Tab)
                order.push(focused().objectName)
                compare(Items.findAllShown(chooser.contentItem, "focusRing").length, 1, focused().objectName)
            }
            compare(order, ["chooserCancel", "chooserAccept", "parentFolderButton",
                            "homeFolderButton", "filter_0", "filter_1", "entry_b 10.mp3"])
            keyClick(Qt.Key_Up)
            compare(list.currentIndex, 2)
            compare(Items.findAllShown(chooser.contentItem, "focusRing").length, 1)
            verify(Items.findAllShown(list.itemAtIndex(2), "focusRing").length === 1)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            compare(focused(), accept)
            keyClick(Qt.Key_Space)
            tryVerify(() => !chooser.visible)
            tryCompare(RecordingImportNotifier.state, "importing", "a.ogg")
            TestControls.finishImport(3000)
            compare(RecordingImportNotifier.state.importing, "b 10.mp3")
            TestControls.finishImport(3000)
            const names = TestControls.recordingNames()
            compare(names.slice(before), ["a", "b 10"])
        }

        function test_cancelImportsNothing_data() {
            return [
                { tag: "accessible press on Anulează", how: "press" },
                { tag: "Enter on Anulează", how: "keyboard" },
                { tag: "Escape", how: "escape" },
            ]
        }
        function test_cancelImportsNothing(data) {
            const screen = formulaScreen()
            const before = TestControls.recordingNames()
            let chooser = openImport(screen)
            child(chooser, "entry_a.ogg").Accessible.pressAction()
            verify(child(chooser, "chooserAccept").enabled)
            if (data.how === "press") {
                child(chooser, "chooserCancel").Accessible.pressAction()
            } else if (data.how === "keyboard") {
                child(chooser, "chooserCancel").forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Return)
            } else {
                keyClick(Qt.Key_Escape)
            }
            tryVerify(() => !chooser.visible)
            verify(!RecordingImportNotifier.state.isBusy)
            compare(TestControls.recordingNames(), before)
            // It opens again, with nothing checked.
            chooser = openImport(screen)
            verify(!child(chooser, "chooserAccept").enabled)
            compare(rows(chooser)[1], "a.ogg, fișier")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !chooser.visible)
        }

        function test_foldersFiltersAndTheWayBack() {
            const chooser = openImport(formulaScreen())
            const folder = child(chooser, "folderLabel")
            child(chooser, "entry_Colinde").Accessible.pressAction()
            compare(folder.text, TestControls.musicFolder() + "/Colinde")
            compare(folder.Accessible.name, "Dosarul curent: " + folder.text)
            compare(rows(chooser), ["Steaua.mp3, fișier"])
            child(chooser, "parentFolderButton").Accessible.pressAction()
            compare(folder.text, TestControls.musicFolder())

            // By keyboard: Enter opens the folder under the cursor, Backspace goes back up.
            const list = child(chooser, "entryList")
            list.forceActiveFocus(Qt.TabFocusReason)
            list.currentIndex = 0
            keyClick(Qt.Key_Return)
            compare(folder.text, TestControls.musicFolder() + "/Colinde")
            keyClick(Qt.Key_Backspace)
            compare(folder.text, TestControls.musicFolder())

            child(chooser, "filter_1").Accessible.pressAction()
            verify(child(chooser, "filter_1").selected)
            compare(rows(chooser), ["Colinde, dosar", "a.ogg, fișier", "b 9.MP3, fișier",
                                    "b 10.mp3, fișier", "note.txt, fișier"])

            child(chooser, "homeFolderButton").Accessible.pressAction()
            compare(folder.text, TestControls.environment("HOME"))
            compare(rows(chooser), ["Documents, dosar"])
            child(chooser, "chooserCancel").Accessible.pressAction()
            tryVerify(() => !chooser.visible)
        }

        // Runs a one-cycle session, so that the journal has something to export, and opens it.
        function journalWithASession() {
            const home = createTemporaryObject(homeComponent, root)
            mouseClick(findChild(home, "playButton"))
            tryCompare(HomeViewModel, "layout", HomeViewModel.PlaybackLayout)
            TestControls.completeSound()
            tryCompare(HomeViewModel, "layout", HomeViewModel.CompleteLayout)
            PlaybackControls.stop()
            tryCompare(HomeViewModel, "layout", HomeViewModel.IdleLayout)
            mouseClick(findChild(home, "journalButton"))
            const stack = findChild(home, "homeStack")
            tryVerify(() => findChild(stack.currentItem, "sessionList") !== null)
            tryCompare(stack, "busy", false)
            return stack.currentItem
        }

        function pressExport(journal) {
            const list = findChild(journal, "sessionList")
            tryVerify(() => list.count > 0)
            const button = findChild(list.headerItem, "exportButton")
            verify(button.enabled)
            button.Accessible.pressAction()
        }

        function test_exportChooserProposesTheJournalsFileAndSavesUnderTheNameTyped() {
            const journal = journalWithASession()
            const chooser = findChild(journal, "exportChooser")
            pressExport(journal)
            tryVerify(() => chooser.opened)
            compare(chooser.title, "Exportă jurnalul")
            const documents = TestControls.environment("HOME") + "/Documents"
            compare(child(chooser, "folderLabel").text, documents)
            compare(child(chooser, "chooserAccept").Accessible.name, "Salvează")
            const field = child(chooser, "fileNameField")
            verify(field.visible)
            compare(field.Accessible.name, "Nume fișier")
            compare(field.text, "jurnal-velamor.csv")
            tryVerify(() => field.activeFocus)

            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Backspace)
            verify(!child(chooser, "chooserAccept").enabled)
            for (const key of [Qt.Key_S, Qt.Key_E, Qt.Key_S, Qt.Key_I, Qt.Key_U, Qt.Key_N, Qt.Key_I])
                keyClick(key)
            keyClick(Qt.Key_Return)
            tryVerify(() => !chooser.visible)
            compare(JournalNotifier.message, "Jurnal exportat în sesiuni.csv")
            const written = TestControls.readFile("file://" + documents + "/sesiuni.csv")
            verify(written.indexOf("Fără formulă") > 0, written)

            // Cancelled, nothing is written.
            pressExport(journal)
            tryVerify(() => chooser.opened)
            child(chooser, "chooserCancel").Accessible.pressAction()
            tryVerify(() => !chooser.visible)
            compare(TestControls.readFile("file://" + documents + "/jurnal-velamor.csv"), "")
            keyClick(Qt.Key_Escape)
        }

        function lastDesktopCall() {
            const calls = TestControls.desktopChooserCalls()
            verify(calls.length > 0, "the desktop's chooser was not asked")
            return calls[calls.length - 1]
        }

        // Where the desktop has a chooser, it is asked and the program's own stays closed.
        function test_theDesktopsChooserIsAskedWhereItRuns() {
            TestControls.setDesktopChooser(true)
            const screen = formulaScreen()
            const before = TestControls.recordingNames().length
            const chooser = findChild(screen, "importChooser")
            findChild(screen, "importChip").Accessible.pressAction()
            let call = lastDesktopCall()
            compare(call.method, "openFiles")
            compare(call.title, "Importă fișiere audio")
            compare(call.folder, TestControls.musicFolder())
            compare(call.filters, ["Fișiere audio", "Toate fișierele"])
            TestControls.answerDesktopChooser([TestControls.writeMusicFile("Din portal.flac")])
            verify(!chooser.visible)
            compare(RecordingImportNotifier.state.importing, "Din portal.flac")
            TestControls.finishImport(2000)
            compare(TestControls.recordingNames().slice(before), ["Din portal"])

            // A cancelled choice imports nothing; a failed one says so.
            findChild(screen, "importChip").Accessible.pressAction()
            TestControls.answerDesktopChooser([])
            verify(!RecordingImportNotifier.state.isBusy)
            compare(RecordingImportNotifier.state.message, "")
            findChild(screen, "importChip").Accessible.pressAction()
            TestControls.failDesktopChooser()
            compare(findChild(screen, "importMessage").text,
                    "Fișierele nu au putut fi alese. Încearcă din nou.")
            compare(TestControls.recordingNames().length, before + 1)
            verify(!chooser.visible)

            const journal = journalWithASession()
            pressExport(journal)
            call = lastDesktopCall()
            compare(call.method, "saveFile")
            compare(call.title, "Exportă jurnalul")
            compare(call.folder, TestControls.environment("HOME") + "/Documents")
            compare(call.fileName, "jurnal-velamor.csv")
            compare(call.filters, ["Fișiere CSV"])
            TestControls.failDesktopChooser()
            compare(JournalNotifier.message, "Exportul nu a reușit: fișierul nu a putut fi ales.")
            verify(JournalNotifier.messageIsError)
            verify(!findChild(journal, "exportChooser").visible)
            keyClick(Qt.Key_Escape)
        }
    }
}
