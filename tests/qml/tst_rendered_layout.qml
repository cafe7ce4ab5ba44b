import QtQuick
import QtQuick.Controls
import QtTest
import Velamor
import VelamorTest

// Each screen, sheet and dialog rendered at the window sizes that matter: the wished 450 x 900,
// the smallest 350 x 700, and what a 1366 x 768 screen, or a 1920 x 1200 one at a scale factor
// of 2, leaves once the window is fitted to it.
// Checked on the real items: text follows the text scale, sits centred where it should, is not
// cut, and lies inside the window.
Item {
    id: root
    width: 450
    height: 900

    Binding {
        target: VelamorApp
        property: "windowSize"
        value: Qt.size(root.width, root.height)
    }

    Component { id: homeComponent; HomeScreen { anchors.fill: parent } }
    Component {
        id: formulaComponent
        StackView {
            anchors.fill: parent
            initialItem: FormulaSelectionScreen {}
        }
    }

    TestCase {
        id: testCase
        name: "RenderedLayout"
        when: windowShown

        function sizes() {
            return [
                { tag: "450 x 900", width: 450, height: 900 },
                { tag: "350 x 700", width: 350, height: 700 },
                // 1366 x 768 less a 32 px panel and the window's title bar.
                { tag: "1366 x 768 fitted", width: 450, height: 705 },
                // 1920 x 1200 at a scale factor of 2 leaves 537 logical pixels under the title bar.
                { tag: "1920 x 1200 at scale 2 fitted", width: 450, height: 537 },
            ]
        }

        function init() {
            TestControls.setReduceMotion(true)
        }

        function cleanup() {
            root.width = 450
            root.height = 900
            TestControls.setReduceMotion(false)
            SessionConfigNotifier.updateFormula("")
        }

        // The text scale the window's size asks for, worked out here from its definition.
        function expectedScale() {
            const clamp = v => Math.min(1.4, Math.max(1.0, v))
            return Math.min(clamp(root.width / 340), clamp(root.height / 700))
        }

        function named(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        // Every shown text under `item` (opacity and visibility both count), with its path.
        function shownTexts(item, out) {
            if (!item || item.visible === false || item.opacity === 0)
                return out
            if (item instanceof Text && item.text.length > 0)
                out.push(item)
            const children = item.children !== undefined ? item.children : []
            for (let i = 0; i < children.length; ++i)
                shownTexts(children[i], out)
            return out
        }

        function insideFlickable(item) {
            for (let p = item.parent; p; p = p.parent) {
                if (p instanceof Flickable)
                    return true
            }
            return false
        }

        // Inside the window, and all of the text drawn: no line cut, no word lost.
        function checkTexts(item, what) {
            const texts = shownTexts(item, [])
            verify(texts.length > 0, what + ": no text shown")
            for (const t of texts) {
                const label = what + ": \"" + t.text + "\""
                const box = t.mapToItem(root, 0, 0, t.width * t.scale, t.height * t.scale)
                verify(box.x >= -0.5 && box.x + box.width <= root.width + 0.5,
                       label + " runs out of the window sideways: " + box.x + " .. " + (box.x + box.width))
                if (!insideFlickable(t))
                    verify(box.y >= -0.5 && box.y + box.height <= root.height + 0.5,
                           label + " runs out of the window: " + box.y + " .. " + (box.y + box.height))
                verify(!t.truncated, label + " is cut")
                if (t.fontSizeMode === Text.FixedSize) {
                    verify(t.contentWidth <= t.width + 1, label + " is wider than its box: "
                           + t.contentWidth + " > " + t.width)
                    verify(t.contentHeight <= t.height + 1, label + " is taller than its box: "
                           + t.contentHeight + " > " + t.height)
                }
            }
        }

        // Font sizes are whole pixels: the scaled size less its fraction.
        function checkScaled(item, name, base) {
            const t = named(item, name)
            const expected = base * expectedScale()
            verify(Math.abs(t.font.pixelSize - expected) < 1,
                   name + " is " + t.font.pixelSize + " px, not " + expected)
        }

        // The drawn text's centre on the container's centre line, within a pixel.
        function checkCentredIn(text, container, what) {
            const a = text.effectiveHorizontalAlignment
            const centre = a === Text.AlignHCenter ? text.width / 2
                         : a === Text.AlignRight ? text.width - text.contentWidth / 2
                         : text.contentWidth / 2
            const x = text.mapToItem(container, centre, 0).x
            verify(Math.abs(x - container.width / 2) <= 1,
                   what + " is off centre: " + x + " in " + container.width)
        }

        function test_homeIdle_data() { return sizes() }
        function test_homeIdle(data) {
            root.width = data.width
            root.height = data.height
            SessionConfigNotifier.updateFormula("formula5")
            if (SessionConfigNotifier.state.isMale === false)
                SessionConfigNotifier.toggleGender()
            const home = createTemporaryObject(homeComponent, root)
            const idle = named(home, "idleLayout")
            waitForRendering(home)

            checkTexts(home, "home")
            checkScaled(home, "timeText", data.height >= 850 ? 60 : 48)
            checkScaled(home, "timeCaption", 12)
            const formula = named(home, "formulaSelector")
            checkScaled(formula, "valueText", 24)
            checkScaled(formula, "valueCaption", 14)
            checkScaled(named(home, "repetitionsSelector"), "valueText", 36)

            checkCentredIn(named(home, "title"), root, "the title")
            checkCentredIn(named(home, "timeText"), root, "the time")
            // Both lines of a two-line formula title centred in their tile.
            const value = named(formula, "valueText")
            verify(value.lineCount === 2, "the title of formula5 takes two lines")
            compare(value.horizontalAlignment, Text.AlignHCenter)
            checkCentredIn(value, formula, "the formula title")

            for (const name of ["playButton", "themeSelector", "screenLockButton", "toggleGroup"]) {
                const item = named(home, name)
                const box = item.mapToItem(root, 0, 0, item.width, item.height)
                verify(box.y >= 0 && box.y + box.height <= root.height + 0.5,
                       name + " is out of the window: " + box.y + " .. " + (box.y + box.height))
            }
            verify(idle)
        }

        function test_pickers_data() { return sizes() }
        function test_pickers(data) {
            root.width = data.width
            root.height = data.height
            const home = createTemporaryObject(homeComponent, root)
            mouseClick(named(home, "timeDisplay"))
            tryVerify(() => home.topSheet && home.topSheet.opened)
            const duration = home.topSheet
            waitForRendering(home)
            checkTexts(duration.contentItem, "duration sheet")
            // Chips wrap onto rows, each centred in the sheet.
            const chips = [0, 1, 2, 3, 4].map(i => named(duration.contentItem, "durationChip" + i))
            const rows = {}
            for (const chip of chips) {
                const y = Math.round(chip.mapToItem(root, 0, 0).y)
                rows[y] = rows[y] || []
                rows[y].push(chip)
            }
            for (const y in rows) {
                const row = rows[y]
                const left = row[0].mapToItem(root, 0, 0).x
                const last = row[row.length - 1]
                const right = last.mapToItem(root, last.width, 0).x
                verify(Math.abs((left + right) / 2 - root.width / 2) <= 1,
                       "a row of chips is off centre: " + left + " .. " + right)
            }
            keyClick(Qt.Key_Escape)
            tryCompare(home, "topSheet", null)

            mouseClick(named(home, "repetitionsSelector"))
            tryVerify(() => home.topSheet && home.topSheet.opened)
            waitForRendering(home)
            checkTexts(home.topSheet.contentItem, "repetitions sheet")
            mouseClick(named(home.topSheet.contentItem, "customRepetitionsButton"))
            tryVerify(() => home.topSheet && home.topSheet.opened && home.topSheet.currentValue !== undefined)
            const dialog = home.topSheet
            waitForRendering(home)
            checkTexts(dialog.contentItem, "repetitions dialog")
            const box = dialog.contentItem.mapToItem(root, 0, 0, dialog.width, dialog.height)
            verify(box.x >= 0 && box.x + box.width <= root.width, "the dialog is wider than the window")
            keyClick(Qt.Key_Escape)
            tryCompare(home, "topSheet", null)
        }

        function test_formulaScreen_data() { return sizes() }
        function test_formulaScreen(data) {
            root.width = data.width
            root.height = data.height
            TestControls.addRecordings(1, 9600)
            const stack = createTemporaryObject(formulaComponent, root)
            const screen = stack.currentItem
            waitForRendering(stack)
            checkTexts(screen, "formula screen")
            checkScaled(screen, "appBarTitle", 20)
            checkScaled(screen, "optionTitle", 16)
            checkScaled(screen, "optionSubtitle", 14)
            checkScaled(screen, "recordingsHeader", 13)
            checkScaled(screen, "newChipLabel", 14)
            checkScaled(screen, "recordingName", 16)
            checkScaled(screen, "genderLabel", 16)
            checkScaled(screen, "segmentLabel", 15)
            // The gender row and its hint sit in the middle of the page.
            const row = named(screen, "genderRow")
            const rowCentre = row.mapToItem(root, row.width / 2, 0).x
            verify(Math.abs(rowCentre - root.width / 2) <= 1, "the gender row is off centre")
            checkCentredIn(named(screen, "genderHint"), root, "the gender hint")

            // The dialogs: as wide as a name needs, inside the window, nothing cut.
            screen.showRenameDialog("recording_1", "Formula 1")
            const rename = named(screen, "renameDialog")
            tryCompare(rename, "opened", true)
            waitForRendering(stack)
            checkTexts(rename.contentItem, "rename dialog")
            verify(rename.width >= Math.min(root.width - 48, 300), "the rename dialog is narrow: " + rename.width)
            const field = named(rename.contentItem, "renameField")
            compare(named(rename.contentItem, "characterCounter").text, "9/50")
            verify(field.contentWidth <= field.width, "the name does not fit the field")
            keyClick(Qt.Key_Escape)
            tryCompare(rename, "opened", false)

            screen.showDeleteConfirmation("recording_1", "Formula 1")
            const del = named(screen, "deleteDialog")
            tryCompare(del, "opened", true)
            waitForRendering(stack)
            checkTexts(del.contentItem, "delete dialog")
            const box = del.contentItem.mapToItem(root, 0, 0, del.width, del.height)
            verify(box.x >= 0 && box.x + box.width <= root.width, "the delete dialog is too wide")
            verify(del.width < root.width, "the delete dialog spans the window")
            keyClick(Qt.Key_Escape)
            tryCompare(del, "opened", false)
        }
    }
}
