import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velamor

// One of the user's recordings on the formula screen: a tap chooses it, its menu renames or
// deletes it. The row only reports; the screen acts.
ItemDelegate {
    id: row

    // One entry of FormulaSelectionModel.recordings.
    required property var modelData

    signal chosen(string id)
    signal renameRequested(string id, string name)
    signal deleteRequested(string id, string name)

    objectName: "recording_" + modelData.id
    Layout.fillWidth: true
    topPadding: 12
    bottomPadding: 12
    leftPadding: 0
    rightPadding: 0
    Accessible.role: Accessible.Button
    Accessible.name: modelData.accessibleName
    Accessible.checkable: true
    Accessible.checked: modelData.selected
    Accessible.onPressAction: clicked()
    Accessible.onToggleAction: clicked()
    onClicked: chosen(modelData.id)

    contentItem: RowLayout {
        spacing: 12
        ZenRadio {
            selected: row.modelData.selected
            activeColor: row.Material.accent
            inactiveColor: row.Material.dividerColor
        }
        Label {
            text: row.modelData.name
            elide: Text.ElideRight
            font.pixelSize: 16; font.weight: Font.Medium
            color: row.Material.foreground
            Layout.fillWidth: true
        }
        Label {
            text: row.modelData.durationText
            font.pixelSize: 14 * VelamorApp.textScale
            color: row.Material.secondaryTextColor
        }
        RecordingMenuButton {
            objectName: "menuButton"
            Material.foreground: row.Material.secondaryTextColor
            onRenameChosen: row.renameRequested(row.modelData.id, row.modelData.name)
            onDeleteChosen: row.deleteRequested(row.modelData.id, row.modelData.name)
        }
    }
}
