import QtQuick
import QtTest
import Velamor
import VelamorTest

Item {
    id: root
    width: 450
    height: 900

    // As the journal screen shows it: the header of its list, in a narrow window.
    Component {
        id: listComponent
        ListView {
            width: 320
            height: 900
            header: JournalHeader {}
        }
    }

    TestCase {
        name: "JournalAvailability"
        when: windowShown

        function cleanup() {
            TestControls.setJournalStoreStatus("readWrite", "")
        }

        // The journal's header says why the journal cannot be used as it should, in full, and
        // shows nothing while all is well.
        function test_theHeaderSaysWhyTheJournalCannotBeSaved_data() {
            return [
                { tag: "locked", access: "locked", path: "",
                  text: "Jurnalul este folosit de alt program. Sesiunile vor fi salvate după ce acesta îl eliberează." },
                { tag: "full disk", access: "diskFull", path: "",
                  text: "Jurnalul nu poate fi deschis: discul este plin. Sesiunile nu pot fi salvate acum." },
                { tag: "newer version", access: "readOnly", path: "",
                  text: "Jurnalul a fost scris de o versiune mai nouă a programului: poate fi citit, dar sesiunile noi nu se salvează în el." },
                { tag: "set aside", access: "readWrite", path: "/data/journal.sqlite.corrupt-20261215-090000",
                  text: "Jurnalul era deteriorat: a fost păstrat deoparte ca „journal.sqlite.corrupt-20261215-090000” și a fost început unul nou." },
            ]
        }
        function test_theHeaderSaysWhyTheJournalCannotBeSaved(data) {
            const header = createTemporaryObject(listComponent, root).headerItem
            const line = findChild(header, "availability")
            verify(!line.visible)

            TestControls.setJournalStoreStatus(data.access, data.path)
            compare(line.text, data.text)
            verify(line.visible)
            compare(line.Accessible.name, data.text)
            // Wrapped within the narrow window, not cut short, once the layout has placed it.
            tryVerify(() => line.lineCount > 1)
            verify(line.width < header.width)
            verify(!line.truncated)

            TestControls.setJournalStoreStatus("readWrite", "")
            verify(!line.visible)
        }
    }
}
