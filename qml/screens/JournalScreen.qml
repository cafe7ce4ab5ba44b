import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velamor

// The session journal: the summary, minutes per day over 30 days, and every session, newest
// first; export as CSV and clearing, after a confirmation.
Page {
    id: screen

    readonly property var zen: VelamorApp.theme.zen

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

            ZenIconButton {
                objectName: "backButton"
                iconSource: "qrc:/assets/icons/back.svg"
                iconColor: screen.zen.accent
                Accessible.name: "Înapoi"
                onTapped: screen.close()
            }
            ZenText {
                Layout.fillWidth: true
                role: TextRole.TitleMedium
                text: "Jurnal"
                color: screen.zen.accent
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

        header: JournalHeader {}
        delegate: JournalRow {}
    }

    // The header is made by the list, out of this page's reach: the page listens to it.
    Connections {
        target: sessionList.headerItem
        function onExportRequested() { FileChooserNotifier.chooseExportFile() }
        function onClearRequested() { clearDialog.open() }
    }

    // The program's own file chooser, for a desktop without one.
    ZenFileChooser {
        objectName: "exportChooser"
        chooser: FileChooserNotifier.exportChooser
    }

    ZenDialog {
        id: clearDialog
        objectName: "clearDialog"
        width: Math.min(320, parent ? parent.width - 48 : 320)
        topPadding: screen.zen.spacingLg
        bottomPadding: screen.zen.spacingLg
        header: null

        onOpened: cancelButton.forceActiveFocus()

        ColumnLayout {
            anchors.fill: parent
            spacing: screen.zen.spacingMd

            ZenText {
                Layout.fillWidth: true
                role: TextRole.TitleMedium
                text: "Ștergi jurnalul?"
                color: screen.zen.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            ZenText {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                role: TextRole.BodyMedium
                text: "Toate sesiunile înregistrate vor fi șterse definitiv."
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: screen.zen.spacingSm
                ZenOutlinedButton {
                    id: cancelButton
                    objectName: "cancelClearButton"
                    text: "Anulează"
                    onTapped: clearDialog.close()
                }
                ZenOutlinedButton {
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
