import QtQuick
import QtQuick.Layouts
import Velamor

// One of the user's recordings on the formula screen: a tap chooses it, its menu renames or
// deletes it. The row only reports; the screen acts.
ZenPressable {
    id: row

    // One entry of FormulaSelectionModel.recordings.
    required property var modelData

    signal chosen(string id)
    signal renameRequested(string id, string name)
    signal deleteRequested(string id, string name)

    objectName: "recording_" + modelData.id
    Layout.fillWidth: true
    Layout.topMargin: 2
    Layout.bottomMargin: 2
    // A press only tints the row: the list does not shrink under the pointer.
    scale: 1
    topPadding: zen.spacingSm
    bottomPadding: zen.spacingSm
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    // A button whose name says whether it is the chosen one: choosing one of many is no
    // toggle, so it offers none.
    Accessible.name: modelData.accessibleName
    onTapped: chosen(modelData.id)

    background: Rectangle {
        radius: row.zen.radiusMd
        color: row.pressed ? row.zen.accentTint : "transparent"
    }
    contentItem: RowLayout {
        spacing: 12
        ZenRadio {
            selected: row.modelData.selected
            activeColor: row.zen.accent
            inactiveColor: row.zen.textSecondary
            Accessible.ignored: true
        }
        ZenLabel {
            objectName: "recordingName"
            text: row.modelData.name
            elide: Text.ElideRight
            role: TextRole.LabelLarge
            color: row.zen.textPrimary
            Layout.fillWidth: true
            Accessible.ignored: true
        }
        ZenLabel {
            objectName: "recordingDuration"
            text: row.modelData.durationText
            role: TextRole.BodySmall
            font.family: TabularDigitFont.family
            color: row.zen.textSecondary
            Accessible.ignored: true
        }
        RecordingMenuButton {
            objectName: "menuButton"
            onRenameChosen: row.renameRequested(row.modelData.id, row.modelData.name)
            onDeleteChosen: row.deleteRequested(row.modelData.id, row.modelData.name)
        }
    }
}
