import QtQuick
import QtTest
import Velamor

Item {
    id: root
    width: 400
    height: 800

    // A control elsewhere on the screen: a tap on it must reach it and also close the palette.
    MouseArea {
        id: elsewhere
        property int taps: 0
        x: 250
        y: 100
        width: 100
        height: 100
        onClicked: taps++
    }

    ZenThemeSelector {
        id: selector
        x: 24
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }

    Component {
        id: selectorComponent
        ZenThemeSelector {}
    }

    TestCase {
        name: "ZenThemeSelector"
        when: windowShown

        readonly property var card: findChild(selector, "paletteCard")
        readonly property var brush: findChild(selector, "brushButton")

        function dot(id) {
            return findChild(selector, "presetDot_" + id)
        }

        function openPalette() {
            mouseClick(brush)
            verify(selector.open)
            tryCompare(card, "opacity", 1, 2000)
        }

        function init() {
            if (selector.open)
                mouseClick(brush)
            tryCompare(card, "opacity", 0, 2000)
            elsewhere.taps = 0
        }

        function test_startsClosed() {
            verify(!selector.open)
            compare(card.opacity, 0)
            verify(!card.visible)
        }

        // The swatches are made when the palette first opens, not with the window.
        function test_dotsMadeOnFirstOpening() {
            const fresh = createTemporaryObject(selectorComponent, root)
            verify(!findChild(fresh, "presetDot_red"))
            mouseClick(findChild(fresh, "brushButton"))
            verify(fresh.open)
            verify(findChild(fresh, "presetDot_red"))
        }

        function test_brushOpensAndClosesWithAFade() {
            mouseClick(brush)
            verify(selector.open)
            wait(100)
            verify(card.opacity > 0 && card.opacity < 1, "fading in: " + card.opacity)
            tryCompare(card, "opacity", 1, 2000)

            mouseClick(brush)
            verify(!selector.open)
            wait(100)
            verify(card.opacity > 0 && card.opacity < 1, "fading out: " + card.opacity)
            tryCompare(card, "opacity", 0, 2000)
        }

        function test_dotsInPresetOrder() {
            openPalette()
            const ids = ["red", "gold", "teal", "ocean", "slate", "blue", "purple", "heliotrope",
                         "mono", "dark"]
            let previousBottom = -1
            for (let i = 0; i < ids.length; ++i) {
                const d = dot(ids[i])
                verify(d, ids[i])
                compare(d.width, 24)
                compare(d.height, 24)
                const top = d.mapToItem(card, 0, 0).y
                if (previousBottom >= 0)
                    compare(top - previousBottom, 8)
                previousBottom = top + d.height
            }
        }

        function test_selectingADotSelectsAndCloses_data() {
            return [
                { tag: "another preset", id: "teal" },
                { tag: "the current preset again", id: "teal" },
                { tag: "forced dark", id: "dark" },
            ]
        }

        function test_selectingADotSelectsAndCloses(data) {
            openPalette()
            let changes = 0
            const count = () => changes++
            ThemePresetNotifier.stateChanged.connect(count)
            mouseClick(dot(data.id))
            ThemePresetNotifier.stateChanged.disconnect(count)
            compare(changes, 1)
            compare(ThemePresetNotifier.state.id, data.id)
            verify(!selector.open)
            tryCompare(card, "opacity", 0, 2000)
        }

        function test_closedPaletteTakesNoTaps() {
            openPalette()
            mouseClick(brush)
            tryCompare(card, "opacity", 0, 2000)
            const before = ThemePresetNotifier.state.id
            const target = before === "gold" ? "red" : "gold"
            mouseClick(dot(target))
            compare(ThemePresetNotifier.state.id, before)
            verify(!selector.open)
        }

        function test_tapElsewhereClosesAndStillReachesTheControl() {
            openPalette()
            mouseClick(elsewhere)
            verify(!selector.open)
            compare(elsewhere.taps, 1)
            tryCompare(card, "opacity", 0, 2000)
        }

        function test_tapOnEmptyScreenCloses() {
            openPalette()
            mouseClick(root, 200, 400)
            verify(!selector.open)
        }

        function test_tapInsideTheCardKeepsItOpen() {
            openPalette()
            mouseClick(card, card.width / 2, 2)
            verify(selector.open)
        }

        function test_pressScalesTheBrush() {
            mousePress(brush)
            tryCompare(brush, "scale", 0.95, 1000)
            mouseRelease(brush)
            tryCompare(brush, "scale", 1.0, 1000)
            verify(selector.open)
        }

        function test_pressScalesADot() {
            openPalette()
            const d = dot("ocean")
            mousePress(d)
            tryCompare(d, "scale", 0.95, 1000)
            // Sliding off before release cancels the tap: nothing is selected.
            const before = ThemePresetNotifier.state.id
            mouseMove(root, 200, 400)
            mouseRelease(root, 200, 400)
            tryCompare(d, "scale", 1.0, 1000)
            compare(ThemePresetNotifier.state.id, before)
        }

        function test_accessibilityLabels() {
            compare(brush.Accessible.role, Accessible.Button)
            compare(brush.Accessible.name, "Selector culoare temă")
            openPalette()
            const labels = { red: "Roșu", slate: "Ardezie", mono: "Monocrom", dark: "Întunecat" }
            for (const id in labels) {
                compare(dot(id).Accessible.role, Accessible.Button)
                compare(dot(id).Accessible.name, labels[id])
            }
        }

        function test_swatchKinds() {
            openPalette()
            const mono = dot("mono")
            verify(findChild(mono, "swatchPainter").item instanceof Canvas)
            verify(!findChild(mono, "swatchCircle").visible)

            const darkCircle = findChild(dot("dark"), "swatchCircle")
            verify(!findChild(dot("dark"), "swatchPainter").active)
            compare(darkCircle.color, Qt.color("black"))
            compare(darkCircle.border.width, 0.5)
            compare(darkCircle.border.color, VelamorApp.theme.zen.border)

            const goldCircle = findChild(dot("gold"), "swatchCircle")
            compare(goldCircle.color, Qt.color("#d4920b"))
            compare(goldCircle.border.width, 0)
        }
    }
}
