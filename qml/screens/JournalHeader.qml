import QtQuick
import QtQuick.Layouts
import Velamor

// The top of the journal, scrolled with its sessions: the summary, the chart of the last 30
// days, export and clearing, the outcome of the last of them, and the list's heading.
ColumnLayout {
    id: header

    signal exportRequested()
    signal clearRequested()

    readonly property var zen: VelamorApp.theme.zen

    width: ListView.view ? ListView.view.width : implicitWidth
    spacing: zen.spacingMd


    GridLayout {
        Layout.fillWidth: true
        Layout.leftMargin: header.zen.spacingLg
        Layout.rightMargin: header.zen.spacingLg
        Layout.topMargin: header.zen.spacingSm
        columns: 2
        columnSpacing: header.zen.spacingSm
        rowSpacing: header.zen.spacingSm

        JournalSummaryTile {
            objectName: "todayTile"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            caption: "Astăzi"
            value: JournalNotifier.todayText
        }
        JournalSummaryTile {
            objectName: "weekTile"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            caption: "Săptămâna aceasta"
            value: JournalNotifier.weekText
        }
        JournalSummaryTile {
            objectName: "streakTile"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            caption: "Zile la rând"
            value: JournalNotifier.streakText
        }
        JournalSummaryTile {
            objectName: "totalTile"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            caption: "Timp total"
            value: JournalNotifier.totalText
        }
    }

    JournalChart {
        objectName: "chart"
        Layout.fillWidth: true
        Layout.leftMargin: header.zen.spacingLg
        Layout.rightMargin: header.zen.spacingLg
        model: JournalNotifier.days
    }

    Flow {
        Layout.fillWidth: true
        Layout.leftMargin: header.zen.spacingLg
        Layout.rightMargin: header.zen.spacingLg
        spacing: header.zen.spacingSm

        ZenOutlinedButton {
            objectName: "exportButton"
            text: "Exportă CSV"
            enabled: !JournalNotifier.isEmpty
            opacity: enabled ? 1 : 0.5
            onTapped: header.exportRequested()
        }
        ZenOutlinedButton {
            objectName: "clearButton"
            text: "Șterge jurnalul"
            destructive: true
            enabled: !JournalNotifier.isEmpty
            opacity: enabled ? 1 : 0.5
            onTapped: header.clearRequested()
        }
    }

    // Why the journal cannot be read or saved as it should; only while that lasts.
    ZenText {
        objectName: "availability"
        Layout.fillWidth: true
        Layout.leftMargin: header.zen.spacingLg
        Layout.rightMargin: header.zen.spacingLg
        visible: text.length > 0
        wrapMode: Text.WordWrap
        text: JournalNotifier.availabilityText
        role: TextRole.BodySmall
        color: header.zen.error
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    ZenText {
        objectName: "message"
        // Keeps its line while empty: the header must not change height under the list.
        Layout.fillWidth: true
        Layout.leftMargin: header.zen.spacingLg
        Layout.rightMargin: header.zen.spacingLg
        elide: Text.ElideRight
        text: JournalNotifier.message
        role: TextRole.BodySmall
        color: JournalNotifier.messageIsError ? header.zen.error : header.zen.textSecondary
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    ZenText {
        Layout.fillWidth: true
        Layout.leftMargin: header.zen.spacingLg
        Layout.bottomMargin: header.zen.spacingSm
        role: TextRole.LabelLarge
        text: JournalNotifier.isEmpty ? "Nicio sesiune încă." : "Sesiuni"
        color: header.zen.textSecondary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
