import QtQuick
import Velamor

// The cycle-length choices as wrapping chips, each row centred; tapping one (also the selected
// one) reports it.
Item {
    id: content

    property real selectedDurationMs

    signal selected(real durationMs)

    readonly property real spacing: 12
    readonly property real chipHeight: repeater.count > 0 && repeater.itemAt(0)
                                       ? repeater.itemAt(0).implicitHeight : 48
    readonly property var positions: {
        const widths = []
        for (let i = 0; i < repeater.count; ++i)
            widths.push(repeater.itemAt(i) ? repeater.itemAt(i).implicitWidth : 0)
        return CentredWrap.positions(widths, chipHeight, width, spacing)
    }

    implicitHeight: {
        let bottom = 0
        for (let i = 0; i < positions.length; ++i)
            bottom = Math.max(bottom, positions[i].y + chipHeight)
        return bottom
    }

    Repeater {
        id: repeater
        model: SessionFormatting.durationChoices

        ZenChoiceChip {
            required property var modelData
            required property int index
            objectName: "durationChip" + index
            focus: index === 0
            text: modelData.label
        }
        // A delegate does not see this picker, so the picker ties each chip to itself.
        onItemAdded: (index, item) => {
            const chip = item as ZenChoiceChip
            const durationMs = SessionFormatting.durationChoices[index].durationMs
            chip.selected = Qt.binding(() => durationMs === content.selectedDurationMs)
            chip.clicked.connect(() => content.selected(durationMs))
            chip.x = Qt.binding(() => index < content.positions.length ? content.positions[index].x : 0)
            chip.y = Qt.binding(() => index < content.positions.length ? content.positions[index].y : 0)
        }
    }
}
