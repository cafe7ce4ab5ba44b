import QtQuick
import QtTest
import Velamor
import VelamorTest

Item {
    id: root
    width: 450
    height: 900

    Component { id: homeComponent; HomeScreen { anchors.fill: parent } }

    TestCase {
        name: "JournalScreen"
        when: windowShown

        // Every test starts with an empty journal and runs the sessions it lists itself.
        function init() {
            JournalNotifier.clear()
            tryCompare(JournalNotifier, "isEmpty", true)
        }

        function cleanup() {
            TestControls.setAccessibilityActive(false)
            PlaybackControls.stop()
            tryCompare(HomeViewModel, "layout", HomeViewModel.IdleLayout)
        }

        // Runs a one-cycle session from the idle play button to its end and back to idle.
        function runSession(home) {
            mouseClick(findChild(home, "playButton"))
            tryCompare(HomeViewModel, "layout", HomeViewModel.PlaybackLayout)
            tryVerify(() => findChild(home, "endTime") !== null)
            verify(/^Se încheie la \d\d:\d\d$/.test(findChild(home, "endTime").text))
            TestControls.completeSound()
            tryCompare(HomeViewModel, "layout", HomeViewModel.CompleteLayout)
            PlaybackControls.stop()
            tryCompare(HomeViewModel, "layout", HomeViewModel.IdleLayout)
        }

        function openJournal(home) {
            const stack = findChild(home, "homeStack")
            tryVerify(() => findChild(home, "journalButton") !== null)
            const button = findChild(home, "journalButton")
            verify(button.visible)
            compare(button.Accessible.name, "Jurnal")
            mouseClick(button)
            tryVerify(() => findChild(stack.currentItem, "sessionList") !== null)
            tryCompare(stack, "busy", false)
            return stack.currentItem
        }

        function rowNames(list) {
            const names = []
            for (let i = 0; i < list.count; ++i) {
                list.currentIndex = i
                names.push(list.currentItem.Accessible.name)
            }
            return names
        }

        function test_aSessionRunAsAUserWouldIsListed() {
            const home = createTemporaryObject(homeComponent, root)
            compare(findChild(home, "totalDuration").text, "Durata totală: 1 min")
            runSession(home)
            runSession(home)

            const journal = openJournal(home)
            const list = findChild(journal, "sessionList")
            tryCompare(list, "count", 2)
            for (const name of rowNames(list))
                verify(/^\d+ \S+ \d{4}, \d\d:\d\d, Fără formulă, 1 repetare, finalizată, /.test(name), name)
            const summary = list.headerItem
            compare(findChild(summary, "streakTile").value, "1 zi")
            compare(findChild(summary, "todayTile").Accessible.name, "Astăzi: 0 min")
            const chart = findChild(summary, "chart")
            compare(chart.Accessible.name, "Minute pe zi, ultimele 30 de zile")

            // The keyboard walks the rows.
            list.forceActiveFocus()
            list.currentIndex = 0
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 1)
            verify(list.currentItem.Accessible.focused)

            keyClick(Qt.Key_Escape)
            tryVerify(() => findChild(home, "homeStack").depth === 1)
        }

        // Every text shown under the journal, as a Text item of its own.
        function shownTexts(item, out) {
            if (!item.visible)
                return out
            if (item.text !== undefined && item.text !== "")
                out.push(item.text)
            for (let i = 0; i < item.children.length; ++i)
                shownTexts(item.children[i], out)
            return out
        }

        // The way back is the drawn arrow of the formula screen, named for a screen reader.
        function test_backIsTheDrawnArrow() {
            TestControls.setAccessibilityActive(true)
            const home = createTemporaryObject(homeComponent, root)
            const journal = openJournal(home)
            const back = findChild(journal, "backButton")
            compare(back.iconSource, "qrc:/assets/icons/back.svg")
            const node = TestControls.accessibleOf(back)
            compare(node.name, "Înapoi")
            compare(node.role, Accessible.Button)
            compare(shownTexts(journal, []).filter(t => t.indexOf("←") >= 0), [])
            back.Accessible.pressAction()
            tryVerify(() => findChild(home, "homeStack").depth === 1)
        }

        // What a screen reader hears of the journal: every text shown, also in its dialog.
        function test_everyShownTextIsHeard_data() {
            return [
                { tag: "empty", sessions: 0 },
                { tag: "with sessions", sessions: 2 },
                { tag: "asking to clear", sessions: 1, clearing: true },
            ]
        }
        function test_everyShownTextIsHeard(data) {
            TestControls.setAccessibilityActive(true)
            const home = createTemporaryObject(homeComponent, root)
            for (let i = 0; i < data.sessions; ++i)
                runSession(home)
            const journal = openJournal(home)
            tryCompare(findChild(journal, "sessionList"), "count", data.sessions)
            if (data.clearing) {
                const dialog = findChild(journal, "clearDialog")
                mouseClick(findChild(findChild(journal, "sessionList").headerItem, "clearButton"))
                tryCompare(dialog, "opened", true)
            }
            compare(SpokenTextGuard.unspoken(root.Window.window), [])
        }

        function test_clearingAsksFirst() {
            const home = createTemporaryObject(homeComponent, root)
            runSession(home)
            const journal = openJournal(home)
            const list = findChild(journal, "sessionList")
            tryCompare(list, "count", 1)
            const dialog = findChild(journal, "clearDialog")
            const clearButton = findChild(list.headerItem, "clearButton")

            mouseClick(clearButton)
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.contentItem, "cancelClearButton"))
            tryCompare(dialog, "visible", false)
            verify(list.count > 0)

            mouseClick(clearButton)
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.contentItem, "confirmClearButton"))
            tryCompare(list, "count", 0)
            compare(JournalNotifier.message, "Jurnalul a fost șters.")
            verify(!findChild(list.headerItem, "exportButton").enabled)
        }
    }
}
