import QtQuick
import QtQuick.Controls.Material
import Velamor

// The quick repetition counts in a 4 x 2 grid and a way to any other count.
Column {
    id: content

    property int currentValue

    signal selected(int value)
    signal customTap()

    readonly property var zen: VelamorApp.theme.zen

    spacing: zen.spacingMd

    Grid {
        id: grid
        columns: 4
        spacing: 12
        anchors.horizontalCenter: parent.horizontalCenter
        readonly property real cellWidth: Math.min(72, (content.width - 3 * spacing) / 4)

        Repeater {
            model: SessionFormatting.repetitionQuickValues

            ZenChoiceChip {
                required property int modelData
                required property int index
                objectName: "repetitionCell" + modelData
                focus: index === 0
                text: modelData
            }
            // A delegate does not see this picker, so the picker ties each cell to itself.
            onItemAdded: (index, item) => {
                const cell = item as ZenChoiceChip
                const value = SessionFormatting.repetitionQuickValues[index]
                cell.width = Qt.binding(() => grid.cellWidth)
                cell.implicitWidth = Qt.binding(() => grid.cellWidth)
                cell.selected = Qt.binding(() => value === content.currentValue)
                cell.clicked.connect(() => content.selected(value))
            }
        }
    }

    AbstractButton {
        id: custom
        objectName: "customRepetitionsButton"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(content.width, 4 * grid.cellWidth + 3 * grid.spacing)
        implicitHeight: 48
        focusPolicy: Qt.StrongFocus
        text: "Altă valoare..."

        Accessible.role: Accessible.Button
        Accessible.name: SessionFormatting.customRepetitionsLabel(content.currentValue)
        // What the button shows, which its name does not say.
        Accessible.description: text
        Accessible.onPressAction: clicked()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: content.customTap()

        ZenFocusRing {
            controlRadius: content.zen.radiusLg
            shown: custom.visualFocus
        }

        background: Rectangle {
            radius: content.zen.radiusLg
            color: custom.down ? content.zen.accentTint : "transparent"
            border.width: 1.5
            border.color: content.zen.outline
        }
        contentItem: ZenText {
            text: custom.text
            role: TextRole.BodyMedium
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: content.zen.textSecondary
            Accessible.ignored: true
        }
    }
}
