import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velamor

// Chooses what is spoken at the start of each cycle, manages the recordings and the gender.
Page {
    id: screen
    signal done()

    readonly property var zen: VelamorApp.theme.zen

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

    // The page takes the keyboard when it is shown, so Tab starts on it and Escape closes it.
    StackView.onActivated: forceActiveFocus()
    Keys.onPressed: event => {
        if (NavigationKeys.isBack(event.key, event.modifiers)) {
            screen.close()
            event.accepted = true
        }
    }

    Component {
        id: recordingSheet
        RecordingDialog {}
    }

    // The program's own file chooser, for a desktop without one.
    ZenFileChooser {
        objectName: "importChooser"
        chooser: FileChooserNotifier.importChooser
    }

    background: Rectangle { color: screen.zen.background }

    header: Item {
        implicitHeight: 56
        Accessible.ignored: true

        ZenIconButton {
            id: backButton
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: screen.zen.spacingSm
            anchors.verticalCenter: parent.verticalCenter
            iconSource: "qrc:/assets/icons/back.svg"
            iconColor: screen.zen.accent
            Accessible.name: "Înapoi"
            onTapped: screen.close()
        }
        ZenLabel {
            objectName: "appBarTitle"
            anchors.left: backButton.right
            anchors.leftMargin: screen.zen.spacingSm
            anchors.right: parent.right
            anchors.rightMargin: screen.zen.spacingLg
            anchors.verticalCenter: parent.verticalCenter
            text: "Formulă"
            elide: Text.ElideRight
            color: screen.zen.accent
            role: TextRole.TitleMedium
            Accessible.role: Accessible.Heading
            Accessible.name: text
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
            // The focus ring lies just outside the control: keep it in view too.
            const margin = 8
            const top = focusedItem.mapToItem(list, 0, 0).y - margin
            const bottom = top + focusedItem.height + 2 * margin
            if (top < contentY)
                contentY = Math.max(0, top)
            else if (bottom > contentY + height)
                contentY = Math.min(bottom - height, contentHeight - height)
        }

        ColumnLayout {
            id: list
            x: screen.zen.spacingLg
            width: parent.width - 2 * screen.zen.spacingLg
            spacing: 0

            Repeater {
                model: selection.options
                delegate: FormulaOptionRow {}
                // A row is a delegate and does not see this page, so the page ties it to itself.
                onItemAdded: (index, item) => (item as FormulaOptionRow).chosen.connect(screen.choose)
            }

            // The header, and under it the two ways to add a recording, at the right.
            ZenLabel {
                objectName: "recordingsHeader"
                text: "ÎNREGISTRĂRILE MELE"
                role: TextRole.Overline
                color: screen.zen.textSecondary
                elide: Text.ElideRight
                Layout.topMargin: screen.zen.spacingLg
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.topMargin: screen.zen.spacingSm
                spacing: screen.zen.spacingSm
                LibraryChip {
                    objectName: "importChip"
                    visible: selection.canAddMore && !RecordingImportNotifier.state.isBusy
                    label: "Importă fișier"
                    Accessible.name: "Importă un fișier audio ca înregistrare"
                    onTapped: FileChooserNotifier.chooseFilesToImport()
                }
                LibraryChip {
                    objectName: "newChip"
                    visible: selection.canAddMore
                    iconSource: "qrc:/assets/icons/add.svg"
                    label: "Nou"
                    Accessible.name: "Adaugă înregistrare nouă"
                    onTapped: screen.showRecordingDialog()
                }
            }

            // The files being imported, and what went wrong with the last ones.
            RowLayout {
                objectName: "importStatus"
                visible: RecordingImportNotifier.state.isBusy
                Layout.topMargin: screen.zen.spacingSm
                Layout.fillWidth: true
                spacing: screen.zen.spacingSm
                BusyIndicator {
                    running: parent.visible
                    implicitWidth: 24
                    implicitHeight: 24
                    Accessible.ignored: true
                }
                ZenLabel {
                    Layout.fillWidth: true
                    elide: Text.ElideMiddle
                    text: "Se importă „" + RecordingImportNotifier.state.importing + "”…"
                    role: TextRole.BodySmall
                    color: screen.zen.textSecondary
                }
            }
            RowLayout {
                objectName: "importProblems"
                visible: RecordingImportNotifier.state.message !== ""
                Layout.topMargin: screen.zen.spacingSm
                Layout.fillWidth: true
                spacing: screen.zen.spacingSm
                ZenLabel {
                    objectName: "importMessage"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: RecordingImportNotifier.state.message
                    role: TextRole.BodySmall
                    color: screen.zen.error
                }
                ZenIconButton {
                    objectName: "dismissImportMessage"
                    iconSource: "qrc:/assets/icons/close.svg"
                    iconColor: screen.zen.textSecondary
                    Accessible.name: "Închide mesajul"
                    onTapped: RecordingImportNotifier.dismissMessage()
                }
            }

            ZenLabel {
                objectName: "emptyHint"
                visible: selection.recordings.length === 0
                Layout.fillWidth: true
                Layout.topMargin: screen.zen.spacingLg
                Layout.bottomMargin: screen.zen.spacingLg
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Nici o înregistrare. Apasă \"+ Nou\" pentru a înregistra o formulă."
                role: TextRole.BodySmall
                font.italic: true
                color: screen.zen.textSecondary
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
                Layout.topMargin: screen.zen.spacingLg
                Layout.fillWidth: true
                implicitHeight: 1
                color: screen.zen.border
            }

            ColumnLayout {
                Layout.topMargin: screen.zen.spacingMd
                Layout.fillWidth: true
                spacing: screen.zen.spacingSm
                RowLayout {
                    id: genderRow
                    objectName: "genderRow"
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 12
                    activeFocusOnTab: true
                    Keys.onSpacePressed: selection.chooseGender(!selection.isMale)
                    Keys.onReturnPressed: selection.chooseGender(!selection.isMale)
                    Keys.onEnterPressed: selection.chooseGender(!selection.isMale)
                    Accessible.focusable: true
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: selection.genderAccessibleName
                    // The name says the gender chosen; the segments show the other one too.
                    Accessible.description: "Comută între Bărbat și Femeie"
                    Accessible.checkable: true
                    Accessible.checked: selection.isMale
                    Accessible.onPressAction: selection.chooseGender(!selection.isMale)
                    Accessible.onToggleAction: selection.chooseGender(!selection.isMale)
                    ZenLabel {
                        objectName: "genderLabel"
                        text: "Sunt:"
                        role: TextRole.LabelLarge
                        color: screen.zen.textPrimary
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
                ZenLabel {
                    objectName: "genderHint"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "Formulele sunt adaptate la genul\ncelui/celei care face binecuvântarea"
                    role: TextRole.Hint
                    color: screen.zen.textSecondary
                }
            }

            Item { implicitHeight: screen.zen.spacingLg }
        }
    }

    ZenDialog {
        id: renameDialog
        objectName: "renameDialog"
        property string recordingId
        property string currentName
        title: "Redenumește"
        function finish(answer) {
            selection.rename(recordingId, currentName, answer)
            close()
        }
        Column {
            width: parent.width
            spacing: screen.zen.spacingMd
            ZenTextField {
                id: renameField
                objectName: "renameField"
                width: parent.width
                placeholderText: "Numele înregistrării"
                maximumLength: 50
                onAccepted: renameDialog.finish(text)
            }
            Row {
                anchors.right: parent.right
                spacing: screen.zen.spacingSm
                ZenTextButton {
                    objectName: "renameCancel"
                    text: "Anulează"
                    textColor: screen.zen.textSecondary
                    onTapped: renameDialog.close()
                }
                ZenTextButton {
                    objectName: "renameSave"
                    text: "Salvează"
                    onTapped: renameDialog.finish(renameField.text)
                }
            }
        }
    }

    ZenDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        property string recordingId
        property string recordingName
        title: "Șterge înregistrarea?"
        Column {
            width: parent.width
            spacing: screen.zen.spacingMd
            ZenLabel {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Ești sigur că vrei să ștergi \"" + deleteDialog.recordingName + "\"? Această acțiune nu poate fi anulată."
                color: screen.zen.textPrimary
                role: TextRole.BodyMedium
                lineHeight: 1.3
            }
            Row {
                anchors.right: parent.right
                spacing: screen.zen.spacingSm
                ZenTextButton {
                    objectName: "deleteCancel"
                    text: "Anulează"
                    textColor: screen.zen.textSecondary
                    onTapped: deleteDialog.close()
                }
                ZenTextButton {
                    objectName: "deleteConfirm"
                    text: "Șterge"
                    textColor: screen.zen.error
                    onTapped: {
                        deleteDialog.close()
                        selection.deleteRecording(deleteDialog.recordingId)
                    }
                }
            }
        }
    }
}
