import QtQuick
import QtQuick.Layouts
import Velamor

// One catalogue choice of the formula screen, a divider under it; chosen(id) reports a tap or a
// screen reader's press.
ColumnLayout {
    id: row

    // One entry of FormulaSelectionModel.options.
    required property var modelData

    signal chosen(string id)

    readonly property var zen: VelamorApp.theme.zen

    Layout.fillWidth: true
    spacing: 0

    ZenPressable {
        id: option
        objectName: "option_" + (row.modelData.id || "none")
        Layout.fillWidth: true
        Layout.topMargin: row.zen.spacingXs
        Layout.bottomMargin: row.zen.spacingXs
        // A press only tints the row: the list does not shrink under the pointer.
        scale: 1
        topPadding: 12
        bottomPadding: 12
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        // A button whose name says whether it is the chosen one: choosing one of many is no
        // toggle, so it offers none.
        Accessible.name: row.modelData.accessibleName
        onTapped: row.chosen(row.modelData.id)
        background: Rectangle {
            radius: row.zen.radiusMd
            color: option.pressed ? row.zen.accentTint : "transparent"
        }
        contentItem: RowLayout {
            spacing: 12
            Accessible.ignored: true
            ZenRadio {
                Layout.alignment: Qt.AlignTop
                selected: row.modelData.selected
                activeColor: row.zen.accent
                inactiveColor: row.zen.textSecondary
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                ZenLabel {
                    objectName: "optionTitle"
                    text: row.modelData.title
                    role: TextRole.LabelLarge
                    color: row.zen.textPrimary
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    Accessible.ignored: true
                }
                ZenLabel {
                    objectName: "optionSubtitle"
                    text: row.modelData.subtitle
                    role: TextRole.BodySmall
                    color: row.zen.textSecondary
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    Accessible.ignored: true
                }
            }
        }
    }
    Rectangle {
        objectName: "optionDivider"
        Layout.fillWidth: true
        implicitHeight: 1
        color: row.zen.border
    }
}
