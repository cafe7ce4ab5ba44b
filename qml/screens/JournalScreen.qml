import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Velamor

// The session journal: the summary, minutes per day over 30 days, and every session, newest
// first; export as CSV and clearing, after a confirmation.
Page {
    id: screen

    readonly property var zen: VelamorApp.theme.zen
    readonly property var styles: VelamorApp.theme.text

    function close() {
        if (StackView.view)
            StackView.view.pop()
    }

    Component.onCompleted: {
        JournalNotifier.refresh()
        sessionList.forceActiveFocus()
    }
    Keys.onEscapePressed: close()

    background: Rectangle { color: screen.zen.background }

    header: Item {
        implicitHeight: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: screen.zen.spacingSm
            anchors.rightMargin: screen.zen.spacingLg
            spacing: screen.zen.spacingSm

            ZenPressable {
                id: backButton
                objectName: "backButton"
                implicitWidth: 48
                implicitHeight: 48
                Accessible.name: "Înapoi"
                onTapped: screen.close()
                background: Rectangle {
                    radius: width / 2
                    color: backButton.pressed ? screen.zen.chipBackground : "transparent"
                    border.width: backButton.visualFocus ? 2 : 0
                    border.color: screen.zen.textSecondary
                }
                contentItem: Text {
                    text: "←"
                    color: screen.zen.accent
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: screen.styles.titleMedium.pixelSize * VelamorApp.textScale
                    Accessible.ignored: true
                }
            }
            Text {
                Layout.fillWidth: true
                text: "Jurnal"
                color: screen.zen.accent
                font.pixelSize: screen.styles.titleMedium.pixelSize * VelamorApp.textScale
                font.weight: Font.Medium
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
    }

    ListView {
        id: sessionList
        objectName: "sessionList"
        anchors.fill: parent
        clip: true
        model: JournalNotifier.sessions
        keyNavigationEnabled: true
        activeFocusOnTab: true
        currentIndex: -1
        Accessible.role: Accessible.List
        Accessible.name: "Sesiuni"

        header: ColumnLayout {
            width: sessionList.width
            spacing: screen.zen.spacingMd

            GridLayout {
                Layout.fillWidth: true
                Layout.leftMargin: screen.zen.spacingLg
                Layout.rightMargin: screen.zen.spacingLg
                Layout.topMargin: screen.zen.spacingSm
                columns: 2
                columnSpacing: screen.zen.spacingSm
                rowSpacing: screen.zen.spacingSm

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
                Layout.leftMargin: screen.zen.spacingLg
                Layout.rightMargin: screen.zen.spacingLg
                model: JournalNotifier.days
            }

            Flow {
                Layout.fillWidth: true
                Layout.leftMargin: screen.zen.spacingLg
                Layout.rightMargin: screen.zen.spacingLg
                spacing: screen.zen.spacingSm

                ZenTextButton {
                    objectName: "exportButton"
                    text: "Exportă CSV"
                    enabled: !JournalNotifier.isEmpty
                    opacity: enabled ? 1 : 0.5
                    onTapped: exportDialog.open()
                }
                ZenTextButton {
                    objectName: "clearButton"
                    text: "Șterge jurnalul"
                    destructive: true
                    enabled: !JournalNotifier.isEmpty
                    opacity: enabled ? 1 : 0.5
                    onTapped: clearDialog.open()
                }
            }

            Text {
                objectName: "message"
                visible: text !== ""
                Layout.fillWidth: true
                Layout.leftMargin: screen.zen.spacingLg
                Layout.rightMargin: screen.zen.spacingLg
                wrapMode: Text.WordWrap
                text: JournalNotifier.message
                color: JournalNotifier.messageIsError ? screen.zen.error : screen.zen.textSecondary
                font.pixelSize: screen.styles.bodySmall.pixelSize * VelamorApp.textScale
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }

            Text {
                Layout.fillWidth: true
                Layout.leftMargin: screen.zen.spacingLg
                Layout.bottomMargin: screen.zen.spacingSm
                text: JournalNotifier.isEmpty ? "Nicio sesiune încă." : "Sesiuni"
                color: screen.zen.textSecondary
                font.pixelSize: screen.styles.bodyMedium.pixelSize * VelamorApp.textScale
                font.weight: Font.Medium
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        delegate: Rectangle {
            id: row
            required property int index
            required property string dateTimeText
            required property string title
            required property string detailsText
            required property bool failed
            required property string accessibleName

            readonly property bool current: ListView.isCurrentItem && sessionList.activeFocus

            width: sessionList.width
            implicitHeight: rowColumn.implicitHeight + 2 * screen.zen.spacingSm
            color: current ? screen.zen.chipBackground : "transparent"

            Accessible.role: Accessible.ListItem
            Accessible.name: accessibleName
            Accessible.focusable: true
            Accessible.focused: current
            Accessible.onPressAction: sessionList.currentIndex = index

            ColumnLayout {
                id: rowColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: screen.zen.spacingLg
                anchors.rightMargin: screen.zen.spacingLg
                spacing: 2

                Text {
                    Layout.fillWidth: true
                    text: row.dateTimeText
                    color: screen.styles.bodySmall.color
                    font.pixelSize: screen.styles.bodySmall.pixelSize * VelamorApp.textScale
                    Accessible.ignored: true
                }
                Text {
                    Layout.fillWidth: true
                    text: row.title
                    color: screen.styles.bodyMedium.color
                    font.pixelSize: screen.styles.bodyMedium.pixelSize * VelamorApp.textScale
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
                Text {
                    Layout.fillWidth: true
                    text: row.detailsText
                    color: row.failed ? screen.zen.error : screen.styles.bodySmall.color
                    font.pixelSize: screen.styles.bodySmall.pixelSize * VelamorApp.textScale
                    Accessible.ignored: true
                }
            }

            Rectangle {
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: screen.zen.spacingLg
                anchors.rightMargin: screen.zen.spacingLg
                height: 1
                color: screen.zen.border
            }
        }
    }

    FileDialog {
        id: exportDialog
        objectName: "exportDialog"
        title: "Exportă jurnalul"
        fileMode: FileDialog.SaveFile
        nameFilters: ["Fișiere CSV (*.csv)"]
        defaultSuffix: "csv"
        selectedFile: JournalNotifier.suggestedExportFile()
        onAccepted: JournalNotifier.exportCsv(selectedFile)
    }

    Dialog {
        id: clearDialog
        objectName: "clearDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: Math.min(320, parent ? parent.width - 48 : 320)
        padding: screen.zen.spacingLg
        header: null
        footer: null
        Material.background: screen.zen.surface
        Material.elevation: 6
        Accessible.role: Accessible.Dialog
        Accessible.name: "Ștergi jurnalul?"

        onOpened: cancelButton.forceActiveFocus()

        ColumnLayout {
            anchors.fill: parent
            spacing: screen.zen.spacingMd

            Text {
                Layout.fillWidth: true
                text: "Ștergi jurnalul?"
                color: screen.zen.textPrimary
                font.pixelSize: screen.styles.titleMedium.pixelSize * VelamorApp.textScale
                font.weight: Font.Medium
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "Toate sesiunile înregistrate vor fi șterse definitiv."
                color: screen.styles.bodyMedium.color
                font.pixelSize: screen.styles.bodyMedium.pixelSize * VelamorApp.textScale
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: screen.zen.spacingSm
                ZenTextButton {
                    id: cancelButton
                    objectName: "cancelClearButton"
                    text: "Anulează"
                    onTapped: clearDialog.close()
                }
                ZenTextButton {
                    objectName: "confirmClearButton"
                    text: "Șterge"
                    destructive: true
                    onTapped: {
                        JournalNotifier.clear()
                        clearDialog.close()
                    }
                }
            }
        }
    }
}
