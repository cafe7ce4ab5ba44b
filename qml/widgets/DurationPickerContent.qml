import QtQuick
import Velamor

// The cycle-length choices as wrapping chips; tapping one (also the selected one) reports it.
Item {
    id: content

    property real selectedDurationMs

    signal selected(real durationMs)

    implicitWidth: flow.implicitWidth
    implicitHeight: flow.implicitHeight

    Flow {
        id: flow
        // Flow wraps but does not centre; each line is centred by sizing the flow to its rows.
        readonly property real chipsWidth: {
            let total = 0
            for (let i = 0; i < repeater.count; ++i)
                total += repeater.itemAt(i) ? repeater.itemAt(i).implicitWidth + spacing : 0
            return Math.max(0, total - spacing)
        }
        width: Math.min(content.width, chipsWidth)
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12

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
            }
        }
    }
}
