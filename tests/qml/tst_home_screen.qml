import QtQuick
import QtQuick.Controls
import QtTest
import Velamor

Item {
    id: root
    width: 450
    height: 900

    Component { id: homeComponent; HomeScreen { anchors.fill: parent } }

    function findChild(item, name) {
        if (!item)
            return null
        if (item.objectName === name && item.visible !== false)
            return item
        const children = item.children !== undefined ? item.children : []
        for (let i = 0; i < children.length; ++i) {
            const found = findChild(children[i], name)
            if (found)
                return found
        }
        if (item.contentItem && item.contentItem !== item)
            return findChild(item.contentItem, name)
        return null
    }

    function findAll(item, name, out) {
        if (!item)
            return out
        if (item.objectName === name)
            out.push(item)
        const children = item.children !== undefined ? item.children : []
        for (let i = 0; i < children.length; ++i)
            findAll(children[i], name, out)
        return out
    }

    TestCase {
        name: "HomeScreen"
        when: windowShown

        function cleanup() {
            PlaybackControls.stop()
            tryCompare(HomeViewModel, "layout", HomeViewModel.IdleLayout)
        }

        // Runs first: the store is still empty.
        function test_a_firstStartShowsTheDefaults() {
            const home = createTemporaryObject(homeComponent, root)
            compare(findChild(home, "timeDisplay").durationLabel, "1 min")
            compare(findChild(home, "repetitionsSelector").value, "1×")
            const formula = findChild(home, "formulaSelector")
            compare(formula.value, "+")
            compare(formula.valueColor, home.zen.textSecondary)
            const rows = findAll(home, "toggleRow", [])
            compare(rows.length, 3)
            compare(rows[0].Accessible.name, "Gong: dezactivat. Apasă pentru a comuta.")
            compare(rows[1].Accessible.name, "Muzică de fundal: activat. Apasă pentru a comuta.")
            compare(rows[2].Accessible.name, "Formulă de mulțumire: dezactivat. Apasă pentru a comuta.")
            compare(findChild(home, "title").Accessible.name, "Velamor - aplicație pentru velamor")
            compare(findChild(home, "playButton").Accessible.name, "Pornește binecuvântarea")
        }

        function test_backgroundMusicSwitchSetsSilentMode() {
            const home = createTemporaryObject(homeComponent, root)
            const silentBefore = SessionConfigNotifier.state.silentModeEnabled
            mouseClick(findAll(home, "toggleRow", [])[1], 30, 20)
            compare(SessionConfigNotifier.state.silentModeEnabled, !silentBefore)
            mouseClick(findAll(home, "toggleRow", [])[1], 30, 20)
            compare(SessionConfigNotifier.state.silentModeEnabled, silentBefore)
        }

        function test_cancelledPlayPressStartsNothing() {
            const home = createTemporaryObject(homeComponent, root)
            const play = findChild(home, "playButton")
            mousePress(play)
            tryCompare(play, "scale", 0.95)
            mouseMove(play, play.width + 200, -200)
            mouseRelease(play, play.width + 200, -200)
            tryCompare(play, "scale", 1.0)
            wait(50)
            compare(HomeViewModel.layout, HomeViewModel.IdleLayout)
        }

        function test_playTapStartsAndPauseOffersToContinue() {
            const home = createTemporaryObject(homeComponent, root)
            mouseClick(findChild(home, "playButton"))
            tryCompare(HomeViewModel, "layout", HomeViewModel.PlaybackLayout)
            tryVerify(() => findChild(home, "cycleCounter") !== null)
            compare(findChild(home, "title").Accessible.name, "Velamor - sesiune în desfășurare")
            tryVerify(() => findChild(home, "progressDisplay") !== null)
            const playPause = findChild(home, "playPauseButton")
            tryCompare(playPause.Accessible, "name", "Pauză")
            mouseClick(playPause)
            tryCompare(playPause.Accessible, "name", "Continuă")
            verify(findChild(home, "stopButton") !== null)
            mouseClick(findChild(home, "stopButton"))
            tryCompare(HomeViewModel, "layout", HomeViewModel.IdleLayout)
        }

        function test_vanishedRecordingIsForgottenAndNothingStarts() {
            const home = createTemporaryObject(homeComponent, root)
            SessionConfigNotifier.updateFormula("recording_gone")
            compare(SessionConfigNotifier.state.formulaId, "recording_gone")
            mouseClick(findChild(home, "playButton"))
            compare(SessionConfigNotifier.state.hasFormulaId, false)
            wait(50)
            compare(HomeViewModel.layout, HomeViewModel.IdleLayout)
            compare(findChild(home, "formulaSelector").value, "+")
        }

        function test_customRepetitionsAt49ConfirmsIt() {
            const home = createTemporaryObject(homeComponent, root)
            SessionConfigNotifier.updateRepetitions(49)
            mouseClick(findChild(home, "repetitionsSelector"))
            tryVerify(() => home.topSheet !== null && home.topSheet.opened)
            const sheet = home.topSheet
            mouseClick(findChild(sheet.contentItem, "customRepetitionsButton"))
            tryVerify(() => home.topSheet !== null && home.topSheet !== sheet && home.topSheet.opened)
            const dialog = home.topSheet
            compare(findChild(dialog.contentItem, "repetitionsWheel").currentIndex, 48)
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"stateChanged\" }", root)
            spy.target = SessionConfigNotifier
            mouseClick(findChild(dialog.contentItem, "confirmButton"))
            tryCompare(spy, "count", 1)
            compare(SessionConfigNotifier.state.repetitions, 49)
        }

        function test_compactSizes() {
            const home = createTemporaryObject(homeComponent, root)
            root.height = 900
            compare(home.playButtonSize, 100)
            compare(home.stopButtonSize, 56)
            root.height = 700
            compare(home.playButtonSize, 80)
            compare(home.stopButtonSize, 48)
            root.width = 320
            compare(findChild(home, "title").font.letterSpacing, 2)
            root.width = 450
            root.height = 900
            compare(findChild(home, "title").font.letterSpacing, 4)
        }
    }
}
