import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velamor

// One catalogue choice of the formula screen, a divider under it; chosen(id) reports a tap or a
// screen reader's press.
ColumnLayout {
    id: row

    // One entry of FormulaSelectionModel.options.
    required property var modelData

    signal chosen(string id)

    Layout.fillWidth: true
    spacing: 0

    ItemDelegate {
        id: option
        objectName: "option_" + (row.modelData.id || "none")
        Layout.fillWidth: true
        topPadding: 16
        bottomPadding: 16
        leftPadding: 0
        rightPadding: 0
        Accessible.role: Accessible.Button
        Accessible.name: row.modelData.accessibleName
        Accessible.checkable: true
        Accessible.checked: row.modelData.selected
        Accessible.onPressAction: clicked()
        Accessible.onToggleAction: clicked()
        onClicked: row.chosen(row.modelData.id)
        contentItem: RowLayout {
            spacing: 12
            ZenRadio {
                Layout.alignment: Qt.AlignTop
                selected: row.modelData.selected
                activeColor: option.Material.accent
                inactiveColor: option.Material.dividerColor
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label {
                    text: row.modelData.title
                    font.pixelSize: 16; font.weight: Font.Medium
                    color: option.Material.foreground
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    Accessible.ignored: true
                }
                Label {
                    text: row.modelData.subtitle
                    font.pixelSize: 14 * VelamorApp.textScale
                    color: option.Material.secondaryTextColor
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    Accessible.ignored: true
                }
            }
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: row.Material.dialogColor
    }
}
