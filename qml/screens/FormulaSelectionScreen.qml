import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Velamor

// Chooses what is spoken at the start of each cycle, manages the recordings and the gender.
Page {
    id: screen
    signal done()

    readonly property color accent: Material.accent
    readonly property color textPrimary: Material.foreground
    readonly property color textSecondary: Material.secondaryTextColor
    readonly property color divider: Material.dialogColor

    FormulaSelectionModel { id: selection }

    function close() {
        done()
        if (StackView.view)
            StackView.view.pop()
    }

    // Choosing rebuilds the lists, and with them the row that was pressed: the page closes itself.
    function choose(id) {
        selection.choose(id)
        close()
    }

    function showRecordingDialog() {
        const sheet = recordingSheet.createObject(screen.Overlay.overlay || screen) as RecordingDialog
        sheet.open()
        return sheet
    }

    function showRenameDialog(id, name) {
        renameDialog.recordingId = id
        renameDialog.currentName = name
        renameField.text = name
        renameDialog.open()
        renameField.forceActiveFocus()
    }

    function showDeleteConfirmation(id, name) {
        deleteDialog.recordingId = id
        deleteDialog.recordingName = name
        deleteDialog.open()
    }

    Component {
        id: recordingSheet
        RecordingDialog {}
    }

    // The desktop's own file chooser where it has one (through its portal where one runs).
    FileDialog {
        id: importDialog
        objectName: "importDialog"
        title: "Importă fișier"
        fileMode: FileDialog.OpenFiles
        nameFilters: [
            "Fișiere audio (*.mp3 *.m4a *.aac *.wav *.ogg *.oga *.opus *.flac *.aif *.aiff *.wma *.webm)",
            "Toate fișierele (*)"
        ]
        onAccepted: RecordingImportNotifier.importFiles(selectedFiles)
    }

    header: ToolBar {
        Material.background: screen.Material.background
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "backButton"
                text: "←"
                Material.foreground: screen.accent
                Accessible.name: "Înapoi"
                Accessible.onPressAction: clicked()
                onClicked: { if (screen.StackView.view) screen.StackView.view.pop() }
            }
            Label {
                text: "Formulă"
                font.weight: Font.Medium
                color: screen.accent
                Layout.fillWidth: true
            }
        }
    }

    Flickable {
        id: flickable
        anchors.fill: parent
        contentHeight: list.implicitHeight
        clip: true

        // Keyboard and screen-reader focus moves through the whole list, so the list follows it,
        // also when the list above it grows or shrinks: a control scrolled out of view is hidden
        // from a screen reader.
        readonly property Item focusedItem: Window.activeFocusItem
        onFocusedItemChanged: keepFocusInView()
        onContentHeightChanged: afterLayout.restart()
        // The rows above have their new places only after the layout's next polish.
        Timer {
            id: afterLayout
            interval: 0
            onTriggered: flickable.keepFocusInView()
        }
        function keepFocusInView() {
            let item = focusedItem
            while (item && item !== list)
                item = item.parent
            if (!item)
                return
            const top = focusedItem.mapToItem(list, 0, 0).y
            if (top < contentY)
                contentY = top
            else if (top + focusedItem.height > contentY + height)
                contentY = Math.min(top + focusedItem.height - height, contentHeight - height)
        }

        ColumnLayout {
            id: list
            x: 24
            width: parent.width - 48
            spacing: 0

            Repeater {
                model: selection.options
                delegate: FormulaOptionRow {}
                // A row is a delegate and does not see this page, so the page ties it to itself.
                onItemAdded: (index, item) => (item as FormulaOptionRow).chosen.connect(screen.choose)
            }

            RowLayout {
                Layout.topMargin: 24
                Layout.fillWidth: true
                Label {
                    text: "ÎNREGISTRĂRILE MELE"
                    font.pixelSize: 13; font.weight: Font.DemiBold; font.letterSpacing: 1
                    color: screen.textSecondary
                    // A narrow window leaves the two chips their room.
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
                LibraryChip {
                    objectName: "importChip"
                    visible: selection.canAddMore && !RecordingImportNotifier.state.isBusy
                    symbol: "↓"
                    label: "Importă fișier"
                    accent: screen.accent
                    Accessible.name: "Importă un fișier audio ca înregistrare"
                    onActivated: importDialog.open()
                }
                LibraryChip {
                    objectName: "newChip"
                    visible: selection.canAddMore
                    symbol: "+"
                    label: "Nou"
                    accent: screen.accent
                    Accessible.name: "Adaugă înregistrare nouă"
                    onActivated: screen.showRecordingDialog()
                }
            }

            // The files being imported, and what went wrong with the last ones.
            RowLayout {
                objectName: "importStatus"
                visible: RecordingImportNotifier.state.isBusy
                Layout.topMargin: 12
                Layout.fillWidth: true
                spacing: 8
                BusyIndicator {
                    running: parent.visible
                    implicitWidth: 24
                    implicitHeight: 24
                    Accessible.ignored: true
                }
                Label {
                    Layout.fillWidth: true
                    elide: Text.ElideMiddle
                    text: "Se importă „" + RecordingImportNotifier.state.importing + "”…"
                    font.pixelSize: 14 * VelamorApp.textScale
                    color: screen.textSecondary
                }
            }
            RowLayout {
                objectName: "importProblems"
                visible: RecordingImportNotifier.state.message !== ""
                Layout.topMargin: 12
                Layout.fillWidth: true
                spacing: 8
                Label {
                    objectName: "importMessage"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: RecordingImportNotifier.state.message
                    font.pixelSize: 14 * VelamorApp.textScale
                    color: VelamorApp.theme.zen.error
                }
                ToolButton {
                    objectName: "dismissImportMessage"
                    text: "✕"
                    Material.foreground: screen.textSecondary
                    Accessible.name: "Închide mesajul"
                    Accessible.onPressAction: clicked()
                    onClicked: RecordingImportNotifier.dismissMessage()
                }
            }

            Label {
                objectName: "emptyHint"
                visible: selection.recordings.length === 0
                Layout.fillWidth: true
                Layout.topMargin: 24
                Layout.bottomMargin: 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Nici o înregistrare. Apasă \"+ Nou\" pentru a înregistra o formulă."
                font.italic: true
                font.pixelSize: 14 * VelamorApp.textScale
                color: screen.textSecondary
            }

            Repeater {
                model: selection.recordings
                delegate: RecordingRow {}
                // A row is a delegate and does not see this page, so the page ties it to itself.
                onItemAdded: (index, item) => {
                    const row = item as RecordingRow
                    row.chosen.connect(screen.choose)
                    row.renameRequested.connect(screen.showRenameDialog)
                    row.deleteRequested.connect(screen.showDeleteConfirmation)
                }
            }

            Rectangle {
                Layout.topMargin: 24
                Layout.fillWidth: true
                implicitHeight: 1
                color: screen.divider
            }

            ColumnLayout {
                Layout.topMargin: 16
                Layout.fillWidth: true
                spacing: 8
                RowLayout {
                    id: genderRow
                    objectName: "genderRow"
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 12
                    activeFocusOnTab: true
                    Keys.onSpacePressed: selection.chooseGender(!selection.isMale)
                    Keys.onReturnPressed: selection.chooseGender(!selection.isMale)
                    Accessible.focusable: true
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: selection.genderAccessibleName
                    Accessible.checkable: true
                    Accessible.checked: selection.isMale
                    Accessible.onPressAction: selection.chooseGender(!selection.isMale)
                    Accessible.onToggleAction: selection.chooseGender(!selection.isMale)
                    Label {
                        text: "Sunt:"
                        font.pixelSize: 16; font.weight: Font.Medium
                        color: screen.textPrimary
                        Accessible.ignored: true
                    }
                    ZenSegmentedToggle {
                        objectName: "genderToggle"
                        isMale: selection.isMale
                        Accessible.ignored: true
                        showFocus: genderRow.activeFocus
                        onChosen: function (male) { selection.chooseGender(male) }
                    }
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: "Formulele sunt adaptate la genul\ncelui/celei care face binecuvântarea"
                    font.pixelSize: 13 * VelamorApp.textScale
                    color: screen.textSecondary
                }
            }

            Item { implicitHeight: 24 }
        }
    }

    Dialog {
        id: renameDialog
        objectName: "renameDialog"
        property string recordingId
        property string currentName
        anchors.centerIn: Overlay.overlay
        modal: true
        title: "Redenumește"
        function finish(answer) {
            selection.rename(recordingId, currentName, answer)
            close()
        }
        TextField {
            id: renameField
            objectName: "renameField"
            width: parent.width
            placeholderText: "Numele înregistrării"
            maximumLength: 50
            Material.accent: screen.accent
            onAccepted: renameDialog.finish(text)
        }
        footer: DialogButtonBox {
            Button {
                objectName: "renameCancel"
                text: "Anulează"
                flat: true
                font.capitalization: Font.MixedCase
                Material.foreground: screen.textSecondary
                Accessible.onPressAction: clicked()
                onClicked: renameDialog.close()
            }
            Button {
                objectName: "renameSave"
                text: "Salvează"
                flat: true
                font.capitalization: Font.MixedCase
                Material.foreground: screen.accent
                Accessible.onPressAction: clicked()
                onClicked: renameDialog.finish(renameField.text)
            }
        }
    }

    Dialog {
        id: deleteDialog
        objectName: "deleteDialog"
        property string recordingId
        property string recordingName
        anchors.centerIn: Overlay.overlay
        modal: true
        title: "Șterge înregistrarea?"
        Label {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Ești sigur că vrei să ștergi \"" + deleteDialog.recordingName + "\"? Această acțiune nu poate fi anulată."
        }
        footer: DialogButtonBox {
            Button {
                objectName: "deleteCancel"
                text: "Anulează"
                flat: true
                font.capitalization: Font.MixedCase
                Material.foreground: screen.textSecondary
                Accessible.onPressAction: clicked()
                onClicked: deleteDialog.close()
            }
            Button {
                objectName: "deleteConfirm"
                text: "Șterge"
                flat: true
                font.capitalization: Font.MixedCase
                Material.foreground: Material.color(Material.Red)
                Accessible.onPressAction: clicked()
                onClicked: {
                    deleteDialog.close()
                    selection.deleteRecording(deleteDialog.recordingId)
                }
            }
        }
    }
}
