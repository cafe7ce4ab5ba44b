import QtQuick
import QtQuick.Controls
import QtTest
import Velamor
import VelamorTest

// The guard the screen tests use to hear every visible text: what it counts as said, and which
// items it finds a node for.
Item {
    id: root
    width: 400
    height: 400

    TestCase {
        name: "SpokenTextGuard"
        when: windowShown

        function init() {
            TestControls.setAccessibilityActive(true)
        }

        function cleanup() {
            TestControls.setAccessibilityActive(false)
        }

        function unspoken() {
            return SpokenTextGuard.unspoken(root.Window.window)
        }

        // The texts reported, without where they are.
        function unspokenTexts() {
            return unspoken().map(entry => entry.replace(/ \([^)]*\)$/, ""))
        }

        function test_says_data() {
            return [
                { tag: "the same words", spoken: "Se încheie la 10:42", shown: "Se încheie la 10:42", says: true },
                { tag: "capitals", spoken: "Velamor - aplicație pentru velamor", shown: "VELAMOR", says: true },
                { tag: "a symbol spoken as a word", spoken: "Repetarea curentă 1 din 2", shown: "1 / 2", says: true },
                { tag: "clock times", spoken: "Timp scurs: 0:12. Timp total: 0:45.", shown: "0:12 / 0:45", says: true },
                { tag: "the order shown", spoken: "Timp total: 0:45. Timp scurs: 0:12.", shown: "0:12 / 0:45", says: false },
                { tag: "whole numbers", spoken: "Repetarea curentă 10 din 12", shown: "1 / 2", says: false },
                { tag: "another minute", spoken: "Se încheie la 10:43", shown: "Se încheie la 10:42", says: false },
                { tag: "a word left out", spoken: "Se redă înregistrarea: Formula 1", shown: "Se redă înregistrarea personală...", says: false },
                { tag: "a list in another order", spoken: "1 repetare, finalizată, 0 min",
                  shown: "1 repetare · 0 min · finalizată", says: true },
                { tag: "a list with a part left out", spoken: "1 repetare, finalizată",
                  shown: "1 repetare · 0 min · finalizată", says: false },
                { tag: "a symbol as it is", spoken: "FORMULĂ SPECIALĂ: +. Apasă pentru a schimba.", shown: "+", says: true },
                { tag: "a symbol for a word", spoken: "Înapoi", shown: "←", says: false },
                { tag: "nothing said", spoken: "", shown: "Jurnal", says: false },
            ]
        }
        function test_says(data) {
            compare(SpokenTextGuard.says(data.spoken, data.shown), data.says)
        }

        // Each fixture shows "Se încheie la 10:42" and says whether a screen reader hears it.
        function test_findsTheNodeThatSpeaksAText_data() {
            return [
                { tag: "a plain Text", heard: false, qml: "Text { text: 'Se încheie la 10:42' }" },
                { tag: "a label", heard: true, qml: "ZenLabel { text: 'Se încheie la 10:42' }" },
                { tag: "a Text with a role and no name", heard: false,
                  qml: "Text { text: 'Se încheie la 10:42'; Accessible.role: Accessible.StaticText }" },
                { tag: "an ignored label", heard: false,
                  qml: "ZenLabel { text: 'Se încheie la 10:42'; Accessible.ignored: true }" },
                { tag: "in a control that says it", heard: true,
                  qml: "Item { Accessible.name: 'Sesiunea se încheie la 10:42'; Text { text: 'Se încheie la 10:42' } }" },
                { tag: "in a control that says something else", heard: false,
                  qml: "Item { Accessible.name: 'Oprește'; Text { text: 'Se încheie la 10:42' } }" },
                { tag: "under an ignored item in a control that says it", heard: true,
                  qml: "Item { Accessible.name: 'Se încheie la 10:42'; Item { Accessible.ignored: true; Text { text: 'Se încheie la 10:42' } } }" },
                { tag: "a label under an ignored item", heard: true,
                  qml: "Item { Accessible.ignored: true; ZenLabel { text: 'Se încheie la 10:42' } }" },
                { tag: "an ignored control that says it", heard: false,
                  qml: "Item { Accessible.name: 'Se încheie la 10:42'; Accessible.ignored: true; Text { text: 'Se încheie la 10:42' } }" },
                { tag: "a Label, which names itself", heard: true, qml: "Label { text: 'Se încheie la 10:42' }" },
            ]
        }
        function test_findsTheNodeThatSpeaksAText(data) {
            createTemporaryQmlObject("import QtQuick; import QtQuick.Controls; import Velamor; " + data.qml, root)
            compare(unspokenTexts(), data.heard ? [] : ["„Se încheie la 10:42”"])
        }

        // As the session's end time: empty and hidden when made, shown once it has a text.
        function test_aTextShownLaterIsHeardByItsLaterText_data() {
            return [
                { tag: "a plain Text", type: "Text", heard: false },
                { tag: "a label", type: "ZenLabel", heard: true },
            ]
        }
        function test_aTextShownLaterIsHeardByItsLaterText(data) {
            const item = createTemporaryQmlObject("import QtQuick; import Velamor; " + data.type
                                                  + " { objectName: 'endTime'; visible: text !== '' }", root)
            compare(unspoken(), [])
            item.text = "Se încheie la 10:42"
            compare(unspoken(), data.heard ? [] : ["„Se încheie la 10:42” (endTime)"])
        }

        function test_hiddenTextsNeedNoNode_data() {
            return [
                { tag: "hidden", qml: "Text { visible: false; text: 'Se încheie la 10:42' }" },
                { tag: "under a hidden item", qml: "Item { visible: false; Text { text: 'Se încheie la 10:42' } }" },
                { tag: "transparent", qml: "Item { opacity: 0; Text { text: 'Se încheie la 10:42' } }" },
                { tag: "blank", qml: "Text { text: '  ' }" },
            ]
        }
        function test_hiddenTextsNeedNoNode(data) {
            createTemporaryQmlObject("import QtQuick; " + data.qml, root)
            compare(unspoken(), [])
        }

        // A popup lies in the window's overlay, outside the item that opened it.
        function test_looksIntoPopups() {
            const popup = createTemporaryQmlObject(
                "import QtQuick; import QtQuick.Controls; Popup { Text { objectName: 'hint'; text: 'Alege durata' } }", root)
            popup.open()
            tryCompare(popup, "opened", true)
            compare(unspoken(), ["„Alege durata” (hint)"])
        }

        function test_refusesToLookWithTheBridgeOff() {
            TestControls.setAccessibilityActive(false)
            compare(unspoken().length, 1)
            verify(unspoken()[0].startsWith("the accessibility bridge is off"), unspoken()[0])
        }
    }
}
